// A school's file that cannot be read is told as that, on every way the program reads it: why, that nothing
// has been found wrong inside it and what to do, with no word of damage and no restore of a backup over it.
// What the check finds wrong inside a file read to its end is still damage.
#include "AppState.h"
#include "BackupRestore.h"
#include "Compaction.h"
#include "CompanyListView.h"
#include "DatabaseCheck.h"
#include "Messages.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "WriteGate.h"
#include "clsHuffman.h"
#include "frmLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <future>
#include <mutex>
#include <set>

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system's answers for one file, as the program's engine asks the system for them (its own table of the
// system's calls): refused as a file the program may not read ("permission"), or its reads ending after its
// first page though the file is longer ("short read"). The user the tests run as (root, say) changes nothing.
class SystemAnswers {
public:
    static SystemAnswers &the()
    {
        static SystemAnswers s;
        return s;
    }
    void install()
    {
        DatabaseCheck::prepareEngine();
        m_vfs = sqlite3_vfs_find(nullptr);
        m_open = reinterpret_cast<OpenFn>(m_vfs->xGetSystemCall(m_vfs, "open"));
        m_close = reinterpret_cast<CloseFn>(m_vfs->xGetSystemCall(m_vfs, "close"));
        m_pread = reinterpret_cast<PreadFn>(m_vfs->xGetSystemCall(m_vfs, "pread64"));
        m_read = reinterpret_cast<ReadFn>(m_vfs->xGetSystemCall(m_vfs, "read"));
        m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&open));
        m_vfs->xSetSystemCall(m_vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&close));
        if (m_pread)
            m_vfs->xSetSystemCall(m_vfs, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(&pread));
        m_vfs->xSetSystemCall(m_vfs, "read", reinterpret_cast<sqlite3_syscall_ptr>(&read));
    }
    void uninstall()
    {
        m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(m_open));
        m_vfs->xSetSystemCall(m_vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(m_close));
        if (m_pread)
            m_vfs->xSetSystemCall(m_vfs, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(m_pread));
        m_vfs->xSetSystemCall(m_vfs, "read", reinterpret_cast<sqlite3_syscall_ptr>(m_read));
    }
    // From now on the file `file` is refused, or read only up to `readsEndAt` bytes (when not negative).
    void set(const QString &file, bool refused, qint64 readsEndAt)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            qFatal("no file %s", qPrintable(file));
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        m_refused = refused;
        m_readsEndAt = readsEndAt;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_refused = false;
        m_readsEndAt = -1;
        m_ino = 0;
        m_fds.clear();
    }

private:
    using OpenFn = int (*)(const char *, int, int);
    using CloseFn = int (*)(int);
    using PreadFn = ssize_t (*)(int, void *, size_t, off_t);
    using ReadFn = ssize_t (*)(int, void *, size_t);

    bool isTarget(const struct stat &st) const { return m_ino != 0 && st.st_ino == m_ino && st.st_dev == m_dev; }
    static int open(const char *path, int flags, int mode)
    {
        SystemAnswers &s = the();
        struct stat st {};
        const bool known = ::stat(path, &st) == 0;
        {
            const std::lock_guard<std::mutex> lock(s.m_mutex);
            if (known && s.isTarget(st) && s.m_refused) {
                errno = EACCES;
                return -1;
            }
        }
        const int fd = s.m_open(path, flags, mode);
        if (fd >= 0 && known) {
            const std::lock_guard<std::mutex> lock(s.m_mutex);
            if (s.isTarget(st))
                s.m_fds.insert(fd);
        }
        return fd;
    }
    static int close(int fd)
    {
        SystemAnswers &s = the();
        {
            const std::lock_guard<std::mutex> lock(s.m_mutex);
            s.m_fds.erase(fd);
        }
        return s.m_close(fd);
    }
    // How many of `len` bytes at `offset` of `fd` the system gives.
    size_t given(int fd, size_t len, off_t offset)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readsEndAt < 0 || !m_fds.count(fd))
            return len;
        return offset >= m_readsEndAt ? 0 : size_t(std::min<qint64>(qint64(len), m_readsEndAt - offset));
    }
    static ssize_t pread(int fd, void *to, size_t len, off_t offset)
    {
        SystemAnswers &s = the();
        const size_t n = s.given(fd, len, offset);
        return n == 0 && len > 0 ? 0 : s.m_pread(fd, to, n, offset);
    }
    static ssize_t read(int fd, void *to, size_t len)
    {
        SystemAnswers &s = the();
        const size_t n = s.given(fd, len, ::lseek(fd, 0, SEEK_CUR));
        return n == 0 && len > 0 ? 0 : s.m_read(fd, to, n);
    }

    sqlite3_vfs *m_vfs = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    PreadFn m_pread = nullptr;
    ReadFn m_read = nullptr;
    std::mutex m_mutex;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_refused = false;
    qint64 m_readsEndAt = -1;
    std::set<int> m_fds;
};

// Where the reads of the "short read" cause end: after the first page, so that the file starts as a database.
constexpr qint64 kReadsEndAt = 4096;

} // namespace

class TestUnreadableSchool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void fileProblemIsToldAsItsCause_data();
    void fileProblemIsToldAsItsCause();

private:
    void cause(const QString &kind);
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
    QString m_folder, m_file;
};

void TestUnreadableSchool::initTestCase() { SystemAnswers::the().install(); }

void TestUnreadableSchool::cleanupTestCase() { SystemAnswers::the().uninstall(); }

void TestUnreadableSchool::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    m_folder = m_prog->makeCompany(QStringLiteral("A"), QStringLiteral("Alpha"), QStringLiteral("Beta"));
    m_file = App::companyDatabaseFile(m_folder);
    App::CurrentCompanyFolder = m_folder;
    // The company list that a closed main window shows lists the data folder.
    QDir(m_prog->path()).mkpath(QStringLiteral("Data"));
}

void TestUnreadableSchool::cleanup()
{
    DatabaseCheck::setStageHook({});
    Msg::ScriptGuard quiet;
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    App::CompanyDatabase().close();
    QVERIFY(SchoolCheck::waitForEndedChecks(60000));
    SystemAnswers::the().clear();
    m_prog.reset();
}

// Makes the school's file unreadable in the way `kind` names, or damages it.
void TestUnreadableSchool::cause(const QString &kind)
{
    if (kind == QLatin1String("permission")) {
        SystemAnswers::the().set(m_file, true, -1);
    } else if (kind == QLatin1String("short read")) {
        SystemAnswers::the().set(m_file, false, kReadsEndAt);
    } else if (kind == QLatin1String("missing")) {
        if (!QFile::rename(m_file, m_file + QStringLiteral(".away")))
            qFatal("cannot move %s", qPrintable(m_file));
    } else if (kind == QLatin1String("directory")) {
        if (!QFile::rename(m_file, m_file + QStringLiteral(".away")) || !QDir().mkdir(m_file))
            qFatal("cannot put a folder in place of %s", qPrintable(m_file));
    } else if (kind == QLatin1String("damage")) {
        TestSupport::damageCompany(m_file, QStringLiteral("pages"));
    } else {
        qFatal("no cause %s", qPrintable(kind));
    }
}

void TestUnreadableSchool::fileProblemIsToldAsItsCause_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why");    // empty: damage
    QTest::addColumn<QString>("todo");
    const struct {
        const char *kind, *why, *todo;
    } causes[] = {
        {"permission", "this computer does not let the program read it (Permission denied)",
         "Ask whoever looks after this computer to give your sign-in on it the right to read and change the file"},
        {"missing", "it is not there: its folder holds no file of that name", "If the file was moved or renamed, put it back in its folder"},
        {"directory", "a folder of that name stands where the file should be", "move that folder away and put the school's file back"},
        {"short read", "the system gave only the first 4096 of its", "may be failing"},
        {"damage", "", ""},
    };
    for (const char *path : {"opening", "sign-in", "check after sign-in", "refresh", "backup", "restore"})
        for (const auto &c : causes)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.kind), QLatin1String(path))))
                << QString::fromLatin1(c.kind) << QString::fromLatin1(path) << QString::fromLatin1(c.why) << QString::fromLatin1(c.todo);
}

void TestUnreadableSchool::fileProblemIsToldAsItsCause()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, why);
    QFETCH(QString, todo);
    const bool damage = why.isEmpty();
    Msg::ScriptGuard boxes;
    QString told;   // what the clerk is told of the school's file on this way
    const auto signIn = [](frmLogin *w) {
        auto *cbo = w->findChild<QComboBox *>("cboUserName");
        cbo->setCurrentIndex(cbo->findText("admin"));
        w->findChild<QLineEdit *>("txtPassword")->setText("admin");
        w->signIn();
    };

    if (path == QLatin1String("opening")) {
        cause(kind);
        QVERIFY(!frmLogin::openForCurrentCompany());
        QCOMPARE(boxes.shown().size(), 1);
        told = boxes.last().text;
        QVERIFY(!App::CompanyDatabase().isOpen());
    } else if (path == QLatin1String("sign-in")) {
        frmLogin *w = frmLogin::openForCurrentCompany();
        QVERIFY(w);
        // The check begun as the school opened has ended: the file changes under a sign-in.
        auto *check = w->findChild<SchoolCheck *>();
        QVERIFY(check);
        QTRY_VERIFY_WITH_TIMEOUT(check->isDone(), 60000);
        cause(kind);
        signIn(w);
        if (damage) {
            // Damage past the pages sign-in reads is found by the check after sign-in.
            QVERIFY(Workspace::mainWindow());
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 60000);
        } else {
            QVERIFY(!Workspace::mainWindow());
            QVERIFY(!App::CompanyDatabase().isOpen());
        }
        QCOMPARE(boxes.shown().size(), 1);
        told = boxes.last().text;
    } else if (path == QLatin1String("check after sign-in")) {
        // The file changes once the clerk has signed in, as the check begun with the opening starts to read it.
        std::promise<void> signedIn;
        std::shared_future<void> proceed = signedIn.get_future().share();
        std::atomic<bool> caused{false};
        bool released = false;
        const auto release = [&] {
            if (!released)
                signedIn.set_value();
            released = true;
        };
        DatabaseCheck::setStageHook([&](const QString &stage) {
            if (stage != QLatin1String("work") || caused.exchange(true))
                return;
            proceed.wait();
            cause(kind);
        });
        // However the row ends, the check's thread is let go.
        const auto letGo = qScopeGuard(release);
        frmLogin *w = frmLogin::openForCurrentCompany();
        QVERIFY(w);
        signIn(w);
        QMainWindow *main = Workspace::mainWindow();
        QVERIFY(main);
        QVERIFY(boxes.shown().isEmpty());
        release();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 60000);
        QVERIFY(caused.load());
        QCOMPARE(boxes.shown().size(), 1);
        told = boxes.last().text;
        // Only damage found leaves nothing more to be saved in the school; a file that could not be read is no damage.
        QCOMPARE(App::CompanyDatabase().saves()->saves() == SaveState::Saves::NothingMore, damage);
    } else if (path == QLatin1String("refresh")) {
        cause(kind);
        QVERIFY(!CompanyListView::refreshCompanyFile(m_file, ErrorForm::Vendor));
        QCOMPARE(boxes.shown().size(), 1);
        told = boxes.last().text;
    } else if (path == QLatin1String("backup")) {
        cause(kind);
        const QString backup = QDir(m_prog->path()).filePath(QStringLiteral("A_Backup.bk"));
        clsHuffman h;
        try {
            Companies::backupCompany(m_folder, backup, h);
            QFAIL("the backup was made");
        } catch (const DbError &e) {
            told = e.text();
        }
        QVERIFY(!QFileInfo::exists(backup));
    } else if (path == QLatin1String("restore")) {
        const QString backup = QDir(m_prog->path()).filePath(QStringLiteral("A_Backup.bk"));
        clsHuffman h;
        Companies::backupCompany(m_folder, backup, h);
        cause(kind);
        const QByteArray before = kind == QLatin1String("directory") ? QByteArray() : TestSupport::fileBytes(m_file);
        try {
            Companies::restoreCompany(backup, m_folder, h);
        } catch (const DbError &e) {
            told = e.text();
        }
        if (kind == QLatin1String("missing") || damage) {
            // A school whose file is gone or damaged is what a restore is for.
            QCOMPARE(told, QString());
            SystemAnswers::the().clear();
            QCOMPARE(DatabaseCheck::fileProblem(m_file, DatabaseCheck::Depth::Thorough), QString());
            return;
        }
        // A file that cannot be read may hold everything entered since the backup: it stays as it was.
        if (kind != QLatin1String("directory")) {
            SystemAnswers::the().clear();
            QCOMPARE(TestSupport::fileBytes(m_file), before);
        } else {
            QVERIFY(QFileInfo(m_file).isDir());
        }
    }

    const QString file = QDir::toNativeSeparators(m_file);
    if (damage) {
        QVERIFY2(told.contains(QStringLiteral("The school's database \"%1\" is damaged.\r").arg(file)), qPrintable(told));
        QVERIFY2(told.contains(QLatin1String("Restore the school's last good backup")), qPrintable(told));
        return;
    }
    QVERIFY2(told.contains(QStringLiteral("The school's database \"%1\" could not be read: %2").arg(file, why)), qPrintable(told));
    QVERIFY2(told.contains(QLatin1String("Nothing has been found wrong inside it")), qPrintable(told));
    QVERIFY2(told.contains(todo), qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("damage"), Qt::CaseInsensitive), qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("Restore My Data")) && !told.contains(QLatin1String("last good backup")),
             qPrintable(told));
}

QTEST_MAIN(TestUnreadableSchool)
#include "tst_unreadable_school.moc"
