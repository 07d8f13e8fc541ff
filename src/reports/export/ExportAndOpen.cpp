#include "export/ExportAndOpen.h"
#include "AppState.h"
#include "Messages.h"
#include "ReportHandOff.h"

#include <exception>

namespace SpreadsheetExport {

namespace {

// Runs `writeFile` under the progress box, then opens the file it wrote. The box is gone before the
// workbook opens or a message says anything.
QString writeAndOpen(const QString &firstStep, const std::function<QString(const Reports::ProgressBox &box)> &writeFile)
{
    QString file;
    std::exception_ptr failure;
    try {
        const Reports::ProgressBox box = Reports::showProgress(firstStep);
        file = writeFile(box);
    } catch (const Reports::Stopped &) {
        App::giveMemoryBack();
        return QString();   // stopped by the user: nothing was written, nothing to say
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // The workbook's cells are gone: their memory goes back whether the writing ended, stopped or failed.
    App::giveMemoryBack();
    if (failure && !trapped(ErrorForm::Vendor, [&] { std::rethrow_exception(failure); }))
        return QString();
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
