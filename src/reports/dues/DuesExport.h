#pragma once
// The dues lists laid out as spreadsheets. The fees dues and the yearly receivable keep the layout of
// their printed forms (title in C1, the headings in row 2 from B2 and again in B3, serial numbers in
// column A, the rows from row 4); the demand register and the defaulters list are a plain bold sheet
// (title in row 1, headings in row 3 from A3, rows from row 4) whose columns fit their texts.
// The list's first column (the row's id) is never exported.
#include "DuesLists.h"
#include "export/SpreadsheetExport.h"

namespace Dues {

// The month text of the fees dues title: every ticked month followed by ", " (the last one too).
QString tickedMonthsText(const QStringList &tickedMonths);

// Each follows the rows it lays out by `progress`, and throws Reports::Stopped when that says stop.
SpreadsheetExport::Sheet feesDuesSheet(const ListTable &list, const QString &classText, const QStringList &tickedMonths,
                                       const Reports::Progress &progress = {});
SpreadsheetExport::Sheet receivableSheet(const ListTable &list, const QString &classText, const Reports::Progress &progress = {});
SpreadsheetExport::Sheet demandRegisterSheet(const ListTable &list, const QString &monthText, const Reports::Progress &progress = {});
SpreadsheetExport::Sheet defaultersSheet(const ListTable &list, const Reports::Progress &progress = {});

} // namespace Dues
