// The Backup and the Restore windows driven by keys alone on the offscreen platform, which has no
// window manager: every key goes to the widget that has the focus, and after each step a widget of the
// program has the focus, the expected one. The backup and the restore run as the program's one long
// task: the window's thread answers while they work, the progress box is the only thing of the
// program that takes keys meanwhile, and Escape on it stops the work at any moment, the school and an
// earlier backup left as they were.
#include "BackupRestore.h"
#include "WindowWait.h"
#include "CompanyFiles.h"
#include "CompanyFixture.h"
#include "CompanyWindowParts.h"
#include "CompanyWindowsRegistration.h"
#include "Database.h"
#include "DemoSchool.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "Messages.h"
#include "Workspace.h"
#include "WindowDriver.h"
#include "clsHuffman.h"
#include "frmBackup.h"
#include "frmCompanyMaster.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace CompanyFixture;

namespace {

// "window/widget" of the widget that has the keyboard, "(none)" when no widget of the program has it.
QString focus()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->window()->objectName() + QLatin1Char('/') + f->objectName() : QStringLiteral("(none)");
}

// Sends `key` to the widget that has the focus, as the keyboard would.
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    if (QWidget *f = QApplication::focusWidget())
        QTest::keyClick(f, k, m);
}

// Holds the work on its own thread at the first Progress report at or past `at` until the window's
// thread has seen the progress box take the keyboard and has sent Escape to the widget with the focus:
// the stop then comes at that point of the work whatever the machine's speed.
class StopAt : public QObject {
public:
    StopAt(clsHuffman *h, int at)
    {
        QObject::connect(h, &clsHuffman::Progress, this, [this, at](int p) {
            if (p < at || m_reached.exchange(true))
                return;
            for (int i = 0; i < 1000 && !m_escaped.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }, Qt::DirectConnection);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!m_reached.load() || m_escaped.load() || !box || box->objectName() != QLatin1String("progressWindow"))
                return;
            if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != box)
                return;   // not yet the box's keyboard
            key(Qt::Key_Escape);
            m_escaped.store(true);
        });
        m_timer.start(5);
    }
    bool escaped() const { return m_escaped.load(); }

private:
    QTimer m_timer;
    std::atomic<bool> m_reached{false}, m_escaped{false};
};

} // namespace

class tst_backup_restore_keys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backupByKeys();
    void restoreByKeys();
    void escapeStops_data();
    void escapeStops();
    void barBehindTheBoxes();

private:
    // Shows the company list, as the program does before anyone signs in, with the keyboard.
    void showCompanyList();
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    QString m_school;
    bool m_ended = false;
};

void tst_backup_restore_keys::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    App::SetProgramColours();
    // As the program does: a window that closes gives the keyboard back.
    KeyboardReturn::install();
    makeTemplate();
    Workspace::clearWindows();
    registerCompanyWindows();
    m_ended = false;
    Workspace::setEndProgram([this] { m_ended = true; });
    // The box shows at once, so that the keys of the test meet it.
    LongTask::setTiming(0, 5);
    m_school = m_pf->makeCompany(QStringLiteral("Data/Data 1"), QStringLiteral("Hill Side"));
}

void tst_backup_restore_keys::cleanup()
{
    WindowDriver::closeEveryWindow();
    Companies::setFolderChooser({});
    m_pf.reset();
}

void tst_backup_restore_keys::showCompanyList()
{
    auto *list = new frmCompanyMaster;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->load();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list, TestSupport::kWindowWaitMs));
    list->activateWindow();
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == list);
}

void tst_backup_restore_keys::backupByKeys()
{
    Msg::ScriptGuard guard;
    QTemporaryDir backups;
    Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
    showCompanyList();
    // "Backup My Data" opens the window with the keyboard on its first command.
    Workspace::openWindow(QStringLiteral("frmBackup"));
    QWidget *w = Workspace::openInstance(QStringLiteral("frmBackup"));
    QVERIFY(w);
    QTRY_COMPARE(focus(), QStringLiteral("frmBackup/cmdSelectCompany"));

    key(Qt::Key_Return);
    QTRY_COMPARE(focus(), QStringLiteral("frmSelectCompany/lv1"));
    key(Qt::Key_Return);   // the only school, selected
    // The school picked, the keyboard is back in the window, on the next step.
    QTRY_COMPARE(focus(), QStringLiteral("frmBackup/cmdBrowse"));
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("txtCompanyName"))->text(), QStringLiteral("Hill Side"));
    key(Qt::Key_Tab);
    QCOMPARE(focus(), QStringLiteral("frmBackup/cmdCreateBackup"));
    key(Qt::Key_Tab);
    QCOMPARE(focus(), QStringLiteral("frmBackup/Command1"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), QStringLiteral("frmBackup/cmdBrowse"));
    key(Qt::Key_Return);
    QCOMPARE(focus(), QStringLiteral("frmBackup/cmdCreateBackup"));

    // The backup runs as the one long task; the closing message is answered and the window closes,
    // the keyboard back in the company list.
    bool boxSeen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const QWidget *m = QApplication::activeModalWidget();
        boxSeen = boxSeen || (m && m->objectName() == QLatin1String("progressWindow"));
    });
    watch.start(1);
    key(Qt::Key_Return);
    watch.stop();
    QVERIFY(boxSeen);
    QCOMPARE(guard.last().text, QStringLiteral("Your database is now Backed up and saved.\r\nRemember to Back your database everyday"));
    QTRY_VERIFY(!w->isVisible());
    QTRY_VERIFY2(focus().startsWith(QLatin1String("frmCompanyMaster/")), qPrintable(focus()));
    const QString file = QDir(backups.path()).filePath(QStringLiteral("0_Hill Side (Data 1)_Backup.bk"));
    QVERIFY2(QFileInfo(file).isFile(), qPrintable(QDir(backups.path()).entryList(QDir::Files).join(QLatin1Char(','))));
    clsHuffman h;
    QVERIFY(!h.DecodeFileData(file).isEmpty());
}

void tst_backup_restore_keys::restoreByKeys()
{
    Msg::ScriptGuard guard;
    QTemporaryDir backups;
    const QString file = Companies::backupFileName(backups.path(), QStringLiteral("0"), QStringLiteral("Hill Side"));
    {
        clsHuffman h;
        Companies::backupCompany(m_school, file, h);
    }
    showCompanyList();
    Workspace::openWindow(QStringLiteral("frmRestore"));
    auto *w = static_cast<frmRestore *>(Workspace::openInstance(QStringLiteral("frmRestore")));
    QVERIFY(w);
    w->showFolder(backups.path());
    QTRY_COMPARE(focus(), QStringLiteral("frmRestore/cmdSelectCompany"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focus(), QStringLiteral("frmSelectCompany/lv1"));
    key(Qt::Key_Return);
    // The school picked: the keyboard goes to the list of backup files.
    QTRY_COMPARE(focus(), QStringLiteral("frmRestore/File1"));
    // The file shown selected is the file chosen, whether Space or the arrow keys selected it.
    auto *chosen = w->findChild<QLabel *>(QStringLiteral("Label1_1"));
    auto *files = w->findChild<QListWidget *>(QStringLiteral("File1"));
    QCOMPARE(files->count(), 1);
    QCOMPARE(chosen->text(), QString());
    key(Qt::Key_Space);
    QCOMPARE(files->selectedItems().size(), 1);
    QCOMPARE(QDir::fromNativeSeparators(chosen->text()), file);
    QCOMPARE(focus(), QStringLiteral("frmRestore/File1"));
    key(Qt::Key_Return);
    QCOMPARE(QDir::fromNativeSeparators(chosen->text()), file);
    QCOMPARE(focus(), QStringLiteral("frmRestore/cmdRestore"));

    // Alt+X leaves a window: here the restore's is reached by Tab and left again.
    key(Qt::Key_Tab);
    QCOMPARE(focus(), QStringLiteral("frmRestore/cmdExit"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus(), QStringLiteral("frmRestore/cmdRestore"));

    key(Qt::Key_Return);
    QCOMPARE(guard.last().text, QStringLiteral("Database restored successfully\rPlease restart the application"));
    QVERIFY(m_ended);
    // Behind the closing message the bar shows the finished work, never 0.
    QCOMPARE(w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value(), 100);

    // Alt+X closes a window opened afresh, and the keyboard goes back to the company list.
    w->close();
    QTRY_VERIFY2(focus().startsWith(QLatin1String("frmCompanyMaster/")), qPrintable(focus()));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Workspace::openWindow(QStringLiteral("frmBackup"));
    QWidget *b = Workspace::openInstance(QStringLiteral("frmBackup"));
    QTRY_COMPARE(focus(), QStringLiteral("frmBackup/cmdSelectCompany"));
    key(Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!b->isVisible());
    QTRY_VERIFY2(focus().startsWith(QLatin1String("frmCompanyMaster/")), qPrintable(focus()));
}

void tst_backup_restore_keys::escapeStops_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("at");   // the bar's value at which Escape is pressed
    QTest::newRow("backup, reading the school") << "frmBackup" << 1;
    QTest::newRow("backup, packing") << "frmBackup" << 50;
    QTest::newRow("restore, unpacking") << "frmRestore" << 1;
    QTest::newRow("restore, writing the school") << "frmRestore" << 90;
}

void tst_backup_restore_keys::escapeStops()
{
    QFETCH(QString, window);
    QFETCH(int, at);
    Msg::ScriptGuard guard;
    const QString folder = QDir(m_pf->path()).filePath(QStringLiteral("Data/Demo"));
    DemoSchool::make(folder, 600, 2);
    const QString live = App::companyDatabaseFile(folder);
    QTemporaryDir backups;
    Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
    const bool backup = window == QLatin1String("frmBackup");
    // An earlier backup, which a stopped backup leaves as it was and a stopped restore would have put in place.
    const QString earlier = backup ? QDir(backups.path()).filePath(QStringLiteral("0_%1 (Demo)_Backup.bk").arg(DemoSchool::schoolName()))
                                   : QDir(backups.path()).filePath(QStringLiteral("earlier.bk"));
    {
        clsHuffman h;
        Companies::backupCompany(folder, earlier, h);
    }
    if (!backup) {
        // The school changes after that backup: a restore would take it back.
        Database db(QStringLiteral("change"));
        db.open(live);
        db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE rowid % 3 = 0"));
    }
    const QByteArray liveBefore = hashOf(live), earlierBefore = hashOf(earlier);

    showCompanyList();
    Workspace::openWindow(window);
    QWidget *w = Workspace::openInstance(window);
    QVERIFY(w);
    QTRY_COMPARE(focus(), window + QStringLiteral("/cmdSelectCompany"));
    CompanyPick pick;
    pick.code = backup ? PickCompanyForBackup : PickCompanyForRestore;
    pick.name = DemoSchool::schoolName();
    pick.folder = folder;
    if (backup) {
        static_cast<frmBackup *>(w)->receiveCompanyPick(pick);
        static_cast<frmBackup *>(w)->cmdBrowse_Click();
    } else {
        auto *r = static_cast<frmRestore *>(w);
        r->showFolder(backups.path());
        r->receiveCompanyPick(pick);
        QTRY_COMPARE(focus(), QStringLiteral("frmRestore/File1"));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    }
    const QString command = backup ? QStringLiteral("cmdCreateBackup") : QStringLiteral("cmdRestore");
    // The pick and the folder or file chosen leave the keyboard on the command.
    QTRY_COMPARE(focus(), window + QLatin1Char('/') + command);

    StopAt stop(w->findChild<clsHuffman *>(), at);
    key(Qt::Key_Return);
    QVERIFY2(stop.escaped(), "the progress box never had the keyboard");
    // Nothing was said and nothing changed: the school, the earlier backup, no work file left.
    QVERIFY2(guard.shown().isEmpty(), qPrintable(guard.last().text));
    QVERIFY(!m_ended);
    QCOMPARE(hashOf(live), liveBefore);
    QCOMPARE(hashOf(earlier), earlierBefore);
    QCOMPARE(QDir(backups.path()).entryList(QDir::Files), QStringList{QFileInfo(earlier).fileName()});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Corebook12.mdb")});
    // The window is as before the command, the bar gone, the keyboard on the command again.
    QVERIFY(w->isVisible());
    QVERIFY(!w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->isVisible());
    QVERIFY(w->findChild<QWidget *>(command)->isEnabled());
    QTRY_COMPARE(focus(), window + QLatin1Char('/') + command);
}

void tst_backup_restore_keys::barBehindTheBoxes()
{
    // What the window's bar shows when a box comes up over it: nothing behind a refused backup (never
    // work nearly done), the finished work behind the restore's closing message (never 0).
    Msg::ScriptGuard guard;
    QStringList behind;
    QWidget *w = nullptr;
    guard.s.handler = [&](const Msg::Box &) {
        const QProgressBar *bar = w ? w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1")) : nullptr;
        const QLabel *label = w ? w->findChild<QLabel *>(QStringLiteral("Label3")) : nullptr;
        behind << (bar && bar->isVisible() ? QStringLiteral("%1 %2%").arg(label->text()).arg(bar->value()) : QStringLiteral("no bar"));
        return QMessageBox::Ok;
    };
    QTemporaryDir backups;
    Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
    const QString file = Companies::backupFileName(backups.path(), QStringLiteral("0"), QStringLiteral("Hill Side"));
    {
        clsHuffman h;
        Companies::backupCompany(m_school, file, h);
    }
    CompanyPick pick;
    pick.name = QStringLiteral("Hill Side");
    pick.folder = m_school;

    // A damaged school is refused.
    const QString live = App::companyDatabaseFile(m_school);
    const QByteArray good = TestSupport::fileBytes(live);
    TestSupport::damageCompany(live, QStringLiteral("pages"));
    Workspace::openWindow(QStringLiteral("frmBackup"));
    w = Workspace::openInstance(QStringLiteral("frmBackup"));
    pick.code = PickCompanyForBackup;
    static_cast<frmBackup *>(w)->receiveCompanyPick(pick);
    static_cast<frmBackup *>(w)->cmdBrowse_Click();
    static_cast<frmBackup *>(w)->cmdCreateBackup_Click();
    QCOMPARE(guard.shown().size(), 1);
    QVERIFY2(guard.last().text.contains(QLatin1String("damaged")), qPrintable(guard.last().text));
    QCOMPARE(behind, QStringList{QStringLiteral("no bar")});
    QVERIFY(w->isVisible());
    w->close();

    // The school mended, the backup restored.
    QVERIFY(TestSupport::writeFileBytes(live, good));
    guard.clear();
    behind.clear();
    Workspace::openWindow(QStringLiteral("frmRestore"));
    w = Workspace::openInstance(QStringLiteral("frmRestore"));
    auto *r = static_cast<frmRestore *>(w);
    pick.code = PickCompanyForRestore;
    r->receiveCompanyPick(pick);
    r->showFolder(backups.path());
    r->File1_Click(QFileInfo(file).fileName());
    r->cmdRestore_Click();
    QCOMPARE(guard.last().text, QStringLiteral("Database restored successfully\rPlease restart the application"));
    QCOMPARE(behind, QStringList{QStringLiteral("Database restored 100%")});
    QVERIFY(m_ended);
}

QTEST_MAIN(tst_backup_restore_keys)
#include "tst_backup_restore_keys.moc"
