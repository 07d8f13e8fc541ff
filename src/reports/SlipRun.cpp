#include "SlipRun.h"
#include "AppState.h"
#include "PrintSystem.h"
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
        PrintSystem &system = printSystem();
        const QString printer = system.defaultPrinter();
        if (!printer.isEmpty()) {
            QString title = slipName;
            title[0] = title[0].toUpper();
            const PrintOutcome outcome = printOnPrinter(pages, printer, title, JobOptions());
            frmCRViewer::tellPrintOutcome(outcome, QStringLiteral("The slip of %1").arg(slipName),
                                          QStringLiteral("The receipt itself is saved. Its slip can be printed again: open the "
                                                         "receipt (from the Fees Register) and press Print."));
            return;
        }
        Msg::box(noPrinterText(system.running(), QStringLiteral("the slip is shown in the preview.")), Msg::kProgramTitle,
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
