#include "ReportHandOff.h"
#include "Report.h"
#include "TaskControl.h"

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

TaskRunner &runner()
{
    static TaskRunner r;
    return r;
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
void installTaskRunner(TaskRunner r) { runner() = std::move(r); }

bool runTask(const QString &caption, const std::function<void(TaskControl &)> &work)
{
    if (runner())
        return runner()(caption, work);
    TaskControl control;
    control.setCaption(caption);
    work(control);
    return true;
}
} // namespace Reports

bool ShowCompiledReport(ReportKind kind, Reports::PrintLines lines, const QString &title, Reports::Heading heading,
                        Reports::WhenEmpty whenEmpty)
{
    if (lines.isEmpty() && whenEmpty == Reports::WhenEmpty::DoNothing)
        return false;
    auto made = std::make_shared<Reports::PrintLines>(std::move(lines));
    return ShowCompiledReport(kind, Reports::LinesMaker([made](Database &, const Reports::Progress &) { return std::move(*made); }), title,
                              heading, whenEmpty);
}

bool ShowCompiledReport(ReportKind kind, Reports::LinesMaker make, const QString &title, Reports::Heading heading,
                        Reports::WhenEmpty whenEmpty)
{
    using namespace Reports;
    Database &db = App::CompanyDatabase();
    const QString schoolFile = db.fileName();
    const bool viewerShows = !opener() && viewer();
    const bool laysOut = viewerShows && hasLayout(kind);
    std::unique_ptr<PrintFile> print;
    std::unique_ptr<PageLayouter> firstPage;
    bool nothing = false;
    bool ended = false;
    try {
    ended = runTask(QStringLiteral("Preparing the report..."), [&](TaskControl &task) {
        // What a stopped or failed print made goes back to the system as the work ends, once its last piece is
        // gone here, by the program's one giver: none of it stays with the program.
        struct GiveBackUnlessKept {
            bool kept = false;
            ~GiveBackUnlessKept()
            {
                if (!kept)
                    App::giveMemoryBackElsewhere();
            }
        } giveBack;
        const Progress progress = task.progressFunction();
        PrintLines lines;
        QVector<QPair<QString, QVariant>> extras;
        {
            // The school as this thread reads it: the report's own reads and the heading.
            Database school(QStringLiteral("print-school"));
            school.open(schoolFile);
            lines = make(school, progress);
            if (lines.isEmpty() && whenEmpty == WhenEmpty::DoNothing) {
                nothing = giveBack.kept = true;
                return;
            }
            extras = printTableExtras(school, title, heading);
        }
        if (task.stopped())
            throw Stopped();
        auto made = std::make_unique<PrintFile>();
        made->write(lines, extras, progress);
        // The lines are in the print's file now: their memory is free for the first page's before it takes its
        // own. (What the page does not take goes back to the system by itself a few seconds later, or as the
        // viewer closes.)
        lines = PrintLines();
        std::unique_ptr<PageLayouter> page;
        if (laysOut) {
            std::optional<LayoutPart> shown;
            const LayoutProgress told = [&](LayoutPart part, qint64 done, qint64 total) {
                if (shown != part)
                    task.setCaption(captionOf(part));
                shown = part;
                return task.progress(done, total);
            };
            // A first page that cannot be read fails the print, the previous report kept; a layout at fault
            // is handed to the viewer all the same, which tells what failed.
            try {
                page = printTableLayouter(made->db(), kind);
                page->layOutPages(1, told);
            } catch (const DbError &e) {
                throw printFolderError(e);
            } catch (const Stopped &) {
                throw;
            } catch (const std::exception &) {
                page.reset();
            }
        }
        made->closeConnection();
        print = std::move(made);
        firstPage = std::move(page);
        giveBack.kept = true;
    });
    } catch (const Stopped &) {
        return false;
    }
    // A stop pressed during the last step is seen before anything is kept; what the print made goes then.
    if (!ended && (print || firstPage)) {
        print.reset();
        firstPage.reset();
        App::giveMemoryBackElsewhere();
    }
    if (!ended || nothing || !print)
        return false;
    // The school's connection holds the print from now on; the viewer reads it on connections of its own.
    PrintFile::putInPlace(std::move(print), db);
    App::ReportCode = kind;
    if (opener())
        opener()();
    else if (viewer())
        viewer()(std::move(firstPage));
    return true;
}
