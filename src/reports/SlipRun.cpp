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

void printOrPreview(const PageModel &pages, bool toPrinter, const QString &slipName)
{
    if (toPrinter) {
        // The print service asked, and the slip handed over, off the window's thread: a print service that
        // does not answer never holds the window.
        QString printer;
        bool serviceRunning = true;
        runTask(QStringLiteral("Asking the print service..."), [&](TaskControl &) {
            PrintSystem &system = printSystem();
            printer = system.defaultPrinter();
            if (printer.isEmpty())
                serviceRunning = system.running();
        });
        if (!printer.isEmpty()) {
            QString title = slipName;
            title[0] = title[0].toUpper();
            PrintOutcome outcome;
            outcome.kind = PrintOutcome::Kind::Cancelled;
            outcome.printer = printer;
            runTask(QStringLiteral("Printing the slip..."), [&](TaskControl &task) {
                outcome = printOnPrinter(pages, printer, title, JobOptions(), task.progressFunction());
            });
            frmCRViewer::tellPrintOutcome(outcome, QStringLiteral("The slip of %1").arg(slipName),
                                          QStringLiteral("The receipt itself is saved. Its slip can be printed again: open the "
                                                         "receipt (from the Fees Register) and press Print."));
            return;
        }
        Msg::box(noPrinterText(serviceRunning, QStringLiteral("the slip is shown in the preview.")), Msg::kProgramTitle,
                 Msg::Icon::Information);
    }
    frmCRViewer::showPages(pages);
}
} // namespace

void setSlipOutput(SlipOutput output) { g_output = std::move(output); }

void RunReportFile(const QString &reportFile, SlipDestination destination, const QString &slipName)
{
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
    if (gridRows <= 0)
        return false;
    fillSlipTable(App::CompaniesDatabase(), App::CompanyDatabase(), lines);
    RunReportFile(reportFile, destination);
    return true;
}

} // namespace Reports
