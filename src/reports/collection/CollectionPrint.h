#pragma once
// The print rows of the collection reports, made from what their lists show, and their hand-off
// to the report viewer. The rows are plain (column, value) pairs in print-table column names, so
// the rules are tested without the viewer.
#include "FeesCard.h"

#include <QDate>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace CollectionPrint {

using PrintRow = QVector<QPair<QString, QVariant>>;

// The class report (kind 29): one row per list row (the thirteen texts as shown, the hidden id
// first) with the count of students in T15; no title.
QVector<PrintRow> classReportRows(const QVector<QStringList> &list, const QString &count);

// The fees register (kind 11): one row per list row (sixteen texts as shown), numbered from 1, with
// the totals texts "Total Fees", "Late Fees", "Concession" and "Net Fees" on every row.
QVector<PrintRow> feesRegisterRows(const QVector<QStringList> &list, const QStringList &totals);
// "FEES REGISTER FROM dd-MM-yyyy TO dd-MM-yyyy".
QString feesRegisterTitle(const QDate &from, const QDate &to);

// The fees card (kind 26): one row per month-grid row (fifteen texts), each carrying the receipt
// list as ten texts of one line per receipt (totals row included), every line ended by a carriage return.
QVector<PrintRow> feesCardRows(const QVector<QStringList> &grid, const QVector<QStringList> &receipts);

// The hand-offs: nothing (false) for an empty list; otherwise the rows go to the print table with
// the company heading and the viewer shows them. Failures throw (the window shows the long error box).
bool printClassReport(const QVector<QStringList> &list, const QString &count);
bool printFeesRegister(const QVector<QStringList> &list, const QStringList &totals, const QDate &from, const QDate &to);
bool printFeesCard(const QVector<QStringList> &grid, const QVector<QStringList> &receipts, const FeesCard::Student &student);

} // namespace CollectionPrint
