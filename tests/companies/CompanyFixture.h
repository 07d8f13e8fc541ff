/*
 * Builds the files a company test starts from and reads the results back for comparison. A test
 * first packs an empty database as the template, or fills a company database that already exists
 * with a small school whose rows refer to one another by fixed ids. After the code under test has
 * run, the readers reduce files, folders and tables to hashes, sorted path lists and numbers, so
 * that a state before and a state after can be compared with plain equality.
 */
#pragma once
// Shared fixture of the company tests: a program folder with the packed company template, and small
// readers of files and databases.
#include "AppState.h"
#include "Database.h"
#include "Schema.h"
#include "SchoolBuilder.h"
#include "TestSupport.h"
#include "clsHuffman.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace CompanyFixture {

// Packs an empty company database as the program folder's template "DB/Corebook12_Backup.bk".
inline void makeTemplate()
{
    // The unpacked database lives in a temporary folder that is deleted when the function returns,
    // so the packed template alone remains.
    QTemporaryDir work;
    const QString db = QDir(work.path()).filePath(QStringLiteral("empty.mdb"));
    TestSupport::createCompanyFile(db);
    // mkpath also succeeds when the folder is already there, so the template can be made again in
    // the same program folder.
    QDir().mkpath(QFileInfo(App::templateFile()).absolutePath());
    clsHuffman h;
    h.EncodeFile(db, App::templateFile());
}

// SHA-256 of the whole file, read into memory at once. A file that cannot be opened gives an empty
// array, which differs from every real digest (32 bytes), but two unreadable files compare equal.
inline QByteArray hashOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every file and folder below `dir`, as relative paths, sorted (hidden ones included).
inline QStringList listing(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // QDirIterator promises no order, so without the sort two listings of the same folder could
    // differ.
    out.sort();
    return out;
}

// The first value of the query as a number; a Null or a text that is no number reads as 0.
inline qint64 count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toLongLong();
}

// Opens a company database on a connection of the test's own.
struct Open {
    // To drop the connection, let the Open go out of scope first and then call
    // QSqlDatabase::removeDatabase with the same role.
    explicit Open(const QString &folder, const QString &role = QStringLiteral("test-read"))
        : db(role)
    {
        db.open(App::companyDatabaseFile(folder));
    }
    Database db;
};

// A source school for a new session: classes, sections, masters, fee set-up, users and students.
inline void fillSchool(const QString &folder)
{
    Database db(QStringLiteral("test-fill-school"));
    db.open(App::companyDatabaseFile(folder));
    // An UPDATE without WHERE changes rows that exist and adds none, so the company row must
    // already be there. The same holds for Options below.
    db.exec(QStringLiteral("UPDATE Company SET CompanyName = 'Green Valley', DealsIn = 'CBSE', Website = 'gv.example'"));
    SchoolBuilder b(db);
    b.classes({{1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}, {1500, "Nursery"}, {7, "Old"}})
        .sections({{1, "A"}, {2, "B"}})
        .categories({{1, "General"}})
        .castes({{1, "Any"}})
        .houses({{1, "Red"}});
    // The route and the fee head (charged in April) leave their other month flags Null.
    b.insert(QStringLiteral("Route"), Record().route(1, QStringLiteral("North")).set("RouteFrequency", QStringLiteral("Monthly")));
    // Route plan and fee plan are both for class 2, so of the students below only 11 is in a class
    // with plans.
    b.routePlan(Record()
                    .set("RoutePlanID", 1)
                    .route(1, QStringLiteral("North"))
                    .set("RouteValue", 350.5)
                    .set("ClassID", 2));
    b.insert(QStringLiteral("Fees"), Record()
                                         .set("FeesID", 1)
                                         .set("FeesName", QStringLiteral("Tuition"))
                                         .set("FeesFrequency", QStringLiteral("Monthly"))
                                         .set("Apr", 1));
    b.feePlan(Record()
                  .set("FeesPlanID", 1)
                  .set("FeesID", 1)
                  .set("FeesName", QStringLiteral("Tuition"))
                  .set("FeesValue", 1200.25)
                  .set("ClassID", 2)
                  .set("CategoryID", 1));
    db.exec(QStringLiteral("UPDATE Options SET OT6 = 'kept'"));
    db.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (3, 'clerk', 'Clerk One', 'Office', 'pw')"));
    db.exec(QStringLiteral("INSERT INTO Session (SessionID, SessionName) VALUES (1, '2024-25'), (2, '2025-26')"));
    db.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, ReceiptNo, StudentID) VALUES (1, 1, 10)"));
    struct S { int id; int cls; const char *name; const char *status; double balance; };
    const QList<S> students{{10, 1, "Asha", "Active", 0},   {11, 2, "Bela", "Active", 150.75}, {12, 3, "Chand", "Discontinued", 20},
                            {13, 4, "Dev", "Active", 0},    {14, 1500, "Esha", "Active", 0},   {15, 7, "Farid", "Active", 0}};
    for (const S &s : students)
        b.student(Record()
                      .set("StudentID", s.id)
                      .regn(QStringLiteral("R%1").arg(s.id))
                      .name(QString::fromLatin1(s.name))
                      .set("LastName", QStringLiteral("K"))
                      .inClass(s.cls, QStringLiteral(""))
                      .section(1, QStringLiteral("A"))
                      .status(QString::fromLatin1(s.status))
                      .set("ON1", s.balance)
                      .set("Photo", QStringLiteral("/photos/%1.jpg").arg(s.id))
                      .set("SessionID", 1)
                      .set("SessionName", QStringLiteral("2024-25")));
    // Runs last because it needs both the classes and the students: student 14 with ClassID 1500
    // becomes "Nursery". A ClassID without a row in Class would give Null.
    db.exec(QStringLiteral("UPDATE Student SET ClassName = (SELECT ClassName FROM Class WHERE Class.ClassID = Student.ClassID)"));
}

} // namespace CompanyFixture
