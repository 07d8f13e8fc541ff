#include "ReportHandOff.h"
#include "frmCRViewer.h"

namespace Reports {
namespace {
ViewerOpener &opener()
{
    static ViewerOpener o;
    return o;
}
} // namespace

void setViewerOpener(ViewerOpener o) { opener() = std::move(o); }
} // namespace Reports

bool ShowCompiledReport(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading)
{
    if (lines.isEmpty())
        return false;
    Reports::fillPrintTable(App::CompanyDatabase(), lines, title, heading);
    App::ReportCode = kind;
    if (Reports::opener())
        Reports::opener()();
    else
        frmCRViewer::showReport();
    return true;
}
