#include "export/ExportAndOpen.h"
#include "Messages.h"
#include "ReportHandOff.h"

namespace SpreadsheetExport {

QString exportAndOpen(const Sheet &sheet, const QString &what)
{
    QString file;
    bool stopped = false;
    {
        // The box goes before the workbook opens or a message says anything.
        const Reports::ProgressBox box = Reports::showProgress(QStringLiteral("Writing the spreadsheet..."));
        const bool written = trapped(ErrorForm::Vendor, [&] {
            try {
                file = write(sheet, what, box.progress, box.caption);
            } catch (const Reports::Stopped &) {
                stopped = true;
            }
        });
        if (!written || stopped)
            return QString();
    }
    if (!openWithDesktop(file))
        Msg::box(notOpenedMessage(file), Msg::kProgramTitle, Msg::Icon::Information);
    return file;
}

} // namespace SpreadsheetExport
