/*
 * Hands the registrar one entry per summary window and one for the home screen, each with a name,
 * a caption, single reuse and a function that creates the window when called.
 */
#include "SummaryReports.h"
#include "frmFeesMonthlySummary.h"
#include "frmFeesSummary.h"
#include "home/frmHome.h"

namespace SummaryReports {

void registerWindows(const Registrar &reg)
{
    reg({QStringLiteral("frmFeesMonthlySummary"), QStringLiteral("The monthly fees summary"), Workspace::Reuse::Single, [] { return new frmFeesMonthlySummary; }});
    reg({QStringLiteral("frmFeesSummary"), QStringLiteral("The fees summary"), Workspace::Reuse::Single, [] { return new frmFeesSummary; }});
    reg({QStringLiteral("frmHome"), QStringLiteral("The home screen"), Workspace::Reuse::Single, [] { return new frmHome; }});
}

} // namespace SummaryReports
