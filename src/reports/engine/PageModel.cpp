#include "PageModel.h"
#include "PageBuilder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Reports {

QStringList PageModel::pageLines(int index) const
{
    QStringList out;
    if (index < 0 || index >= pageCount())
        return out;
    const Page shown = page(index);
    QVector<const PageItem *> texts;
    for (const PageItem &it : shown.items)
        if (it.kind == PageItem::Text)
            texts << &it;
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) {
        if (std::fabs(a->pos.y() - b->pos.y()) > 0.5)
            return a->pos.y() < b->pos.y();
        return a->pos.x() < b->pos.x();
    });
    double y = -1e9;
    QString line;
    for (const PageItem *t : texts) {
        if (std::fabs(t->pos.y() - y) > 0.5) {
            if (y > -1e8)
                out << line;
            line = t->text;
            y = t->pos.y();
        } else {
            line += QLatin1Char(' ') + t->text;
        }
    }
    if (y > -1e8)
        out << line;
    return out;
}

PageModel PageModel::slice(int from, int count) const
{
    PageModel out = *this;
    out.source.reset();
    out.pages.clear();
    const int n = pageCount();
    for (int p = std::max(0, from); p < std::min(n, from + std::max(0, count)); ++p)
        out.pages.push_back(page(p));
    return out;
}

struct PageLayouter::Impl {
    Impl(const Layout &l, ReportData rows, RowSource source)
        : layout(l), data(std::move(rows)), source(std::move(source)), allRead(!this->source.readMore), builder(layout, data)
    {
    }
    Layout layout;
    ReportData data;
    RowSource source;
    bool allRead;
    qint64 rowsRead = 0;
    PageBuilder builder;   // lays out `layout` over `data`: declared after them
    const LayoutProgress *progress = nullptr;   // set while layOutPages tells its progress
    bool inSlices = false;                      // set while step() lays out one short slice

    qint64 expectedRows() const { return source.expectedRows > 0 ? source.expectedRows : std::max(rowsRead, qint64(data.rows.size())); }
    // Tells the progress (when one is set); Stopped when it says to stop.
    void tell(LayoutPart part, qint64 done, qint64 total) const
    {
        if (progress && *progress && !(*progress)(part, done, std::max(done, total)))
            throw Stopped();
    }
    // Reads the next part of the rows: a small one first, so that the first page comes soon; smaller parts
    // after it while the layout goes in short slices (step), so that each slice stays short.
    void read()
    {
        if (allRead)
            return;
        // (A cross table's rows go once added up, so its parts may be larger: each part is a query of its own.)
        const int part = data.rows.isEmpty() ? 1000 : inSlices ? 2000 : layout.crossTab.present ? 32768 : 8000;
        const qsizetype before = data.rows.size();
        allRead = !source.readMore(data, part);
        rowsRead += data.rows.size() - before;
        if (layout.crossTab.present) {
            // A cross table adds its cells up as they are read; only the first row stays (the page
            // footer's sample).
            builder.gatherCross(data, int(before));
            data.rows.resize(std::min<qsizetype>(data.rows.size(), 1));
        }
        tell(LayoutPart::Reading, rowsRead, expectedRows());
    }
    // Lays out until `pages` pages are complete, the clock passes `deadlineMs` (never when negative) or the
    // report is finished.
    void run(int pages, qint64 deadlineMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!builder.finished() && builder.pagesReady() < pages) {
            if (!builder.begun()) {
                // The first rows (a cross table needs every row) before the run starts.
                read();
                if (allRead || !layout.crossTab.present) {
                    builder.begin(progress ? *progress : LayoutProgress());
                    tell(LayoutPart::LayingOut, 0, builder.rowsToLay(expectedRows()));
                }
            } else {
                switch (builder.advance(allRead, clock, deadlineMs, pages)) {
                case PageBuilder::Stop::Done:
                    builder.finish();
                    data.rows = QVector<QVector<QVariant>>();   // the builder keeps what its pages still read
                    break;
                case PageBuilder::Stop::NeedRows:
                    read();
                    break;
                case PageBuilder::Stop::Paused:
                    return;
                }
            }
            if (deadlineMs >= 0 && clock.elapsed() >= deadlineMs)
                return;
        }
    }
};

PageLayouter::PageLayouter(const Layout &layout, ReportData rows) : d(std::make_shared<Impl>(layout, std::move(rows), RowSource{})) {}

PageLayouter::PageLayouter(const Layout &layout, RowSource rows) : d(std::make_shared<Impl>(layout, ReportData{}, std::move(rows))) {}

void PageLayouter::readFrom(Database &db)
{
    if (d->source.readFrom)
        d->source.readFrom(db);
}

PageLayouter::~PageLayouter() = default;

bool PageLayouter::layOutPages(int pages, const LayoutProgress &progress)
{
    if (!progress) {
        d->run(pages, -1);
        return finished();
    }
    d->progress = &progress;
    struct Forget {
        const LayoutProgress *&progress;
        ~Forget() { progress = nullptr; }
    } forget{d->progress};
    // In slices, each followed by the progress of the laying out (the reading and a cross table's gathering
    // tell theirs as they go).
    while (!finished() && pagesReady() < pages) {
        d->run(pages, 40);
        if (d->builder.begun() && !finished() && pagesReady() < pages)
            d->tell(LayoutPart::LayingOut, d->builder.rowsLaid(), d->builder.rowsToLay(d->expectedRows()));
    }
    return finished();
}

bool PageLayouter::step(int milliseconds)
{
    d->inSlices = true;
    struct Done {
        bool &inSlices;
        ~Done() { inSlices = false; }
    } done{d->inSlices};
    d->run(std::numeric_limits<int>::max(), std::max(1, milliseconds));
    return finished();
}

bool PageLayouter::finish(const std::function<bool(double)> &progress)
{
    if (!progress) {
        d->run(std::numeric_limits<int>::max(), -1);
        return finished();
    }
    while (!finished()) {
        d->run(std::numeric_limits<int>::max(), 40);
        if (!progress(this->progress()))
            return false;
    }
    return true;
}

bool PageLayouter::finished() const { return d->builder.finished(); }
int PageLayouter::pagesReady() const { return d->builder.pagesReady(); }
double PageLayouter::progress() const { return d->builder.progress(d->expectedRows()); }
namespace {
// The pages of a layouter, read from it as they are wanted; the layouter's work stays alive with them.
class LayouterPages : public PageSource {
public:
    explicit LayouterPages(std::shared_ptr<PageLayouter::Impl> d) : m_d(std::move(d)) {}
    int pageCount() const override;
    Page page(int index) const override;

private:
    std::shared_ptr<PageLayouter::Impl> m_d;
};
} // namespace

int LayouterPages::pageCount() const { return m_d->builder.pagesReady(); }
Page LayouterPages::page(int index) const { return index < pageCount() ? m_d->builder.page(index) : Page(); }

PageModel PageLayouter::model() const
{
    PageModel m = d->builder.model();
    m.source = std::make_shared<LayouterPages>(d);
    return m;
}

PageModel buildPageModel(const Layout &layout, const ReportData &data)
{
    PageLayouter l(layout, data);
    l.finish();
    const PageModel pages = l.model();
    return pages.slice(0, pages.pageCount());
}

} // namespace Reports
