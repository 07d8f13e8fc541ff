#pragma once
// The page builder: lays the bands of a layout out over the rows of a report, page after page (headers, the
// grid of columns, groups, details, totals, page footers), and a cross table's cells gathered into rows of
// their own. PageLayouter (PageModel.h) drives it; not part of the engine's interface.
#include "PageModel.h"
#include "TextFit.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include "PrivateFolder.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Reports {

// What a template is evaluated against.
struct Context {
    const QVector<QVariant> *row = nullptr;
    int from = 0, to = 0;   // the rows of the group or report, [from, to)
    int page = 0, pages = 0;
};

class PageBuilder {
public:
    PageBuilder(const Layout &layout, const ReportData &data) : L(layout), D(data), m_measure(M.fonts)
    {
        M.width = L.pageWidth() * kMm;
        M.height = L.pageHeight() * kMm;
        M.landscape = L.landscape;
        M.paper = L.paper;
        m_left = L.marginLeft * kMm;
        m_right = M.width - L.marginRight * kMm;
        m_top = L.marginTop * kMm;
        m_today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    }
    // Sets the run up once the first rows (every row, for a cross table) are at hand. `progress` (when set)
    // hears of a cross table's rows gathered; returning false stops with Stopped.
    void begin(const LayoutProgress &progress = {});
    // A cross table adds up the cells of rows [from, end) of `rows` as they are read, before begin(); the rows
    // need not be kept afterwards.
    void gatherCross(const ReportData &rows, int from);
    enum class Stop { Done, NeedRows, Paused };
    // Lays out the rows at hand until the clock passes `deadlineMs` (never, when negative) or `pages` pages
    // are complete (Paused). NeedRows when it waits for rows still to be read (`allRead` false).
    Stop advance(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages);
    // The totals and the page footers, now that the number of pages is known. The rows laid out (those
    // given to the builder included) are not read again afterwards.
    void finish();
    // The page geometry and the fonts of the complete pages; the pages themselves are read with page(). Safe
    // from any thread while another lays the report out.
    PageModel model() const;
    // Complete page `p` (p < pagesReady()), its footer included (the number of pages "…" until finished),
    // read back from the temporary file that keeps it; the last few read are kept at hand. Safe from any
    // thread while another lays the report out: a complete page is read with what was kept with it.
    Page page(int p);
    int pageCount() const { return int(M.pages.size()); }
    // Pages complete but for the number of pages (every page once finished): published as each page is kept,
    // so any thread may ask while another lays the report out.
    int pagesReady() const { return m_ready.load(); }
    bool finished() const { return m_finished.load(); }
    bool begun() const { return m_begun; }
    // How far the layout has got, 0 to 1, when the report has `expectedRows` rows (0: not known).
    double progress(qint64 expectedRows) const;
    // The rows of the run laid out so far, and the rows it lays out (`expectedRows` for a report that is not a
    // cross table).
    qint64 rowsLaid() const { return m_next; }
    qint64 rowsToLay(qint64 expectedRows) const { return m_cross ? qint64(m_cross->rows.size()) : expectedRows; }

private:
    int fontOf(const Style &s)
    {
        PageFont f{L.fontFamily, s.size > 0 ? s.size : L.fontSize, s.bold, s.italic};
        return m_measure.font(f);
    }
    QVariant value(const Context &c, const QString &column) const
    {
        if (!c.row)
            return {};
        const auto it = m_index.constFind(column);
        return it == m_index.constEnd() ? QVariant() : c.row->value(*it);
    }
    QString fieldText(const Field &f, const Context &c) const;
    QString eval(const Template &t, const Context &c) const;
    // Lays `band` out from y = 0; returns its height.
    double lay(const Band &band, const Context &c, QVector<PageItem> &out, bool emphasis = false);
    double layColumnHeads(QVector<PageItem> &out);
    // A line across the printable width at `y`.
    void rule(QVector<PageItem> &out, double y) const;
    void place(QVector<PageItem> &items, double dy);
    void startPage(const Context &c);
    void emitBand(const Band &band, const Context &c, bool emphasis = false);
    void emitDetail(int row);
    void beginRun(const ReportData &data);
    Stop stepRun(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages);
    void endRun();
    void prepareCrossTab(const LayoutProgress &progress);
    void setCrossTabChunk(int chunk);
    // Lays the page footer of page `p` out into `out`; `pages` < 0: the count is not known.
    void layFooter(int p, int pages, QVector<PageItem> &out);
    // Once finished, a page's footer reads only the first row of its page: every other row goes (a long
    // report's rows are most of what an open viewer would hold).
    void keepFooterRowsOnly();
    // Moves the items of complete page `p` out of memory into the page file, with its footer as it reads
    // until the number of pages is known, and publishes it (and the fonts it uses) to the readers.
    void storePage(int p);

    const Layout &L;
    const ReportData &D;
    const ReportData *m_data = nullptr;   // the rows being laid out (the cross table's own rows in that mode)
    PageModel M;
    TextMeasure m_measure;
    QHash<QString, int> m_index;
    QString m_today;
    double m_left = 0, m_right = 0, m_top = 0, m_bottom = 0, m_y = 0;
    bool m_fresh = false;                 // nothing but headers on the page yet
    QVector<ColumnDef> m_columns;         // the grid in use
    QVector<double> m_colX;               // left edge of each column, points
    Band m_detail;                        // the detail band in use
    QVector<int> m_firstRowOfPage;
    std::vector<std::unique_ptr<ReportData>> m_owned;
    QVector<PageItem> m_scratch;
    double m_footerTop = 0;
    // The complete pages' items, out of memory: where each page is in the page file (made on first use).
    // The kept pages are read by whichever thread wants a page (the viewer's paint, a PDF written off the
    // window's thread): one at a time.
    mutable std::mutex m_pagesLock;
    std::unique_ptr<PrivateFile> m_pageFile;
    QVector<QPair<qint64, qint64>> m_stored;   // (offset, length) of pages [0, m_stored.size())
    // The fonts of the pages kept: under m_fontsLock, changed only under m_pagesLock as well (taken first), so
    // that a page kept never names a font its reader cannot see.
    mutable std::mutex m_fontsLock;
    QVector<PageFont> m_fontsKept;
    std::atomic<int> m_ready{0};               // the pages complete, as readers see them
    struct Cached {
        int page;
        bool final;
        Page content;
    };
    QVector<Cached> m_cache;                   // the pages read last, newest last
    // The run in progress: the rows being laid out, the next row, the group it is in.
    bool m_begun = false, m_runOpen = false;
    std::atomic<bool> m_finished{false};
    int m_next = 0, m_groupStart = 0, m_groupIdx = -1;
    // A cross table's cells added up as they are read: its rows (the first source row of each) in the order
    // they first appear, the column numbers and heads in that order, each row's sums (in units of the
    // cells' format) by column.
    struct CrossGather {
        bool started = false;
        int rk = -1, rl = -1, ck = -1, cl = -1, vv = -1;
        double scale = 100;
        qint64 rowsGathered = 0;
        QHash<QString, int> rowOf;
        int lastRow = -1;                  // the row of the cell before, and its key and label
        QVariant lastKey, lastLabel;
        QVector<QVector<QVariant>> firstRows;
        QVector<QVector<std::optional<long long>>> units;
        QHash<double, int> columnOf;
        QVector<double> columnNumbers;
        QVector<QString> columnHeads;
    } m_gather;
    // A cross table: its own rows, its column heads and how many fit a page, the chunk being laid out.
    ReportData *m_cross = nullptr;
    QVector<QString> m_crossHeads;
    int m_perChunk = 1, m_chunks = 0, m_chunk = 0;
};

} // namespace Reports
