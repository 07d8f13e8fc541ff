#include "RegisterReports.h"
#include "feereports/frmConcessionReports.h"
#include "feereports/frmFeesStructure.h"
#include "frmFeesDayBook.h"
#include "frmFeesSummaryDateWise.h"
#include "frmReceiptBook.h"

namespace RegisterReports {

void registerWindows(const Registrar &reg)
{
    reg(QStringLiteral("frmReceiptBook"), [] { return new frmReceiptBook; });
    reg(QStringLiteral("frmFeesDayBook"), [] { return new frmFeesDayBook; });
    reg(QStringLiteral("frmFeesSummaryDateWise"), [] { return new frmFeesSummaryDateWise; });
    reg(QStringLiteral("frmFeesStructure"), [] { return new frmFeesStructure; });
    reg(QStringLiteral("frmFeesCategoryWiseDetails"), [] { return new frmFeesCategoryWiseDetails; });
    reg(QStringLiteral("frmFeesHeadWiseConcession"), [] { return new frmFeesHeadWiseConcession; });
    reg(QStringLiteral("frmConcessionRegister"), [] { return new frmConcessionRegister; });
}

} // namespace RegisterReports
