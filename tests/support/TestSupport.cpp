/*
 * Makes companies on disk for tests and damages them in chosen ways. A ProgramFolder points App at
 * a folder of its own, makeCompany() adds a company with its starting rows there, and
 * openCompany() also makes it the current one. The damage functions take a file's path: some
 * overwrite raw bytes, while repeatUserName() uses SQL to store a row the schema forbids. A file
 * that cannot be opened for raw damage ends the test run through qFatal().
 */
#include "TestSupport.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace TestSupport {

ProgramFolder::ProgramFolder()
{
    App::reset();
    App::setProgramFolder(m_dir.path());
    Database db(QStringLiteral("test-companies-make"));
    db.create(App::companiesDatabaseFile());
    Schema::createCompaniesDatabase(db);
    db.close();
}

// The body runs before the members are destroyed, so App lets go of the folder while m_dir still
// exists.
ProgramFolder::~ProgramFolder()
{
    App::reset();
    App::setProgramFolder(QString());
}

void createCompanyFile(const QString &file)
{
    Database db(QStringLiteral("test-company-make"));
    db.create(file);
    Schema::createCompanyDatabase(db);
    db.close();
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // flush() brings a failure to write out buffered bytes into the result; the old content is
    // already gone once the open succeeds.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

void damageTail(const QString &file, quint32 seed)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(file));
    const qint64 size = f.size();
    // The last three tenths: for 100000 bytes, from is 70000 and a run starts at most at 99982, so
    // the file keeps its length. The file needs at least 57 bytes for the range below to be above
    // zero.
    const qint64 from = size - size * 3 / 10;
    QRandomGenerator rng(seed);
    for (int run = 0; run < 50; ++run) {
        QByteArray bytes(16, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(256));
        f.seek(from + qint64(rng.bounded(quint64(size - from - 16))));
        f.write(bytes);
    }
}

void damageCompany(const QString &file, const QString &kind)
{
    if (kind == QLatin1String("empty")) {
        QFile f(file);
        if (!f.resize(0))
            qFatal("cannot empty %s", qPrintable(file));
        return;
    }
    {
        Database db(QStringLiteral("test-damage"));
        db.open(file);
        Transaction t(db);
        // The names alone come to 200000 characters, so the tail overwritten afterwards is large.
        // The block ends first, so this Database object is gone before the raw writes.
        for (int i = 1; i <= 2000; ++i)
            db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {i, QString(100, QChar('a' + i % 26))});
        t.commit();
    }
    damageTail(file, 32);
}

void repeatUserName(const QString &file)
{
    // Changes only the index's stored declaration, not its entries. Each call opens the file anew,
    // because SQLite reads the declarations when it loads the schema and an open connection would
    // keep the earlier one.
    const auto setIndex = [&file](const char *from, const char *to) {
        Database db(QStringLiteral("test-schema"));
        db.open(file);
        db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        db.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ?, ?) WHERE name = 'ux_Users_UserName'"),
                {QString::fromLatin1(from), QString::fromLatin1(to)});
    };
    setIndex("CREATE UNIQUE INDEX", "CREATE INDEX");
    {
        Database db(QStringLiteral("test-users"));
        db.open(file);
        // Accepted only while the index is declared without UNIQUE; with an admin already there,
        // the file then holds two under a unique index.
        db.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, Password) VALUES (7, 'admin', 'x')"));
    }
    setIndex("CREATE INDEX", "CREATE UNIQUE INDEX");
}

void damageIndexLeaf(const QString &file, const QString &index)
{
    qint64 page = 0, pageSize = 0;
    {
        Database db(QStringLiteral("test-index-leaf"));
        db.open(file);
        page = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?"), {index}).toLongLong();
        pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        db.close();
    }
    // A missing index gives page 0, and page 1 is the root of sqlite_master itself; SQLite's
    // smallest page is 512 bytes.
    if (page < 2 || pageSize < 512)
        qFatal("no index %s in %s", qPrintable(index), qPrintable(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(file));
    const auto be16 = [](const uchar *p) { return int(p[0]) << 8 | p[1]; };
    QByteArray bytes;
    for (;;) {
        // Pages count from 1, so page 3 of 4096 bytes starts at 8192.
        f.seek((page - 1) * pageSize);
        bytes = f.read(pageSize);
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        if (p[0] == 0x0A)   // a leaf page of an index
            break;
        if (p[0] != 0x02)   // an interior page of an index: down its first child
            qFatal("page %lld of %s is no index page", page, qPrintable(index));
        // An interior page's cell pointers start at byte 12, after its header, and each cell opens
        // with its left child's page number, high byte first. Following the first one each time
        // ends at the leftmost leaf.
        const uchar *cell = p + be16(p + 12);
        page = qint64(cell[0]) << 24 | qint64(cell[1]) << 16 | qint64(cell[2]) << 8 | cell[3];
    }
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    const int cells = be16(p + 3);
    // A leaf's header is 8 bytes, so its cell pointers start there, two bytes each.
    for (int i = 0; i < cells; ++i) {
        // A cell: the payload's size (a varint), then the payload, whose last byte ends the row number.
        const uchar *c = p + be16(p + 8 + 2 * i);
        // Seven bits a byte, the high bit meaning that more follow: 0x81 0x05 gives 1 * 128 + 5 =
        // 133, with n = 2.
        qint64 size = 0;
        int n = 0;
        do
            size = size << 7 | (c[n] & 0x7F);
        while (c[n++] & 0x80 && n < 9);
        // A cell at 4000 with a one-byte size of 10 ends at 4000 + 1 + 10 - 1 = 4010; a last byte
        // of 2 becomes 3. The payload must lie wholly in this page, without overflow pages.
        p[c - p + n + size - 1] ^= 0x01;
    }
    f.seek((page - 1) * pageSize);
    f.write(bytes);
}

// The damage column holds the kind for damageCompany(), where "pages" takes the path of whatever
// is not "empty".
void damagedCompanyRows()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("found");
    QTest::newRow("later pages overwritten") << "pages" << "the database is damaged";
    QTest::newRow("file cut to 0 bytes") << "empty" << "the file is empty (0 bytes)";
}

// Returns the company's folder, not its database file, and leaves the database closed.
QString ProgramFolder::makeCompany(const QString &name, const QString &schoolName, const QString &city)
{
    const QString folder = QDir(m_dir.path()).filePath(name);
    QDir().mkpath(folder);
    const QString file = App::companyDatabaseFile(folder);
    createCompanyFile(file);
    Database db(QStringLiteral("test-company-fill"));
    db.open(file);
    db.exec(QStringLiteral("INSERT INTO Company (CompanyName, City, SessionName) VALUES (?, ?, ?)"),
            {schoolName, city, QStringLiteral("2024-2025")});
    db.exec(QStringLiteral("INSERT INTO FinancialYear (StartDate, EndDate) VALUES (?, ?)"),
            {QStringLiteral("2024-04-01"), QStringLiteral("2025-03-31")});
    db.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (2, ?, ?, ?, ?)"),
            {QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("SUPER USER"), QStringLiteral("admin")});
    db.close();
    return folder;
}

QString ProgramFolder::openCompany(const QString &name)
{
    const QString folder = makeCompany(name);
    App::CurrentCompanyFolder = folder;
    // Stays open after the return, as App's current company database.
    App::CompanyDatabase().open(App::companyDatabaseFile(folder));
    return folder;
}

} // namespace TestSupport
