#pragma once
// The print rows of the collection reports, made from the rows their lists show (the same values,
// written by the same text functions as the list cells), and their hand-off to the report viewer.
// The rows are plain (column, value) pairs in print-table column names, so the rules are tested
// without the viewer.
#include "ClassReport.h"
#include "FeesCard.h"
#include "FeesRegister.h"
#include "PrintTable.h"

#include <QDate>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace CollectionPrint {

using PrintRow = QVector<QPair<QString, QVariant>>;

// The class report (kind 29): one row per student listed (N1 the id, the twelve texts shown) with
// the count of students listed in T15; no title.
QVector<PrintRow> classReportRows(const QVector<ClassReport::StudentRow> &list);

// The fees register (kind 11): one row per receipt listed (its texts as shown, its amounts as
// numbers), numbered from 1, with the texts of the totals "Total Fees", "Late Fees", "Concession"
// and "Net Fees" on every row.
Reports::PrintLines feesRegisterLines(const QVector<FeesRegister::Receipt> &list, const FeesRegister::Amounts &totals);
// "FEES REGISTER FROM dd-MM-yyyy TO dd-MM-yyyy".
QString feesRegisterTitle(const QDate &from, const QDate &to);

// The fees card (kind 26): one row per month-grid row (N1 the fee head's id, 0 for the transport and
// totals rows, and the fourteen texts shown), each carrying the receipt list as ten texts of one line
// per receipt (totals row included), every line ended by a carriage return.
QVector<PrintRow> feesCardRows(const QVector<FeesCard::GridRow> &grid, const QVector<FeesCard::ReceiptRow> &receipts);

// The hand-offs: nothing (false) for an empty list; otherwise the rows go to the print table with
// the company heading and the viewer shows them. Failures throw (the window shows the long error box).
bool printClassReport(const QVector<ClassReport::StudentRow> &list);
bool printFeesRegister(const QVector<FeesRegister::Receipt> &list, const FeesRegister::Amounts &totals, const QDate &from,
                       const QDate &to);
bool printFeesCard(const QVector<FeesCard::GridRow> &grid, const QVector<FeesCard::ReceiptRow> &receipts,
                   const FeesCard::Student &student);

} // namespace CollectionPrint
