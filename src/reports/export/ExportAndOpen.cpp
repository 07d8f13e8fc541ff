#include "export/ExportAndOpen.h"
#include "AppState.h"
#include "Messages.h"
#include "ReportHandOff.h"
#include "TaskControl.h"

#include <QFile>

#include <exception>

namespace SpreadsheetExport {

QString exportAndOpen(SheetMaker make, const QString &what)
{
    // The width of the workbook's font is measured once, here on the window's thread, where the fonts are.
    characterPixels();
    QString file;
    std::exception_ptr failure;
    bool ended = false;
    try {
        ended = Reports::runTask(QStringLiteral("Laying out the spreadsheet..."), [&make, &what, &file](TaskControl &task) {
            // The workbook's cells go here once it is written, stopped or failed, and their memory back to the
            // system by the program's one giver: neither the window's thread nor the task's end waits for it.
            struct GiveBack {
                ~GiveBack() { App::giveMemoryBackElsewhere(); }
            } giveBack;
            const Reports::Progress progress = task.progressFunction();
            Sheet sheet = make(progress);
            file = write(sheet, what, progress, [&task](const QString &step) { task.setCaption(step); });
        });
    } catch (const Reports::Stopped &) {
        ended = false;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure && !trapped(ErrorForm::Vendor, [&] { std::rethrow_exception(failure); }))
        return QString();
    if (!ended || file.isEmpty()) {
        // Stopped by the user, at whatever step: a file named as the stop came is not kept; nothing to say.
        if (!file.isEmpty())
            QFile::remove(file);
        return QString();
    }
    if (!openWithDesktop(file))
        Msg::box(notOpenedMessage(file), Msg::kProgramTitle, Msg::Icon::Information);
    return file;
}

QString exportAndOpen(const Sheet &sheet, const QString &what)
{
    return exportAndOpen([sheet](const Reports::Progress &) { return sheet; }, what);
}

} // namespace SpreadsheetExport
