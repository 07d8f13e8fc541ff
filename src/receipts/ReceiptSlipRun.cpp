#include "ReceiptSlipPrint.h"
#include "AppState.h"
#include "SlipRun.h"

namespace ReceiptSlipPrint {

namespace {
// The slip's name on the printer and in what the user is told: the receipt's number (T1 of every line).
QString slipName(const Receipts::SlipLines &lines)
{
    if (!lines.isEmpty())
        for (const auto &[column, value] : lines.first())
            if (column == QLatin1String("T1") && !value.toString().isEmpty())
                return QStringLiteral("receipt No. %1").arg(value.toString());
    return QString();
}
} // namespace

void runSlip(const Receipts::SlipLines &lines, bool byOption)
{
    // The rows are laid out while the transaction that wrote them is still open, so no other print
    // can empty or fill the table between the writing and the reading.
    Receipts::writeSlipTable(App::CompaniesDatabase(), App::CompanyDatabase(), lines, [&] {
        Reports::RunReportFile(QString::fromLatin1(Reports::kFeesSlipFile),
                               byOption ? Reports::SlipDestination::ByOption : Reports::SlipDestination::Preview, slipName(lines));
    });
}

} // namespace ReceiptSlipPrint
