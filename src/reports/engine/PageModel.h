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
#include <functional>
#include <memory>
#include <stdexcept>

class QPainter;
class QPagedPaintDevice;
class QFont;
class QPen;

class Database;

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

// Pages read as they are wanted (a long report keeps its pages out of memory).
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual Page page(int index) const = 0;   // an empty page outside [0, pageCount())
};

struct PageModel {
    double width = 0, height = 0;   // points
    bool landscape = false;
    QString paper;
    QVector<PageFont> fonts;
    QVector<Page> pages;                          // the pages, when they are held here
    std::shared_ptr<const PageSource> source;     // else where they are read from
    // Why the report's pages could not be laid out (empty when they were): such a model is not the report,
    // and nothing paints, prints or exports it (renderPageModel, printOnPrinter) as if it were.
    QString failure;
    int pageCount() const { return source ? source->pageCount() : int(pages.size()); }
    Page page(int index) const { return source ? source->page(index) : pages.value(index); }
    // The pages [from, from + count) (clamped to the pages there are), held in the model returned.
    PageModel slice(int from, int count) const;
    // The texts of page `index` (0-based) from top to bottom, left to right, joined by blanks per line.
    QStringList pageLines(int index) const;
};

// Lays `data` out with `layout`. Needs a QGuiApplication (fonts are measured).
PageModel buildPageModel(const Layout &layout, const ReportData &data);

// The rows of a report read a part at a time: `readMore` appends up to `max` rows to `data` (whose columns
// it has set) and returns false once every row has been read; it throws on a read failure.
struct RowSource {
    std::function<bool(ReportData &data, int max)> readMore;
    qint64 expectedRows = 0;   // how many rows there are, for the progress of a layout (0: not known)
    // Reads the rest from `db` (a connection of the thread that reads on), when the source reads a database.
    std::function<void(Database &db)> readFrom;
};

// Follows a long step (pages painted, rows written): `done` of `total`. Returning false stops the step.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Thrown when a file of pages (a PDF) cannot be written where it was to go (a full disk, a folder that is
// gone or cannot be written); nothing of it stays.
class NotWritten : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a Progress stops a step; nothing of a writing stays.
class Stopped : public std::runtime_error {
public:
    Stopped() : std::runtime_error("The writing of the report was stopped.") {}
};

// The parts of laying out a report's first pages that may take long: the rows read (rows read of the rows),
// a cross table's cells gathered into its rows (rows gathered of the rows), the rows laid out on the pages
// (rows laid out of the rows to lay out).
enum class LayoutPart { Reading, Gathering, LayingOut };
// Follows the layout of a report's first pages: the part under way, and `done` of `total` in it. Returning
// false stops the layout.
using LayoutProgress = std::function<bool(LayoutPart part, qint64 done, qint64 total)>;

// Lays a report out a few pages at a time, so that its first page can be shown long before a long report
// is laid out. The pages it makes once finished are exactly those of buildPageModel. One thread at a time lays
// it out (layOutPages, step, finish, readFrom, progress), measuring its fonts there; meanwhile any thread may
// ask pagesReady(), finished() and model() and read the complete pages of the model.
class PageLayouter {
public:
    PageLayouter(const Layout &layout, ReportData rows);   // every row at hand
    PageLayouter(const Layout &layout, RowSource rows);    // rows read as the layout needs them
    ~PageLayouter();
    PageLayouter(const PageLayouter &) = delete;
    PageLayouter &operator=(const PageLayouter &) = delete;

    // Lays out until `pages` pages are complete or the report is finished. Returns finished(). `progress`
    // (when set) hears how far the reading, gathering and laying out have got every few hundredths of a
    // second; returning false stops the layout with Stopped, after which the layouter is of no further use.
    bool layOutPages(int pages, const LayoutProgress &progress = {});
    // Lays out for about `milliseconds` (at least a few rows). Returns finished().
    bool step(int milliseconds);
    // Lays out the rest; `progress` (when set) hears how far the layout has got, from 0 to 1, every few
    // hundredths of a second; returning false stops the layout there (finished() stays false).
    bool finish(const std::function<bool(double)> &progress = {});

    bool finished() const;
    // Reads the rest of the rows through `db`, the same print on a connection of the thread that goes on
    // with the layout (a first page laid out off the window's thread, the rest in the viewer).
    void readFrom(Database &db);
    // The pages laid out so far: complete but for the number of pages, which the page footers show as
    // "…" until the report is finished. Once finished, every page is final.
    int pagesReady() const;
    double progress() const;   // 0 to 1
    // The pages, read as they are wanted: pages [0, pagesReady()) are complete (pageCount() of the model).
    // Complete pages are kept in a temporary file, not in memory; the model returned (and its copies)
    // keeps them readable after the layouter has gone.
    PageModel model() const;

    struct Impl;   // the engine's own

private:
    std::shared_ptr<Impl> d;
};

// Paints page `index` of `model` with `painter`, whose device has `dpi` dots per inch; the page's top left
// corner is at the painter's origin.
// The fonts of a page model at `dpi` (its font numbers index them) and the pen its lines are drawn with
// (half a point wide).
QVector<QFont> pageFonts(const PageModel &model, double dpi);
QPen linePen(double dpi);
void paintPage(QPainter &painter, const PageModel &model, int index, double dpi);
// Paints every page on `device` (a QPdfWriter or a QPrinter), setting its page size and orientation;
// `progress` hears of every page painted. Throws std::runtime_error when the device cannot be painted on or
// the model carries a failure of its layout (before the device is touched), Stopped when `progress` stops it
// (the device is then ended with the pages painted so far).
void renderPageModel(const PageModel &model, QPagedPaintDevice &device, const Progress &progress = {});
// Writes `model` to a PDF file. The file is written under a temporary name beside it and takes its name
// only when complete: a failed or stopped writing leaves no file, and an earlier file of that name whole.
// Throws NotWritten when the file cannot be written, Stopped when `progress` stops it.
void renderPageModelToPdf(const PageModel &model, const QString &pdfFile, const QString &title = QString(),
                          const Progress &progress = {});

} // namespace Reports
