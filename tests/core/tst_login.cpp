// Sign-in: the password rule, the position, the main window's caption, refusals and Cancel.
#include "TypedKeys.h"
#include "AppState.h"
#include "CompanyListView.h"
#include "Compaction.h"
#include "DatabaseCheck.h"
#include "DemoSchool.h"
#include "EntryHolder.h"
#include "LongTask.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "WriteGate.h"
#include "frmCompanyMaster.h"
#include "frmLogin.h"
#include "LongTask.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QSignalSpy>
#include <QFileInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QTest>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <optional>
#include <new>
#include <stdexcept>
#include <sqlite3.h>

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passwordRule_data();
    void passwordRule();
    void signsInAndExtendsCaption();
    void wrongPasswordsAreRefusedAlike();
    void cancelReturnsToTheList();
    void failedOpenLeavesNoConnection();
    void damagedDatabaseIsNotOpened_data();
    void damagedDatabaseIsNotOpened();
    void thoroughCheckAfterSignIn_data();
    void thoroughCheckAfterSignIn();
    void damageAfterSignInIsTold();
    void savesWaitForTheCheck_data();
    void savesWaitForTheCheck();
    void aSaveWaitsForTheCheckUnderTheBox();
    void checkThatCannotRunIsTold_data();
    void checkThatCannotRunIsTold();
    void openingThatFailsIsToldInWords_data();
    void openingThatFailsIsToldInWords();
    void otherDamageIsToldAfterIndexDamage();
    void refreshWaitsForAnEntryInProgress();
    void aReplacedCheckChangesNothing_data();
    void aReplacedCheckChangesNothing();
    void refreshRefusedAtYes_data();
    void refreshRefusedAtYes();
    void repeatedRecordsAreNoIndexDamage();
    void damageQuestionWaitsForATask();
    void checkNotRunWaitsForATask();
    void mainWindowClosedShowsTheList();
    void userListDropsDownOnce();
    void keysInTheDroppedUserList_data();
    void keysInTheDroppedUserList();
    void openingCheckIsATask_data();
    void openingCheckIsATask();
    void aPasswordTypedAsItsBoxTakesTheFocusKeepsEveryKey();
    void keysTypedAsTheSignInOpensGoToIt_data();
    void keysTypedAsTheSignInOpensGoToIt();

private:
    template <class T> static QList<T *> windows();
    frmCompanyMaster *showCompanyList();
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
    QString m_folder;
};

template <class T> QList<T *> TestLogin::windows()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            out << t;
    return out;
}

// The company list, as the program shows it, listing the schools of the test's program folder; null when it is not
// the one list shown.
frmCompanyMaster *TestLogin::showCompanyList()
{
    {
        Database db(QStringLiteral("t"));
        db.open(App::companiesDatabaseFile());
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = ?"), {m_prog->path()});
    }
    Workspace::showCompanyList();
    const QList<frmCompanyMaster *> lists = windows<frmCompanyMaster>();
    return lists.size() == 1 ? lists.first() : nullptr;
}

void TestLogin::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    m_folder = m_prog->makeCompany("A", "Alpha", "Beta");
    Database db(QStringLiteral("t"));
    db.open(App::companyDatabaseFile(m_folder));
    const QString ins = QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (?,?,?,?,?)");
    const QVariant null(QMetaType(QMetaType::QString));
    db.exec(ins, {3, "lower", "lower", "Clerk", "secret"});
    db.exec(ins, {4, "upper", "upper", "Clerk", "SECRET"});
    db.exec(ins, {5, "nopos", "nopos", null, "pw"});
    db.exec(ins, {6, "nullpw", "nullpw", "Clerk", null});
    db.exec(ins, {7, "emptypw", "emptypw", "Clerk", ""});
    db.exec(ins, {8, "emptypos", "emptypos", "", "pw"});
    db.exec(ins, {9, "spaced", "spaced", "Clerk", "pw "});
    App::CurrentCompanyFolder = m_folder;
    QDir(m_prog->path()).mkpath("Data");
}

void TestLogin::cleanup()
{
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    // Keys typed ahead in one test and still waiting for a window to take them are not the next test's.
    TypedKeys::clear();
    m_prog.reset();
}

void TestLogin::passwordRule_data()
{
    QTest::addColumn<qint64>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("position");
    QTest::newRow("stored lower, typed upper") << qint64(3) << "SECRET" << true << "Clerk";
    QTest::newRow("stored upper, typed lower") << qint64(4) << "secret" << true << "Clerk";
    QTest::newRow("wrong") << qint64(3) << "secrets" << false << "";
    QTest::newRow("no trimming") << qint64(9) << "pw" << false << "";
    QTest::newRow("Null position is SUPER USER") << qint64(5) << "pw" << true << "SUPER USER";
    QTest::newRow("SUPER USER stored") << qint64(2) << "ADMIN" << true << "SUPER USER";
    QTest::newRow("empty position stays empty") << qint64(8) << "pw" << true << "";
    QTest::newRow("Null password never matches") << qint64(6) << "" << false << "";
    QTest::newRow("empty password matches empty") << qint64(7) << "" << true << "Clerk";
    QTest::newRow("no such user") << qint64(99) << "" << false << "";
    QTest::newRow("nothing chosen") << qint64(0) << "" << false << "";
}

void TestLogin::passwordRule()
{
    QFETCH(qint64, user);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, position);
    QVERIFY(OpenCompanyDatabase());
    App::CurrentUserPosition = QStringLiteral("unchanged");
    QCOMPARE(checkSignIn(user, typed) == SignInResult::Accepted, accepted);
    QCOMPARE(App::CurrentUserPosition, accepted ? position : QStringLiteral("unchanged"));
}

void TestLogin::signsInAndExtendsCaption()
{
    Msg::ScriptGuard boxes;
    auto *w = new frmLogin;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->load();
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Login Here"));
    auto *cbo = w->findChild<QComboBox *>("cboUserName");
    QStringList names;
    for (int i = 0; i < cbo->count(); ++i)
        names << cbo->itemText(i);
    QCOMPARE(names, QStringList({"admin", "emptypos", "emptypw", "lower", "nopos", "nullpw", "spaced", "upper"}));
    cbo->setCurrentIndex(cbo->findText("lower"));
    // Enter in the user list moves on to the password box.
    cbo->setFocus();
    QTest::keyClick(cbo, Qt::Key_Return);
    auto *pw = w->findChild<QLineEdit *>("txtPassword");
    QCOMPARE(pw->echoMode(), QLineEdit::Password);
    QCOMPARE(pw->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pw), int('*'));
    QTest::keyClicks(pw, "Secret");
    QPointer<frmLogin> guard(w);
    QTest::keyClick(pw, Qt::Key_Return);
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(App::CurrentUserPosition, QStringLiteral("Clerk"));
    QMainWindow *main = Workspace::mainWindow();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Orchardine [School Name: Alpha, Beta]"));
    QTRY_VERIFY(guard.isNull());
}

void TestLogin::wrongPasswordsAreRefusedAlike()
{
    Msg::ScriptGuard boxes;
    frmLogin w;
    w.load();
    w.show();
    auto *cbo = w.findChild<QComboBox *>("cboUserName");
    cbo->setCurrentIndex(cbo->findText("admin"));
    auto *pw = w.findChild<QLineEdit *>("txtPassword");
    for (int i = 0; i < 3; ++i) {
        pw->setText("wrong");
        QTest::keyClick(pw, Qt::Key_Return);
    }
    QCOMPARE(boxes.shown().size(), 3);
    for (const Msg::Box &b : boxes.shown()) {
        QCOMPARE(b.text, QStringLiteral("Access Denied.\rUsername and password do not match\rPlease try again"));
        QCOMPARE(b.title, QStringLiteral("Enter a valid password"));
        QCOMPARE(int(b.icon), int(Msg::Icon::Critical));
        QVERIFY(!b.text.contains("wrong"));
    }
    QVERIFY(w.isVisible());
    QVERIFY(!Workspace::mainWindow());
    // The window is still usable.
    pw->setText("admin");
    QTest::mouseClick(w.findChild<CommandButton *>("cmdOK"), Qt::LeftButton);
    QVERIFY(Workspace::mainWindow());
    Workspace::mainWindow()->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::cancelReturnsToTheList()
{
    Msg::ScriptGuard boxes;
    auto *w = new frmLogin;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->load();
    w->show();
    QPointer<frmLogin> guard(w);
    QTest::keyClick(w->findChild<QLineEdit *>("txtPassword"), Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(windows<frmCompanyMaster>().size(), 1);
    QVERIFY(!Workspace::mainWindow());
}

void TestLogin::failedOpenLeavesNoConnection()
{
    Msg::ScriptGuard boxes;
    QVERIFY(OpenCompanyDatabase());   // a connection to an earlier company
    const QString gone = QDir(m_prog->path()).filePath("Gone");
    QDir().mkpath(gone);
    App::CurrentCompanyFolder = gone;
    frmLogin w;
    w.load();
    QCOMPARE(w.findChild<QComboBox *>("cboUserName")->count(), 0);
    QVERIFY(!App::CompanyDatabase().isOpen());
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.startsWith("Error No. : 3024\r"));
    w.findChild<QLineEdit *>("txtPassword")->setText("admin");
    w.signIn();
    QVERIFY(!Workspace::mainWindow());
    QVERIFY(!App::CompanyDatabase().isOpen());
}

void TestLogin::mainWindowClosedShowsTheList()
{
    QVERIFY(OpenCompanyDatabase());
    QMainWindow *main = Workspace::showMainWindow();
    QVERIFY(main);
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
    QVERIFY(!App::CompanyDatabase().isOpen());
    QCOMPARE(windows<frmCompanyMaster>().size(), 1);
}

// Opens the window as the company list does; true once it is active with the user list dropped open.
static bool openWithListDropped(frmLogin &w)
{
    w.load();
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs))
        return false;
    auto *cbo = w.findChild<QComboBox *>("cboUserName");
    return QTest::qWaitFor([cbo] { return cbo->view()->isVisible(); });
}

void TestLogin::userListDropsDownOnce()
{
    Msg::ScriptGuard boxes;
    frmLogin w;
    // The list drops down when the window opens, with the first user chosen.
    QVERIFY(openWithListDropped(w));
    auto *cbo = w.findChild<QComboBox *>("cboUserName");
    QCOMPARE(cbo->currentText(), QStringLiteral("admin"));
    // Closing it hands the focus back to the box, which must not open it again.
    cbo->hidePopup();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!cbo->view()->isVisible());
}

void TestLogin::damagedDatabaseIsNotOpened_data()
{
    TestSupport::damagedCompanyRows();
    QTest::newRow("a column dropped") << "column" << "it is not a company database (the column ShortNarration of the table Tran is missing)";
}

void TestLogin::damagedDatabaseIsNotOpened()
{
    // A company whose database fails the check is not opened for sign-in: the box names the file and
    // what the check found and points to the restore; the file is neither read into the window nor
    // written. Chosen in the company list, the list stays and no sign-in window is left open; choosing
    // it again refuses it again.
    QFETCH(QString, damage);
    QFETCH(QString, found);
    const QString file = App::companyDatabaseFile(m_folder);
    if (damage == QLatin1String("column")) {
        Database db(QStringLiteral("t"));
        db.open(file);
        db.exec(QStringLiteral("ALTER TABLE Tran DROP COLUMN ShortNarration"));
    } else {
        TestSupport::damageCompany(file, damage);
    }
    const auto digest = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray before = digest();
    Msg::ScriptGuard boxes;
    {
        frmLogin w;
        QVERIFY(!w.load());
    }
    QVERIFY(!App::CompanyDatabase().isOpen());
    QCOMPARE(boxes.shown().size(), 1);
    const QString text = boxes.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Error No. : 3049\rThe school's database \"%1\" is damaged.\r")
                                 .arg(QDir::toNativeSeparators(file))),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("The check of the database found: ") + found), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("The school was not opened.\rRestore the school's last good backup with \"Restore My Data\"")),
             qPrintable(text));

    // Through the company list, which lists no file that is no database at all.
    if (damage == QLatin1String("empty"))
        return;
    boxes.clear();
    frmCompanyMaster *list = showCompanyList();
    QVERIFY(list);
    QVERIFY(list->view()->select(m_folder));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QTest::keyClick(list->view()->list(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown().size(), attempt);
        QCOMPARE(boxes.last().text, text);
        QCOMPARE(windows<frmCompanyMaster>(), QList<frmCompanyMaster *>{list});
        int logins = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            logins += qobject_cast<frmLogin *>(w) ? 1 : 0;
        QCOMPARE(logins, 0);
        QVERIFY(!Workspace::mainWindow());
        QVERIFY(!App::CompanyDatabase().isOpen());
    }
    QCOMPARE(digest(), before);
}

void TestLogin::thoroughCheckAfterSignIn_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("answer");
    QTest::newRow("whole school: nothing said") << QString() << int(QMessageBox::Yes);
    QTest::newRow("index damage, refreshed") << "ix_FeesVoucher_ReceiptNo" << int(QMessageBox::Yes);
    QTest::newRow("index damage, not now") << "ix_FeesVoucher_ReceiptNo" << int(QMessageBox::No);
}

void TestLogin::thoroughCheckAfterSignIn()
{
    // Damage in an index alone passes the quick check: sign-in opens the school without a word. The
    // thorough check that follows in the background finds it, says so once and offers the refresh, which
    // rebuilds the index and keeps every receipt.
    QFETCH(QString, index);
    QFETCH(int, answer);
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = DemoSchool::make(folder, 300, 3).file;
    const auto receipts = [&file] {
        Database db(QStringLiteral("t-rows"));
        db.open(file);
        QStringList rows;
        for (const Row &r : db.query(QStringLiteral("SELECT * FROM FeesVoucher NOT INDEXED"))) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << r.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    };
    const QStringList before = receipts();
    if (!index.isEmpty())
        TestSupport::damageIndexLeaf(file, index);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray damaged = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();

    App::CurrentCompanyFolder = folder;
    Msg::ScriptGuard boxes;
    boxes.answer(QMessageBox::StandardButton(answer));
    frmLogin *w = frmLogin::openForCurrentCompany();
    QVERIFY(w);
    // The check begins while the password is typed.
    QVERIFY(w->findChild<SchoolCheck *>());
    auto *cbo = w->findChild<QComboBox *>("cboUserName");
    cbo->setCurrentIndex(cbo->findText("admin"));
    w->findChild<QLineEdit *>("txtPassword")->setText("admin");
    w->signIn();
    QVERIFY(boxes.shown().isEmpty());
    QMainWindow *main = Workspace::mainWindow();
    QVERIFY(main);
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    QCOMPARE(QFileInfo(check->file()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    QSignalSpy checked(check, &SchoolCheck::checked);
    // Damage in an index may be told before the check has ended; once it has ended nothing more comes.
    QTRY_VERIFY_WITH_TIMEOUT(check->isDone() && !checked.isEmpty(), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(checked.size(), 1);

    if (index.isEmpty()) {
        QCOMPARE(checked.first().at(0).toString(), QString());
        QVERIFY(boxes.shown().isEmpty());
    } else {
        QCOMPARE(checked.first().at(1).toBool(), true);
        QCOMPARE(boxes.shown().size(), answer == QMessageBox::Yes ? 2 : 1);
        const Msg::Box question = boxes.shown().first();
        QCOMPARE(question.title, QStringLiteral("Refresh Database"));
        QVERIFY2(question.text.contains(QStringLiteral("missing from index ") + index), qPrintable(question.text));
        QVERIFY2(question.text.contains(QLatin1String("Restore My Data")), qPrintable(question.text));
        QVERIFY2(question.text.endsWith(QLatin1String("Refresh the database now?")), qPrintable(question.text));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // A Return meant for a receipt changes nothing.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            QCOMPARE(boxes.last().text, QStringLiteral("Company has been refreshed successfully"));
            QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Thorough), QString());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), damaged);
        }
    }
    QCOMPARE(receipts(), before);
    // The school stays open and at work.
    QVERIFY(main->isVisible());
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")).toInt(), before.size());
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::damageAfterSignInIsTold()
{
    // A disk that fails while the school is being opened: the quick check of sign-in had passed, the
    // check that follows finds pages damaged, which the refresh cannot mend. It says so once and points
    // to the last good backup; the file is left as it lies.
    const QString file = App::companyDatabaseFile(m_folder);
    Msg::ScriptGuard boxes;
    frmLogin *w = frmLogin::openForCurrentCompany();
    QVERIFY(w);
    TestSupport::damageCompany(file, QStringLiteral("pages"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray damaged = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();
    auto *cbo = w->findChild<QComboBox *>("cboUserName");
    cbo->setCurrentIndex(cbo->findText("admin"));
    w->findChild<QLineEdit *>("txtPassword")->setText("admin");
    w->signIn();
    QMainWindow *main = Workspace::mainWindow();
    QVERIFY(main);
    QVERIFY(boxes.shown().isEmpty());
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    QSignalSpy checked(check, &SchoolCheck::checked);
    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first().at(1).toBool(), false);
    QCOMPARE(boxes.shown().size(), 1);
    const QString text = boxes.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Error No. : 3049\rThe school's database \"%1\" is damaged.\r")
                                 .arg(QDir::toNativeSeparators(file))),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("the refresh cannot mend it")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Restore the school's last good backup with \"Restore My Data\"")), qPrintable(text));
    // Answered: the school still takes no save, each refused with the same plain reason.
    QStringList refusals;
    for (int i = 0; i < 2; ++i) {
        try {
            App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
            QFAIL("a save went into a school whose damage the refresh cannot mend");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), qint64(DatabaseCheck::ErrDamaged));
            refusals << e.text();
        }
    }
    QCOMPARE(refusals.front(), refusals.back());
    QVERIFY2(refusals.front().contains(QLatin1String("the refresh cannot mend it, so nothing was saved")), qPrintable(refusals.front()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), damaged);
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

namespace {

// A school of 300 students in `folder` with the index of receipt numbers damaged when `damaged`; its file.
QString demoSchool(const QString &folder, bool damaged)
{
    const QString file = DemoSchool::make(folder, 300, 3).file;
    if (damaged)
        TestSupport::damageIndexLeaf(file, QStringLiteral("ix_FeesVoucher_ReceiptNo"));
    return file;
}

QMainWindow *signInAsAdmin()
{
    frmLogin *w = frmLogin::openForCurrentCompany();
    if (!w)
        return nullptr;
    auto *cbo = w->findChild<QComboBox *>("cboUserName");
    cbo->setCurrentIndex(cbo->findText("admin"));
    w->findChild<QLineEdit *>("txtPassword")->setText("admin");
    w->signIn();
    return Workspace::mainWindow();
}

QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

void TestLogin::savesWaitForTheCheck_data()
{
    // Where the demo school is damaged: one leaf page of an index, its entries pointing at the neighbouring
    // rows. The save corrects a receipt found by its number.
    QTest::addColumn<QString>("damagedIndex");
    QTest::newRow("whole school") << "";
    QTest::newRow("index of receipt numbers, which the save looks the receipt up by") << "ix_FeesVoucher_ReceiptNo";
    QTest::newRow("index of voucher dates, which the save does not look up") << "ix_Tran_Date";
}

void TestLogin::savesWaitForTheCheck()
{
    // A save made the moment the main window is up waits a moment at most for the verdict of the check; a
    // save refused meanwhile says so and changes nothing. Where the check found damage, a look-up may find
    // another student's record: nothing is saved until the clerk has answered what was found, whichever
    // index it lies in.
    QFETCH(QString, damagedIndex);
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = DemoSchool::make(folder, 300, 3).file;
    qint64 receiptNo = 0, ownRow = 0;
    {
        Database db(QStringLiteral("t-receipt"));
        db.open(file);
        receiptNo = db.scalar(QStringLiteral("SELECT MIN(ReceiptNo) FROM FeesVoucher NOT INDEXED")).toLongLong();
        ownRow = db.scalar(QStringLiteral("SELECT rowid FROM FeesVoucher NOT INDEXED WHERE ReceiptNo = ?"), {receiptNo}).toLongLong();
        db.close();
    }
    if (!damagedIndex.isEmpty())
        TestSupport::damageIndexLeaf(file, damagedIndex);
    App::CurrentCompanyFolder = folder;

    const auto save = [receiptNo] {
        App::CompanyDatabase().exec(QStringLiteral("UPDATE FeesVoucher SET Reason = 'corrected' WHERE ReceiptNo = ?"), {receiptNo});
    };
    // The rows the save changed, read past every index.
    const auto changed = [] {
        return App::CompanyDatabase()
            .scalar(QStringLiteral("SELECT group_concat(r, ' ') FROM (SELECT rowid AS r FROM FeesVoucher NOT INDEXED "
                                   "WHERE Reason = 'corrected' ORDER BY rowid)"))
            .toString();
    };
    // A save tried now: whether it went through, the error of one refused, and how long it kept the window.
    struct Tried {
        bool saved = false;
        qint64 error = 0;
        QString text;
        qint64 ms = 0;
    };
    const auto trySave = [&] {
        Tried t;
        QElapsedTimer clock;
        clock.start();
        try {
            save();
            t.saved = true;
        } catch (const DbError &e) {
            t.error = e.number();
            t.text = e.text();
        }
        t.ms = clock.elapsed();
        return t;
    };

    // A save tried while each box is on the screen (damage told, the clerk has not answered).
    std::vector<Tried> whileAsked;
    Msg::ScriptGuard boxes;
    boxes.s.handler = [&](const Msg::Box &) {
        whileAsked.push_back(trySave());
        return QMessageBox::No;
    };
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    // The save waits for the check (under the progress box), however long it takes, and is refused only for
    // damage found.
    const Tried atOnce = trySave();
    if (!atOnce.saved) {
        QCOMPARE(atOnce.error, qint64(DatabaseCheck::ErrDamaged));
        QVERIFY2(atOnce.text.contains(QLatin1String("nothing was saved")), qPrintable(atOnce.text));
        QCOMPARE(changed(), QString());
    }
    if (damagedIndex.isEmpty()) {
        QVERIFY2(atOnce.saved, qPrintable(atOnce.text));
        QTRY_VERIFY_WITH_TIMEOUT(check->isDone(), 30000);
        save();
        QCOMPARE(boxes.shown().size(), 0);
    } else {
        QVERIFY2(!atOnce.saved, "a save went through before the clerk was told of the damage");
        QTRY_VERIFY_WITH_TIMEOUT(check->isDone() && !boxes.shown().isEmpty(), 30000);
        QCoreApplication::processEvents();
        // Damage in indexes alone (the sign-in's quick check passes nothing else): one question, the
        // refresh offered.
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Refresh Database"));
        QVERIFY(boxes.last().text.contains(damagedIndex));
        QCOMPARE(int(whileAsked.size()), int(boxes.shown().size()));
        for (const Tried &t : whileAsked)
            QVERIFY2(!t.saved && t.error == DatabaseCheck::ErrDamaged, qPrintable(t.text));
        QCOMPARE(changed(), QString());
        // Answered: saves go on (a refresh would mend the index first; "No" leaves it as it is, and the
        // engine itself refuses to change an entry of the damaged index).
        App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString(), QStringLiteral("Mussoorie"));
        if (damagedIndex != QLatin1String("ix_FeesVoucher_ReceiptNo"))
            save();
    }
    if (damagedIndex != QLatin1String("ix_FeesVoucher_ReceiptNo"))
        QCOMPARE(changed(), QString::number(ownRow));
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::aSaveWaitsForTheCheckUnderTheBox()
{
    // While the check cannot go on (another program holds the school), a save made on the window's thread
    // waits under the progress box, however long: Cancel there leaves the entry unsaved and says so; let the
    // check go on and the save goes as soon as the school's look-ups are known sound.
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = DemoSchool::make(folder, 300, 3).file;
    App::CurrentCompanyFolder = folder;
    QVERIFY(OpenCompanyDatabase());
    const auto save = [] { App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'")); };
    const auto city = [] { return App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString(); };
    const QString before = city();
    DatabaseCheck::Connection holder;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &holder.db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    SchoolCheck check(file, nullptr, &App::CompanyDatabase());
    check.setSaveWaiter(frmLogin::saveWaiter());
    LongTask::setTiming(0, 10);
    // What to do once the box is up: press its Cancel, or let the other program go.
    std::function<void(QProgressDialog *)> whenUp;
    bool boxSeen = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(w); box && box->isVisible() && !boxSeen) {
                boxSeen = true;
                whenUp(box);
            }
    });
    watch.start();

    whenUp = [](QProgressDialog *box) { QTest::keyClick(box, Qt::Key_Escape); };
    try {
        save();
        QFAIL("a save went through before the check knew the school's look-ups sound");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), SchoolCheck::ErrCheckRunning);
        QVERIFY2(e.text().contains(QLatin1String("nothing was saved")), qPrintable(e.text()));
    }
    QVERIFY(boxSeen);
    QVERIFY(!check.savesMayGo());

    boxSeen = false;
    whenUp = [&holder](QProgressDialog *) { sqlite3_exec(holder.db, "ROLLBACK", nullptr, nullptr, nullptr); };
    try {
        save();
    } catch (const DbError &e) {
        QFAIL(qPrintable(QStringLiteral("refused with %1: %2").arg(e.number()).arg(e.text())));
    }
    QVERIFY(boxSeen);
    QVERIFY(check.savesMayGo());
    QVERIFY(before != QLatin1String("Mussoorie"));
    QCOMPARE(city(), QStringLiteral("Mussoorie"));
    LongTask::setTiming(250, 100);
}

void TestLogin::checkThatCannotRunIsTold_data()
{
    // Why the check cannot be made: no temporary folder for its copy of the school, or a failure on its way (a
    // hook throws there: in its own work, on one of the threads it shares a stage with, as it notes damage it
    // found, or as it refuses saves for that damage). A failure after damage was found leaves it found.
    QTest::addColumn<QString>("stage");       // where it fails; none: the temporary folder is missing; "refusal":
                                              // the first change of the school's state to refused saves
    QTest::addColumn<bool>("outOfMemory");    // what fails there: memory, else the engine
    QTest::addColumn<QString>("damage");      // none; "index": a leaf of the index of receipt numbers; "records":
                                              // a user name repeated under its unique index
    QTest::addColumn<QString>("why");         // what the clerk is told of why, or of the damage
    QTest::newRow("no temporary folder") << "" << false << "" << "no-such-folder";   // the folder's path, made below
    QTest::newRow("its work, out of memory") << "work" << true << "" << "not enough memory";
    QTest::newRow("a thread of the copy, out of memory") << "copy" << true << "" << "not enough memory";
    QTest::newRow("a thread of the comparison of indexes, an engine error") << "comparison" << false << "" << "disk I/O error";
    QTest::newRow("a thread of the thorough check, out of memory") << "check" << true << "" << "not enough memory";
    QTest::newRow("damage in an index found, then a thread of the thorough check out of memory")
        << "check" << true << "index" << "ix_FeesVoucher_ReceiptNo";
    QTest::newRow("damage in an index, out of memory as it is noted") << "damage" << true << "index" << "ix_FeesVoucher_ReceiptNo";
    QTest::newRow("records repeated, an engine error as they are noted") << "damage" << false << "records" << "ux_Users_UserName";
    QTest::newRow("damage in an index, out of memory as saves are refused") << "refusal" << true << "index" << "ix_FeesVoucher_ReceiptNo";
    QTest::newRow("records repeated, out of memory as saves are refused") << "refusal" << true << "records" << "ux_Users_UserName";
}

void TestLogin::checkThatCannotRunIsTold()
{
    // A check that cannot be made, or fails on its way wherever it fails, having found nothing, ends as one that
    // could not be made: the clerk is told once that the school was not checked thoroughly and why; saves go on.
    // One that had found damage before it failed ends as one that found it: the damage is told once, and no save
    // goes until the clerk has answered (damage in an index), or at all (records repeated).
    QFETCH(QString, stage);
    QFETCH(bool, outOfMemory);
    QFETCH(QString, damage);
    QFETCH(QString, why);
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    // Large enough that the copy is shared among threads (a part is a megabyte at least).
    const QString file = DemoSchool::make(folder, stage.isEmpty() ? 300 : 1500, 3).file;
    QVERIFY(stage.isEmpty() || QFileInfo(file).size() > (qint64(3) << 20));
    if (damage == QLatin1String("index"))
        TestSupport::damageIndexLeaf(file, QStringLiteral("ix_FeesVoucher_ReceiptNo"));
    else if (damage == QLatin1String("records"))
        TestSupport::repeatUserName(file);
    App::CurrentCompanyFolder = folder;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    if (stage.isEmpty()) {
        why = QDir(m_prog->path()).filePath(why);   // the folder is named
        qputenv("TMPDIR", QFile::encodeName(why));
        why = QDir::toNativeSeparators(why);
    }
    const auto tmpBack = qScopeGuard([tmpBefore] { qputenv("TMPDIR", tmpBefore); });
    std::atomic<int> thrown{0};
    const auto fail = [&] {
        ++thrown;
        if (outOfMemory)
            throw std::bad_alloc();
        throw DbError(SQLITE_IOERR, QStringLiteral("disk I/O error"));
    };
    const std::thread::id tests = std::this_thread::get_id();
    if (stage == QLatin1String("refusal")) {
        SaveState::setChangeLook([&](SaveState::Saves to) {
            if (std::this_thread::get_id() != tests && (to == SaveState::Saves::Refused || to == SaveState::Saves::NothingMore)
                && thrown.load() == 0)
                fail();
        });
    } else {
        DatabaseCheck::setStageHook([&](const QString &now) {
            if (now == stage)
                fail();
        });
    }
    const auto unset = qScopeGuard([] {
        DatabaseCheck::setStageHook({});
        SaveState::setChangeLook({});
    });
    const auto trySave = [] {
        try {
            App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        } catch (const DbError &e) {
            return e.number();
        }
        return qint64(0);
    };
    // A save tried while each box is on the screen: 0 when it went, else the number of its refusal.
    QList<qint64> whileTold;
    Msg::ScriptGuard boxes;
    boxes.s.handler = [&](const Msg::Box &) {
        whileTold << trySave();
        return QMessageBox::No;
    };
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    QTRY_VERIFY_WITH_TIMEOUT(check->isDone() && !boxes.shown().isEmpty(), 30000);
    // Everything the check's thread had to tell is on its way once the thread has ended.
    QVERIFY(SchoolCheck::waitForEndedChecks(60000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(thrown.load() > 0, !stage.isEmpty());
    // Each save tried while the clerk was told went, or was refused for the damage found.
    QCOMPARE(whileTold, QList<qint64>{damage.isEmpty() ? 0 : DatabaseCheck::ErrDamaged});
    QCOMPARE(boxes.shown().size(), 1);
    const QString said = boxes.last().text;
    QVERIFY2(said.contains(why), qPrintable(said));
    if (damage.isEmpty()) {
        QVERIFY(check->savesMayGo());
        QVERIFY(!check->hasVerdict());
        QCOMPARE(boxes.last().title, QStringLiteral("Check After Sign-in"));
        QVERIFY2(said.contains(QLatin1String("could not be checked thoroughly")), qPrintable(said));
    } else {
        QVERIFY(check->hasVerdict());
        QCOMPARE(check->notRunWhy(), QString());
        QVERIFY2(!said.contains(QLatin1String("could not be checked")), qPrintable(said));
        QVERIFY(App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString() != QLatin1String("Mussoorie"));
        if (damage == QLatin1String("index")) {
            QCOMPARE(boxes.last().title, QStringLiteral("Refresh Database"));
            QVERIFY(check->indexesOnly());
        } else {
            QVERIFY2(said.startsWith(QLatin1String("Error No. : 3049")), qPrintable(said));
            QVERIFY2(said.contains(QLatin1String("the refresh cannot mend it")), qPrintable(said));
            QVERIFY(!check->indexesOnly());
            // Nothing more is saved in it, the clerk's answer given or not.
            QCOMPARE(trySave(), qint64(DatabaseCheck::ErrDamaged));
            main->close();
            QTRY_VERIFY(!Workspace::mainWindow());
            return;
        }
    }
    // Saves go on (damage in an index answered "No").
    QCOMPARE(trySave(), qint64(0));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString(), QStringLiteral("Mussoorie"));
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::openingThatFailsIsToldInWords_data()
{
    // What is thrown as the school is opened, or as the sign-in window takes its next step, and where: the school's
    // change to "saves go" (each opening of it makes one), in the opening's task (its connection that adds any lookup
    // index missing) or on the window's thread (the connection the clerk works through, made once the task has
    // passed the school); as the sign-in window fills its user list or makes the check after sign-in; at Login, as
    // the password is checked, as the main window is made, or once it is up (its caption and the check handed to
    // it), or as the keys typed from then on are handed to it, the sign-in's last step. The school's opening from the
    // company list, or at Login in the sign-in window with the school not open.
    QTest::addColumn<QString>("kind");    // "memory": std::bad_alloc; "runtime": std::runtime_error; else another type
    QTest::addColumn<QString>("where");   // "task", "window", "users", "check", "password", "main", "after" or "keyboard"
    QTest::addColumn<QString>("at");      // "list" or "login"
    QTest::addColumn<QString>("why");     // what the clerk is told of why
    const struct {
        const char *kind, *name, *why;
    } kinds[] = {{"memory", "out of memory", "there was not enough memory for it"},
                 {"runtime", "a runtime error", "it failed on its way (the disk was taken away)"},
                 {"other", "a throw of no exception class", "it failed on its way"}};
    for (const auto &k : kinds) {
        QTest::addRow("%s in the task, from the company list", k.name) << k.kind << "task" << "list" << k.why;
        QTest::addRow("%s in the task, at Login", k.name) << k.kind << "task" << "login" << k.why;
        QTest::addRow("%s on the window's thread, from the company list", k.name) << k.kind << "window" << "list" << k.why;
        QTest::addRow("%s as the user list is filled", k.name) << k.kind << "users" << "list" << k.why;
        QTest::addRow("%s as the check after sign-in is made", k.name) << k.kind << "check" << "list" << k.why;
        QTest::addRow("%s as the password is checked", k.name) << k.kind << "password" << "login" << k.why;
        QTest::addRow("%s as the main window is made", k.name) << k.kind << "main" << "login" << k.why;
        QTest::addRow("%s once the main window is up", k.name) << k.kind << "after" << "login" << k.why;
        QTest::addRow("%s as the keyboard is handed to the main window", k.name) << k.kind << "keyboard" << "login" << k.why;
    }
}

void TestLogin::openingThatFailsIsToldInWords()
{
    // A failure of the school's opening, or of a step of the sign-in, that is no error of the engine is told in
    // words, once, never with the name of what was thrown nor as an error for the program's vendor; nobody is
    // signed in. A failed opening leaves nothing of the school open, and the window the clerk was in stays for
    // another try, which opens the school and signs in. A failed step of the sign-in leaves the sign-in window
    // as it was (the user picked, the password typed, the keyboard in it) and no main window: Login again signs
    // in, and a save goes.
    QFETCH(QString, kind);
    QFETCH(QString, where);
    QFETCH(QString, at);
    QFETCH(QString, why);
    const bool opening = where == QLatin1String("task") || where == QLatin1String("window");
    const bool signingIn = at == QLatin1String("login") && !opening;
    Msg::ScriptGuard boxes;
    frmCompanyMaster *list = showCompanyList();
    QVERIFY(list);
    QVERIFY(list->view()->select(m_folder));
    QTreeWidget *schools = list->view()->list();

    struct NotAnException {};
    std::atomic<bool> armed{false}, taskChanged{false};
    std::atomic<int> thrown{0};
    const auto fail = [&] {
        if (kind == QLatin1String("memory"))
            throw std::bad_alloc();
        if (kind == QLatin1String("runtime"))
            throw std::runtime_error("the disk was taken away");
        throw NotAnException();
    };
    const std::thread::id tests = std::this_thread::get_id();
    SaveState::setChangeLook([&](SaveState::Saves to) {
        if (!opening || to != SaveState::Saves::Go || !armed.load())
            return;
        const bool onTask = std::this_thread::get_id() != tests;
        if (onTask)
            taskChanged = true;
        // On the window's thread: the change of the connection made once the task has passed the school.
        if ((where == QLatin1String("task")) != onTask || (!onTask && !taskChanged.load()) || thrown.fetch_add(1) > 0)
            return;
        fail();
    });
    frmLogin::setStepLook([&](const QString &step) {
        if (step == where && armed.load() && thrown.fetch_add(1) == 0)
            fail();
    });
    Workspace::setMainWindowFactory([&]() -> QMainWindow * {
        if (where == QLatin1String("main") && armed.load() && thrown.fetch_add(1) == 0)
            fail();
        auto *main = new QMainWindow;
        main->setWindowTitle(QStringLiteral("Orchardine"));
        return main;
    });
    const auto unset = qScopeGuard([] {
        SaveState::setChangeLook({});
        frmLogin::setStepLook({});
        Workspace::setMainWindowFactory(nullptr);
    });

    QPointer<frmLogin> login;
    QLineEdit *password = nullptr;
    if (at == QLatin1String("login")) {
        QTest::keyClick(schools, Qt::Key_Return);
        QCOMPARE(windows<frmLogin>().size(), 1);
        login = windows<frmLogin>().first();
        password = login->findChild<QLineEdit *>("txtPassword");
        // The school was closed meanwhile: Login opens it again.
        if (opening)
            App::CompanyDatabase().close();
        password->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), password);
        armed = true;
        QTest::keyClicks(password, QStringLiteral("admin"));
        QTest::keyClick(password, Qt::Key_Return);
    } else {
        armed = true;
        QTest::keyClick(schools, Qt::Key_Return);
    }
    armed = false;
    QCoreApplication::processEvents();
    QCOMPARE(thrown.load(), 1);
    QCOMPARE(boxes.shown().size(), 1);
    const QString said = boxes.last().text;
    const QString notDone = signingIn ? QStringLiteral("The sign-in could not be finished")
                                      : QStringLiteral("The database \"%1\" could not be opened")
                                            .arg(QDir::toNativeSeparators(App::companyDatabaseFile(m_folder)));
    QVERIFY2(said.startsWith(QStringLiteral("%1: %2.").arg(notDone, why)), qPrintable(said));
    for (const char *never : {"Error No.", "vendor", "std::", "bad_alloc", "runtime_error", "NotAnException"})
        QVERIFY2(!said.contains(QLatin1String(never)), qPrintable(said));
    QCOMPARE(boxes.last().icon, Msg::Icon::Critical);
    QVERIFY(!Workspace::mainWindow());
    if (signingIn) {
        // The sign-in window as it was: the school open, the user picked, the password typed, the keyboard there.
        QVERIFY(login);
        QCOMPARE(windows<frmLogin>(), QList<frmLogin *>{login.data()});
        QVERIFY(App::CompanyDatabase().isOpen());
        QCOMPARE(login->findChild<QComboBox *>("cboUserName")->currentText(), QStringLiteral("admin"));
        QCOMPARE(password->text(), QStringLiteral("admin"));
        QTRY_COMPARE(QApplication::focusWidget(), password);
    } else {
        QVERIFY(!App::CompanyDatabase().isOpen());
    }
    if (at == QLatin1String("login")) {
        QVERIFY(login);
        QCOMPARE(windows<frmLogin>(), QList<frmLogin *>{login.data()});
    } else {
        QCOMPARE(windows<frmCompanyMaster>(), QList<frmCompanyMaster *>{list});
        QCOMPARE(windows<frmLogin>().size(), 0);
        // Another try from the list.
        QTest::keyClick(schools, Qt::Key_Return);
        QCOMPARE(windows<frmLogin>().size(), 1);
        login = windows<frmLogin>().first();
        QTest::keyClicks(login->findChild<QLineEdit *>("txtPassword"), QStringLiteral("admin"));
    }
    QTest::keyClick(login->findChild<QLineEdit *>("txtPassword"), Qt::Key_Return);
    QCOMPARE(boxes.shown().size(), 1);
    QMainWindow *main = Workspace::mainWindow();
    QVERIFY(main);
    QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
    // The check after sign-in is the main window's, and a save goes once it knows the school's look-ups sound.
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    QTRY_VERIFY_WITH_TIMEOUT(check->savesMayGo(), 30000);
    App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString(), QStringLiteral("Mussoorie"));
    QCOMPARE(boxes.shown().size(), 1);
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::otherDamageIsToldAfterIndexDamage()
{
    // Damage in an index is told as soon as its table's check found it; damage elsewhere that the verdict
    // finds afterwards is told again, as damage the refresh cannot mend, and saves stay refused for as long
    // as the school is open.
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = DemoSchool::make(folder, 300, 3).file;
    TestSupport::damageIndexLeaf(file, QStringLiteral("ix_FeesVoucher_ReceiptNo"));
    // The file's header counts free pages that are nowhere: only the quick check of the whole file finds it
    // (most often after the index damage was told).
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(36));
        const char five[4] = {0, 0, 0, 5};
        QCOMPARE(f.write(five, 4), qint64(4));
    }
    App::CurrentCompanyFolder = folder;
    QVERIFY(OpenCompanyDatabase());
    SchoolCheck check(file, nullptr, &App::CompanyDatabase());
    QSignalSpy told(&check, &SchoolCheck::checked);
    QTRY_VERIFY_WITH_TIMEOUT(check.isDone() && !told.isEmpty() && !told.last().at(1).toBool(), 30000);
    QCoreApplication::processEvents();
    QVERIFY(told.size() <= 2);
    if (told.size() == 2)
        QVERIFY(told.first().at(1).toBool());
    QVERIFY2(told.last().at(0).toString().contains(QLatin1String("the database is damaged")), qPrintable(told.last().at(0).toString()));
    QVERIFY(!check.indexesOnly());
    // Damage the refresh cannot mend: no save goes, before the clerk has answered or after, each refused alike.
    const auto refusal = [] {
        try {
            App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        } catch (const DbError &e) {
            return e.number() == DatabaseCheck::ErrDamaged ? e.text() : QString();
        }
        return QString();
    };
    const QString before = refusal();
    QVERIFY2(before.contains(QLatin1String("the refresh cannot mend it")), qPrintable(before));
    check.answered();
    QCOMPARE(refusal(), before);
}

void TestLogin::refreshWaitsForAnEntryInProgress()
{
    // "Yes" to the refresh while a receipt is half-entered: the refresh waits and says which window it
    // waits for. Once the entry is saved or cancelled the question comes again, and only a new "Yes"
    // starts it.
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = demoSchool(folder, true);
    const QByteArray damaged = fileDigest(file);
    App::CurrentCompanyFolder = folder;
    EntryHolder receipt(QStringLiteral("FEES RECEIPT"));
    receipt.show();
    Msg::ScriptGuard boxes;
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::Ok);
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 2, 30000);
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Refresh Database"));
    QCOMPARE(boxes.shown().at(1).text, QStringLiteral("The refresh waits: the window \"FEES RECEIPT\" holds an entry that is not "
                                                      "saved.\rSave it or cancel it there first."));
    QCOMPARE(fileDigest(file), damaged);
    // Not asked again while the entry is held.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.shown().size(), 2);
    boxes.answer(QMessageBox::Yes);
    receipt.inProgress = false;
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 4, 30000);
    QCOMPARE(boxes.shown().at(2).title, QStringLiteral("Refresh Database"));
    QCOMPARE(boxes.last().text, QStringLiteral("Company has been refreshed successfully"));
    QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Thorough), QString());
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::aReplacedCheckChangesNothing_data()
{
    // How the check begun as a school with a damaged index was opened for sign-in comes to be replaced while it
    // is about to refuse saves.
    QTest::addColumn<bool>("anotherSchool");
    QTest::newRow("another PC refreshed the school while the password was typed") << false;
    QTest::newRow("the sign-in window was left and another school signed in") << true;
}

void TestLogin::aReplacedCheckChangesNothing()
{
    // The check begun as the school was opened for sign-in finds its damaged index and is held just before it
    // refuses saves. Meanwhile it is replaced: another PC refreshed the school (mending the index) while the clerk
    // typed the password, so the sign-in checks it anew; or the clerk left the sign-in window and signed in to a
    // whole school. The new check finds its school whole; only then does the old check's thread go on. Every save
    // of the session goes, and nothing is asked.
    QFETCH(bool, anotherSchool);
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = demoSchool(folder, true);
    App::CurrentCompanyFolder = folder;
    Msg::ScriptGuard boxes;

    const std::thread::id tests = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, goOn = false;
    SaveState::setChangeLook([&](SaveState::Saves to) {
        if (std::this_thread::get_id() == tests || to != SaveState::Saves::Refused)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        if (held)
            return;
        held = true;
        changed.wait(lock, [&] { return goOn; });
    });
    const auto letGo = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            goOn = true;
        }
        changed.notify_all();
    };
    const auto unlook = qScopeGuard([&] {
        letGo();
        SaveState::setChangeLook({});
        SchoolCheck::waitForEndedChecks(60000);
    });
    const auto isHeld = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return held;
    };

    QPointer<frmLogin> w = frmLogin::openForCurrentCompany();
    QVERIFY(w);
    const QPointer<SchoolCheck> first = w->findChild<SchoolCheck *>();
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(isHeld(), 30000);
    QCOMPARE(App::CompanyDatabase().saves()->saves(), SaveState::Saves::Wait);

    QMainWindow *main = nullptr;
    if (anotherSchool) {
        w->cancel();
        QTRY_VERIFY(w.isNull());
        QVERIFY(first.isNull());
        App::CurrentCompanyFolder = m_folder;
        main = signInAsAdmin();
    } else {
        CompactRepairAccessDB(file);
        QVERIFY(first->fileChangedSinceStart());
        auto *cbo = w->findChild<QComboBox *>("cboUserName");
        cbo->setCurrentIndex(cbo->findText("admin"));
        w->findChild<QLineEdit *>("txtPassword")->setText("admin");
        w->signIn();
        QVERIFY(first.isNull());
        main = Workspace::mainWindow();
    }
    QVERIFY(main);
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    QTRY_VERIFY_WITH_TIMEOUT(check->isDone() && check->hasVerdict(), 30000);
    QCOMPARE(check->found(), QString());
    QCOMPARE(App::CompanyDatabase().saves()->saves(), SaveState::Saves::Go);

    // The old check's thread goes on and ends.
    letGo();
    QVERIFY(SchoolCheck::waitForEndedChecks(60000));
    QCoreApplication::processEvents();
    for (const char *city : {"Mussoorie", "Rishikesh"}) {
        try {
            App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = ?"), {QString::fromLatin1(city)});
        } catch (const DbError &e) {
            QFAIL(qPrintable(QStringLiteral("refused with %1: %2").arg(e.number()).arg(e.text())));
        }
        QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString(), QString::fromLatin1(city));
    }
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.shown().isEmpty() ? QString() : boxes.shown().first().text));
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::refreshRefusedAtYes_data()
{
    // What the school's file is like when the clerk answers Yes to the refresh that the check offered for a
    // damaged index: its Users table now holds "admin" twice, which its unique index forbids (the refresh
    // cannot mend it); or another program holds the file for longer than the refresh waits.
    QTest::addColumn<bool>("repeated");
    QTest::newRow("records repeat under a unique index") << true;
    QTest::newRow("another program keeps the file busy") << false;
}

void TestLogin::refreshRefusedAtYes()
{
    // Refused as damage it cannot mend, the refresh leaves nothing more to be saved in the school, as the
    // check's own verdict would. Refused as busy, the question stays open: saves stay refused until it is
    // answered, and it comes again.
    QFETCH(bool, repeated);
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = demoSchool(folder, true);
    App::CurrentCompanyFolder = folder;
    // The refusal of a save tried now, or "saved".
    const auto trySave = [] {
        try {
            App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        } catch (const DbError &e) {
            return QStringLiteral("%1: %2").arg(e.number()).arg(e.text());
        }
        return QStringLiteral("saved");
    };
    DatabaseCheck::Connection other;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &other.db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    int questions = 0;
    QStringList savesWhileAsked;
    Msg::ScriptGuard boxes;
    boxes.s.handler = [&](const Msg::Box &box) {
        if (box.title != QLatin1String("Refresh Database")) {
            sqlite3_exec(other.db, "ROLLBACK", nullptr, nullptr, nullptr);
            return QMessageBox::Ok;
        }
        savesWhileAsked << trySave();
        if (++questions > 1)
            return QMessageBox::No;
        if (repeated)
            TestSupport::repeatUserName(file);
        else
            sqlite3_exec(other.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        return QMessageBox::Yes;
    };
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.shown().size() >= (repeated ? 2 : 3), 60000);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Refresh Database"));
    const QString refusal = boxes.shown().at(1).text;
    const QString answerFirst = QStringLiteral("3049: The check of the school's database made after sign-in found it damaged: "
                                               "a look-up may have found the wrong record, so nothing was saved. Answer what "
                                               "the check found first.");
    if (repeated) {
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY2(refusal.startsWith(QLatin1String("Error No. : 3049\r")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QLatin1String("the table Users holds 2 rows with the same UserName (\"admin\")")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QLatin1String("It was not refreshed and was left as it was.")), qPrintable(refusal));
        // Nothing more is saved in the school, before or after anything else is answered.
        const QString after = trySave();
        QVERIFY2(after.startsWith(QLatin1String("3049: ")) && after.contains(QLatin1String("Save nothing more in this school")),
                 qPrintable(after));
        main->findChild<SchoolCheck *>()->answered();
        QCOMPARE(trySave(), after);
    } else {
        QVERIFY2(refusal.startsWith(QLatin1String("Error No. : 3045\r")), qPrintable(refusal));
        // Asked again; refused while asked, both times; answered "No", saves go on.
        QCOMPARE(boxes.shown().size(), 3);
        QCOMPARE(boxes.shown().at(2).title, QStringLiteral("Refresh Database"));
        QCOMPARE(savesWhileAsked, QStringList({answerFirst, answerFirst}));
        QCOMPARE(trySave(), QStringLiteral("saved"));
    }
    QCOMPARE(savesWhileAsked.front(), answerFirst);
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::repeatedRecordsAreNoIndexDamage()
{
    // Two users "admin" under the unique index of user names: not damage in an index that the refresh mends
    // but records that repeat. No refresh is offered; the clerk is told which table repeats which name and
    // to restore the last good backup, and nothing more is saved in the school.
    const QString file = App::companyDatabaseFile(m_folder);
    TestSupport::repeatUserName(file);
    const QByteArray before = fileDigest(file);
    Msg::ScriptGuard boxes;
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 30000);
    const QString text = boxes.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Error No. : 3049\rThe school's database \"%1\" is damaged.\r").arg(QDir::toNativeSeparators(file))),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("non-unique entry in index ux_Users_UserName")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("the table Users holds 2 rows with the same UserName (\"admin\"), which its unique "
                                         "index ux_Users_UserName allows only once")),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("the refresh cannot mend it")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Restore My Data")), qPrintable(text));
    try {
        App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        QFAIL("a save went into a school whose records repeat under a unique index");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(DatabaseCheck::ErrDamaged));
    }
    QCOMPARE(fileDigest(file), before);
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::damageQuestionWaitsForATask()
{
    // The check after sign-in finds index damage while a task runs (a print, say): its question does not open
    // over the task's box, whose work still reads the school; it comes once the task has ended.
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    const QString file = demoSchool(folder, true);
    const QByteArray damaged = fileDigest(file);
    App::CurrentCompanyFolder = folder;
    Msg::ScriptGuard boxes;
    boxes.answer(QMessageBox::No);
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    QSignalSpy checked(check, &SchoolCheck::checked);

    // The task ends once the check has told what it found and the window has gone round its events again.
    std::promise<void> end;
    int askedDuringTheTask = -1;
    QTimer watch;
    watch.setInterval(0);
    QDeadlineTimer limit(60000);   // a check that never tells fails the test rather than hangs it
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (askedDuringTheTask >= 0 || (checked.isEmpty() && !limit.hasExpired()))
            return;
        askedDuringTheTask = checked.isEmpty() ? 100 : int(boxes.shown().size());
        end.set_value();
    });
    watch.start();
    std::shared_future<void> ended = end.get_future().share();
    LongTask::run(main, QStringLiteral("Report"), QStringLiteral("Reading the school"), [ended](TaskControl &) { ended.wait(); });
    watch.stop();
    QCOMPARE(askedDuringTheTask, 0);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 30000);
    QCOMPARE(boxes.last().title, QStringLiteral("Refresh Database"));
    QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
    QCOMPARE(fileDigest(file), damaged);
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

void TestLogin::checkNotRunWaitsForATask()
{
    // The check after sign-in cannot run (no temporary folder for its copy) while a task runs: that is told once
    // the task has ended, never over its box.
    const QString folder = QDir(m_prog->path()).filePath(QStringLiteral("Demo"));
    DemoSchool::make(folder, 300, 3);
    App::CurrentCompanyFolder = folder;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QDir(m_prog->path()).filePath(QStringLiteral("no-such-folder"))));
    Msg::ScriptGuard boxes;
    QMainWindow *main = signInAsAdmin();
    QVERIFY(main);
    auto *check = main->findChild<SchoolCheck *>();
    QVERIFY(check);
    // The task ends once the check has ended and the window has gone round its events a few times more.
    std::atomic<bool> end{false};
    int toldDuringTheTask = -1, turnsAfter = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (end || !check->isDone() || ++turnsAfter < 20)
            return;
        toldDuringTheTask = int(boxes.shown().size());
        end = true;
        end.notify_all();
    });
    watch.start();
    LongTask::run(main, QStringLiteral("Report"), QStringLiteral("Reading the school"), [&end](TaskControl &) { end.wait(false); });
    watch.stop();
    qputenv("TMPDIR", tmpBefore);
    QCOMPARE(toldDuringTheTask, 0);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 30000);
    QCOMPARE(boxes.last().title, QStringLiteral("Check After Sign-in"));
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
}

// The user list is open when the window opens. Keys typed there choose a user; Return, Enter and Tab
// shut the list with that user chosen and move on to the password box.
void TestLogin::keysInTheDroppedUserList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("user");
    QTest::newRow("Down, Return") << QString() << int(Qt::Key_Return) << QStringLiteral("emptypos");
    QTest::newRow("Down, Enter") << QString() << int(Qt::Key_Enter) << QStringLiteral("emptypos");
    QTest::newRow("Down, Tab") << QString() << int(Qt::Key_Tab) << QStringLiteral("emptypos");
    QTest::newRow("typed, Return") << QStringLiteral("u") << int(Qt::Key_Return) << QStringLiteral("upper");
    QTest::newRow("typed, Tab") << QStringLiteral("no") << int(Qt::Key_Tab) << QStringLiteral("nopos");
}

void TestLogin::keysInTheDroppedUserList()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, user);
    Msg::ScriptGuard boxes;
    frmLogin w;
    QVERIFY(openWithListDropped(w));
    auto *cbo = w.findChild<QComboBox *>("cboUserName");
    auto *password = w.findChild<QLineEdit *>("txtPassword");
    if (typed.isEmpty())
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
    else
        WindowDriver::type(typed);
    QTest::keyClick(w.windowHandle(), Qt::Key(key));
    QTRY_VERIFY(password->hasFocus());
    QCoreApplication::processEvents();
    QVERIFY(!cbo->view()->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(cbo->currentText(), user);
    // The password box takes what is typed next.
    WindowDriver::type(QStringLiteral("pw"));
    QCOMPARE(password->text(), QStringLiteral("pw"));
}

// Keys typed fast reach the program in batches: Return and the first letters of the password in one, the rest
// in the next. The password box, which selects its text when it takes the focus, keeps the letters that reached
// it meanwhile ("admin" never arrives as "min").
void TestLogin::aPasswordTypedAsItsBoxTakesTheFocusKeepsEveryKey()
{
    Msg::ScriptGuard boxes;
    frmLogin w;
    QVERIFY(openWithListDropped(w));
    auto *cbo = w.findChild<QComboBox *>("cboUserName");
    auto *password = w.findChild<QLineEdit *>("txtPassword");
    cbo->hidePopup();
    QTRY_VERIFY(cbo->hasFocus() && !cbo->view()->isVisible());
    QTest::keyClick(cbo, Qt::Key_Return);
    QVERIFY(password->hasFocus());
    QTest::keyClicks(password, "ad");
    QCoreApplication::processEvents();
    QTest::keyClicks(password, "min");
    QCoreApplication::processEvents();
    QCOMPARE(password->text(), QStringLiteral("admin"));
    // Coming back to the box with its text in it selects the text, so that a password typed again replaces it.
    cbo->setFocus();
    password->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(password->hasSelectedText());
    QCOMPARE(password->selectedText(), QStringLiteral("admin"));
}

// Enter on a school in the company list, and the clerk's keys at once: those that come once the school's check has
// ended, as the sign-in window shows and before it has the keyboard, wait for it and go to it in order; none acts on
// the list (no second opening). Escape among them drops those typed before it.
void TestLogin::keysTypedAsTheSignInOpensGoToIt_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("user, password and Enter") << R"(Tab "admin" Return)" << true;
    QTest::newRow("a wrong password is refused") << R"(Tab "wrong" Return)" << false;
    // A "u" that reached the user list would choose "upper", whose password is another.
    QTest::newRow("Escape drops what came before it") << R"("u" Escape Tab "admin" Return)" << true;
}

void TestLogin::keysTypedAsTheSignInOpensGoToIt()
{
    QFETCH(QString, keys);
    QFETCH(bool, signedIn);
    Msg::ScriptGuard boxes;
    frmCompanyMaster *list = showCompanyList();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowActive(list, TestSupport::kWindowWaitMs));
    QVERIFY(list->view()->select(m_folder));
    list->view()->list()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list->view()->list());
    const QPointer<frmCompanyMaster> listGuard(list);
    LongTask::setTiming(1 << 30, 10);
    struct Timing {
        ~Timing() { LongTask::setTiming(250, 100); }
    } timing;

    // The keys come as the sign-in window shows, behind the Enter that opened it.
    struct AtShow : QObject {
        QList<WindowDriver::Stroke> keys;
        bool typed = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (!typed && e->type() == QEvent::Show && qobject_cast<frmLogin *>(o)) {
                typed = true;
                WindowDriver::queueKeys(keys);
            }
            return false;
        }
    } atShow;
    atShow.keys = WindowDriver::strokes(keys);
    qApp->installEventFilter(&atShow);
    WindowDriver::typeAhead(WindowDriver::strokes(QStringLiteral("Return")));
    qApp->removeEventFilter(&atShow);
    QVERIFY(atShow.typed);
    WindowDriver::settleClosing();
    QVERIFY(!TypedKeys::pending());

    // One sign-in window was opened, and the list has gone.
    QVERIFY(listGuard.isNull() || !listGuard->isVisible());
    QCOMPARE(windows<frmLogin>().size(), signedIn ? 0 : 1);
    QCOMPARE(bool(Workspace::mainWindow()), signedIn);
    if (signedIn) {
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
        Workspace::mainWindow()->close();
        QTRY_VERIFY(!Workspace::mainWindow());
        return;
    }
    frmLogin *login = windows<frmLogin>().first();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Enter a valid password"));
    QCOMPARE(login->findChild<QLineEdit *>("txtPassword")->text(), QStringLiteral("wrong"));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"

void TestLogin::openingCheckIsATask_data()
{
    QTest::addColumn<QString>("meanwhile");   // what the clerk does while the check waits for the school
    QTest::newRow("Escape on the box: the school stays unopened") << "escape";
    QTest::newRow("keys typed before the box: none acts on the list") << "keys";
}

void TestLogin::openingCheckIsATask()
{
    // Enter on a school in the company list: its database is checked before it opens, off the window's
    // thread, with the one progress box, the window answering meanwhile. Another program holds the school
    // here, so the check waits until the clerk has acted. Escape leaves the school unopened, without a word,
    // the list as it was and its keyboard back in the list; Enter then opens it. Keys typed while the check
    // runs are meant for the sign-in window: none acts on the list (no second opening, no other school chosen).
    QFETCH(QString, meanwhile);
    m_prog->makeCompany("B", "Bravo", "Beta");
    Msg::ScriptGuard boxes;
    frmCompanyMaster *list = showCompanyList();
    QVERIFY(list);
    const QPointer<frmCompanyMaster> shownList(list);
    QVERIFY(QTest::qWaitForWindowActive(list, TestSupport::kWindowWaitMs));
    QTreeWidget *lv1 = list->view()->list();
    QVERIFY(list->view()->select(m_folder));
    lv1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), lv1);
    const auto logins = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<frmLogin *>(w) ? 1 : 0;
        return n;
    };

    const QString file = App::companyDatabaseFile(m_folder);
    DatabaseCheck::Connection holder;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &holder.db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(holder.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto release = [&holder] { sqlite3_exec(holder.db, "ROLLBACK", nullptr, nullptr, nullptr); };
    const bool escape = meanwhile == QLatin1String("escape");
    LongTask::setTiming(escape ? 0 : 1 << 30, 10);
    struct Timing {
        ~Timing() { LongTask::setTiming(250, 100); }
    } timing;
    bool acted = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (acted || !LongTask::running())
            return;
        if (escape) {
            if (QProgressDialog *box = list->findChild<QProgressDialog *>(QStringLiteral("progressWindow")); box && box->isVisible()) {
                acted = true;
                QTest::keyClick(box, Qt::Key_Escape);
            }
            return;
        }
        acted = true;
        QTest::keyClick(lv1, Qt::Key_B);
        QTest::keyClick(lv1, Qt::Key_Return);
        release();
    });
    watch.start();
    QTest::keyClick(lv1, Qt::Key_Return);
    QVERIFY(acted);
    QVERIFY(!LongTask::running());
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(list->view()->selected().folder, m_folder);
    if (escape) {
        QCOMPARE(logins(), 0);
        QVERIFY(!App::CompanyDatabase().isOpen());
        QVERIFY(list->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), lv1);
        // Once the other program is done, Enter opens it.
        watch.stop();
        release();
        QTest::keyClick(lv1, Qt::Key_Return);
    }
    QCOMPARE(logins(), 1);
    QCOMPARE(App::CurrentCompanyFolder, m_folder);
    QVERIFY(App::CompanyDatabase().isOpen());
    // The list closes as the sign-in window opens, and goes (it is deleted once closed).
    QTRY_VERIFY(!shownList || !shownList->isVisible());
    QVERIFY(boxes.shown().isEmpty());
}
