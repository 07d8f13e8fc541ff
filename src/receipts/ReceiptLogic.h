#pragma once
// The rules of a fee receipt, apart from its windows: how amounts are read from and written into
// boxes, the student on a receipt, the months still due, the fee-head by month grid with its
// totals and concession, receipt numbers, and saving a receipt in one transaction.
//
// The fee year runs April to March; months are addressed by their calendar number (1 = January).
// A fee head or route is due for a student in a month when its flag for that month is set, the
// student's class and category have a plan for it, and no saved line of the student names it and
// that month. Transport lines are found by their name "Transport Fees".
#include "AppState.h"
#include "Database.h"
#include "FeeArithmetic.h"
#include "Numbers.h"
#include "Refusal.h"
#include "StudentSummary.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

namespace Receipts {

// --- Numbers in boxes -----------------------------------------------------------------------
// The number `text` begins with: the one reader of Numbers.h under the name the receipts use.
inline constexpr double (&readNumber)(const QString &) = Numbers::leadingNumber;
// True when `text` is empty (after trimming) or a plain decimal number without anything after it;
// with `withSign`, a minus sign may stand before the number (an old balance: a student's advance).
bool isAmountText(const QString &text, bool withSign = false);
// A number's plain form: 1500, 1234.5, 0, -20 (the one writer of Numbers.h).
inline constexpr QString (&plain)(double) = Numbers::plainNumber;
// The pattern "0.00", an exact half away from zero: 1500.00, 0.13 for 0.125.
QString fixed2(double v);
// Paise back to rupees (Money::rupees).
inline double fromPaise(qint64 p) { return Money::rupees(p); }
// Rounds to two decimals, an exact half to the even neighbour (0.125 -> 0.12).
double round2Even(double v);

// Months: FeeMonths (FeeArithmetic.h).

// --- The student on a receipt ---------------------------------------------------------------
// The student on a receipt: the one summary of StudentSummary.h, read by StudentSummary::byId and
// StudentSummary::byRegnNo.
using Student = StudentSummary;

// The keys the due arithmetic works from: the student and the class, category and route as the
// receipt window holds them.
struct DueKey {
    qint64 studentId = 0, classId = 0, categoryId = 0, routeId = 0;
};

// --- What a student's fee set-up and saved lines say ----------------------------------------------
struct Charge {
    qint64 id = 0;                 // FeesID, or RouteID for transport
    QString name;                  // FeesName, or "Transport Fees"
    std::array<bool, 13> flag{};   // flag[m]: charged in calendar month m
    bool planned = false;          // the class and category have a plan for it
    double planValue = 0.0;        // the first plan row's amount
    bool hasConcession = false;    // the student's first concession row of this head
    double concessionAmt = 0.0;
    QString reason;
};

class DueContext {
public:
    // Reads the fee heads, plans, route, route plan, concessions and the student's saved lines.
    // The lines of receipt `exceptVoucherId` (a receipt being changed) do not count as received.
    static DueContext load(Database &db, const DueKey &key, qint64 exceptVoucherId = 0);

    const DueKey &key() const { return m_key; }
    const QVector<Charge> &heads() const { return m_heads; }
    const QVector<Charge> &routes() const { return m_routes; }
    // True when the class and category have a plan for at least one head or the route.
    bool anythingPlanned() const;

    bool headDue(const Charge &head, int monthNo) const;
    bool routeDue(const Charge &route, int monthNo) const;
    // A month is due when nothing at all was received for it, or when a planned head or the
    // planned route charged in it has not been received yet.
    bool monthDue(int monthNo) const;
    // The due months in fee-year order (April first).
    QVector<int> dueMonths() const;

private:
    DueKey m_key;
    QVector<Charge> m_heads;
    QVector<Charge> m_routes;
    QSet<QPair<qint64, int>> m_receivedHead;   // (FeesID, month)
    std::array<bool, 13> m_receivedTransport{};
    std::array<bool, 13> m_anyLine{};
};

// --- The fee-head by month grid -----------------------------------------------------------------
struct GridRow {
    QString name;                                 // head name or "Transport Fees"
    qint64 feesId = 0;                            // 0 on the transport row
    bool transport = false;
    QVector<std::optional<double>> cells;         // one per month of the grid; empty when not due
    double total = 0.0;                           // sum of the filled cells
    double concession = 0.0;                      // the head's concession over its due months
    bool concessionFound = false;
    QString reason;
    bool ticked = true;
};

struct DuesGrid {
    bool built = false;
    DueKey key;                    // the student it was built for
    QVector<int> months;           // the ticked months it was built for, in fee-year order
    QVector<GridRow> rows;         // fee heads, then transport; the totals row is not stored here
    double oldBalance = 0.0;
    // The reason of the last concession found (empty when none was found).
    QString reason() const;
    bool concessionFound() const;
    // Column sums over ticked rows: one per month, then the Total column.
    QVector<double> columnSums() const;
    double gridTotal() const;
    // The concession of the ticked rows, rounded to two decimals (a half to the even neighbour).
    double tickedConcession() const;
};

// Builds the grid for the ticked months (any order; the grid keeps fee-year order). Throws DbError
// when a query fails (the old balance included).
DuesGrid buildDuesGrid(Database &db, const DueKey &key, const QVector<int> &tickedMonths);
DuesGrid buildDuesGrid(const DueContext &ctx, double oldBalance, const QVector<int> &tickedMonths);

// The net chain as the window shows it: net = total + late - concession; received = net; balance 0.
struct NetChain {
    QString netFees, receiptAmt, balAmt;
};
NetChain netChain(const QString &totalFees, const QString &lateFees, const QString &concessionAmt);

// --- Numbers and options -------------------------------------------------------------------------
// The largest stored ReceiptNo plus 1 (1 when there is no receipt); monthly and miscellaneous
// receipts share the sequence. Nothing when no whole number follows the largest stored one.
std::optional<qint64> nextReceiptNo(Database &db);
// The largest stored VoucherID plus 1.
qint64 nextVoucherId(Database &db);
// The date of the latest receipt of either kind, or today.
QDate defaultReceiptDate(Database &db);
// The receipt number is locked by the program options (Options.OT10 exactly "Y").
bool receiptNumberLocked(Database &db);
// True when a receipt other than `exceptVoucherId` has this number.
bool receiptNoUsed(Database &db, qint64 receiptNo, qint64 exceptVoucherId = 0);

// --- Saving a fee receipt ---------------------------------------------------------------------------
struct Payment {
    QString mode = QStringLiteral("Cash");
    QString bankName, chequeNo, chequeDate;
};

// The amount boxes of a receipt, as the window shows them.
struct AmountTexts {
    QString oldBalance, lateFees, concessionRate, concessionAmt, receiptAmt;
    QString netFees;   // as shown; a net typed over that does not add up is refused
};

struct ReceiptEntry : AmountTexts {
    QDate date;
    QString receiptNo;            // as typed
    bool receiptNoLocked = false; // the options lock the number: the next free one is taken
    Student student;              // ids and names as the window holds them
    QVector<int> tickedMonths;    // the months ticked at the moment of saving
    DuesGrid grid;                // the grid on screen, with its row ticks
    QString reason;
    Payment payment;
};

// What a save stored, or why it refused or failed.
struct SaveResult {
    enum Status { Saved, Refused, Failed } status = Failed;
    SaveResult() = default;
    // Refused: nothing was written.
    SaveResult(Refusal r) : status(Refused), refusal(std::move(r)) {}
    // Refused: the message and the field to go back to, a neutral key the window maps to its control
    // ("RegnNo", "FeesName", "Months", "Lines", "ShowFees", "OldBalance", "LateFees", "ConcessionRate",
    // "ConcessionAmt", "NetFees", "ReceiptAmt", "ReceiptNo").
    Refusal refusal;
    QString errorText;      // Failed: the engine's text
    qint64 errorNumber = 0; // Failed: the engine's number
    qint64 voucherId = 0;
    qint64 receiptNo = 0;
    int lines = 0;
    qint64 totalFees = 0, lateFees = 0, concessionAmt = 0, netFees = 0, receiptAmt = 0, balAmt = 0, oldBalance = 0;   // paise
    bool ok() const { return status == Saved; }
    // What the clerk is told: the refusal or the engine's text.
    QString text() const { return status == Failed ? errorText : refusal.message; }
};

// The checks a fee receipt must pass before anything is written: a student, amounts that are
// numbers, a grid built for the months now ticked, something to receive, an amount received
// between 0 and the net fees. A refusal names the box to go back to.
std::optional<Refusal> checkReceipt(const ReceiptEntry &e);
// Writes the receipt row and one line per ticked month and ticked grid row, in one transaction:
// everything or nothing. Takes the voucher id inside the transaction and checks the receipt
// number there (a number that is 0, empty or already used is refused, or with the number locked
// the next free one is taken). Totals are worked out from the grid and the boxes in paise:
// NetFees = TotalFees + LateFees - ConcessionAmt and BalAmt = NetFees - ReceiptAmt.
SaveResult saveReceipt(Database &db, const ReceiptEntry &e);

// One insert statement prepared once and run for many rows with bound values (the lines of a
// receipt). Throws DbError on failure.
class PreparedInsert {
public:
    PreparedInsert(Database &db, const QString &sql);
    void run(const QVariantList &values);

private:
    Database &m_db;   // keeps the statement prepared for the connection's life
    QString m_sql;
};

// The months text of a receipt: "Apr May " for April and May.
QString monthsText(const QVector<int> &months);

// --- What both kinds of receipt store with ------------------------------------------------------
// A refusal naming the field to go back to.
Refusal refusal(const QString &message, const QString &field);
// Before anything is worked out from them: the old balance, late fees, concession rate and
// concession amount each a number (digits and a point; the old balance may carry a minus sign, a
// student's advance) of at most 13 digits before the point. The refusal names the first box that
// is wrong.
std::optional<Refusal> amountBoxesRefusal(const AmountTexts &a);
// A receipt number as typed (Numbers::typedWhole: read exactly, a "+" first or zeros after a point
// allowed): the whole number, or 0 when the text is anything else.
qint64 typedReceiptNo(const QString &text);
// The refusal of a receipt number: none above 0, one after which no further number could follow, or
// one another receipt than `ownVoucherId` has.
std::optional<Refusal> receiptNoRefusal(Database &db, qint64 receiptNo, qint64 ownVoucherId = 0);
// The same for the number as typed: any text that is no whole number above 0 (a fraction, a
// negative, an exponent, letters) is refused as no receipt number, one beyond 64 bits as too large.
std::optional<Refusal> receiptNoRefusal(Database &db, const QString &typed, qint64 ownVoucherId = 0);
// The refusal of a receipt whose student has gone from the file meanwhile.
Refusal studentGoneRefusal();
// What a window says of a receipt it shows that another copy of the program has deleted meanwhile.
QString receiptGoneText();
// Read back from a stored receipt header (a FeesVoucher row): a number column as plain text (empty
// when Null; a whole number with all its digits), the student copied into it, and its payment details.
QString storedNumber(const Row &r, const QString &column);
Student storedStudent(const Row &r);
Payment storedPayment(const Row &r);
// Removes the header and the lines of a receipt (inside the caller's transaction); true when there
// was a header.
bool removeReceiptRows(Database &db, qint64 voucherId);

// A receipt's amounts in paise: TotalFees = the fees + the old balance, NetFees = TotalFees +
// LateFees - ConcessionAmt, BalAmt = NetFees - ReceiptAmt.
struct ReceiptTotals {
    qint64 total = 0, late = 0, conc = 0, net = 0, received = 0, bal = 0, old = 0;
};
ReceiptTotals receiptTotals(qint64 feesPaise, const AmountTexts &a);
// True when a net typed over the one worked out differs from it by more than a paisa.
bool netTypedDiffers(const QString &netFees, qint64 net);
// The totals the boxes make, `t` (receiptTotals): total and net fees no larger than an amount can
// be, a net typed over that does not add up, a concession more than the fees and late fees, and
// an amount received that is no amount or lies outside 0 to the net fees (0 when an advance leaves
// nothing to pay).
std::optional<Refusal> totalsRefusal(const ReceiptTotals &t, const AmountTexts &a);
// The total and net fees of `t` no larger than an amount can be (a part of totalsRefusal).
std::optional<Refusal> totalsRangeRefusal(const ReceiptTotals &t);

// Writes the receipt row and one line per ticked month and ticked grid row of `e` under
// `voucherId` and `receiptNo`, with the totals `t` and the student's copied columns `tail`.
// Runs inside the caller's transaction; returns the number of lines. Throws DbError.
int writeReceiptRows(Database &db, qint64 voucherId, qint64 receiptNo, const ReceiptEntry &e, const ReceiptTotals &t,
                     const QVariantList &tail);

// The columns a receipt row and each of its lines begin with, the values of them, and the six
// student columns (section, caste, house) both end with, read again from the register.
const QString &receiptHeadColumns();
QVariantList receiptHeadValues(qint64 voucherId, const QDate &date, qint64 receiptNo, const Student &s, const ReceiptTotals &t,
                               const QString &concessionRate, const QString &reason, const Payment &payment);
const QString &copiedStudentColumns();
// Nothing when the student is no longer on file.
std::optional<QVariantList> copiedStudentValues(Database &db, qint64 studentId);
// "?, ?, ..." for n values.
QString placeholders(int n);
// The result of a stored receipt, and of a save the engine failed.
SaveResult savedResult(qint64 voucherId, qint64 receiptNo, int lines, const ReceiptTotals &t);
SaveResult failedResult(const DbError &err);

} // namespace Receipts
