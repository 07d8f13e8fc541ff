#pragma once
// Spreadsheet export: the lists of the report windows written as a new .xlsx workbook and opened
// with the desktop's program for spreadsheets.
//
// A caller fills a Sheet cell by cell (row and column counted from 1, column 1 is column A, as the
// lists and their printed forms count them), then hands it to exportAndOpen() (ExportAndOpen.h, beside
// the windows, as it shows boxes):
//
//     SpreadsheetExport::Sheet sheet;
//     sheet.setText(1, 1, "DEFAULTERS ", true);
//     sheet.setNumber(4, 1, 1);
//     SpreadsheetExport::exportAndOpen(sheet, "Defaulters List");
//
// Every export is a new file in the user's documents folder, named after what it holds and when it
// was made ("Defaulters List 2026-12-12 17.05.09.xlsx"); an earlier export is never overwritten.
// The workbook is written under a temporary name and renamed when complete, so a failure (disk
// full, folder not writable) leaves no half-written file behind. Column widths fit the longest
// text of each column (a heading set with setHeading() runs across its row and is not counted).
//
// Every sheet prints landscape on A4. A sheet whose columns fit one page wide at a print scale of
// kReadableScale % or more is scaled to one page wide; a wider one prints at kReadableScale % across
// the fewest pages it takes, its heading rows repeated on every page down and its key columns (those
// that say whose row it is) on every page across. Its columns are shared out evenly over the pages
// across (see pageBands), so that no page carries a column or two alone. A title that paper would cut
// or pull apart prints whole, centred in the heading of every page (see PrintSetup).
//
// A long writing follows a Reports::Progress (rows written of the rows, then the packing of the
// file); when it returns false the writing stops, Reports::Stopped is thrown and no new file stays.
#include "Database.h"
#include "PageModel.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace SpreadsheetExport {

// A failure to write a workbook: number 75 (path or file access), with a description that names
// the file.
class ExportError : public DbError {
public:
    explicit ExportError(const QString &text) : DbError(75, text) {}
    // A workbook that could not be written where a folder is at fault, `text` naming it and saying what to do.
    static ExportError toldWhole(const QString &text)
    {
        ExportError e(text);
        e.markToldWhole();
        return e;
    }
};

class Sheet {
public:
    struct Cell {
        bool isNumber = false;
        QString text;          // the text of a text cell
        double number = 0.0;   // the value of a number cell
        QString numberFormat;  // e.g. "0.00"; empty: the general format
        bool bold = false;
        bool runsAcross = false;  // a heading that runs over the empty cells to its right
    };

    void setText(int row, int col, const QString &text, bool bold = false);
    // A title that runs across the row into the empty cells to its right: its column is not widened
    // for it.
    void setHeading(int row, int col, const QString &text, bool bold = false);
    void setNumber(int row, int col, double value, const QString &numberFormat = QString(), bool bold = false);
    // A text as a list shows an amount: written as a number when the whole text reads as one
    // ("1500", "-12.5", "2000.00": the last with the format "0.00"), otherwise as the text.
    void setAmountText(int row, int col, const QString &text, bool bold = false);
    // Every cell of the sheet in bold, written or not.
    void setAllBold(bool on) { m_allBold = on; }
    bool allBold() const { return m_allBold; }

    // The cell at (row, col), or nullptr when nothing was written there.
    const Cell *cell(int row, int col) const;
    // Visits every cell written, row by row and left to right, while `visit` returns true; false when
    // a visit returned false.
    bool forEachCell(const std::function<bool(int row, int col, const Cell &cell)> &visit) const;
    // Whether a cell was set outside the sheet (row or column below 1): such a sheet is not written.
    bool hasCellsOutside() const { return m_outside; }
    int lastColumn() const { return m_lastColumn; }
    int lastRow() const;
    // The width (in characters, as the spreadsheet counts them) that fits column `col`'s texts,
    // headings left out.
    double fittedWidth(int col) const;
    // The last column that shows something on paper: lastColumn(), or further right where a heading
    // runs on over columns of the usual width.
    int printedColumns() const;

    // How the sheet is laid on paper. Rows 1 to `titleRows` hold the sheet's `title`; the rows after
    // them down to `lastHeadingRow` head the list, and columns 1 to `keyColumns` say whose row it is.
    // A title written in pieces over several cells (`titleInPieces`), or any title of a sheet that
    // prints more than one page wide, prints whole in the heading of every page instead of its rows.
    // The heading rows (with the title rows when those print) repeat on every page down; the key
    // columns on every page across. Where repeating all the key columns would cost pages across, only
    // the first of them repeat, down to the first `namingColumns` (0: all of them), which alone say
    // whose row it is (the receipt's date and number, say).
    struct PrintSetup {
        QString title;
        int titleRows = 0;
        bool titleInPieces = false;
        int lastHeadingRow = 0;
        int keyColumns = 0;
        int namingColumns = 0;
    };
    void setPrintSetup(const PrintSetup &setup) { m_print = setup; }
    const PrintSetup &printSetup() const { return m_print; }

private:
    void place(int row, int col, Cell cell);

    QMap<int, QVector<std::optional<Cell>>> m_rows;   // by row; in each row by column from 1
    int m_lastColumn = 0;
    bool m_outside = false;
    bool m_allBold = false;
    PrintSetup m_print;
};

// Tells `progress` (when there is one) that `done` of `total` rows are laid out; throws Reports::Stopped
// when it answers that the work is to stop. The sheets of the report windows lay their rows out by it.
void followRows(const Reports::Progress &progress, qint64 done, qint64 total);

// A title written in pieces over several cells ("DEFAULTERS ", "LIST") as one text for the page
// heading: the pieces joined by single blanks ("DEFAULTERS LIST").
QString joinedTitle(const QStringList &pieces);

// The width of a character of the workbook's font (Calibri, 11 points) in pixels at 96 to the inch, as
// a spreadsheet program on this computer measures the columns by it: 7 where Calibri or its metric twin
// Carlito is installed, more where another font stands in for it. Measured once, in a program with a
// screen (7 without one); a test sets it (0 goes back to the measured width).
double characterPixels();
void setCharacterPixels(double pixels);

// The print scale (in %) below which a printed list is too small to read.
constexpr int kReadableScale = 60;

// The print scale (in %, at most 100) at which the printed columns of `sheet` fill the width of one
// landscape A4 page inside the margins.
int onePageWideScale(const Sheet &sheet);

// How a sheet is cut into pages across: scaled to one page wide, or at kReadableScale % in bands of
// columns, each band printed with the first `repeatedKeys` columns before it. The bands hold about the
// same width, and there are as few of them as the page allows.
struct PageBands {
    bool onePageWide = true;
    int repeatedKeys = 0;
    // The first column (1 = A) of each band but the first: the page breaks across.
    QVector<int> breaks;
    int pagesAcross() const { return onePageWide ? 1 : int(breaks.size()) + 1; }
};
PageBands pageBands(const Sheet &sheet);

// The folder new workbooks go to: the user's documents folder unless a test set another.
QString folder();
void setFolder(const QString &folderOverride);   // an empty text restores the documents folder

// A name for a new workbook in `dir` that says what and when, not yet taken by a file there:
// "<what> yyyy-MM-dd hh.mm.ss.xlsx", then " (2)", " (3)" ... before the extension when taken.
// Characters a file name cannot hold become "-".
QString newFileName(const QString &dir, const QString &what, const QDateTime &when = QDateTime::currentDateTime());

// Writes `sheet` to a new workbook named after `what` in folder() and returns its full path.
// Throws ExportError (nothing left on disk) when the folder cannot be made or the file written, and
// Reports::Stopped (nothing left on disk either) when `progress` returns false. `step`, when given,
// is told the step under way ("Writing the spreadsheet...", then "Saving the spreadsheet...").
QString write(const Sheet &sheet, const QString &what, const Reports::Progress &progress = {},
              const std::function<void(const QString &step)> &step = {});

// Opens a file with the desktop's program for it. Tests replace the opener; it returns false when
// no program opened the file.
using Opener = std::function<bool(const QString &file)>;
void setOpener(Opener opener);   // an empty function restores QDesktopServices
bool openWithDesktop(const QString &file);

// The text of the box shown when no program opened the workbook at `file`.
QString notOpenedMessage(const QString &file);

} // namespace SpreadsheetExport
