// A school's file that cannot be read is told as that, on every way the program reads it: why, that nothing
// has been found wrong inside it and what to do, with no word of damage and no restore of a backup over it.
// What the check finds wrong inside a file read to its end is still damage.
#include "AppState.h"
#include "BackupRestore.h"
#include "LongTask.h"
#include "Compaction.h"
#include "CompanyListView.h"
#include "DatabaseCheck.h"
#include "Messages.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "WriteGate.h"
#include "WriteSizeLimit.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <set>

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The check begun with the opening, held at the start of its work until the clerk has signed in (release()); then
// `change` runs on the check's thread, once, before the check reads the file. However the row ends, the check's
// thread is let go.
class CheckHeldUntilSignedIn {
public:
    explicit CheckHeldUntilSignedIn(std::function<void()> change) : m_change(std::move(change))
    {
        DatabaseCheck::setStageHook([this](const QString &stage) {
            if (stage != QLatin1String("work") || m_caused.exchange(true))
                return;
            m_proceed.wait();
            m_change();
        });
    }
    ~CheckHeldUntilSignedIn() { release(); }
    CheckHeldUntilSignedIn(const CheckHeldUntilSignedIn &) = delete;
    CheckHeldUntilSignedIn &operator=(const CheckHeldUntilSignedIn &) = delete;
    void release()
    {
        if (!m_released)
            m_signedIn.set_value();
        m_released = true;
    }
    bool caused() const { return m_caused.load(); }

private:
    std::function<void()> m_change;
    std::promise<void> m_signedIn;
    std::shared_future<void> m_proceed = m_signedIn.get_future().share();
    std::atomic<bool> m_caused{false};
    bool m_released = false;
};

// The system's answers for one file, as the program's engine asks the system for them (its own table of the
// system's calls): refused as a file the program may not read ("permission"), or its reads ending after its
// first page though the file is longer ("short read"). The user the tests run as (root, say) changes nothing.
// Besides, once the school is open (Faults): its place looked at refused, its reads failing past a point with the
// disk's error, its locks or its writes refused, or its journal not let be made beside it.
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
        m_stat = reinterpret_cast<StatFn>(m_vfs->xGetSystemCall(m_vfs, "stat"));
        m_fcntl = reinterpret_cast<FcntlFn>(m_vfs->xGetSystemCall(m_vfs, "fcntl"));
        m_pwrite = reinterpret_cast<PwriteFn>(m_vfs->xGetSystemCall(m_vfs, "pwrite64"));
        m_vfs->xSetSystemCall(m_vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&statCall));
        m_vfs->xSetSystemCall(m_vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&fcntlCall));
        if (m_pwrite)
            m_vfs->xSetSystemCall(m_vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&pwriteCall));
    }
    void uninstall()
    {
        m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(m_open));
        m_vfs->xSetSystemCall(m_vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(m_close));
        if (m_pread)
            m_vfs->xSetSystemCall(m_vfs, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(m_pread));
        m_vfs->xSetSystemCall(m_vfs, "read", reinterpret_cast<sqlite3_syscall_ptr>(m_read));
        m_vfs->xSetSystemCall(m_vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(m_stat));
        m_vfs->xSetSystemCall(m_vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(m_fcntl));
        if (m_pwrite)
            m_vfs->xSetSystemCall(m_vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(m_pwrite));
    }
    // What the system answers for the open school's file `file` from now on (its descriptors open already count).
    struct Faults {
        int statError = 0;        // its place looked at (stat)
        qint64 readsFailAt = -1;  // its reads from this offset on fail with EIO
        int lockError = 0;        // its locks (fcntl F_SETLK)
        int writeError = 0;       // its writes (pwrite)
        int journalError = 0;     // the making of its journal beside it (open)
    };
    void setFaults(const QString &file, const Faults &faults)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            qFatal("no file %s", qPrintable(file));
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_faultPath = QFile::encodeName(file);
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        m_faults = faults;
        // The school's connection opened the file before: its descriptors are the target's.
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == QFileInfo(file).absoluteFilePath())
                m_fds.insert(fd.fileName().toInt());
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
        m_faults = Faults{};
        m_faultPath.clear();
    }

private:
    using OpenFn = int (*)(const char *, int, int);
    using CloseFn = int (*)(int);
    using PreadFn = ssize_t (*)(int, void *, size_t, off_t);
    using ReadFn = ssize_t (*)(int, void *, size_t);
    using StatFn = int (*)(const char *, struct stat *);
    using FcntlFn = int (*)(int, int, ...);
    using PwriteFn = ssize_t (*)(int, const void *, size_t, off_t);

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
            if (s.m_faults.journalError != 0 && !s.m_faultPath.isEmpty() && QByteArray(path) == s.m_faultPath + "-journal") {
                errno = s.m_faults.journalError;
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
    static int statCall(const char *path, struct stat *st)
    {
        SystemAnswers &s = the();
        {
            const std::lock_guard<std::mutex> lock(s.m_mutex);
            if (s.m_faults.statError != 0 && QByteArray(path) == s.m_faultPath) {
                errno = s.m_faults.statError;
                return -1;
            }
        }
        return s.m_stat(path, st);
    }
    static int fcntlCall(int fd, int op, ...)
    {
        va_list args;
        va_start(args, op);
        void *arg = va_arg(args, void *);
        va_end(args);
        SystemAnswers &s = the();
        {
            const std::lock_guard<std::mutex> lock(s.m_mutex);
            if (s.m_faults.lockError != 0 && (op == F_SETLK || op == F_SETLKW) && s.m_fds.count(fd)) {
                errno = s.m_faults.lockError;
                return -1;
            }
        }
        return s.m_fcntl(fd, op, arg);
    }
    static ssize_t pwriteCall(int fd, const void *from, size_t len, off_t offset)
    {
        SystemAnswers &s = the();
        {
            const std::lock_guard<std::mutex> lock(s.m_mutex);
            if (s.m_faults.writeError != 0 && s.m_fds.count(fd)) {
                errno = s.m_faults.writeError;
                return -1;
            }
        }
        return s.m_pwrite(fd, from, len, offset);
    }
    // True when a read of `len` bytes at `offset` of `fd` fails with the disk's error.
    bool readFails(int fd, size_t len, off_t offset)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_faults.readsFailAt >= 0 && m_fds.count(fd) && qint64(offset) + qint64(len) > m_faults.readsFailAt;
    }
    static ssize_t pread(int fd, void *to, size_t len, off_t offset)
    {
        SystemAnswers &s = the();
        if (s.readFails(fd, len, offset)) {
            errno = EIO;
            return -1;
        }
        const size_t n = s.given(fd, len, offset);
        return n == 0 && len > 0 ? 0 : s.m_pread(fd, to, n, offset);
    }
    static ssize_t read(int fd, void *to, size_t len)
    {
        SystemAnswers &s = the();
        if (s.readFails(fd, len, ::lseek(fd, 0, SEEK_CUR))) {
            errno = EIO;
            return -1;
        }
        const size_t n = s.given(fd, len, ::lseek(fd, 0, SEEK_CUR));
        return n == 0 && len > 0 ? 0 : s.m_read(fd, to, n);
    }

    sqlite3_vfs *m_vfs = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    PreadFn m_pread = nullptr;
    ReadFn m_read = nullptr;
    StatFn m_stat = nullptr;
    FcntlFn m_fcntl = nullptr;
    PwriteFn m_pwrite = nullptr;
    std::mutex m_mutex;
    Faults m_faults;
    QByteArray m_faultPath;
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
    void failureAfterSignInIsToldByItsCause_data();
    void failureAfterSignInIsToldByItsCause();
    void openingReadsTheFileAsItsWork();
    void readingTheFileKeepsTheProgramsLocks_data();
    void readingTheFileKeepsTheProgramsLocks();

private:
    // Opens the school in the sign-in window and waits for the check begun with it.
    frmLogin *openAndChecked();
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
        CheckHeldUntilSignedIn held([&] { cause(kind); });
        frmLogin *w = frmLogin::openForCurrentCompany();
        QVERIFY(w);
        signIn(w);
        QMainWindow *main = Workspace::mainWindow();
        QVERIFY(main);
        QVERIFY(boxes.shown().isEmpty());
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 60000);
        QVERIFY(held.caused());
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

frmLogin *TestUnreadableSchool::openAndChecked()
{
    frmLogin *w = frmLogin::openForCurrentCompany();
    if (!w)
        return nullptr;
    auto *check = w->findChild<SchoolCheck *>();
    if (!check || !QTest::qWaitFor([check] { return check->isDone(); }, 60000))
        return nullptr;
    return w;
}

namespace {
void signInAs(frmLogin *w)
{
    auto *cbo = w->findChild<QComboBox *>("cboUserName");
    cbo->setCurrentIndex(cbo->findText("admin"));
    w->findChild<QLineEdit *>("txtPassword")->setText("admin");
    w->signIn();
}

// A save as a window makes one: a change in its own transaction, its failure told by the window's trap.
void save(const QString &sql)
{
    trapped(ErrorForm::Short, [&] { App::CompanyDatabase().exec(sql); });
}

// The table of the school whose pages lie furthest into its file: one that sign-in never read.
QString furthestTable(Database &db)
{
    return db.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rootpage DESC LIMIT 1")).toString();
}
} // namespace

void TestUnreadableSchool::failureAfterSignInIsToldByItsCause_data()
{
    // What befalls the open school's file once the clerk has signed in, and where it is found: a save (the
    // school's own connection) or the check after sign-in (connections of its own). Each is told by its cause, in
    // the words the opening uses, with what to do: never as a file deleted or replaced that is in its place, never
    // as a file that could not be read when no read failed, never by the engine's number and words alone.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");       // "save" or "check"
    QTest::addColumn<QStringList>("said");   // each in what the clerk is told
    QTest::addColumn<QStringList>("never");  // none of them in it
    // The engine's words, and its numbers of damage and of a full disk, which the program's own replace.
    const QStringList engineWords{"Error No. : 11\r", "Error No. : 13\r", "Error No. : 26\r", "disk I/O error", "malformed",
                                  "database or disk is full", "unable to open", "readonly database"};
    const auto with = [&](QStringList more) { return more + engineWords; };
    QTest::newRow("its folder closed to the program, a save")
        << "folder closed" << "save"
        << QStringList{"could not be read: this computer does not let the program", "(Permission denied)", "Nothing was saved.",
                       "Ask whoever looks after this computer to give your sign-in on it the right"}
        << with({"deleted or replaced", "damage"});
    QTest::newRow("its disk failing past its first pages, a save")
        << "disk fails" << "save"
        << QStringList{"could not be read: the system could not read it (Input/output error)", "Nothing was saved.", "may be failing"}
        << with({"deleted or replaced", "damage"});
    QTest::newRow("its disk giving only its first pages, a save")
        << "reads end" << "save"
        << QStringList{"could not be read: the system gave only the first 16384 of its", "Nothing was saved.", "may be failing"}
        << with({"deleted or replaced", "damage"});
    QTest::newRow("overwritten by text, a save")
        << "text" << "save"
        << QStringList{"Error No. : 3049\r", "is damaged", "found: it is not a database", "Nothing was saved.",
                       "Restore the school's last good backup"}
        << with({"could not be read", "deleted or replaced"});
    QTest::newRow("no room on its disk, a save")
        << "no room" << "save" << QStringList{"no room left on the disk of its folder", "Nothing was saved.", "Make room on the disk of that folder"}
        << with({"Error No.", "could not be read", "File too large", "No space left"});
    QTest::newRow("its lock refused by the system, a save")
        << "lock refused" << "save" << QStringList{"could not be written: the system would not lock it", "Nothing was saved.", "lock files"}
        << with({"could not be read", "may be failing", "damage"});
    QTest::newRow("its journal not let be made, a save")
        << "journal refused" << "save"
        << QStringList{"could not be written: the file a save keeps beside it (its journal) could not be made in its folder",
                       "this user may not write there", "Nothing was saved.", "the right to read and change"}
        << with({"could not be read", "damage"});
    QTest::newRow("its writes refused by the disk, a save")
        << "write refused" << "save"
        << QStringList{"could not be written: the system would not write it (Input/output error)", "Nothing was saved.", "may be failing"}
        << with({"could not be read", "damage"});
    QTest::newRow("its lock refused by the system, the check after sign-in")
        << "lock refused" << "check" << QStringList{"could not be checked thoroughly after sign-in: the system would not lock the school's file"}
        << with({"could not be read", "may be failing", "damage"});
}

void TestUnreadableSchool::failureAfterSignInIsToldByItsCause()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QStringList, said);
    QFETCH(QStringList, never);
    LongTask::setTiming(0, 10);
    Msg::ScriptGuard boxes;
    SystemAnswers::Faults faults;
    if (kind == QLatin1String("folder closed"))
        faults.statError = EACCES;
    else if (kind == QLatin1String("disk fails"))
        faults.readsFailAt = 16384;
    else if (kind == QLatin1String("lock refused"))
        faults.lockError = EIO;
    else if (kind == QLatin1String("journal refused"))
        faults.journalError = EACCES;
    else if (kind == QLatin1String("write refused"))
        faults.writeError = EIO;

    if (path == QLatin1String("check")) {
        // The file changes once the clerk has signed in, as the check begun with the opening starts to read it.
        CheckHeldUntilSignedIn held([&] { SystemAnswers::the().setFaults(m_file, faults); });
        frmLogin *w = frmLogin::openForCurrentCompany();
        QVERIFY(w);
        signInAs(w);
        QVERIFY(Workspace::mainWindow());
        QVERIFY(boxes.shown().isEmpty());
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), 60000);
        QVERIFY(held.caused());
        // Nothing was found wrong in the school: its saves go on.
        QVERIFY(App::CompanyDatabase().saves()->saves() != SaveState::Saves::NothingMore);
    } else {
        frmLogin *w = openAndChecked();
        QVERIFY(w);
        signInAs(w);
        QMainWindow *main = Workspace::mainWindow();
        QVERIFY(main);
        auto *check = main->findChild<SchoolCheck *>();
        QVERIFY(check);
        QTRY_VERIFY_WITH_TIMEOUT(check->isDone(), 60000);
        QVERIFY(boxes.shown().isEmpty());
        const QString table = furthestTable(App::CompanyDatabase());
        const QString change = kind == QLatin1String("disk fails") || kind == QLatin1String("reads end")
                                   // A save that reads a part of the file sign-in never read.
                                   ? QStringLiteral("DELETE FROM \"%1\" WHERE rowid = -1").arg(table)
                                   : QStringLiteral("UPDATE Company SET City = 'Mussoorie'");
        if (kind == QLatin1String("reads end")) {
            SystemAnswers::the().set(m_file, false, 16384);
            SystemAnswers::the().setFaults(m_file, faults);
        } else if (kind == QLatin1String("text")) {
            // Overwritten in place by a program that took it for a text.
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(f.write(QByteArray("Class list for the new year\n").repeated(2000)) > 0);
            f.close();
        } else if (kind != QLatin1String("no room")) {
            SystemAnswers::the().setFaults(m_file, faults);
        }
        if (kind == QLatin1String("no room")) {
            const FileSizeLimit full(1024);
            save(change);
        } else {
            save(change);
        }
        SystemAnswers::the().clear();
    }
    QCOMPARE(boxes.shown().size(), 1);
    const QString told = boxes.last().text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(m_file)) || path == QLatin1String("check"), qPrintable(told));
    for (const QString &part : said)
        QVERIFY2(told.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, told)));
    for (const QString &part : never)
        QVERIFY2(!told.contains(part, Qt::CaseInsensitive), qPrintable(QStringLiteral("\"%1\" in: %2").arg(part, told)));
}

void TestUnreadableSchool::openingReadsTheFileAsItsWork()
{
    // A school whose file became text while its sign-in window was open: the sign-in opens it again, and the engine
    // says only that it is no database. Whether the disk failed or the file is damaged, its reading to the end tells:
    // the opening's work, with its progress box and its Cancel, the window's thread answering meanwhile. The reading
    // is made slow here: it waits at its second part until the window's thread has answered and Cancel was pressed.
    LongTask::setTiming(0, 10);
    Msg::ScriptGuard boxes;
    frmLogin *w = openAndChecked();
    QVERIFY(w);
    {
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write(QByteArray(1 << 20, 'x').repeated(3)) > 0);
    }
    const Qt::HANDLE windowThread = QThread::currentThreadId();
    std::atomic<int> parts{0};
    std::atomic<bool> onWindowThread{false}, waiting{false};
    std::promise<void> go;
    std::shared_future<void> letGo = go.get_future().share();
    bool released = false;
    const auto release = [&] {
        if (!released)
            go.set_value();
        released = true;
    };
    DatabaseCheck::setReadingHook([&] {
        if (QThread::currentThreadId() == windowThread) {
            onWindowThread = true;
            return;
        }
        if (parts.fetch_add(1) == 1) {
            waiting = true;
            letGo.wait();
        }
    });
    const auto unhook = qScopeGuard([&] {
        release();
        DatabaseCheck::setReadingHook({});
    });
    // The window's thread answers while the reading waits: it sees the progress box up, and presses its Cancel.
    bool answered = false, boxUp = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!waiting.load() || answered)
            return;
        answered = true;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("progressWindow") && top->isVisible())
                boxUp = true;
        LongTask::stopAll();
        release();
    });
    poll.start();
    signInAs(w);
    poll.stop();
    QVERIFY(!onWindowThread.load());
    QVERIFY2(answered, qPrintable(boxes.shown().isEmpty() ? QStringLiteral("no box") : boxes.last().text));
    QVERIFY(boxUp);
    // Stopped: the school is left unopened, nobody signed in, and nothing more is said.
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(!Workspace::mainWindow());
    QVERIFY(!App::CompanyDatabase().isOpen());
    release();
    // Login again: the school is opened anew, and found damaged, told in the opening's words.
    DatabaseCheck::setReadingHook({});
    signInAs(w);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.last().text.contains(QLatin1String("is damaged")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(QLatin1String("was not opened.")), qPrintable(boxes.last().text));
    QVERIFY(!Workspace::mainWindow());
}

QTEST_MAIN(TestUnreadableSchool)
// Telling whether the school's file reads (at the opening, after a failure, to its end) lets go of no lock the
// program holds on it: the system drops every lock of a program on a file when any handle of the program on the file
// closes. While a connection reads (the check's copy), another program cannot take the file to write.
void TestUnreadableSchool::readingTheFileKeepsTheProgramsLocks_data()
{
    QTest::addColumn<bool>("toItsEnd");
    QTest::newRow("its first bytes") << false;
    QTest::newRow("to its end") << true;
}

void TestUnreadableSchool::readingTheFileKeepsTheProgramsLocks()
{
    QFETCH(bool, toItsEnd);
    const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (cli.isEmpty())
        QSKIP("no sqlite3 command to stand for another program");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Corebook12.mdb"));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    // A read under way: the connection holds its shared lock until the end of the transaction.
    QCOMPARE(sqlite3_exec(db, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto takeToWrite = [&] {
        QProcess other;
        other.start(cli, {file, QStringLiteral("PRAGMA busy_timeout=0; BEGIN EXCLUSIVE; COMMIT;")});
        other.closeWriteChannel();
        return other.waitForFinished(30000) && other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
    };
    QVERIFY2(!takeToWrite(), "another program takes the file to write under a read of ours");
    if (toItsEnd)
        QVERIFY(!DatabaseCheck::unreadableToItsEnd(file));
    else
        QVERIFY(!DatabaseCheck::unreadable(file));
    QVERIFY2(!takeToWrite(), "the read's lock was let go when the file was read");
    QCOMPARE(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY(takeToWrite());
}

#include "tst_unreadable_school.moc"
