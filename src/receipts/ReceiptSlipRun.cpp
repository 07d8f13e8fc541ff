#include "ReceiptSlipPrint.h"
#include "AppState.h"

namespace ReceiptSlipPrint {

void runSlip(const Receipts::SlipLines &lines, bool toPrinter)
{
    Q_UNUSED(toPrinter);
    Receipts::writeSlipTable(App::CompaniesDatabase(), App::CompanyDatabase(), lines);
}

} // namespace ReceiptSlipPrint
