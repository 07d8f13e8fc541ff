#pragma once
// The print tables that carry a report from the window that prints it to the layout that shows it.
//
// The company database's `Printing` holds the output lines of the last report printed: one row per line,
// in the order of the window's list. Each connection of the program to a school reads a `Printing` of its
// own, outside the school's file: a print is made in a database file of its own in the program's private
// temporary folder (PrintFile, off the window's thread) and then put in place of the previous print, so a
// failed or stopped print leaves the previous report whole; it goes when the school's connection closes. Rows keep their order through the engine's rowid; readers order by it.
#include "Database.h"
#include "PageModel.h"
#include "PrivateFolder.h"
#include "ReportKind.h"
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <memory>

namespace Reports {

// A column of `Printing` by name ("T1", "n3"; matched without regard to case), looked up once: a print of a
// large school sets millions of cells, and a report that makes many lines names its columns once.
class PrintColumn {
public:
    explicit PrintColumn(const QString &name);
    quint16 id() const { return m_id; }

private:
    quint16 m_id;
};

// One output line of a report print: column name of `Printing` -> value ("T1", "N3", "C10", "M2").
// Column names are matched without regard to case; setting a column twice keeps the last value.
class PrintLine {
public:
    PrintLine &set(const QString &column, const QVariant &value);   // chainable
    PrintLine &set(PrintColumn column, const QVariant &value);
    // A line of `cells` set in order, made in one go (a line set cell by cell grows once per cell).
    struct Cell {
        PrintColumn column;
        QVariant value;
    };
    static PrintLine of(std::initializer_list<Cell> cells) { return of(cells.begin(), qsizetype(cells.size())); }
    static PrintLine of(const Cell *cells, qsizetype count);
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

// Makes a print of `lines` (PrintFile) and puts it in place as the print of `db` (PrintFile::putInPlace), or,
// for a connection that keeps no print tables of its own, empties the file's `Printing` and writes `lines`
// there in one transaction. In list order; on any failure the previous print stays whole and DbError is
// thrown. `title` goes into T16 of every row when not empty. The company heading is read once per call (a
// company without its `Company` row fails the print). A column the table lacks, or a text longer than its
// column takes (255 characters; 50 for T36 to T39), fails the print too. `progress` (when set) hears of the
// rows written every few hundred rows and at the end; returning false stops the fill (Stopped is thrown and
// the previous rows stay).
void fillPrintTable(Database &db, const PrintLines &lines, const QString &title, Heading heading, const Progress &progress = {});
// The same for any print table of a school's database (Schema::printTables: `Printing`, `Printing2`), each line
// completed with `extras` (columns it does not set itself).
void fillPrintTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extras,
                    const Progress &progress = {});
// The columns every line of a print carries besides its own: the title (T16, when not empty) and the company
// heading, read once.
QVector<QPair<QString, QVariant>> printTableExtras(Database &db, const QString &title, Heading heading);

// A report's print, made in a database file of its own by a connection of the thread that makes it (a print is
// made off the window's thread, the school's connection untouched meanwhile). The file is the user's alone, in
// the program's private folder (PrivateFile: 0600, a name no one can guess, in a folder only this user may
// enter). Its table of lines holds only the columns the print's lines set; the title and the heading, which
// every line takes, are kept once beside it (on each line only where some line sets that column itself). Its
// view `Printing`, which any connection that opens the file reads, shows every column of the school's
// `Printing`, a column the print does not set reading as Null, and the rows in written order (rowid). The
// object owns the file: a print stopped or failed while it is made leaves nothing behind. Once made,
// putInPlace() hands it to the school's connection, whose `Printing` then reads it until the next print or
// until the school closes, when the file goes.
// A print of another print table of the school (`Printing2`) is made and put in place the same way, under that
// table's name.
class PrintFile {
public:
    // A new, empty print file of print table `table`. Throws DbError (naming the temporary folder and what to do)
    // when it cannot be made, or when `table` is no print table of a school.
    explicit PrintFile(const QString &table = QStringLiteral("Printing"));
    ~PrintFile();
    PrintFile(const PrintFile &) = delete;
    PrintFile &operator=(const PrintFile &) = delete;

    // Writes `lines`, each completed with `extras` (columns a line does not set itself), in list order. Throws
    // DbError as fillPrintTable does (a full or unwritable temporary folder named with what to do), Stopped
    // when `progress` stops it. Once only.
    void write(const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extras, const Progress &progress = {});
    // The file's connection (of the thread that made the object): its `Printing` is the print.
    Database &db() { return m_db; }
    // Closes the file's own connection (on the thread that made it, before another thread takes the print).
    void closeConnection();
    // Makes `print` the one `Printing` (the print's table) of the school's connection `school` reads, on the
    // thread of `school`, at a cost that does not grow with its rows; the connection holds it from then on
    // (Database::keepWhileOpen; the caller keeps no share of its own) and the previous print of that table goes,
    // its file deleted by one of the program's works (ProgramWorks), not by the caller's thread. The print's own
    // connection is closed first. A reader of its own (openPrintFile) goes on
    // reading a print that has gone. Throws DbError; `school` then keeps its previous print, and `print` goes.
    static void putInPlace(std::shared_ptr<PrintFile> print, Database &school);
    QString path() const;

private:
    QString m_table;   // the print table it holds, as the schema names it
    std::unique_ptr<PrivateFile> m_file;
    Database m_db;
};

// Where the rows `table` of `db` shows are kept, and the columns they set there (stored names). For `Printing`
// over a print made in a file of its own, the file's table of lines, and the values every line takes that are
// kept once (the title, the heading): a column the print sets none of is in neither and reads as Null.
// Otherwise `table` itself and all its columns.
struct PrintRows {
    QString from;          // as a statement names it ("print3"."Lines")
    QStringList columns;
    QVector<QPair<QString, QVariant>> same;   // (column, value as the engine reads it)
};
PrintRows printRowsOf(Database &db, const QString &table);

// The file of the print that `Printing` of the school's connection `school` reads, or an empty text while it
// reads the connection's own empty table (no print was put in place on it).
QString printFileOf(Database &school);
// Opens `reader`, a read-only connection of the calling thread, on the print file `file` (printFileOf): its
// `Printing` reads the print's rows as the school's connection does, without a lock that would hold that
// connection. Throws DbError (naming the temporary folder when the file cannot be opened there).
void openPrintFile(Database &reader, const QString &file);
// The folder prints are made in (the system's temporary folder), as the clerk is told it.
QString printFolder();
// `e`, an error of the engine about a print file, told as one of the temporary folder when it is one
// (a full disk, a folder that is gone or cannot be written): what failed, the folder and what to do.
DbError printFolderError(const DbError &e);
// The same for a file of the print that could not be made or written there: `what` could not be done (or nothing),
// for the system's error `error` (errno; 0 or less when not known) and what the device said, `systemWords`: the
// cause in the program's words (notWrittenWhy).
DbError printFolderError(const QString &what, int error, const QString &systemWords);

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
