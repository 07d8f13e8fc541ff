#pragma once
// The export of a report window's Print to a spreadsheet: the workbook of SpreadsheetExport laid out and
// written as one task off the window's thread, then opened.
#include "export/SpreadsheetExport.h"

#include <functional>

namespace SpreadsheetExport {

// Lays the window's list out as a sheet, following the rows laid out by the progress it is handed (and
// throwing Reports::Stopped when that says stop). It runs on the task's own thread: it holds a copy of what
// the window shows (a window's list shares its rows, the copy costs nothing) and reads nothing of the window.
using SheetMaker = std::function<Sheet(const Reports::Progress &progress)>;

// Lays out the sheet and writes the workbook as one task (Reports::runTask: off the window's thread, the
// program's one progress box over its steps), then, the box gone, opens the file on the window's thread.
// Cancel, Escape, the box's close or Alt+F4 at any step stop it: no new file (an earlier workbook is never
// touched), nothing opened, nothing said, and an empty text is returned. A failure shows the standard error
// box (vendor form, naming the file or folder) and returns an empty text; when no program opens the file, a
// box says where it was saved. Returns the path written.
QString exportAndOpen(SheetMaker make, const QString &what);
QString exportAndOpen(const Sheet &sheet, const QString &what);

} // namespace SpreadsheetExport
