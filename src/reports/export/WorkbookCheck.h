#pragma once
// The check of a workbook just packed, before it takes its name. The library that packs a workbook writes each
// of its parts into a temporary file first and does not hear when that file could not be written (a full
// temporary folder): the part is then packed short, or empty, and the workbook looks written. The workbook is
// read back here: every part whole in the container, and every XML part ending with the close of the element
// it began with.
#include <QString>

namespace SpreadsheetExport {

// The name of the first part of the workbook `file` that is not whole ("xl/worksheets/sheet1.xml"), the file
// itself when it is not a whole container, or an empty text when every part is whole.
QString firstPartNotWhole(const QString &file);

} // namespace SpreadsheetExport
