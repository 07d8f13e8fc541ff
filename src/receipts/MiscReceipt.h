#pragma once
// Miscellaneous receipts: money taken from one student for fee heads not tied to months, as free
// fee lines. Stored like a fee receipt (one FeesVoucher row with OT1 "Misc" and one
// FeesTransaction row per line, with no month), numbered from the same sequence.
#include "ReceiptLogic.h"

namespace Receipts {

struct MiscLine {
    qint64 feesId = 0;
    QString feesName;
    qint64 paise = 0;   // the amount
};

// The amount typed for a fee line, read once when the line is added: the number the text begins
// with, in paise, a half paisa rounded away from zero as the line's two decimals show it ("0.125"
// gives 13); 0 for a text without a number. Nothing when it is no amount a receipt can hold: below
// 0, or more than 13 digits before the point.
std::optional<qint64> typedLineAmount(const QString &typed);
// The refusal of a fee line whose amount is no amount a receipt can hold.
Refusal badLineAmount(const QString &feesName);

// The old balance shown for a student: the opening balance Student.ON1 plus, over all the
// student's receipts (miscellaneous ones included), the balance each left less the old balance
// each took over.
double miscOldBalance(Database &db, qint64 studentId);

// The amount boxes after a line is added, removed or taken back: the total is the sum of the
// lines' paise and the old balance.
struct MiscTotals {
    QString totalFees, concessionAmt, netFees, receiptAmt, balAmt;
};
MiscTotals recalculateMiscTotals(const QVector<MiscLine> &lines, const QString &oldBalance, const QString &lateFees,
                                 const QString &concessionRate);
// A key released in the concession rate box: the concession follows the rate, then the net chain.
MiscTotals concessionRateChanged(const QString &totalFees, const QString &lateFees, const QString &concessionRate);
// A key released in the concession amount box: the net chain, then the rate worked back from the
// amount (0 while the total is 0).
struct MiscFromAmount {
    QString netFees, receiptAmt, balAmt, concessionRate;
};
MiscFromAmount concessionAmountChanged(const QString &totalFees, const QString &lateFees, const QString &concessionAmt);

struct MiscEntry : AmountTexts {
    qint64 voucherId = 0;   // 0: a new receipt; else the stored receipt being changed
    QDate date;
    QString receiptNo;
    Student student;        // ids and names as the window holds them
    QVector<MiscLine> lines;   // stored as they are: the receipt's total is their sum and the old balance
    QString reason;
    Payment payment;
};

// Checks, then writes (a new receipt) or deletes and rewrites under its own id (a change), in one
// transaction. Totals are worked out from the lines and boxes in paise.
SaveResult saveMiscReceipt(Database &db, const MiscEntry &e);
// Deletes a receipt's row and lines in one transaction. False when there was no such receipt.
bool deleteMiscReceipt(Database &db, qint64 voucherId);

// A stored receipt as the window shows it; nothing when the receipt does not exist.
struct StoredMisc {
    MiscEntry entry;
    QString totalFees, netFees, balAmt;   // as stored
};
std::optional<StoredMisc> loadMiscReceipt(Database &db, qint64 voucherId);

} // namespace Receipts
