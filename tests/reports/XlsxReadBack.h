/*
 * The way in is read(), which fetches the parts of the workbook one by one through part() and
 * streams each with an XML reader into a Workbook. Shared strings and styles are read before the
 * cells, because a cell in the sheet holds only indexes into both. The defined names come last and
 * supply the print area and titles. A test then asks the Workbook for a cell by its reference,
 * which ref() builds from row and column numbers.
 */
#pragma once
// Reads a written .xlsx workbook back for the tests: the first sheet's cells (value as shown in the
// file, whether bold, the number format), its column widths and how it prints. The parts of the zip container are
// read with the `unzip` program.
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

namespace XlsxReadBack {

struct Cell {
    QString value;        // the text, or the number as stored ("1500", "2000")
    bool isNumber = false;
    bool bold = false;
    QString numberFormat; // "0.00" for the custom format, empty for the general one
};

struct Workbook {
    // Set once the first sheet's part came back with content. It does not cover the other parts:
    // without them strings, styles or defined names just stay empty.
    bool ok = false;
    QHash<QString, Cell> cells;      // by reference, "A1"
    QMap<int, double> widths;        // column (1 = A) -> width of its <col> entry
    // How the sheet prints: its page set-up and the print area of the workbook ("Sheet1!$A$1:$J$11").
    QString orientation;
    bool fitToPage = false;
    int fitToWidth = 1, fitToHeight = 1;   // pages across and down when scaled to fit (1 when not given)
    int scale = 100;                       // the print scale in % (100 when not given)
    QString pageHeading;                   // the page heading's code ("&C&BDEFAULTERS LIST")
    QString printArea;
    QString printTitles;                   // rows and columns repeated on every page ("Sheet1!$A:$B,Sheet1!$3:$3")
    QVector<int> columnBreaks;             // the first column (1 = A) of each page across but the first
    QString cellText(const QString &ref) const { return cells.value(ref).value; }
    bool has(const QString &ref) const { return cells.contains(ref); }
    // The highest row that holds a cell.
    int lastRow() const
    {
        // Only the digits of a reference count, so "AB12" gives 12. An empty sheet gives 0, while
        // a cell without a value still counts, since read() keeps every cell entry.
        int last = 0;
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
            QString digits;
            for (QChar c : it.key())
                if (c.isDigit())
                    digits += c;
            last = std::max(last, digits.toInt());
        }
        return last;
    }
};

// Runs the program with -p, which writes the part to standard output and leaves no file behind. A
// program that does not start, takes over 20 seconds or ends with an error code gives empty bytes,
// and so does a part that the workbook lacks.
inline QByteArray part(const QString &file, const QString &name)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

inline QString ref(int row, int col)
{
    QString letters;
    // Column letters count from 1 and have no zero, hence the c - 1 in both places. Column 28: 27
    // % 26 = 1 gives "B", then c = 27 / 26 = 1 gives "A" in front, so row 3 becomes "AB3". Column
    // 0 would give no letters at all.
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

inline Workbook read(const QString &file)
{
    Workbook wb;
    const QByteArray sheet = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isEmpty())
        return wb;
    QStringList shared;
    {
        // A cell refers to a string by its position, so each si element must add exactly one
        // entry, even an empty one. A string with mixed formatting has several t runs, which are
        // joined until the si ends.
        QXmlStreamReader x(part(file, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    // Styles: cell format index -> (bold, number format code).
    QVector<bool> boldFonts;
    QHash<int, QString> numFmts;
    // Only the xf entries inside cellXfs go in, because that is the list a cell's s attribute
    // indexes. Those of cellStyleXfs have the same element name and would shift the positions. In
    // the same way a font counts only inside fonts.
    QVector<QPair<int, int>> xfs;   // fontId, numFmtId
    {
        QXmlStreamReader x(part(file, QStringLiteral("xl/styles.xml")));
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == QLatin1String("fonts") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                    section = n.toString();
                else if (n == QLatin1String("font") && section == QLatin1String("fonts"))
                    boldFonts.push_back(false);
                else if (n == QLatin1String("b") && section == QLatin1String("fonts") && !boldFonts.isEmpty())
                    boldFonts.back() = true;
                else if (n == QLatin1String("numFmt"))
                    numFmts.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   x.attributes().value(QLatin1String("formatCode")).toString());
                else if (n == QLatin1String("xf") && section == QLatin1String("cellXfs"))
                    xfs.push_back({x.attributes().value(QLatin1String("fontId")).toInt(),
                                   x.attributes().value(QLatin1String("numFmtId")).toInt()});
            } else if (x.isEndElement()) {
                const auto n = x.name();
                if (n == QLatin1String("fonts") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                    section.clear();
            }
        }
    }
    QXmlStreamReader x(sheet);
    bool inColBreaks = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("col")) {
            const int min = x.attributes().value(QLatin1String("min")).toInt();
            const int max = x.attributes().value(QLatin1String("max")).toInt();
            const double w = x.attributes().value(QLatin1String("width")).toDouble();
            // One entry can cover columns up to the sheet's right edge, so at most 65 of them are
            // taken: min 5 and max 16384 fill 5 to 69.
            for (int c = min; c <= std::min(max, min + 64); ++c)
                wb.widths.insert(c, w);
        } else if (x.name() == QLatin1String("pageSetUpPr")) {
            wb.fitToPage = x.attributes().value(QLatin1String("fitToPage")) == QLatin1String("1");
        } else if (x.name() == QLatin1String("pageSetup")) {
            const QXmlStreamAttributes a = x.attributes();
            wb.orientation = a.value(QLatin1String("orientation")).toString();
            // A missing attribute converts to 0, so these values are taken only when present.
            // Otherwise the defaults of 1 page and 100 % would be lost.
            if (a.hasAttribute(QLatin1String("fitToWidth")))
                wb.fitToWidth = a.value(QLatin1String("fitToWidth")).toInt();
            if (a.hasAttribute(QLatin1String("fitToHeight")))
                wb.fitToHeight = a.value(QLatin1String("fitToHeight")).toInt();
            if (a.hasAttribute(QLatin1String("scale")))
                wb.scale = a.value(QLatin1String("scale")).toInt();
        } else if (x.name() == QLatin1String("brk") && inColBreaks) {
            // Row and column breaks share the element name brk, and the flag tells them apart. The
            // id counts columns from 0, so id 5 means that column 6 (F) begins the next page.
            wb.columnBreaks << x.attributes().value(QLatin1String("id")).toInt() + 1;
        } else if (x.name() == QLatin1String("colBreaks")) {
            inColBreaks = true;
        } else if (x.name() == QLatin1String("rowBreaks")) {
            inColBreaks = false;
        } else if (x.name() == QLatin1String("oddHeader")) {
            wb.pageHeading = x.readElementText();
        } else if (x.name() == QLatin1String("c")) {
            const QString r = x.attributes().value(QLatin1String("r")).toString();
            const QString t = x.attributes().value(QLatin1String("t")).toString();
            const int s = x.attributes().value(QLatin1String("s")).toInt();
            Cell c;
            // A cell without a style attribute reads as index 0 and takes the first format. The
            // index checks leave a cell plain when the style part was not read. A format id
            // without a numFmt entry gives an empty code.
            if (s >= 0 && s < xfs.size()) {
                const int font = xfs[s].first;
                c.bold = font >= 0 && font < boldFonts.size() && boldFonts[font];
                c.numberFormat = numFmts.value(xfs[s].second);
            }
            QString v, inlineText;
            // Reads on to the end of this cell, so its v and t elements are used up here and the
            // outer loop goes on with the next cell. The atEnd() check ends the loop on broken
            // XML.
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    v = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("t"))   // a string written in its cell
                    inlineText += x.readElementText();
            }
            if (t == QLatin1String("inlineStr"))
                c.value = inlineText;
            else if (t == QLatin1String("s"))
                c.value = shared.value(v.toInt());
            else {
                // Everything but the two string kinds is kept as stored and counts as a number if
                // there is a value. A cell that only carries a style is stored with an empty text,
                // so has() finds it.
                c.value = v;
                c.isNumber = !v.isEmpty();
            }
            wb.cells.insert(r, c);
        }
    }
    QXmlStreamReader names(part(file, QStringLiteral("xl/workbook.xml")));
    while (!names.atEnd()) {
        names.readNext();
        if (!names.isStartElement() || names.name() != QLatin1String("definedName"))
            continue;
        const auto name = names.attributes().value(QLatin1String("name"));
        if (name == QLatin1String("_xlnm.Print_Area"))
            wb.printArea = names.readElementText();
        else if (name == QLatin1String("_xlnm.Print_Titles"))
            wb.printTitles = names.readElementText();
    }
    wb.ok = true;
    return wb;
}

} // namespace XlsxReadBack
