#include "export/ExportAndOpen.h"
#include "Messages.h"
#include "ReportHandOff.h"

namespace SpreadsheetExport {

namespace {

// Runs `writeFile` under the progress box, then opens the file it wrote.
QString writeAndOpen(const QString &firstStep, const std::function<QString(const Reports::ProgressBox &box)> &writeFile)
{
    QString file;
    bool stopped = false;
    {
        // The box goes before the workbook opens or a message says anything.
        const Reports::ProgressBox box = Reports::showProgress(firstStep);
        const bool written = trapped(ErrorForm::Vendor, [&] {
            try {
                file = writeFile(box);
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

} // namespace

QString exportAndOpen(const SheetMaker &make, const QString &what)
{
    return writeAndOpen(QStringLiteral("Laying out the spreadsheet..."), [&](const Reports::ProgressBox &box) {
        const Sheet sheet = make(box.progress);
        return write(sheet, what, box.progress, box.caption);
    });
}

QString exportAndOpen(const Sheet &sheet, const QString &what)
{
    return writeAndOpen(QStringLiteral("Writing the spreadsheet..."),
                        [&](const Reports::ProgressBox &box) { return write(sheet, what, box.progress, box.caption); });
}

} // namespace SpreadsheetExport
