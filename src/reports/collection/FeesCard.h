#pragma once
// The fees card's rules: finding the student by admission number, the month grid (what the
// student paid per fee head and calendar month in a period) and the receipt list, as amounts in
// paise, and the texts their list rows show. Widget-free; the window frmFeesCard shows and prints
// them.
#include "Database.h"
#include "StudentSummary.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace FeesCard {

// The student of a card: the one summary of StudentSummary.h, found by StudentSummary::byRegnNo.
using Student = StudentSummary;

// --- Month grid ----------------------------------------------------------------------------------
// Columns: hidden "FeesID", "Fees Head", "Jan" .. "Dec", "Total".
const QStringList &gridColumns();
// Rows: one per fee head in order of name, whether paid or not; "Transport Fees" (id 0); the
// totals row ("     Totals"). A month cell is the sum paid for that calendar month in the period
// (both days included) rounded half to even to paise; a row's "Total" is its unrounded sums
// rounded once; the totals row adds the cells. Fee-head rows match transaction lines by FeesID,
// the transport row by the name "Transport Fees". Lines without a month (miscellaneous receipts)
// count nowhere.
struct GridRow {
    bool totals = false;                 // the totals row (its id column is empty)
    qint64 feesId = 0;                   // the fee head; 0 for the transport and totals rows
    QString name;                        // "Fees Head"
    std::array<qint64, 12> months{};     // paise paid in January .. December
    qint64 total = 0;                    // "Total", in paise
};
QVector<GridRow> monthGrid(Database &db, qint64 studentId, const QDate &from, const QDate &to);
// The fifteen texts of a grid row: the id ("" for the totals row), the name, the months and the
// total "0.00".
QStringList gridTexts(const GridRow &r);

// --- Receipt list --------------------------------------------------------------------------------
// Columns: hidden "ID", "Date", "Rec. No", "For Months ", "Old Bal.", "Total Fees", "Late Fee",
// "Concession", "Net Fee", "Rec. Amt", "Balance".
const QStringList &receiptColumns();
struct ReceiptRow {
    bool totals = false;                 // the totals row: "     Totals" and the sum of "Rec. Amt" only
    qint64 voucherId = 0;                // 0 for the totals row
    QDate date;
    QString receiptNo, months;           // a Null value reads as an empty text
    // In paise: "Old Bal.", "Total Fees", "Late Fee", "Concession", "Net Fee", "Rec. Amt", "Balance".
    std::array<qint64, 7> amounts{};
};
constexpr int kReceivedAmount = 5;       // "Rec. Amt" among the amounts
// Every receipt of the student, miscellaneous ones included, whatever the period: oldest first,
// receipts of one date in id order; then the totals row with the sum of "Rec. Amt".
QVector<ReceiptRow> receiptList(Database &db, qint64 studentId);
// The eleven texts of a receipt row: the id, "Date" (dd-MM-yyyy), "Rec. No", "For Months " and the
// amounts "0.00"; the totals row has "     Totals" under "Date", the total received under
// "Rec. Amt" and nothing else.
QStringList receiptTexts(const ReceiptRow &r);

// The title of the printed card.
QString printTitle(const Student &s);

} // namespace FeesCard
