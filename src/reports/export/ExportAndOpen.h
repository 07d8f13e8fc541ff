#pragma once
// The export of a report window's Print to a spreadsheet: the workbook of SpreadsheetExport laid out,
// written and opened, with the boxes a window shows on the way.
#include "export/SpreadsheetExport.h"

#include <functional>

namespace SpreadsheetExport {

// Lays the window's list out as a sheet, following the rows laid out by the progress it is handed (and
// throwing Reports::Stopped when that says stop).
using SheetMaker = std::function<Sheet(const Reports::Progress &progress)>;

// Lays out the sheet, writes the workbook and opens it. A long export shows a progress bar with Cancel (as
// a long print does) over each step: Cancel, Escape or the box's close stop it, leaving no new file, and an
// empty text is returned without a word. A failure shows the standard error box (vendor form) and returns
// an empty text; when no program opens the file, a box says where it was saved. Returns the path written.
QString exportAndOpen(const SheetMaker &make, const QString &what);
QString exportAndOpen(const Sheet &sheet, const QString &what);

} // namespace SpreadsheetExport
