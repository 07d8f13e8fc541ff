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
// Creates the company-list database: tables Path (one row, the data folder "Data") and
// Company (empty), and the slip print table.
void createCompaniesDatabase(Database &db);

// The print tables of a school's database: rows of one print only, kept by each connection for itself
// (Database::open). The file's own tables of these names stay empty.
const QStringList &printTables();

// The month flag columns in their stored order, January first.
const QStringList &monthColumns();

} // namespace Schema
