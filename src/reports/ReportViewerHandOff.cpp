// The report viewer after a print, and the one task of a long print with its progress box, in a program with windows. The hand-off of the report rules
// (ReportHandOff.h) shows nothing until a viewer is installed, so this file installs frmCRViewer as the
// program's statics are made; the report windows' library asks the linker to keep it
// (orchReportViewerHandOff) in every program that links the library.
#include "ReportHandOff.h"
#include "LongTask.h"
#include "frmCRViewer.h"

#include <QApplication>

namespace {
const bool g_installed = [] {
    Reports::installViewer([](std::unique_ptr<Reports::PageLayouter> firstPage) { frmCRViewer::showReport(std::move(firstPage)); });
    Reports::installTaskRunner([](const QString &caption, const std::function<void(TaskControl &)> &work) {
        return LongTask::run(QApplication::activeWindow(), QStringLiteral("Report"), caption, work);
    });
    return true;
}();
} // namespace

// The symbol the linker is asked to keep (src/reports/CMakeLists.txt).
extern "C" const bool orchReportViewerHandOff = g_installed;
