/*
 * Enters the register and fee report windows in the command table through the callback it is
 * given. Each entry carries a key, a description, the Single reuse mode and a function that
 * creates the window, so registering builds no window. The windows are created without a parent,
 * which leaves their ownership to whoever calls that function.
 */
#include "RegisterReports.h"
#include "feereports/frmConcessionReports.h"
#include "feereports/frmFeesStructure.h"
#include "frmFeesDayBook.h"
#include "frmFeesSummaryDateWise.h"
#include "frmReceiptBook.h"

namespace RegisterReports {

void registerWindows(const Registrar &reg)
{
    // The key is the same text the window's constructor passes to ReportWindowFrame; keep the two
    // alike.
    reg({QStringLiteral("frmReceiptBook"), QStringLiteral("The receipt book"), Workspace::Reuse::Single, [] { return new frmReceiptBook; }});
    reg({QStringLiteral("frmFeesDayBook"), QStringLiteral("The fees day book"), Workspace::Reuse::Single, [] { return new frmFeesDayBook; }});
    reg({QStringLiteral("frmFeesSummaryDateWise"), QStringLiteral("The date-wise fees summary"), Workspace::Reuse::Single, [] { return new frmFeesSummaryDateWise; }});
    reg({QStringLiteral("frmFeesStructure"), QStringLiteral("The fees structure"), Workspace::Reuse::Single, [] { return new frmFeesStructure; }});
    reg({QStringLiteral("frmFeesCategoryWiseDetails"), QStringLiteral("The category-wise fees details"), Workspace::Reuse::Single, [] { return new frmFeesCategoryWiseDetails; }});
    reg({QStringLiteral("frmFeesHeadWiseConcession"), QStringLiteral("The fee-head-wise concession report"), Workspace::Reuse::Single, [] { return new frmFeesHeadWiseConcession; }});
    reg({QStringLiteral("frmConcessionRegister"), QStringLiteral("The concession register"), Workspace::Reuse::Single, [] { return new frmConcessionRegister; }});
}

} // namespace RegisterReports
