#include "ReportHandOff.h"

namespace Reports {
namespace {
ViewerOpener &opener()
{
    static ViewerOpener o;
    return o;
}

ViewerOpener &viewer()
{
    static ViewerOpener v;
    return v;
}

} // namespace

void setViewerOpener(ViewerOpener o) { opener() = std::move(o); }
void installViewer(ViewerOpener v) { viewer() = std::move(v); }
} // namespace Reports

bool ShowCompiledReport(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading,
                        Reports::WhenEmpty whenEmpty)
{
    if (lines.isEmpty() && whenEmpty == Reports::WhenEmpty::DoNothing)
        return false;
    Reports::fillPrintTable(App::CompanyDatabase(), lines, title, heading);
    App::ReportCode = kind;
    if (Reports::opener())
        Reports::opener()();
    else if (Reports::viewer())
        Reports::viewer()();
    return true;
}
