#pragma once
// The print hand-off of every report window: the window's output lines go into the company database's
// `Printing`, the report kind into App::ReportCode, and the report viewer shows them.
#include "AppState.h"
#include "PrintTable.h"

#include <functional>
#include <memory>

class TaskControl;

namespace Reports {
// What a print of no lines does: nothing at all (the window had nothing to print), or an empty report (the
// window's list held only its totals row, or the register printed is empty): the print table is emptied, the
// report code set and the viewer opens on the empty report, never on an earlier report's rows.
enum class WhenEmpty { DoNothing, ShowEmptyReport };
}

namespace Reports {
// Makes a print's lines within the print's task, off the window's thread: `school` is a connection of that
// thread to the school (a report that reads the school at print time reads it there), `progress` hears how far
// it has got (returning false: stop with Stopped).
using LinesMaker = std::function<PrintLines(Database &school, const Progress &progress)>;
// The lines `make(data)` makes, from a copy of `data` (a window's list shares its rows: the copy costs nothing
// and the window may go on with its own meanwhile).
template <class Data, class Make> LinesMaker linesOf(Data data, Make make)
{
    return [data = std::move(data), make](Database &, const Progress &) { return make(data); };
}
}

// The print of every report window, from the key press to page 1, as one task off the window's thread
// (Reports::installTaskRunner: one progress box with Cancel from the start): the lines made (`make`), written
// into a print file of their own (Reports::PrintFile) and, when the viewer is to show them, the first page
// laid out from there. Then, back on the window's thread, the print is put in place as `Printing` of
// App::CompanyDatabase(), App::ReportCode = kind and the report viewer frmCRViewer shows it (single instance;
// it re-binds the new rows when it is open already). The school's file is not written and no lock is taken on
// it. Cancel, Escape, the box's close or Alt+F4 at any step, the last included, stop it alike: the print made
// so far goes, `Printing`, ReportCode and an open viewer keep the previous report, nothing opens and false is
// returned. Returns false and does nothing when no lines are made and `whenEmpty` is DoNothing. Throws DbError
// or std::exception on failure (a full or unwritable temporary folder is named with what to do; a first page
// that cannot be read fails the print); ReportCode and `Printing` then keep the previous report and no viewer
// opens, and the caller shows the long standard error box (StandardErrorMessage(e, ErrorForm::...) of
// Messages.h, "vendor" form). A report whose layout is at fault is handed to the viewer all the same, which
// tells what failed. The lines are let go once written (a large school's print holds millions of them), before
// the first page is laid out.
bool ShowCompiledReport(ReportKind kind, Reports::LinesMaker make, const QString &title,
                        Reports::Heading heading = Reports::Heading::Company,
                        Reports::WhenEmpty whenEmpty = Reports::WhenEmpty::DoNothing);
// The same print of lines already made.
bool ShowCompiledReport(ReportKind kind, Reports::PrintLines lines, const QString &title,
                        Reports::Heading heading = Reports::Heading::Company,
                        Reports::WhenEmpty whenEmpty = Reports::WhenEmpty::DoNothing);

namespace Reports {
// Replaces the showing of the report viewer (frmCRViewer::showReport) after a print; an empty opener restores
// the viewer. Tests of report windows use it to see the hand-off without a viewer window.
using ViewerOpener = std::function<void()>;
void setViewerOpener(ViewerOpener opener);

// Runs `work` as one task of the program (LongTask::run, installed by the report windows' library): on a thread
// of its own, the program's one progress box captioned `caption` shown meanwhile. Returns false when a stop was
// asked for; the work's exception is thrown again on the calling thread. Without one installed (a program
// without windows) the work runs at once on the calling thread and is never stopped.
using TaskRunner = std::function<bool(const QString &caption, const std::function<void(TaskControl &)> &work)>;
void installTaskRunner(TaskRunner runner);
bool runTask(const QString &caption, const std::function<void(TaskControl &)> &work);

// The program's report viewer, shown after a print when no opener replaces it, given the layouter of the
// report in the print table with its first page laid out (none when the report has no layout or its first
// page failed: the viewer then reads the print table itself). The layouter read the print on the task's own
// connection, closed by then: the viewer reads the rest on a connection of its own to the print's file. The report windows' library installs
// frmCRViewer::showReport as it starts; a program without windows has no viewer, and a print there fills the
// print table and sets the report code only.
using ViewerShower = std::function<void(std::unique_ptr<PageLayouter> firstPage)>;
void installViewer(ViewerShower viewer);
}
