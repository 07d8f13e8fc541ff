#include "ReportHandOff.h"
#include "Report.h"

#include <optional>

namespace Reports {
namespace {
ViewerOpener &opener()
{
    static ViewerOpener o;
    return o;
}

ViewerShower &viewer()
{
    static ViewerShower v;
    return v;
}

ProgressShower &shower()
{
    static ProgressShower s;
    return s;
}

QString captionOf(LayoutPart part)
{
    switch (part) {
    case LayoutPart::Reading:
        return QStringLiteral("Reading the report...");
    case LayoutPart::Gathering:
        return QStringLiteral("Adding up the report's table...");
    case LayoutPart::LayingOut:
        break;
    }
    return QStringLiteral("Laying out the first page...");
}
} // namespace

void setViewerOpener(ViewerOpener o) { opener() = std::move(o); }
void installViewer(ViewerShower v) { viewer() = std::move(v); }
void installProgressShower(ProgressShower s) { shower() = std::move(s); }
ProgressBox showProgress(const QString &caption) { return shower() ? shower()(caption) : ProgressBox(); }
} // namespace Reports

bool ShowCompiledReport(ReportKind kind, Reports::PrintLines lines, const QString &title, Reports::Heading heading,
                        Reports::WhenEmpty whenEmpty)
{
    using namespace Reports;
    if (lines.isEmpty() && whenEmpty == WhenEmpty::DoNothing)
        return false;
    Database &db = App::CompanyDatabase();
    const bool viewerShows = !opener() && viewer();
    const ProgressBox box = lines.size() > 2000 ? showProgress(QStringLiteral("Preparing the report...")) : ProgressBox();
    std::unique_ptr<PageLayouter> firstPage;
    try {
        const auto extras = printTableExtras(db, title, heading);
        Transaction tx(db, db.printWrites());
        writePrintTable(db, lines, extras, box.progress);
        // The lines are in the print table now: their memory goes back before the first page takes its own.
        lines = PrintLines();
        App::giveMemoryBack();
        if (viewerShows && hasLayout(kind)) {
            std::optional<LayoutPart> shown;
            const LayoutProgress told = [&](LayoutPart part, qint64 done, qint64 total) {
                if (box.caption && shown != part)
                    box.caption(captionOf(part));
                shown = part;
                return !box.progress || box.progress(done, total);
            };
            try {
                firstPage = printTableLayouter(db, kind);
                firstPage->layOutPages(1, told);
            } catch (const Stopped &) {
                throw;
            } catch (const std::exception &) {
                firstPage.reset();   // the viewer lays the report out again and tells what failed
            }
        }
        // A stop pressed during the last step is seen before anything is kept.
        if (box.progress && !box.progress(1, 1))
            throw Stopped();
        tx.commit();
    } catch (const Stopped &) {
        return false;
    }
    App::ReportCode = kind;
    if (opener())
        opener()();
    else if (viewer())
        viewer()(std::move(firstPage));
    return true;
}
