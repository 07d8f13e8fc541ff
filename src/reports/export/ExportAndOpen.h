#pragma once
// The export of a report window's Print to a spreadsheet: the workbook of SpreadsheetExport written and
// opened, with the boxes a window shows on the way.
#include "export/SpreadsheetExport.h"

namespace SpreadsheetExport {

// Writes the workbook and opens it. A long writing shows a progress bar with Cancel (as a long print does):
// Cancel, Escape or the box's close stop it, leaving no new file, and an empty text is returned. A failure
// shows the standard error box (vendor form) and returns an empty text; when no program opens the file, a
// box says where it was saved. Returns the path written.
QString exportAndOpen(const Sheet &sheet, const QString &what);

} // namespace SpreadsheetExport
