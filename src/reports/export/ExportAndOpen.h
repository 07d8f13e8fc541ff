#pragma once
// The export of a report window's Print to a spreadsheet: the workbook of SpreadsheetExport written and
// opened, with the boxes a window shows on the way.
#include "export/SpreadsheetExport.h"

namespace SpreadsheetExport {

// Writes the workbook and opens it. A failure shows the standard error box (vendor form) and returns an
// empty text; when no program opens the file, a box says where it was saved. Returns the path written.
QString exportAndOpen(const Sheet &sheet, const QString &what);

} // namespace SpreadsheetExport
