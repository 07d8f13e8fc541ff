#pragma once
// The print tables that carry a report from the window that prints it to the layout that shows it.
//
// The company database's `Printing` holds the output lines of the last report printed: one row per line,
// in the order of the window's list. Each connection has a `Printing` of its own (Database::open), outside
// the school's file. A print fills it in one transaction, so a failed print leaves the
// previous report whole. Rows keep their order through SQLite's hidden rowid (the table has no key of its
// own); readers order by it.
#include "Database.h"
#include "PageModel.h"
#include "ReportKind.h"
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace Reports {

// One output line of a report print: column name of `Printing` -> value ("T1", "N3", "C10", "M2").
// Column names are matched without regard to case; setting a column twice keeps the last value.
class PrintLine {
public:
    PrintLine &set(const QString &column, const QVariant &value);   // chainable
    // The cells in the order their columns were first set: (column name in upper case, value).
    QVector<QPair<QString, QVariant>> cells() const;
    // The value set for `column`, or an invalid QVariant.
    QVariant value(const QString &column) const;
    // The cells as packed (the print table's writer binds them from there).
    const QByteArray &packed() const { return m_packed; }

private:
    // The cells packed one after the other (column, kind of value, value): a print of a large school holds
    // millions of lines, and a line's cells take a few dozen bytes this way.
    QByteArray m_packed;
};
using PrintLines = QVector<PrintLine>;
// Print lines from rows given as (column, value) pairs, in order.
PrintLines printLines(const QVector<QVector<QPair<QString, QVariant>>> &rows);

// The company heading a print writes with every row: c1..C9 from the company's `Company` row, and C13
// (DealsIn) with CompanyWithDealsIn. None writes no heading at all.
enum class Heading { Company, CompanyWithDealsIn, None };

// Empties `Printing` of `db` and writes `lines` in list order, in ONE transaction: on any failure the previous
// rows stay whole and DbError is thrown. `title` goes into T16 of every row when not empty. The company heading
// is read once per call (a company without its `Company` row fails the print). A column the table lacks, or a
// text longer than its column takes (255 characters; 50 for T36 to T39), fails the print too. `progress` (when
// set) hears of the rows written every few hundred rows and at the end; returning false stops the fill
// (Stopped is thrown and the previous rows stay).
// The print table is the connection's own (Database::open): the school's file stays as it was, and another
// copy of the program printing at once has rows of its own. The filling takes no lock on the file.
void fillPrintTable(Database &db, const PrintLines &lines, const QString &title, Heading heading, const Progress &progress = {});
// The same writing within the caller's open transaction of `db`, which the caller commits or rolls back.
void writePrintTable(Database &db, const PrintLines &lines, const QString &title, Heading heading, const Progress &progress = {});
// The columns every line of a print carries besides its own: the title (T16, when not empty) and the company
// heading, read once. Read before the print's transaction, so that the filling reads nothing of the file.
QVector<QPair<QString, QVariant>> printTableExtras(Database &db, const QString &title, Heading heading);
// Writing with those columns, within the caller's open transaction of `db`.
void writePrintTable(Database &db, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extras,
                     const Progress &progress = {});

// Renders the rows now in `Printing` of `db` with the layout of `kind` to a PDF file (tests and export).
// Throws std::runtime_error with a clear message on a layout fault, DbError on a database fault.
void renderPrintTableToPdf(Database &db, ReportKind kind, const QString &pdfFile);

// ---- Shared by the print tables of both databases ---------------------------------------------------

// The columns of print table `table` of `db` in their stored order (none when there is no such table). Read
// from the table the connection's statements reach, the connection's own: it takes no lock on the file.
QStringList printTableColumns(Database &db, const QString &table);

// The heading columns and the `Company` fields they take, in writing order.
struct HeadingColumn {
    const char *column;
    const char *field;
};
const QVector<HeadingColumn> &headingColumns(Heading heading);

// The heading values of `companyDb`'s first `Company` row (one read), in the order of headingColumns().
// Throws DbError when the company has no such row.
QVariantList readHeading(Database &companyDb, Heading heading);

// Empties `table` of `db` and writes `lines`, each completed with `extra` (columns a line does not set itself:
// the title, the heading), in one transaction. `maxLength` gives the longest text a column takes (0: no limit;
// names in upper case). Throws DbError; on failure the table keeps its previous rows.
void fillTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extra,
               const QHash<QString, int> &maxLength, const Progress &progress = {});
// The same writing within the caller's open transaction of `db`.
void writeTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extra,
                const QHash<QString, int> &maxLength, const Progress &progress = {});

} // namespace Reports
