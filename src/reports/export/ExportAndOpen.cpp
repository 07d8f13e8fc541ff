#include "export/ExportAndOpen.h"
#include "AppState.h"
#include "Messages.h"
#include "ReportHandOff.h"
#include "TaskControl.h"

#include <QFile>

#include <exception>

namespace SpreadsheetExport {

namespace {

// What a step of the export is handed: the task's progress and the naming of its steps.
struct Step {
    Reports::Progress progress;
    std::function<void(const QString &caption)> caption;
};

// Runs `writeFile` as one task off the window's thread (its progress box shown meanwhile), then opens the
// file it wrote. The box is gone before the workbook opens or a message says anything.
QString writeAndOpen(const QString &firstStep, const std::function<QString(const Step &step)> &writeFile)
{
    QString file;
    std::exception_ptr failure;
    bool ended = false;
    try {
        ended = Reports::runTask(firstStep, [&](TaskControl &task) {
            file = writeFile(Step{task.progressFunction(), [&task](const QString &caption) { task.setCaption(caption); }});
        });
    } catch (const Reports::Stopped &) {
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // The workbook's cells are gone: their memory goes back whether the writing ended, stopped or failed.
    App::giveMemoryBack();
    if (!failure && !ended) {
        // Stopped by the user, the last moment included: no new file, nothing to say.
        if (!file.isEmpty())
            QFile::remove(file);
        return QString();
    }
    if (failure && !trapped(ErrorForm::Vendor, [&] { std::rethrow_exception(failure); }))
        return QString();
    if (!openWithDesktop(file))
        Msg::box(notOpenedMessage(file), Msg::kProgramTitle, Msg::Icon::Information);
    return file;
}

} // namespace

QString exportAndOpen(const SheetMaker &make, const QString &what)
{
    return writeAndOpen(QStringLiteral("Laying out the spreadsheet..."), [&](const Step &step) {
        const Sheet sheet = make(step.progress);
        return write(sheet, what, step.progress, step.caption);
    });
}

QString exportAndOpen(const Sheet &sheet, const QString &what)
{
    return writeAndOpen(QStringLiteral("Writing the spreadsheet..."),
                        [&](const Step &step) { return write(sheet, what, step.progress, step.caption); });
}

} // namespace SpreadsheetExport
