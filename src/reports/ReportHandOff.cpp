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

ProgressShower &shower()
{
    static ProgressShower s;
    return s;
}
} // namespace

void setViewerOpener(ViewerOpener o) { opener() = std::move(o); }
void installViewer(ViewerOpener v) { viewer() = std::move(v); }
void installProgressShower(ProgressShower s) { shower() = std::move(s); }
Progress showProgress(const QString &caption) { return shower() ? shower()(caption) : Progress(); }
} // namespace Reports

bool ShowCompiledReport(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading,
                        Reports::WhenEmpty whenEmpty)
{
    if (lines.isEmpty() && whenEmpty == Reports::WhenEmpty::DoNothing)
        return false;
    Reports::fillPrintTable(App::CompanyDatabase(), lines, title, heading,
                            lines.size() > 2000 ? Reports::showProgress(QStringLiteral("Preparing the report...")) : Reports::Progress());
    App::ReportCode = kind;
    if (Reports::opener())
        Reports::opener()();
    else if (Reports::viewer())
        Reports::viewer()();
    return true;
}
