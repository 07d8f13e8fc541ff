#pragma once
// The fees card's rules: finding the student by admission number, the month grid (what the
// student paid per fee head and calendar month in a period) and the receipt list. Widget-free;
// the window frmFeesCard shows them.
#include "Database.h"
#include "StudentSummary.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <optional>

namespace FeesCard {

// The student of a card: the one summary of StudentSummary.h, found by StudentSummary::byRegnNo.
using Student = StudentSummary;

// --- Month grid ----------------------------------------------------------------------------------
// Columns: hidden "FeesID", "Fees Head", "Jan" .. "Dec", "Total".
const QStringList &gridColumns();
// Rows: one per fee head in order of name, whether paid or not; "Transport Fees" (id text "0");
// the totals row ("     Totals"). A month cell is the sum paid for that calendar month in the
// period (both days included) rounded half to even and shown "0.00"; a row's "Total" is its
// unrounded sums rounded once; the totals row adds the cells as shown. Fee-head rows match
// transaction lines by FeesID, the transport row by the name "Transport Fees". Lines without a
// month (miscellaneous receipts) count nowhere. Each row is its fifteen texts.
QVector<QStringList> monthGrid(Database &db, qint64 studentId, const QDate &from, const QDate &to);

// --- Receipt list --------------------------------------------------------------------------------
// Columns: hidden "ID", "Date", "Rec. No", "For Months ", "Old Bal.", "Total Fees", "Late Fee",
// "Concession", "Net Fee", "Rec. Amt", "Balance".
const QStringList &receiptColumns();
struct ReceiptRow {
    qint64 voucherId = 0;   // 0 for the totals row
    QStringList texts;      // eleven texts
};
// Every receipt of the student, miscellaneous ones included, whatever the period: oldest first,
// receipts of one date in id order; then the totals row with the sum of "Rec. Amt".
QVector<ReceiptRow> receiptList(Database &db, qint64 studentId);

// The title of the printed card.
QString printTitle(const Student &s);

} // namespace FeesCard
