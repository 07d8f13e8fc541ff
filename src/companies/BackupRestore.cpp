#include "BackupRestore.h"
#include "AppState.h"
#include "CompanyFiles.h"
#include "clsHuffman.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QUuid>
#include <filesystem>
#include <sqlite3.h>

namespace Companies {

namespace {

void removeSidecars(const QString &file)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

[[noreturn]] void failHuffman(const HuffmanError &e) { fail(e.number(), e.description()); }

// A connection of its own to one file for the length of a scope.
class Scratch {
public:
    Scratch(const QString &file, bool readOnly, int waitMs = 2000)
    {
        m_conn = QStringLiteral("orch-scratch-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
        db.setDatabaseName(file);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        m_ok = db.open();
        if (!m_ok)
            m_error = db.lastError();
    }
    ~Scratch()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_conn, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_conn);
    }
    bool ok() const { return m_ok; }
    QSqlError error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_conn, false); }

private:
    QString m_conn;
    bool m_ok = false;
    QSqlError m_error;
};

// Calls `pump` at most every 40 ms while a statement of `db` runs.
class Pump {
public:
    Pump(const QSqlDatabase &db, const std::function<void()> &pump) : m_pump(pump)
    {
        if (!m_pump)
            return;
        const QVariant v = db.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3 *const *>(v.constData());
        if (!m_handle)
            return;
        m_clock.start();
        sqlite3_progress_handler(m_handle, 5000, &Pump::tick, this);
    }
    ~Pump()
    {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    Pump(const Pump &) = delete;
    Pump &operator=(const Pump &) = delete;

private:
    static int tick(void *self)
    {
        auto *p = static_cast<Pump *>(self);
        if (p->m_clock.elapsed() >= 40) {
            p->m_clock.restart();
            p->m_pump();
        }
        return 0;   // never interrupts the statement
    }
    std::function<void()> m_pump;
    sqlite3 *m_handle = nullptr;
    QElapsedTimer m_clock;
};

bool isBusy(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6")
           || e.databaseText().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

} // namespace

QString safeFileNamePart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('-');
        else
            out += c;
    }
    // A name made only of dots would name a folder ("." or "..").
    if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size())
        out.fill(QLatin1Char('-'));
    return out;
}

QString backupFileName(const QString &folder, const QString &id, const QString &companyName)
{
    const QString name = safeFileNamePart(id) + QLatin1Char('_') + safeFileNamePart(companyName) + QStringLiteral("_Backup.bk");
    return QDir(folder).filePath(name);
}

QString companyDatabaseProblem(const QString &file, const std::function<void()> &keepAnswering)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("the file does not exist");
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArrayLiteral("SQLite format 3\0"))
            return QStringLiteral("it is not a database");
    }
    QString problem;
    {
        Scratch s(file, true);
        if (!s.ok())
            return s.error().text();
        {
            QSqlQuery check(s.db());
            const Pump pump(s.db(), keepAnswering);
            if (!check.exec(QStringLiteral("PRAGMA integrity_check")))
                return check.lastError().databaseText();
            QStringList rows;
            while (check.next())
                rows << check.value(0).toString();
            if (rows != QStringList{QStringLiteral("ok")})
                return QStringLiteral("the database is damaged (%1)").arg(rows.mid(0, 3).join(QStringLiteral("; ")));
        }
        QSqlQuery q(s.db());
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            return q.lastError().databaseText();
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString().toLower();
        for (const char *t : {"Company", "FinancialYear", "Users", "Student", "Class", "Section", "Fees", "FeesPlan",
                              "FeesVoucher", "FeesTransaction", "Options"})
            if (!tables.contains(QString::fromLatin1(t).toLower()))
                return QStringLiteral("it is not a company database (the table %1 is missing)").arg(QLatin1String(t));
        QSqlQuery c(s.db());
        if (!c.exec(QStringLiteral("SELECT COUNT(*) FROM Company")) || !c.next())
            return c.lastError().databaseText();
        if (c.value(0).toLongLong() < 1)
            problem = QStringLiteral("it holds no school (the Company table is empty)");
    }
    return problem;
}

void backupCompany(const QString &companyFolder, const QString &backupFile, clsHuffman &huffman,
                   const std::function<void()> &keepAnswering)
{
    if (companyFolder.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("No company has been selected to back up."));
    const QString live = App::companyDatabaseFile(companyFolder);
    if (!QFileInfo(live).isFile())
        fail(3024, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(live)));
    const QFileInfo target(backupFile);
    if (!target.absoluteDir().exists())
        fail(ErrPathNotFound, QStringLiteral("Path not found: the folder \"%1\" does not exist.")
                                  .arg(QDir::toNativeSeparators(target.absolutePath())));

    // The snapshot is made beside the backup: that folder has to take the backup anyway.
    QTemporaryFile snapshot(QDir(target.absolutePath()).filePath(QStringLiteral(".Corebook12-snapshot-XXXXXX.mdb")));
    if (!snapshot.open())
        fail(ErrPathAccess, QStringLiteral("The folder \"%1\" cannot be written: %2")
                                .arg(QDir::toNativeSeparators(target.absolutePath()), snapshot.errorString()));
    snapshot.close();
    const QString snapName = snapshot.fileName();
    struct Cleanup {
        QString name;
        ~Cleanup() { removeSidecars(name); }
    } cleanup{snapName};

    {
        Scratch s(live, true, 1000);
        if (!s.ok())
            fail(isBusy(s.error()) ? ErrFileInUse : 3049, s.error().text());
        QSqlQuery q(s.db());
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(snapName);
        const Pump pump(s.db(), keepAnswering);
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            if (isBusy(e))
                fail(ErrFileInUse, QStringLiteral("Could not use '%1'; file already in use. Another program is working in "
                                                  "this company's database: close it there and try again.")
                                       .arg(QDir::toNativeSeparators(live)));
            fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be written: %1").arg(e.databaseText()));
        }
    }
    // The window answers between the snapshot and the packing too.
    if (keepAnswering)
        keepAnswering();
    try {
        huffman.EncodeFile(snapName, backupFile);
    } catch (const HuffmanError &e) {
        failHuffman(e);
    }
}

void restoreCompany(const QString &backupFile, const QString &companyFolder, clsHuffman &huffman,
                    const std::function<void()> &keepAnswering)
{
    if (companyFolder.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("No company has been selected to restore."));
    if (!QFileInfo(companyFolder).isDir())
        fail(ErrPathNotFound, QStringLiteral("Path not found: the company folder \"%1\" does not exist.")
                                  .arg(QDir::toNativeSeparators(companyFolder)));
    const QString live = App::companyDatabaseFile(companyFolder);
    const QString work = QDir(companyFolder).filePath(QStringLiteral("Corebook12_bk.mdb"));
    struct Cleanup {
        QString name;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep) {
                QFile::remove(name);
                removeSidecars(name);
            }
        }
    } cleanup{work};

    try {
        // The database itself is checked below, where the window keeps answering during the check.
        huffman.DecodeFile(backupFile, work, clsHuffman::Verify::None);
    } catch (const HuffmanError &e) {
        failHuffman(e);
    }
    if (keepAnswering)
        keepAnswering();
    const QString problem = companyDatabaseProblem(work, keepAnswering);
    removeSidecars(work);
    if (!problem.isEmpty())
        fail(ErrNotACompany, QStringLiteral("The backup cannot be restored: %1.").arg(problem));

    closeConnectionsTo(live);
    std::optional<ExclusiveHold> hold;
    if (QFileInfo(live).isFile()) {
        hold.emplace(live);
        QFile::setPermissions(work, QFile::permissions(live));
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(work.toStdU16String()), std::filesystem::path(live.toStdU16String()), ec);
    if (ec)
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be replaced: %2")
                                .arg(QDir::toNativeSeparators(live), QString::fromLocal8Bit(ec.message().c_str())));
    cleanup.keep = true;
    if (hold)
        hold->release();
    // A journal of the database that was replaced must never be played into the restored one.
    removeSidecars(live);
}

} // namespace Companies
