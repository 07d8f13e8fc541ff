#pragma once
#include "Numbers.h"
// Report layouts: a small text format of ours, its parsed form and its parser.
//
// A layout says how the rows of a print table become pages. It is plain text, one statement per line;
// blank lines and lines starting with '#' are ignored. The first statement names the format:
//
//     orchardine-layout 1
//
// Page statements (each at most once, before the first band):
//
//     paper A4 portrait            paper A3 | A4 | A5 | Letter | Legal, then portrait | landscape
//     margins 12 10 12 10          left top right bottom, in millimetres
//     font "Liberation Sans" 8     the family and the size in points of every text without its own size
//
// Columns: the grid that the column heads, detail rows, group bands and totals share. Widths in millimetres;
// together they must fit between the left and right margins.
//
//     column <id> <width> <left|center|right> "<head>"
//
// A cross table (instead of columns and a detail band): rows are told apart by <rowkey> and named by
// <rowlabel>, columns by <colkey> (numeric order) and named by <collabel>; each cell shows <value> in
// <format>. Columns that do not fit the page width go on to further pages, the row names repeated.
//
//     crosstab <rowkey> <rowlabel> <colkey> <collabel> <value> <format> <labelwidth> <cellwidth> "<labelhead>" ["<totals>"]
//
// With "<totals>" a closing row named so adds up each column (the cells as they are shown), on every
// stretch of columns.
//
// Bands, each started by `band <kind>` and followed by its lines:
//
//     band pageheader          top of every page (the company heading, the title)
//     band reportheader        once, below the page header of the first page
//     band columnheads         the column heads, below the page header of every page (no lines of its own)
//     band groupheader <COL>   before the first row and whenever <COL> changes
//     band detail              once per row
//     band groupfooter <COL>   after the last row of each group of <COL>
//     band totals              once, after the last row
//     band pagefooter          bottom of every page
//
// Lines of a band:
//
//     text <left|center|right> [<size>] [bold] [italic] : <template>    a line of text across the page
//     also <left|center|right> [<size>] [bold] [italic] : <template>    more text on the line above
//     cell <column>[..<column>] [left|center|right] [bold] [italic] [wrap] : <template>
//                                  text in a column of the grid (or across columns), aligned as the column
//                                  unless told; wrap breaks long texts and line breaks into lines
//     rule                                                                 a thin line across the page
//     space <millimetres>                                                  empty space
//     emphasis <COL> "<text>"      (detail only) rows whose <COL>, trimmed, reads <text> are set in bold
//                                  with a rule above (the totals line that some lists carry as a row);
//                                  before the bands in a cross table
//
// Consecutive cell lines make one row of the grid. A text line whose fields are all empty takes no room.
// A template is text with fields in braces; a part in square brackets is left out when every field in it is
// empty ("[Phone: {C5}]"); such a part that would begin the text drops its leading ", " and blanks, so
// "[{C2}][, {C3}][, {C4}]" never starts with a comma. \{ \} \[ \] \\ stand for themselves.
//
//     {T16}            the column of the row (the current row; the first row of a group or page in header
//                      bands; the last row in footer and totals bands)
//     {N2|0.00}        a column in a number format: 0, 0.0, 0.00 ... (halves away from zero), #,##0.00 with
//                      thousands separators; a date format such as dd-MM-yyyy for dates
//     {N2|0.00;-0.00;} a number format in sections, positive;negative;zero, with the zero section empty: a
//                      value that shows as zero in the format (0, 0.004 in 0.00, an empty text) is left blank.
//                      The negative section is the format with a leading minus; no other sections are known.
//                      Works wherever a number format does (sums, cross tables)
//     {sum(N2)|0.00}   the sum of the column over the group (group footer) or the report (totals); texts count
//                      by the number they begin with; each value is first brought to the format's decimals
//     {count()}        the number of rows of the group or report
//     {page} {pages}   the page number and the number of pages
//     {today}          today's date, dd-MM-yyyy
//
// Column names are print-table columns (T1, N3, C10, M2 ...), matched without regard to case.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

namespace Reports {

// A layout that cannot be used: the message names the file, the line and the fault.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

enum class Align { Left, Center, Right };

// One piece of a template: literal text, or a field.
struct Field {
    enum Kind { Column, Sum, Count, Page, Pages, Today } kind = Column;
    QString column;    // upper case
    QString format;    // empty: as stored
};
struct Segment {
    QString literal;          // when !isField
    bool isField = false;
    Field field;
    int group = -1;           // index of the optional [...] part it belongs to, -1 for none
};
struct Template {
    QVector<Segment> segments;
    int groups = 0;
};

struct Style {
    double size = 0;   // points; 0: the layout's font size
    bool bold = false;
    bool italic = false;
};

struct BandLine {
    enum Kind { Text, Also, Cell, Rule, Space } kind = Text;
    Align align = Align::Left;
    Style style;
    int column = -1;     // Cell: index into Layout::columns
    int columnEnd = -1;  // Cell: the last column it spans (== column for one column)
    bool alignSet = false;
    bool wrap = false;
    double space = 0;    // Space: millimetres
    Template text;
    int lineNumber = 0;
};

struct Band {
    QVector<BandLine> lines;
    bool present = false;
};

struct ColumnDef {
    QString id;
    double width = 0;   // millimetres
    Align align = Align::Left;
    QString head;
};

struct CrossTab {
    bool present = false;
    QString rowKey, rowLabel, colKey, colLabel, value, format;
    double labelWidth = 0, cellWidth = 0;
    QString labelHead;
    QString totalsLabel;   // empty: no totals row
};

struct Layout {
    QString fileName;
    QString paper = QStringLiteral("A4");
    bool landscape = false;
    double marginLeft = 12, marginTop = 10, marginRight = 12, marginBottom = 10;   // millimetres
    QString fontFamily = QStringLiteral("Liberation Sans");
    double fontSize = 8;
    QVector<ColumnDef> columns;
    CrossTab crossTab;
    Band pageHeader, reportHeader, columnHeads, groupHeader, detail, groupFooter, totals, pageFooter;
    QString groupColumn;        // upper case; empty without groups
    QString emphasisColumn;     // upper case; empty without emphasis
    QString emphasisText;

    // The page size in millimetres, turned for landscape.
    double pageWidth() const;
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    // Every print-table column the layout reads, upper case, in first-use order.
    QStringList usedColumns() const;
};

// Parses `text`; `fileName` names the layout in messages. Throws LayoutError; never crashes on any input.
Layout parseLayout(const QByteArray &text, const QString &fileName);
// Reads and parses a layout file (or a resource path); a missing or unreadable file is a LayoutError.
Layout loadLayout(const QString &path);

// A number format of a layout, parsed.
struct NumberFormat {
    int decimals = 0;
    bool thousands = false;
    bool blankZero = false;   // "0.00;-0.00;": a value that shows as zero is left blank
};
// A number in a layout format ("0.00", "#,##0.00", "0", "0.00;-0.00;"); false when `format` is not a number
// format. `parsed`, when given, receives what the format asks for.
bool isNumberFormat(const QString &format, NumberFormat *parsed = nullptr);
QString formatNumber(double value, int decimals, bool thousands);
QString formatNumber(double value, const NumberFormat &format);
// The number a text begins with: Numbers.h.
using Numbers::leadingNumber;

} // namespace Reports
