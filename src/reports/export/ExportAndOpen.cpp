#include "export/ExportAndOpen.h"
#include "Messages.h"

namespace SpreadsheetExport {

QString exportAndOpen(const Sheet &sheet, const QString &what)
{
    QString file;
    if (!trapped(ErrorForm::Vendor, [&] { file = write(sheet, what); }))
        return QString();
    if (!openWithDesktop(file))
        Msg::box(notOpenedMessage(file), Msg::kProgramTitle, Msg::Icon::Information);
    return file;
}

} // namespace SpreadsheetExport
