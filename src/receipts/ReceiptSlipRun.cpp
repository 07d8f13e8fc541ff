#include "ReceiptSlipPrint.h"
#include "AppState.h"
#include "SlipRun.h"

namespace ReceiptSlipPrint {

void runSlip(const Receipts::SlipLines &lines, bool byOption)
{
    // The rows are laid out while the transaction that wrote them is still open, so no other print
    // can empty or fill the table between the writing and the reading.
    Receipts::writeSlipTable(App::CompaniesDatabase(), App::CompanyDatabase(), lines, [&] {
        Reports::RunReportFile(QString::fromLatin1(Reports::kFeesSlipFile),
                               byOption ? Reports::SlipDestination::ByOption : Reports::SlipDestination::Preview);
    });
}

} // namespace ReceiptSlipPrint
