#pragma once
// Rows + layout -> pages of positioned items, and the painting of those pages on any paged device.
//
// The page model is what the report looks like, page by page, in points (1/72 inch) from the page's top
// left corner: texts (their baseline start and font) and lines. Tests read it; the renderer paints it on a
// QPdfWriter, a QPrinter or the viewer's page view.
#include "Layout.h"

#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVector>

class QPainter;
class QPagedPaintDevice;

namespace Reports {

// The rows a report lays out: column names (upper case) and one value per column in each row.
struct ReportData {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

struct PageFont {
    QString family;
    double size = 8;   // points
    bool bold = false;
    bool italic = false;
    bool operator==(const PageFont &o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic;
    }
};

struct PageItem {
    enum Kind { Text, Line } kind = Text;
    // How a text met its box: whole in its font; a figure set in a smaller font to fit; a word cut with an
    // ellipsis ("…"); a figure drawn whole but wider than its box even in the smallest size.
    enum Fit { Whole, Shrunk, Elided, Overflows };
    QPointF pos;       // Text: start of the baseline; Line: one end
    QPointF end;       // Line: the other end
    double width = 0;  // Text: its measured width
    double box = 0;    // Text: the width of the box it was placed in
    int font = 0;      // Text: index into PageModel::fonts
    Fit fit = Whole;   // Text
    QString text;
};

struct Page {
    QVector<PageItem> items;
};

struct PageModel {
    double width = 0, height = 0;   // points
    bool landscape = false;
    QString paper;
    QVector<PageFont> fonts;
    QVector<Page> pages;
    // The texts of page `index` (0-based) from top to bottom, left to right, joined by blanks per line.
    QStringList pageLines(int index) const;
};

// Lays `data` out with `layout`. Needs a QGuiApplication (fonts are measured).
PageModel buildPageModel(const Layout &layout, const ReportData &data);

// Paints page `index` of `model` with `painter`, whose device has `dpi` dots per inch; the page's top left
// corner is at the painter's origin.
void paintPage(QPainter &painter, const PageModel &model, int index, double dpi);
// Paints every page on `device` (a QPdfWriter or a QPrinter), setting its page size and orientation.
// Throws std::runtime_error when the device cannot be painted on.
void renderPageModel(const PageModel &model, QPagedPaintDevice &device);
// Writes `model` to a PDF file. Throws std::runtime_error when the file cannot be written.
void renderPageModelToPdf(const PageModel &model, const QString &pdfFile, const QString &title = QString());

} // namespace Reports
