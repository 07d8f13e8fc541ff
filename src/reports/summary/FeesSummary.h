#pragma once
// The class-wise fees summary: for the receipts of a period (and of one section, or of all), one
// row per class (table Class, names beginning with the typed text, by name) with the amount per
// fee head (columns: table Fees, names beginning with the other typed text, by name), transport,
// late fees, their total, concession, net fees and the amount received; in the old-balance mode
// also the old balance (counted into the total) and the balance left.
//
// Fee-head and transport amounts are sums over the receipt lines (FeesTransaction) by the class
// and section recorded on the line; the other amounts are sums over the receipts (FeesVoucher) by
// their class and section. A chosen section means exactly that section; no section means every
// receipt, those without a section included.
#include "Database.h"
#include "SummaryAmounts.h"

#include <QDate>

namespace Summary {

struct FeesSummaryChoice {
    QDate from, to;
    QString section;       // empty: all sections
    QString feesTyped;     // beginning of the fee-head names
    QString classTyped;    // beginning of the class names
};

struct FeesSummaryRow {
    qint64 classId = 0;
    QString className;
    QVector<qint64> heads;   // one per fee head of the summary, in its order; units
    qint64 transport = 0, lateFees = 0, concession = 0, received = 0, oldBalance = 0, balance = 0;
};

struct FeesSummaryTable {
    QVector<QPair<qint64, QString>> heads;
    QVector<FeesSummaryRow> rows;
};

// Every cell in two grouped queries (receipt lines, receipts). Throws DbError.
FeesSummaryTable feesSummary(Database &db, const FeesSummaryChoice &choice);
// The same one query per cell (the slow way; kept to prove the grouped one).
FeesSummaryTable feesSummaryPerCell(Database &db, const FeesSummaryChoice &choice);

// The list as the window shows it, in the plain or the old-balance mode, with its totals row.
SummaryList feesSummaryList(const FeesSummaryTable &table, bool oldBalance);

// The title and second heading of its print, for the period the list was filled for.
QString feesSummaryTitle(const QDate &from, const QDate &to);
// "Receipt No. From: " smallest " To " largest, over every receipt dated in the period.
QString receiptNumberRange(Database &db, const QDate &from, const QDate &to);

} // namespace Summary
