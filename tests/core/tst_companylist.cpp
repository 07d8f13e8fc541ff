// The company list: the folder walk, the data folder, and the window's keys and buttons.
#include "AppState.h"
#include "CompanyListView.h"
#include "CompanyWalk.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmCompanyMaster.h"
#include "frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

// Runs the folder walk and the company window against real database files that each test writes
// under its own program folder. makeAt puts a school at a relative folder and setDataPath stores
// where the list starts, and both must run before the walk or the window's load reads them. The
// walk tests compare the entries returned, while the window tests press keys and buttons and look
// at the tree, the path boxes and the recorded message boxes. Qt calls init and cleanup around
// each test and each data row, so stored paths, windows and files do not carry over.
class TestCompanyList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void walkOrderAndSkips();
    void busySchoolIsListedUnread();
    void dataFolder_data();
    void dataFolder();
    void windowListsAndOpens();
    void missingDataFolder();
    void folderKeys();
    void moreAndButtons();
    void closeRules();

private:
    QString makeAt(const QString &rel, const QString &school);
    void setDataPath(const QVariant &text);
    static QStringList names(const QVector<CompanyEntry> &v);
    // Owns the program folder the paths are built on; filled in init and emptied in cleanup, so it
    // is valid only while a test runs.
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

void TestCompanyList::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    Workspace::clearWindows();
}

void TestCompanyList::cleanup()
{
    // Guarded pointers are needed because deleting one window may destroy another in the list;
    // that entry then turns null, and deleting null does nothing. Windows with a parent are left
    // out since their parent deletes them.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    // closeRules installs a callback that refers to one of its local variables, so it must not
    // outlive the test.
    Workspace::setEndProgram(nullptr);
    // Last, so that the windows are gone before the folder object they were working on.
    m_prog.reset();
}

QString TestCompanyList::makeAt(const QString &rel, const QString &school) { return m_prog->makeCompany(rel, school); }

// Clears the table first, so Path holds one row afterwards or none. An invalid QVariant leaves it
// empty, while a null string still counts as valid and stores a row holding NULL.
void TestCompanyList::setDataPath(const QVariant &text)
{
    Database db(QStringLiteral("t-path"));
    db.open(App::companiesDatabaseFile());
    db.exec(QStringLiteral("DELETE FROM Path"));
    if (text.isValid())
        db.exec(QStringLiteral("INSERT INTO Path (DefaultPath) VALUES (?)"), {text});
}

// Keeps the order and length of the walk's result, so one comparison checks both which schools are
// listed and their places. An unread entry gives an empty string.
QStringList TestCompanyList::names(const QVector<CompanyEntry> &v)
{
    QStringList out;
    for (const CompanyEntry &e : v)
        out << e.name;
    return out;
}

void TestCompanyList::walkOrderAndSkips()
{
    const QString root = QDir(m_prog->path()).filePath("Data");
    // B is made before A so that the expected order cannot come from the order of creation.
    makeAt("Data/B", "Bravo");
    makeAt("Data/A", "Alpha");
    makeAt("Data/A/Inner", "Alpha Inner");
    makeAt("Data/A/Inner/Deep", "Deepest");
    // Not listed: a file whose name differs only in case, an empty Company table, a file that is
    // no database. Listed without a date: an empty FinancialYear.
    const QString odd = makeAt("Data/C", "Case");
    QFile::rename(App::companyDatabaseFile(odd), QDir(odd).filePath("corebook12.mdb"));
    const QString empty = makeAt("Data/D", "Empty");
    {
        // The inner block ends this Database before the walk opens the same file, and frees the
        // name "t" for the block further down.
        Database db(QStringLiteral("t"));
        db.open(App::companyDatabaseFile(empty));
        db.exec(QStringLiteral("DELETE FROM Company"));
    }
    QDir().mkpath(root + "/E");
    QFile junk(root + "/E/Corebook12.mdb");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing writes out the buffered bytes, so the walk meets the full 4096.
    junk.close();
    // A school below a folder that is itself not listed must still be found.
    makeAt("Data/E/Below", "Below Junk");
    const QString noYear = makeAt("Data/F", "No Year");
    {
        Database db(QStringLiteral("t"));
        db.open(App::companyDatabaseFile(noYear));
        db.exec(QStringLiteral("DELETE FROM FinancialYear"));
    }

    const QVector<CompanyEntry> found = CompanyWalk::walk(root);
    // A folder comes before what lies beneath it, and its whole branch before the next sibling: A,
    // A/Inner, A/Inner/Deep, then B. C and D drop out, E gives only its child Below, and F closes
    // the list.
    QCOMPARE(names(found), QStringList({"Alpha", "Alpha Inner", "Deepest", "Bravo", "Below Junk", "No Year"}));
    QCOMPARE(found[0].sessionFrom(), QStringLiteral("01-04-2024"));
    QCOMPARE(found[0].folder, QDir::cleanPath(root + "/A"));
    QCOMPARE(found[0].file, QDir::cleanPath(root + "/A/Corebook12.mdb"));
    QCOMPARE(found.last().sessionFrom(), QString());
    // The walk writes nothing: the junk file is as it was.
    QCOMPARE(QFileInfo(root + "/E/Corebook12.mdb").size(), qint64(4096));
}

void TestCompanyList::busySchoolIsListedUnread()
{
    // A school whose database another program holds for longer than the walk's moment is in the list, in its
    // place, with the plain word; read again it stays unread while held (and at once when the reading is
    // stopped), and is read by its name once the other program is done.
    const QString root = QDir(m_prog->path()).filePath("Data");
    const QString locked = makeAt("Data/A", "Locked");
    makeAt("Data/B", "Free");
    Database holder(QStringLiteral("t-holder"));
    holder.open(App::companyDatabaseFile(locked));
    // In this mode SQLite keeps its file locks after a transaction ends, so the rollback below
    // does not free the file by itself; closing the connection does.
    holder.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    holder.exec(QStringLiteral("UPDATE Company SET City = 'x'"));
    QVector<CompanyEntry> found = CompanyWalk::walk(root);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].folder, QDir::cleanPath(locked));
    QCOMPARE(found[0].file, QDir::cleanPath(App::companyDatabaseFile(locked)));
    QCOMPARE(found[0].unread, CompanyWalk::busyText());
    QCOMPARE(found[0].name, QString());
    QCOMPARE(names(found), QStringList({"", "Free"}));
    QVERIFY(found[1].isRead());
    // readAgain updates the entries in place and returns how many are still unread. The callback
    // returning true stops it, so the one locked school remains and the result is 1.
    QCOMPARE(CompanyWalk::readAgain(found, [] { return true; }), 1);
    QVERIFY(!found[0].isRead());
    holder.rollback();
    holder.close();
    // With the holder closed and no stop asked for, the last unread entry is read and the count
    // falls to 0.
    QCOMPARE(CompanyWalk::readAgain(found, [] { return false; }), 0);
    QCOMPARE(names(found), QStringList({"Locked", "Free"}));
    QCOMPARE(found[0].sessionFrom(), QStringLiteral("01-04-2024"));
}

void TestCompanyList::dataFolder_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");   // relative to the program folder; "" = the program folder
    QTest::newRow("no row") << QVariant() << "";
    // A typed but null QVariant is valid, so setDataPath inserts a row with NULL; this is a
    // different case from the table without a row above.
    QTest::newRow("Null") << QVariant(QMetaType(QMetaType::QString)) << "";
    QTest::newRow("relative") << QVariant("Data") << "Data";
    QTest::newRow("nested relative") << QVariant("Schools/2024") << "Schools/2024";
}

void TestCompanyList::dataFolder()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    setDataPath(stored);
    const QString text = CompanyWalk::storedDataFolder();
    // A relative text is taken from the program folder, not the working directory: "Schools/2024"
    // becomes that folder plus /Schools/2024. Both missing forms give the program folder itself.
    const QString want = expected.isEmpty() ? m_prog->path() : QDir(m_prog->path()).filePath(expected);
    QCOMPARE(CompanyWalk::resolveFolder(text), QDir::cleanPath(want));
    // An absolute folder stays as it is.
    QCOMPARE(CompanyWalk::resolveFolder("/srv/schools/"), QStringLiteral("/srv/schools"));
}

void TestCompanyList::windowListsAndOpens()
{
    setDataPath("Data");
    const QString a = makeAt("Data/A", "Alpha");
    makeAt("Data/B", "Bravo");
    Msg::ScriptGuard boxes;
    // On the heap because opening a company closes this window and it then deletes itself, which a
    // local variable must not do.
    auto *w = new frmCompanyMaster;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->load();
    w->show();
    auto *lv1 = w->findChild<QTreeWidget *>("lv1");
    auto *search = w->findChild<QLineEdit *>("txtSearch");
    QCOMPARE(lv1->topLevelItemCount(), 2);
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
    QCOMPARE(lv1->topLevelItem(0)->text(3), QStringLiteral("01-04-2024"));
    QCOMPARE(w->findChild<QLineEdit *>("txtDefaultPath")->text(), QStringLiteral("Data"));
    // The first row is already current after loading, and the search box shows its full folder,
    // which the arrow keys then change.
    QCOMPARE(search->text(), a);
    QTest::keyClick(lv1, Qt::Key_Down);
    QVERIFY(search->text().endsWith("/B"));
    QTest::keyClick(lv1, Qt::Key_Up);
    QCOMPARE(search->text(), a);

    QPointer<frmCompanyMaster> guard(w);
    QTest::keyClick(lv1, Qt::Key_Return);
    QCOMPARE(App::CurrentCompanyFolder, a);
    // Delete on close takes effect through the event loop, so the check keeps processing events
    // until the pointer turns null. From here w, lv1 and search must not be used.
    QTRY_VERIFY(guard.isNull());
    frmLogin *login = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<frmLogin *>(t))
            login = l;
    QVERIFY(login && login->isVisible());
    QVERIFY(boxes.shown().isEmpty());
}

void TestCompanyList::missingDataFolder()
{
    setDataPath("Nowhere");
    Msg::ScriptGuard boxes;
    frmCompanyMaster w;
    w.load();
    // Loading itself raises the one box; the count staying at 1 below is what proves that F7 added
    // none.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Path is not Valid\rPlease Enter a valid path"));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::None));
    QCOMPARE(boxes.last().title, Msg::programTitle());
    // Enter on the empty list does nothing.
    QTest::keyClick(w.findChild<QTreeWidget *>("lv1"), Qt::Key_Return);
    QVERIFY(App::CurrentCompanyFolder.isEmpty());
    // F7 on the empty list asks nothing.
    QTest::keyClick(w.findChild<QTreeWidget *>("lv1"), Qt::Key_F7);
    QCOMPARE(boxes.shown().size(), 1);
}

void TestCompanyList::folderKeys()
{
    setDataPath("Data");
    makeAt("Data/A", "Alpha");
    const QString other = QDir(m_prog->path()).filePath("Elsewhere");
    makeAt("Elsewhere/X", "Xray");
    Msg::ScriptGuard boxes;
    frmCompanyMaster w;
    w.load();
    w.show();
    auto *lv1 = w.findChild<QTreeWidget *>("lv1");
    auto *path = w.findChild<QLineEdit *>("txtDefaultPath");
    QVERIFY(path->isReadOnly());
    // QLineEdit also applies this limit to text put in by setText.
    QCOMPARE(path->maxLength(), 50);

    // F2, then a folder that does not exist and Enter: the titled box; the box stays unlocked.
    QTest::keyClick(lv1, Qt::Key_F2);
    QVERIFY(!path->isReadOnly());
    path->setText(QDir(m_prog->path()).filePath("Missing"));
    QTest::keyClick(path, Qt::Key_Return);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Path not Valid"));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Information));
    QVERIFY(!path->isReadOnly());
    QCOMPARE(lv1->topLevelItemCount(), 1);

    // F3: cancelled changes nothing; a chosen folder is listed and the box locks again.
    QString answer;
    // Takes the place of the folder dialog. It reads answer by reference, so the same function
    // first reports a cancel with an empty string and then the other folder.
    CompanyListView::folderChooser() = [&](QWidget *) { return answer; };
    QTest::keyClick(lv1, Qt::Key_F3);
    QCOMPARE(lv1->topLevelItemCount(), 1);
    answer = other;
    QTest::keyClick(lv1, Qt::Key_F3);
    QCOMPARE(lv1->topLevelItemCount(), 1);
    // Both folders hold one school, so the row count stays 1 either way and only the name shows
    // that the list changed.
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Xray"));
    QVERIFY(path->isReadOnly());
    QCOMPARE(boxes.shown().size(), 1);

    // The chosen folder is not stored: listing anew shows the stored one.
    w.relist();
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
    QCOMPARE(path->text(), QStringLiteral("Data"));
    // The chooser is held outside the window and refers to the local answer, so it is taken out
    // before that variable goes away.
    CompanyListView::folderChooser() = nullptr;
}

void TestCompanyList::moreAndButtons()
{
    setDataPath("Data");
    // The folder must exist, or load would raise the invalid path box and the counts below would
    // start at one.
    QDir(m_prog->path()).mkpath("Data");
    Msg::ScriptGuard boxes;
    frmCompanyMaster w;
    w.load();
    w.show();
    auto *more = w.findChild<CommandButton *>("cmdMore");
    const int collapsed = w.height();
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(more->caption(), QStringLiteral("Less"));
    QVERIFY(w.findChild<QWidget *>("fraMore")->isVisible());
    // Whole-number division gives 537 pixels.
    QCOMPARE(w.height(), 8055 / 15);
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(more->caption(), QStringLiteral("More"));
    QCOMPARE(w.height(), collapsed);

    // A window of the companies part that is not built yet says so.
    QTest::mouseClick(w.findChild<CommandButton *>("cmdCreateCompany"), Qt::LeftButton);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.contains("not part of this version"));

    // A registered window opens modeless as its own top-level window, once.
    int made = 0;
    // Once the name is registered, the button calls this factory instead of raising the box. With
    // Single, the second click finds the window already open, so made stays 1.
    Workspace::registerWindow({"frmBackup", "The backup window", Workspace::Reuse::Single,
                               [&] {
                                   ++made;
                                   auto *b = new QWidget;
                                   b->setObjectName("frmBackup");
                                   return b;
                               },
                               Workspace::Frame::OwnWindow});
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::mouseClick(w.findChild<CommandButton *>("cmdBackup"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<CommandButton *>("cmdBackup"), Qt::LeftButton);
    QCOMPARE(made, 1);
    QWidget *backup = Workspace::openInstance("frmBackup");
    QVERIFY(backup && backup->isVisible() && backup->isWindow());
    // Still the one box from cmdCreateCompany; opening a registered window adds none.
    QCOMPARE(boxes.shown().size(), 1);
    delete backup;
}

void TestCompanyList::closeRules()
{
    setDataPath("Data");
    Msg::ScriptGuard boxes;
    QDir(m_prog->path()).mkpath("Data");
    int ended = 0;
    // Counts the requests to end the program instead of carrying them out, so the test goes on and
    // w is still there for the Esc step.
    Workspace::setEndProgram([&] { ++ended; });
    auto *w = new frmCompanyMaster;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->load();
    w->show();
    QTest::mouseClick(w->findChild<CommandButton *>("cmdClose"), Qt::LeftButton);
    QCOMPARE(ended, 1);
    // Esc closes the list alone; an open maintenance window stays.
    auto *maintenance = new QWidget;
    // The factory hands over a widget the test already holds, so its visibility can be checked
    // directly after the list is gone.
    Workspace::registerWindow(
        {"frmDeleteCompany", "The window for deleting a school", Workspace::Reuse::Single, [&] { return maintenance; }, Workspace::Frame::OwnWindow});
    Workspace::openWindow("frmDeleteCompany");
    QPointer<frmCompanyMaster> guard(w);
    QTest::keyClick(w->findChild<QTreeWidget *>("lv1"), Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(maintenance->isVisible());
    // The count is still 1 from cmdClose, so Esc did not ask to end the program.
    QCOMPARE(ended, 1);
    delete maintenance;
}

// Builds the QApplication the windows need and runs the private slots. The moc include below is
// required because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestCompanyList)
#include "tst_companylist.moc"
