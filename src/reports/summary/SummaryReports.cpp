#include "SummaryReports.h"
#include "frmFeesMonthlySummary.h"
#include "frmFeesSummary.h"
#include "home/frmHome.h"

namespace SummaryReports {

void registerWindows(const Registrar &reg)
{
    reg(QStringLiteral("frmFeesMonthlySummary"), [] { return new frmFeesMonthlySummary; });
    reg(QStringLiteral("frmFeesSummary"), [] { return new frmFeesSummary; });
    reg(QStringLiteral("frmHome"), [] { return new frmHome; });
}

} // namespace SummaryReports
