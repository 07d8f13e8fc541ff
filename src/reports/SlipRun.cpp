/*
 * Fills the slip table, lays it out as pages and sends them to a printer or a preview window.
 * PrintSlip writes the rows and passes on to RunReportFile, which settles the destination, builds
 * the pages and gives them to g_output when one is set, otherwise to printOrPreview. g_output is
 * kept between runs, so a replacement stays in force until setSlipOutput is called again.
 */
#include "SlipRun.h"
#include "AppState.h"
#include "PrintSystem.h"
#include "ReportHandOff.h"
#include "TaskControl.h"
#include "Messages.h"
#include "Workspace.h"
#include "frmCRViewer.h"

#include <QDir>

namespace Reports {

namespace {
SlipOutput g_output;

// slipName must not be empty, because its first character is raised to upper case for the job
// title. RunReportFile keeps that rule: an empty name becomes "the receipt", printed under the
// title "The receipt".
void printOrPreview(const PageModel &pages, bool toPrinter, const QString &slipName)
{
    if (toPrinter) {
        // The print service asked, and the slip handed over, off the window's thread by works that own what
        // they use: a print service that does not answer never holds the window, and a stop leaves it there.
        auto found = std::make_shared<Handed<PrintService>>();
        if (!runTask(QStringLiteral("Asking the print service..."), [found](TaskControl &task) {
                task.mayBeLeft();
                const MayNotAnswer waiting;
                found->set(printSystem().ask());
            })) {
            frmCRViewer::showPages(pages);   // stopped: the slip is shown, as it is without a printer
            return;
        }
        const PrintService service = found->take().value_or(PrintService());
        if (!service.defaultPrinter.isEmpty()) {
            QString title = slipName;
            title[0] = title[0].toUpper();
            const PrintOutcome outcome =
                frmCRViewer::printInTask(QStringLiteral("Printing the slip..."), pages, service.defaultPrinter, title, JobOptions());
            frmCRViewer::tellPrintOutcome(outcome, QStringLiteral("The slip of %1").arg(slipName),
                                          QStringLiteral("The receipt itself is saved. Its slip can be printed again: open the "
                                                         "receipt (from the Fees Register) and press Print."));
            return;
        }
        Msg::box(noPrinterText(service, QStringLiteral("the slip is shown in the preview.")), Msg::kProgramTitle,
                 Msg::Icon::Information);
    }
    frmCRViewer::showPages(pages);
}
} // namespace

void setSlipOutput(SlipOutput output) { g_output = std::move(output); }

void RunReportFile(const QString &reportFile, SlipDestination destination, const QString &slipName)
{
    // A Preview destination ends the test early, so the printer option is read only for ByOption.
    const bool toPrinter = destination == SlipDestination::ByOption && slipGoesToPrinter(App::CompanyDatabase());
    const PageModel pages = buildSlipReport(App::CompaniesDatabase(), QDir(App::ProgramFolder()).filePath(reportFile));
    if (g_output)
        g_output(pages, toPrinter);
    else
        printOrPreview(pages, toPrinter, slipName.isEmpty() ? QStringLiteral("the receipt") : slipName);
}

bool PrintSlip(const QString &reportFile, SlipDestination destination, int gridRows, const PrintLines &lines)
{
    OpenCompaniesDatabase();
    // gridRows is the caller's count and is not compared with lines: a grid with rows and an empty
    // lines still goes on to fillSlipTable and the report.
    if (gridRows <= 0)
        return false;
    fillSlipTable(App::CompaniesDatabase(), App::CompanyDatabase(), lines);
    RunReportFile(reportFile, destination);
    return true;
}

} // namespace Reports
