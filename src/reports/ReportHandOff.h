#pragma once
// The print hand-off of every report window: the window's output lines go into the company database's
// `Printing`, the report kind into App::ReportCode, and the report viewer shows them.
#include "AppState.h"
#include "PrintTable.h"

#include <functional>
#include <memory>

namespace Reports {
// What a print of no lines does: nothing at all (the window had nothing to print), or an empty report (the
// window's list held only its totals row, or the register printed is empty): the print table is emptied, the
// report code set and the viewer opens on the empty report, never on an earlier report's rows.
enum class WhenEmpty { DoNothing, ShowEmptyReport };
}

// Fills Printing of App::CompanyDatabase() (Reports::writePrintTable), lays out the first page of the report
// when the viewer is to show it, sets App::ReportCode = kind and shows the report viewer frmCRViewer (single
// instance; it re-binds the new rows when it is open already). The filling and the first page are one
// transaction of the connection's own print table (no lock on the school's file) under one progress bar with
// Cancel (a long print); Cancel, Escape, the box's close or Alt+F4 at any step, the last included, stop it
// alike: it is rolled back, so the print table,
// ReportCode and an open viewer keep the previous report; nothing opens and false is returned. Returns false
// and does nothing when `lines` is empty and `whenEmpty` is DoNothing. Throws DbError or std::exception on
// failure; ReportCode then keeps its old value and no viewer opens, and the caller shows the long standard
// error box (StandardErrorMessage(e, ErrorForm::...) of Messages.h, "vendor" form). A report whose first page
// cannot be laid out is handed to the viewer all the same, which tells what failed. The lines are let go once
// written (a large school's print holds millions of them), before the first page is laid out.
bool ShowCompiledReport(ReportKind kind, Reports::PrintLines lines, const QString &title,
                        Reports::Heading heading = Reports::Heading::Company,
                        Reports::WhenEmpty whenEmpty = Reports::WhenEmpty::DoNothing);

namespace Reports {
// Replaces the showing of the report viewer (frmCRViewer::showReport) after a print; an empty opener restores
// the viewer. Tests of report windows use it to see the hand-off without a viewer window.
using ViewerOpener = std::function<void()>;
void setViewerOpener(ViewerOpener opener);

// A progress bar with Cancel over the steps of one long task: `progress` moves the bar (false once cancelled),
// `caption` names the step now under way. Either may be empty (nothing shown).
struct ProgressBox {
    Progress progress;
    std::function<void(const QString &caption)> caption;
};

// Shows how far a long task has got (a progress bar with Cancel, the program answering meanwhile): made for
// each long task with its first caption, and gone when the ProgressBox made is dropped. The report windows'
// library installs it; a program without windows shows nothing.
using ProgressShower = std::function<ProgressBox(const QString &caption)>;
void installProgressShower(ProgressShower shower);
// The ProgressBox of a task captioned `caption` (empty when no shower is installed).
ProgressBox showProgress(const QString &caption);

// The program's report viewer, shown after a print when no opener replaces it, given the layouter of the
// report in the print table with its first page laid out (none when the report has no layout or its first
// page failed: the viewer then reads the print table itself). The report windows' library installs
// frmCRViewer::showReport as it starts; a program without windows has no viewer, and a print there fills the
// print table and sets the report code only.
using ViewerShower = std::function<void(std::unique_ptr<PageLayouter> firstPage)>;
void installViewer(ViewerShower viewer);
}
