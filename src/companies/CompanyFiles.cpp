/*
 * Makes, copies, registers and deletes company folders, each holding one company database, while a
 * separate company list records their numbers and paths. A new company or session takes the next
 * free number, gets a folder, has the template unpacked into it, is filled inside a transaction
 * and is entered in the register last, so a failure on the way can be undone by removing the
 * folder. Deleting runs from the database file through the register rows to the folder. The
 * connections come from App and are shared with the rest of the program, so opening or closing one
 * here changes what other code sees. Folders are compared after passing through cleanFolder.
 */
#include "CompanyFiles.h"
#include "DatabaseCheck.h"
#include "AppState.h"
#include "CompanyWalk.h"
#include "clsHuffman.h"
#include "Refusal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sqlite3.h>
#include <functional>

namespace Companies {

// Declared [[noreturn]] in the header, which lets a function with a result, such as
// makeCompanyFolder, end in a call to it without a return.
void fail(qint64 number, const QString &text) { throw DbError(number, text); }

// --- Dates ----------------------------------------------------------------------------------------

QDate endDateFollowing(const QDate &start, const QDate &end)
{
    // An invalid start leaves nothing to count from, so the end is handed back as it came, valid
    // or not.
    if (!start.isValid() || !end.isValid())
        return end;
    // Only the year of the start matters. A start of 1 April 2024 with an end of 29 February 2024
    // gives year 2025, whose February has 28 days, so the result is 28 February 2025; an end of 31
    // March gives 31 March 2025.
    const int year = start.year() + 1;
    const int day = std::min(end.day(), QDate(year, end.month(), 1).daysInMonth());
    return QDate(year, end.month(), day);
}

// An invalid date passes through unchanged, so an empty date field stays empty.
QDate oneYearOn(const QDate &d) { return d.isValid() ? d.addYears(1) : d; }

// --- The data folder -----------------------------------------------------------------------------

QString readDataFolder(Database &companies)
{
    // An empty result covers both a missing row and an empty text; companiesParentFolder treats
    // the two alike, as the program folder.
    const std::optional<Row> r = companies.first(QStringLiteral("SELECT DefaultPath FROM Path"));
    return r ? r->text(QStringLiteral("DefaultPath")) : QString();
}

void saveDataFolder(Database &companies, const QString &text)
{
    Transaction t(companies);
    // The row is addressed by rowid because the update must hit the one row found here. Lookup and
    // write share a transaction, so they act on the same state of the table.
    const std::optional<Row> r = companies.first(QStringLiteral("SELECT rowid AS r FROM Path"));
    if (r)
        companies.exec(QStringLiteral("UPDATE Path SET DefaultPath = ? WHERE rowid = ?"), {text, r->value(QStringLiteral("r"))});
    else
        companies.exec(QStringLiteral("INSERT INTO Path (DefaultPath) VALUES (?)"), {text});
    t.commit();
}

QString companiesParentFolder(const QString &dataFolderText)
{
    // Text of blanks alone counts as empty here, and parentDirFor makes the same test, so the two
    // agree on when the program folder is meant.
    if (dataFolderText.trimmed().isEmpty())
        return App::ProgramFolder();
    return CompanyWalk::resolveFolder(dataFolderText);
}

// --- Helpers ---------------------------------------------------------------------------------------

namespace {

// Brings a folder to one form so that two spellings of it compare equal as text. An existing
// folder gets its canonical path, with links and ".." resolved; for one that does not exist
// canonicalFilePath() is empty, and the absolute path is tidied as text instead. Two spellings
// through a link can therefore match while the folder exists and differ once it is gone.
QString cleanFolder(const QString &folder)
{
    QString t = folder;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    t = CompanyWalk::resolveFolder(t);
    const QFileInfo fi(t);
    const QString canon = fi.canonicalFilePath();
    return canon.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canon;
}

// A name read from a database file, quoted for SQL: embedded quotes are doubled.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Copies the rows of `table` chosen by `where` from `from` into the same table of `to`, column by
// name (without regard to case): a school made by an older schema, whose columns stand in another
// order or are fewer, keeps every value in its own column. Columns only one side has are left out.
// `adjust` may change a row before it is written (it gets the target's column names and the values).
int copyRows(Database &from, Database &to, const QString &table, const QString &where = QString(),
             const QVariantList &params = {},
             const std::function<bool(const QStringList &, QVariantList &)> &adjust = {})
{
    // Both column lists are read from the databases themselves, and an empty list is taken to mean
    // that the table is missing on that side.
    const QStringList src = from.columns(table);
    const QStringList dst = to.columns(table);
    if (src.isEmpty() || dst.isEmpty())
        fail(ErrNotACompany, QStringLiteral("The table '%1' is missing.").arg(table));
    // Four lists in step: entry i of each belongs to the same column. The two SQL lists are kept
    // apart because the sides may spell a name differently: "classid" in the source and "ClassID"
    // in the target are selected and inserted under their own spelling, while `names` carries the
    // target's for `adjust`.
    QStringList names, cols, srcCols, marks;
    for (const QString &d : dst) {
        for (const QString &sc : src) {
            if (sc.compare(d, Qt::CaseInsensitive) == 0) {
                names << d;
                cols << quoted(d);
                srcCols << quoted(sc);
                marks << QStringLiteral("?");
                // One source column per target column; a second match would put the column into
                // the INSERT twice.
                break;
            }
        }
    }
    // Without a shared column the statements below would have empty column lists and fail as SQL
    // errors, so the cause is named here.
    if (names.isEmpty())
        fail(ErrNotACompany, QStringLiteral("The table '%1' has no column of the program's.").arg(table));
    const int n = int(names.size());
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), cols.join(QStringLiteral(", ")),
                                                                              marks.join(QStringLiteral(", ")));
    QString select = QStringLiteral("SELECT %1 FROM %2").arg(srcCols.join(QStringLiteral(", ")), quoted(table));
    if (!where.isEmpty())
        select += QStringLiteral(" WHERE ") + where;
    // Rows are written in the source's rowid order, so code that reads the copy by rowid meets
    // them in the same sequence.
    select += QStringLiteral(" ORDER BY rowid");
    QSqlQuery q = from.cursor(select, params);
    int count = 0;
    while (q.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << q.value(i);
        // A false from `adjust` drops the row: it is neither written nor counted, so the result is
        // the number of rows written, not read.
        if (adjust && !adjust(names, values))
            continue;
        to.exec(insert, values);
        ++count;
    }
    return count;
}

// Gives the position in the list, or -1 when the name is absent; callers must test for that before
// indexing a row with it.
int indexOfName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The default folder is created on demand, but a folder the user chose must exist already: making
// it would hide a mistyped path or a drive that is not connected.
QDir parentDirFor(const QString &dataFolderText)
{
    const QString parent = companiesParentFolder(dataFolderText);
    if (dataFolderText == QLatin1String("Data") || dataFolderText.trimmed().isEmpty()) {
        // "Data" below the program folder is made when it is not there yet.
        if (!QDir().mkpath(parent))
            fail(ErrPathAccess, QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(parent)));
    } else if (!QFileInfo(parent).isDir()) {
        fail(ErrPathNotFound, QStringLiteral("Path not found: the data folder \"%1\" does not exist.")
                                  .arg(QDir::toNativeSeparators(dataFolderText)));
    }
    return QDir(parent);
}

// Unpacks the company template into `folder` as its company database.
void unpackTemplate(const QString &folder)
{
    // Trouble with the template leaves here as Refused with a full sentence, not as DbError. Both
    // callers run this inside their try block, so the folder just made is removed before the
    // exception travels on.
    const QString tpl = App::templateFile();
    if (!QFileInfo(tpl).isFile())
        throw Refused(Refusal{QStringLiteral("The company template \"%1\" is missing. No school was made; the program's files need to be "
                                             "installed again.")
                                  .arg(QDir::toNativeSeparators(tpl)),
                              QString(), Refusal::Title::Program});
    clsHuffman huffman;
    // Filled by the check inside DecodeFile and captured by reference, so that the handler below
    // can still quote the reason after the decoding has been abandoned.
    QString problem;
    try {
        // The template holds every table of a company database and no school yet.
        huffman.DecodeFile(tpl, App::companyDatabaseFile(folder), [&problem](const QString &file) {
            problem = DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Thorough, DatabaseCheck::Holds::NoSchool);
            return problem;
        });
    } catch (const HuffmanError &e) {
        // Said of the template by its file, in words: the packer's number tells the office nothing.
        const QString file = QDir::toNativeSeparators(tpl);
        // This kind is reported with the finding of the check in brackets; the other kinds carry
        // their own description.
        if (e.kind() == HuffmanError::Kind::NotADatabase)
            throw Refused(Refusal{QStringLiteral("The company template \"%1\" does not hold an intact empty school database (%2). "
                                                 "No school was made; the program's files need to be installed again.")
                                      .arg(file, problem),
                                  QString(), Refusal::Title::Program});
        throw Refused(Refusal{QStringLiteral("The company template \"%1\" cannot be used: %2. No school was made.").arg(file, e.description()),
                              QString(), Refusal::Title::Program});
    }
}

void addRegisterRow(qint64 number, const SchoolDetails &s, bool withWebsite, const QString &folder, const QDate &start,
                    const QDate &end)
{
    // Callers run this as their last step, after the company database is committed. The register
    // is a separate file with its own transaction, so a stop between the two leaves a folder
    // without a register row, not a row pointing at a half-filled database.
    Database &reg = App::CompaniesDatabase();
    reg.open(App::companiesDatabaseFile());
    Transaction t(reg);
    Recordset rs(reg, QStringLiteral("Company"));
    rs.addNew();
    rs.set(QStringLiteral("CompanyID"), number);
    rs.set(QStringLiteral("CompanyName"), s.name);
    rs.set(QStringLiteral("DealsIn"), s.dealsIn);
    rs.set(QStringLiteral("Address"), s.address);
    rs.set(QStringLiteral("Address2"), s.address2);
    rs.set(QStringLiteral("City"), s.city);
    rs.set(QStringLiteral("Phone"), s.phone);
    rs.set(QStringLiteral("Mobile"), s.mobile);
    rs.set(QStringLiteral("Email"), s.email);
    // A new session passes false because its details are read without a website; the column is
    // then left out of the row instead of being set to an empty text.
    if (withWebsite)
        rs.set(QStringLiteral("Website"), s.website);
    rs.set(QStringLiteral("Path"), QDir::toNativeSeparators(folder));
    rs.set(QStringLiteral("StartDate"), dateValue(start));
    rs.set(QStringLiteral("EndDate"), dateValue(end));
    rs.update();
    t.commit();
}

// Removes a folder this module has just made (only its own files are in it).
void removeMadeFolder(const QString &folder)
{
    // The removal below is recursive, so an empty path or a protected folder must be turned away
    // first.
    if (folder.isEmpty() || isProtectedFolder(folder))
        return;
    QDir(folder).removeRecursively();
}

} // namespace

// --- Creating --------------------------------------------------------------------------------------

qint64 nextCompanyNumber(Database &companies)
{
    return companies.nextKey(QStringLiteral("Company"), QStringLiteral("CompanyID"));
}

// The number is raised in the caller's variable, so folder name and CompanyID stay equal: starting
// at 8 with "Data 8" and "Data 9" present, the folder made is "Data 10" and `number` comes back as
// 10.
QString makeCompanyFolder(const QString &dataFolderText, qint64 &number)
{
    const QDir parent = parentDirFor(dataFolderText);
    if (number < 1)
        number = 1;
    // The bound keeps the search from running without end; `number` advances together with
    // `attempt` on each continue.
    for (int attempt = 0; attempt < 100000; ++attempt, ++number) {
        const QString name = QStringLiteral("Data %1").arg(number);
        if (parent.exists(name))
            continue;
        // mkdir() itself claims the name, since it fails when the folder exists. The exists() test
        // above only skips known names; it could not keep two copies of the program from choosing
        // the same number.
        if (parent.mkdir(name))
            return QFileInfo(parent.filePath(name)).canonicalFilePath();
        // A failed mkdir() with the name still absent is a real refusal, such as missing rights,
        // and higher numbers would fare no better.
        if (!parent.exists(name))
            fail(ErrPathAccess, QStringLiteral("The folder \"%1\" cannot be made.")
                                    .arg(QDir::toNativeSeparators(parent.filePath(name))));
        // Made by someone else in the meantime: take the next number.
    }
    fail(ErrPathAccess, QStringLiteral("No free company folder name is left in \"%1\".").arg(parent.path()));
}

namespace {
// The number and folder of the next company: the register's largest number plus 1, raised past
// every folder of that name that exists already in the data folder.
MadeCompany makeNextCompanyFolder()
{
    Database &reg = App::CompaniesDatabase();
    reg.open(App::companiesDatabaseFile());
    MadeCompany made;
    // The register alone is not enough: a folder may be left whose row is gone. With 7 as the
    // largest CompanyID and "Data 8" on disk, the number starts at 8 and ends as 9.
    made.number = nextCompanyNumber(reg);
    made.folder = makeCompanyFolder(readDataFolder(reg), made.number);
    return made;
}
} // namespace

MadeCompany createCompany(const NewCompany &c)
{
    // Checked before anything touches the disk, so incomplete input leaves no folder behind.
    if (c.school.name.isEmpty() || c.userName.isEmpty() || c.password.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("The school name, the user name and the password are required."));
    // Stands outside the try block because the handler needs the folder's name; if this call fails
    // there is none to remove.
    MadeCompany made = makeNextCompanyFolder();
    try {
        unpackTemplate(made.folder);
        {
            // A local connection under its own name, so the shared company connection stays as it
            // is. The inner block ends its life before the register is written or, on failure,
            // before the handler deletes the folder with the file in it.
            Database db(QStringLiteral("create-company"));
            db.open(App::companyDatabaseFile(made.folder));
            // The three rows belong together: a company without its financial year or its first
            // user could not be told from a finished one by its file alone.
            Transaction t(db);
            Recordset company(db, QStringLiteral("Company"));
            company.addNew();
            company.set(QStringLiteral("CompanyName"), c.school.name);
            company.set(QStringLiteral("DealsIn"), c.school.dealsIn);
            company.set(QStringLiteral("Address"), c.school.address);
            company.set(QStringLiteral("Address2"), c.school.address2);
            company.set(QStringLiteral("City"), c.school.city);
            company.set(QStringLiteral("Phone"), c.school.phone);
            company.set(QStringLiteral("Mobile"), c.school.mobile);
            company.set(QStringLiteral("Email"), c.school.email);
            company.set(QStringLiteral("Website"), c.school.website);
            company.set(QStringLiteral("SessionName"), c.sessionName);
            company.update();

            Recordset fy(db, QStringLiteral("FinancialYear"));
            fy.addNew();
            fy.set(QStringLiteral("StartDate"), dateValue(c.startDate));
            fy.set(QStringLiteral("EndDate"), dateValue(c.endDate));
            fy.update();

            Recordset user(db, QStringLiteral("Users"));
            user.addNew();
            user.set(QStringLiteral("UserID"), 2);
            user.set(QStringLiteral("UserName"), c.userName);
            user.set(QStringLiteral("UserFullName"), c.userName);
            user.set(QStringLiteral("UserPosition"), QStringLiteral("SUPER USER"));
            user.set(QStringLiteral("Password"), c.password);
            user.update();
            t.commit();
            db.close();
        }
        addRegisterRow(made.number, c.school, true, made.folder, c.startDate, c.endDate);
    } catch (...) {
        // Also reached when only the register row failed; the finished database is then deleted
        // with its folder, since nothing would lead to it.
        removeMadeFolder(made.folder);
        throw;
    }
    return made;
}

// --- A new academic session ---------------------------------------------------------------------------

QHash<qint64, qint64> promotionMap(const QVector<ClassPair> &pairs)
{
    // Pairs (1 to 2), (1 to 3) and (0 to 4) give one entry, 1 to 2: the second repeats a
    // from-class and the third has no from side. Two from-classes may share a to-class.
    QHash<qint64, qint64> map;
    for (const ClassPair &p : pairs) {
        if (p.fromId <= 0 || p.toId <= 0 || map.contains(p.fromId))
            continue;
        map.insert(p.fromId, p.toId);
    }
    return map;
}

MadeCompany createNewSession(const NewSession &s)
{
    if (s.sourceFolder.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("No school has been selected."));
    if (s.sessionName.trimmed().isEmpty())
        fail(ErrInvalidInput, QStringLiteral("The new session has no name."));
    const QString sourceFile = App::companyDatabaseFile(s.sourceFolder);

    // The source is read through the current company's connection, opened on it afresh, so a
    // connection left from earlier work can never be read instead.
    Database &source = App::CompanyDatabase();
    // Stays set after the return, on success and on failure alike, so it keeps matching the file
    // the shared connection has open.
    App::CurrentCompanyFolder = s.sourceFolder;
    source.open(sourceFile);
    // Read before the folder is made, so a source without a Company row fails with nothing to
    // undo. The same row later supplies the register entry.
    const std::optional<Row> school = source.first(QStringLiteral("SELECT * FROM Company"));
    if (!school)
        fail(ErrNoCurrentRecord, QStringLiteral("The school has no Company row; no session can be made from it."));

    // From here a folder exists, and the steps that follow run inside the try block so that it is
    // removed on failure.
    MadeCompany made = makeNextCompanyFolder();
    Database &target = App::TargetCompanyDatabase();
    try {
        unpackTemplate(made.folder);
        App::TargetCompanyFolder = made.folder;
        target.open(App::companyDatabaseFile(made.folder));
        // Declared inside the try block, so it has ended before the handler closes the connection
        // it belongs to.
        Transaction t(target);

        target.exec(QStringLiteral("DELETE FROM Company"));
        // Takes the oldest row alone, so the UPDATE below, which has no WHERE, changes exactly
        // that one.
        copyRows(source, target, QStringLiteral("Company"), QStringLiteral("rowid = (SELECT MIN(rowid) FROM Company)"));
        target.exec(QStringLiteral("UPDATE Company SET SessionName = ?"), {s.sessionName});

        target.exec(QStringLiteral("DELETE FROM FinancialYear"));
        target.exec(QStringLiteral("INSERT INTO FinancialYear (StartDate, EndDate) VALUES (?, ?)"),
                    {dateValue(s.startDate), dateValue(s.endDate)});

        // Each table is emptied first so that rows from the template cannot clash with the copies.
        // The id columns are copied like the others, so references keep their meaning: a student's
        // class or a route plan's route is found under the same id in the new database.
        for (const char *table : {"Category", "Caste", "Class", "Fees", "FeesPlan", "House", "Route", "RoutePlan", "Section",
                                  "Options"}) {
            const QString name = QString::fromLatin1(table);
            target.exec(QStringLiteral("DELETE FROM %1").arg(quoted(name)));
            copyRows(source, target, name);
        }

        // The keys given so far go along, so a fee head or route deleted in the old session never
        // has its id given again to a new one.
        if (source.tableExists(QStringLiteral("KeyLedger")) && target.tableExists(QStringLiteral("KeyLedger"))) {
            target.exec(QStringLiteral("DELETE FROM KeyLedger"));
            copyRows(source, target, QStringLiteral("KeyLedger"));
        }

        target.exec(QStringLiteral("DELETE FROM Users"));
        // Values are passed on by position, so the SELECT list, the INSERT list and the five
        // indexes must keep the same order.
        for (const Row &u : source.query(QStringLiteral("SELECT UserID, UserName, UserFullName, UserPosition, Password "
                                                        "FROM Users ORDER BY rowid")))
            target.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {u.value(0), u.value(1), u.value(2), u.value(3), u.value(4)});

        // Students: each student of a paired class moves once into the class paired with his own.
        target.exec(QStringLiteral("DELETE FROM Student"));
        // Lookups use the class id as stored in the source. Each student is read once and looked
        // up once, so with pairs 1 to 2 and 2 to 3 a student of class 1 ends in class 2 and is not
        // carried on to 3.
        const QHash<qint64, qint64> promote = promotionMap(s.pairs);
        QHash<qint64, QString> classNames;
        for (const Row &r : source.query(QStringLiteral("SELECT ClassID, ClassName FROM Class")))
            classNames.insert(r.id(QStringLiteral("ClassID")), r.text(QStringLiteral("ClassName")));
        // The source's Class table has the first say on a name; the name given in the pair serves
        // only for an id that table does not have.
        for (const ClassPair &p : s.pairs)
            if (p.toId > 0 && !classNames.contains(p.toId))
                classNames.insert(p.toId, p.toName);
        // Without a usable pair the new session starts with no students, and there is no need to
        // read them all just to drop them.
        if (!promote.isEmpty()) {
            copyRows(source, target, QStringLiteral("Student"), QString(), {},
                     [&](const QStringList &names, QVariantList &v) {
                         const int ci = indexOfName(names, QStringLiteral("ClassID"));
                         const int cn = indexOfName(names, QStringLiteral("ClassName"));
                         // A student without a class cannot be paired and stays behind in the old
                         // session, as does one whose class is not a from-class.
                         if (ci < 0 || v[ci].isNull())
                             return false;
                         const auto it = promote.constFind(v[ci].toLongLong());
                         if (it == promote.constEnd())
                             return false;
                         v[ci] = it.value();
                         // The class name is stored beside the id in the student's row, so both
                         // have to change together or the row would name the old class.
                         if (cn >= 0)
                             v[cn] = classNames.value(it.value());
                         return true;
                     });
        }
        // Committed before the register is touched: the two are separate databases, and the
        // register must not name a session whose data is not yet stored.
        t.commit();

        SchoolDetails d;
        d.name = school->text(QStringLiteral("CompanyName"));
        d.dealsIn = school->text(QStringLiteral("DealsIn"));
        d.address = school->text(QStringLiteral("Address"));
        d.address2 = school->text(QStringLiteral("Address2"));
        d.city = school->text(QStringLiteral("City"));
        d.phone = school->text(QStringLiteral("Phone"));
        d.mobile = school->text(QStringLiteral("Mobile"));
        d.email = school->text(QStringLiteral("Email"));
        addRegisterRow(made.number, d, false, made.folder, s.startDate, s.endDate);
    } catch (...) {
        // Closed before the folder is removed because this shared connection, unlike the local one
        // in createCompany, does not end with the scope and would keep the file in use.
        target.close();
        App::TargetCompanyFolder.clear();
        removeMadeFolder(made.folder);
        throw;
    }
    return made;
}

// --- The register --------------------------------------------------------------------------------------

QVector<qint64> registerRowsOf(Database &companies, const QString &folder)
{
    // More than one CompanyID may come back, since several rows can name the same folder in
    // different spellings.
    QVector<qint64> out;
    if (folder.isEmpty())
        return out;
    const QString want = cleanFolder(folder);
    for (const Row &r : companies.query(QStringLiteral("SELECT CompanyID, Path FROM Company ORDER BY CompanyID"))) {
        const QString p = r.text(QStringLiteral("Path"));
        if (!p.isEmpty() && cleanFolder(p) == want)
            out << r.id(QStringLiteral("CompanyID"));
    }
    return out;
}

int mapCompanyPath(Database &companies, const QString &folder, const QString &newPath)
{
    if (folder.isEmpty())
        return 0;
    // Resolved once, outside the loop; each stored path is then resolved in turn. SQL could not
    // make this comparison, as it sees only the text that was typed.
    const QString want = cleanFolder(folder);
    Transaction t(companies);
    int changed = 0;
    for (const Row &r : companies.query(QStringLiteral("SELECT rowid AS r, Path FROM Company"))) {
        const QString p = r.text(QStringLiteral("Path"));
        if (!p.isEmpty() && cleanFolder(p) == want)
            changed += int(companies.exec(QStringLiteral("UPDATE Company SET Path = ? WHERE rowid = ?"),
                                          {newPath, r.value(QStringLiteral("r"))}));
    }
    t.commit();
    return changed;
}

// --- Deleting ----------------------------------------------------------------------------------------

bool isProtectedFolder(const QString &folder)
{
    const QString f = cleanFolder(folder);
    if (f.isEmpty() || QDir(f).isRoot())
        return true;
    // The user's home folder is guarded along with the program folder, and neither needs the
    // company list to be readable.
    QStringList guarded{cleanFolder(App::ProgramFolder()), cleanFolder(QDir::homePath())};
    try {
        guarded << cleanFolder(companiesParentFolder(CompanyWalk::storedDataFolder()));
        guarded << cleanFolder(companiesParentFolder(QStringLiteral("Data")));
    } catch (const DbError &) {
        // Without the company list only the program folder is known; that is guarded above.
    }
    for (const QString &g : guarded) {
        if (g.isEmpty())
            continue;
        // The added slash makes the test work on whole folder names: "/srv/Data 1" is above
        // "/srv/Data 1/x" but not above "/srv/Data 10".
        if (f == g || g.startsWith(f + QLatin1Char('/')) || f == QLatin1String("/"))
            return true;
    }
    return false;
}

namespace {
// The files a company folder holds of the company's own: the database, its journal, and the work
// files of a restore or a refresh.
bool isCompanyOwnFile(const QString &name)
{
    // Names must match exactly, including case. A file not listed here counts as foreign and makes
    // deleteCompany leave the folder standing, so a new kind of work file has to be added to the
    // list.
    const QString db = QString::fromLatin1(App::kCompanyFile);
    static const QStringList own{db, db + QStringLiteral("-journal"), db + QStringLiteral("-wal"), db + QStringLiteral("-shm"),
                                 QStringLiteral("Corebook12_bk.mdb"), QStringLiteral("Corebook12_bk.mdb-journal"),
                                 QStringLiteral("tmp") + db};
    return own.contains(name);
}
} // namespace

DeleteResult deleteCompany(const QString &folderText)
{
    DeleteResult result;
    if (folderText.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("No company has been selected to delete"));
    const QString folder = cleanFolder(folderText);
    const QString file = App::companyDatabaseFile(folder);
    if (!QFileInfo(file).isFile())
        fail(3024, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(file)));

    // No other program may be working in the file while it goes, and the file goes while it is held:
    // another copy of the program that still has the company open waits for the hold and then finds
    // the file gone, so its next save is refused instead of landing in a file no longer there.
    closeConnectionsTo(file);
    {
        ExclusiveHold hold(file);
        // If this fails nothing else has been changed: the register row and the folder are still
        // as they were.
        if (!QFile::remove(file))
            fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be deleted.").arg(QDir::toNativeSeparators(file)));
        // A journal left behind could be taken by the engine as belonging to a later database of
        // the same name.
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
    }

    Database &reg = App::CompaniesDatabase();
    reg.open(App::companiesDatabaseFile());
    {
        Transaction t(reg);
        // The rows are matched while the folder still exists, because cleanFolder can resolve
        // links only then. No matching row is no error; registerRows stays 0.
        for (const Row &r : reg.query(QStringLiteral("SELECT rowid AS r, Path FROM Company"))) {
            const QString p = r.text(QStringLiteral("Path"));
            if (!p.isEmpty() && cleanFolder(p) == folder)
                result.registerRows += int(reg.exec(QStringLiteral("DELETE FROM Company WHERE rowid = ?"), {r.value(QStringLiteral("r"))}));
        }
        t.commit();
    }

    // The folder goes only when it held nothing but the company's own files and has no folders.
    QDir dir(folder);
    // From here on a return means success with the folder left in place: database and register
    // rows are already gone, and folderRemoved stays false.
    if (isProtectedFolder(folder))
        return result;
    // Hidden and system entries are asked for too, so that a folder holding something not normally
    // listed is not taken for empty.
    if (!dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
        return result;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // All names are checked before the first file is removed, so one foreign file leaves the
    // others untouched.
    for (const QString &f : files)
        if (!isCompanyOwnFile(f))
            return result;
    for (const QString &f : files)
        QFile::remove(dir.filePath(f));
    // rmdir() removes only an empty folder, so a file that could not be deleted or has just
    // appeared keeps the folder, and the result says so.
    result.folderRemoved = QDir().rmdir(folder);
    return result;
}

// --- Files of a company ------------------------------------------------------------------------------

void closeConnectionsTo(const QString &file)
{
    // Compared as absolute paths without resolving links. The company list's connection is
    // included, so a caller that needs it afterwards must open it again, as deleteCompany does.
    const QString want = QFileInfo(file).absoluteFilePath();
    for (Database *db : {&App::CompanyDatabase(), &App::TargetCompanyDatabase(), &App::CompaniesDatabase()})
        if (db->isOpen() && QFileInfo(db->fileName()).absoluteFilePath() == want)
            db->close();
}

void removeSidecars(const QString &database)
{
    // Missing files are the usual case, so results are ignored. Call this only when the database
    // itself is gone or being replaced: after a crash the journal or log holds what the engine
    // needs to restore it.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

WorkFile::~WorkFile()
{
    // After keep() neither the file nor its companions are touched.
    if (!m_keep) {
        QFile::remove(m_name);
        removeSidecars(m_name);
    }
}

RawDb::~RawDb() { close(); }

void RawDb::close()
{
    // May be called repeatedly: the pointer is cleared, so the destructor finds nothing left to
    // close.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int RawDb::open(const QString &file, int flags)
{
    // The engine usually hands back a handle even when opening fails, and it carries the error
    // text. It is kept for error() and has to be closed like any other. An earlier handle is not
    // closed here, so call close() before opening again.
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
    if (m_db) {
        waitForLocksInSteps(m_db);
        // Keeps to the primary result codes, so that comparisons with SQLITE_BUSY and the like, as
        // in ExclusiveHold, match without masking.
        sqlite3_extended_result_codes(m_db, 0);
    }
    return rc;
}

int RawDb::openMemory()
{
    // SQLITE_OPEN_URI is needed for the text to be read as an address with a vfs parameter instead
    // of a file name. A memdb name without a leading slash is private to its connection, so two of
    // them do not share contents.
    return sqlite3_open_v2("file:orch-copy?vfs=memdb", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
}

// No handle after an attempt to open means that the engine could not allocate one, hence the fixed
// text.
QString RawDb::error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"); }

QString fileInUseText(const QString &file)
{
    return QStringLiteral("Could not use '%1'; file already in use. Another program has kept this company's database "
                          "busy for more than five seconds: let it finish its work or close it there, and try again.")
        .arg(QDir::toNativeSeparators(file));
}

ExclusiveHold::ExclusiveHold(const QString &file)
{
    if (!QFileInfo(file).isFile())
        fail(3024, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(file)));
    if (m_db.open(file, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return;   // a file the engine cannot open is no sign of another program
    // Takes the lock at once; a plain BEGIN would wait until the first read or write. If this
    // constructor throws, the class's own destructor does not run, but that of m_db does and
    // closes the connection.
    const int rc = sqlite3_exec(m_db.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    // Busy or locked: another program holds the file for longer than a save waits. Any other answer
    // (a damaged file, say) is no sign of another program.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        fail(ErrFileInUse, fileInUseText(file));
    // Stays false when the file could not be locked for a reason other than another program; the
    // constructor then returns normally and the object holds nothing.
    m_held = rc == SQLITE_OK;
}

ExclusiveHold::~ExclusiveHold() { release(); }

void ExclusiveHold::release()
{
    // Nothing was written under the hold, so rolling back just gives up the lock. Clearing m_held
    // lets release() be called early and again by the destructor.
    if (m_held)
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_held = false;
    m_db.close();
}

} // namespace Companies
