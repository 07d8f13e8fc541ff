#pragma once
// Receipt slips: the lines of a fee receipt's slip (one line per ticked fee head, or the one-time
// charges grouped into one first line) and of a miscellaneous receipt's slip, as rows of the slip
// print table `Printing` of the company-list database, which the layout "Fees.rpt" lays out.
//
// Each line is a list of (column, value) pairs in the order the columns are set. A value taken
// from a box or a cell is its text as shown, unless the slip writes it as an amount ("0.00"). A
// column without a value in the register (a Null section name) stays Null on the slip.
#include "Database.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace Receipts {

using SlipLine = QVector<QPair<QString, QVariant>>;
using SlipLines = QVector<SlipLine>;

// What a fee receipt window shows, as its slip reads it.
struct SlipGridRow {
    bool ticked = false;
    QString text;         // the head's name ("Transport Fees" on the transport row)
    qint64 feesId = 0;    // the head's id; 0 on the transport row and the totals row
    QString total;        // the "Total" cell
};
struct FeeSlipSource {
    QString receiptNo;
    QDate date;
    QString firstName, lastName, fatherName, className, rollNo, regnNo;
    qint64 studentId = 0;   // the student the receipt is for
    QString totalFees, lateFees, concessionAmt, netFees, receiptAmt, balAmt, oldBalance, reason;
    QStringList tickedMonths;     // the texts of the ticked months, in list order
    QVector<SlipGridRow> rows;    // every row of the grid, the totals row last
};

// The per-head slip: one line per ticked row above the totals row, N1 its position in the grid;
// a grid of the totals row alone gives the no-head line when the old balance and the amount
// received are both not 0. Nothing (no print at all) for a grid without rows. Reads the student's
// section and route; a student no longer on file raises DbError.
// True while the receipt (its FeesVoucher row) is still stored: another copy of the program may have
// deleted it since the window showed it.
bool receiptOnFile(Database &company, qint64 voucherId);
std::optional<SlipLines> feeSlipLines(Database &company, const FeeSlipSource &s);
// The grouped slip: the ticked heads of frequency "One Time" summed into one first line headed
// by the option OT6 (left out when the sum is 0), then a line for every other ticked head whose
// total is not 0 and for the ticked transport row, numbered 1, 2, 3; amounts with two decimals.
// A head whose frequency is empty or Null, or whose fee head is gone, is not "One Time": it gets
// its own line when its total is not 0, so the lines always add up to the grid's total.
std::optional<SlipLines> groupedFeeSlipLines(Database &company, const FeeSlipSource &s);

// The miscellaneous receipt's slip: one line per fee line of its list, ticked or not.
struct MiscSlipRow {
    QString feesName;
    QString amount;   // as the list shows it
};
struct MiscSlipSource {
    QString receiptNo;
    QDate date;
    QString firstName, lastName, fatherName, className, rollNo, regnNo;
    QString totalFees, lateFees, concessionAmt, netFees, receiptAmt, balAmt, oldBalance;
    QVector<MiscSlipRow> rows;
};
std::optional<SlipLines> miscSlipLines(const MiscSlipSource &s);

// The option that chooses the fee receipt's slip: OT8 exactly "Y" groups the one-time charges.
// No options row reads as the per-head slip.
bool groupOneTimeCharges(Database &company);

// Empties `Printing` of the company-list database `companies` and writes `lines` in their order,
// each with the company heading (c1 to C13) of the `Company` row of `company`, all in one
// transaction that stays open while `read` runs on the rows just written (the report run), so
// that two prints never mix their lines. On any failure, `read`'s included, nothing of this print
// stays and the table keeps the previous slip. An empty Company table raises DbError.
void writeSlipTable(Database &companies, Database &company, const SlipLines &lines, const std::function<void()> &read = {});

} // namespace Receipts
