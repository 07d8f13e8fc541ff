#pragma once
// The schema of the company database "Corebook12.mdb" and of the company-list database
// "Companies12.mdb": every table, every column in its stored order, and the rows a new file
// holds. This is the one source of truth: the template, the tests and the tools build from it.
//
// The column order matters: the month flags of Fees and Route are read by position, and the
// new-session copy copies tables column by column.
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

namespace Schema {

enum class Kind {
    Text,    // a character string (length = the most an entering window accepts; 0 = no limit)
    Id,      // a whole-number key or a reference to one
    Amount,  // a decimal number in double precision
    Date,    // a date ('yyyy-MM-dd'), or Null
    Flag,    // 0 or 1
    YN,      // the text "Y" or "N"
    Memo,    // long text
};

struct Column {
    QString name;
    Kind kind;
    int length = 0;
};

struct Table {
    QString name;
    QVector<Column> columns;
    QStringList uniqueColumns;   // columns that carry a unique index
    QStringList columnNames() const;
    int indexOf(const QString &column) const;
};

const QVector<Table> &companyTables();
const QVector<Table> &companiesTables();
const Table *findCompanyTable(const QString &name);

// The SQL type a column kind is stored as (text compares without regard to case).
QString sqlType(Kind k);
QString createSql(const Table &t);

// Creates every table of the company database in the open, empty `db`, with the template's
// rows (one Options row, one VoucherNumbering1 row). Runs in one transaction.
void createCompanyDatabase(Database &db);
// An index by which the windows and reports look records up (none of them unique). Every school's
// database has them: a new one gets them when it is made, an older one when it is opened for sign-in.
struct LookupIndex {
    const char *name;
    const char *table;
    const char *columns;   // "ClassID, CategoryID"
    // The statement that makes it, doing nothing when it is there already.
    QString createSql() const;
};
const QVector<LookupIndex> &lookupIndexes();
// The lookup indexes that the database open on `db` lacks, by name.
QStringList missingLookupIndexes(Database &db);
// Adds to the school's database `file` the lookup indexes it lacks (a file made before they were added), on a
// connection of its own, in one transaction. Writes nothing when none is missing, and waits for nobody: when
// another program holds the write lock, or the file cannot be written, it is left as it is (it works without,
// only slower) and false returned. True when it added them. For a file that the quick check has just found
// whole, before the clerk's work in it begins.
bool addMissingLookupIndexes(const QString &file);

// Creates the company-list database: tables Path (one row, the data folder "Data") and
// Company (empty), and the slip print table.
void createCompaniesDatabase(Database &db);

// The print tables of a school's database: rows of one print only, kept by each connection for itself
// (Database::open). The file's own tables of these names stay empty.
const QStringList &printTables();

// The month flag columns in their stored order, January first.
const QStringList &monthColumns();

} // namespace Schema
