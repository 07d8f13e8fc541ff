#include "SlipRun.h"
#include "AppState.h"
#include "Messages.h"
#include "Workspace.h"
#include "frmCRViewer.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace Reports {

namespace {
SlipOutput g_output;

void printOrPreview(const PageModel &pages, bool toPrinter)
{
    if (toPrinter) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter().isNull() && !QPrinterInfo::availablePrinters().isEmpty()
                                         ? QPrinterInfo::availablePrinters().first()
                                         : QPrinterInfo::defaultPrinter();
        if (!printer.isNull()) {
            QPrinter device(printer, QPrinter::HighResolution);
            device.setDocName(QStringLiteral("Receipt"));
            renderPageModel(pages, device);
            return;
        }
        Msg::box(QStringLiteral("No printer is installed on this computer, so the slip is shown in the preview."), Msg::kProgramTitle,
                 Msg::Icon::Information);
    }
    frmCRViewer::showPages(pages);
}
} // namespace

void setSlipOutput(SlipOutput output) { g_output = std::move(output); }

void RunReportFile(const QString &reportFile, SlipDestination destination)
{
    const bool toPrinter = destination == SlipDestination::ByOption && slipGoesToPrinter(App::CompanyDatabase());
    const PageModel pages = buildSlipReport(App::CompaniesDatabase(), QDir(App::ProgramFolder()).filePath(reportFile));
    if (g_output)
        g_output(pages, toPrinter);
    else
        printOrPreview(pages, toPrinter);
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
