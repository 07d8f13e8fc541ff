#pragma once
// The print hand-off of every report window: the window's output lines go into the company database's
// `Printing`, the report kind into App::ReportCode, and the report viewer shows them.
#include "AppState.h"
#include "PrintTable.h"

#include <functional>

namespace Reports {
// What a print of no lines does: nothing at all (the window had nothing to print), or an empty report (the
// window's list held only its totals row, or the register printed is empty): the print table is emptied, the
// report code set and the viewer opens on the empty report, never on an earlier report's rows.
enum class WhenEmpty { DoNothing, ShowEmptyReport };
}

// Fills Printing of App::CompanyDatabase() (Reports::fillPrintTable, one transaction), sets
// App::ReportCode = kind and shows the report viewer frmCRViewer (single instance; it re-binds the new rows
// when it is open already). Returns false and does nothing when `lines` is empty and `whenEmpty` is DoNothing.
// Throws DbError or std::exception on failure; ReportCode then keeps its old value and no viewer opens, and
// the caller shows the long standard error box (StandardErrorMessage(e, ErrorForm::...) of Messages.h,
// "vendor" form).
bool ShowCompiledReport(ReportKind kind, const Reports::PrintLines &lines, const QString &title,
                        Reports::Heading heading = Reports::Heading::Company,
                        Reports::WhenEmpty whenEmpty = Reports::WhenEmpty::DoNothing);

namespace Reports {
// Replaces the showing of the report viewer (frmCRViewer::showReport) after a print; an empty opener restores
// the viewer. Tests of report windows use it to see the hand-off without a viewer window.
using ViewerOpener = std::function<void()>;
void setViewerOpener(ViewerOpener opener);

// Shows how far a long step has got (a progress bar, the program answering meanwhile): made for each long
// step with its caption, and gone when the Progress made is dropped. The report windows' library installs
// it; a program without windows shows nothing.
using ProgressShower = std::function<Progress(const QString &caption)>;
void installProgressShower(ProgressShower shower);
// The Progress of a step captioned `caption` (empty when no shower is installed).
Progress showProgress(const QString &caption);

// The program's report viewer, shown after a print when no opener replaces it. The report windows' library
// installs frmCRViewer::showReport as it starts; a program without windows has no viewer, and a print there
// fills the print table and sets the report code only.
void installViewer(ViewerOpener viewer);
}
