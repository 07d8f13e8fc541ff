/*
 * Works out the amount boxes of a receipt made of free fee lines, and stores, rewrites, deletes
 * and reloads such receipts. While the user edits, box texts go into the recalculation functions
 * and new texts come back. Saving does not rely on those results: it adds up the lines and boxes
 * afresh in paise, refuses what can be refused without the database, then does the rest in one
 * transaction. A refusal and a database error both come back from saving as a result, while
 * deleting and loading let DbError through to the caller.
 */
#include "MiscReceipt.h"
#include "FeeArithmetic.h"

namespace Receipts {

// With an opening balance of 500, a receipt that took over 500 and left 200 adds -300, and a next
// one that took over 200 and left 0 adds -200, so 0 is owed. Summing in whole paise keeps
// fractions from drifting over many receipts.
double miscOldBalance(Database &db, qint64 studentId)
{
    qint64 p = 0;
    for (const Row &s : db.query(QStringLiteral("SELECT ON1 FROM Student WHERE StudentID = ?"), {studentId}))
        p += Money::paise(s.amount(QStringLiteral("ON1")));
    for (const Row &r : db.query(QStringLiteral("SELECT BalAmt, OldBalance FROM FeesVoucher WHERE StudentID = ?"), {studentId}))
        p += Money::paise(r.amount(QStringLiteral("BalAmt"))) - Money::paise(r.amount(QStringLiteral("OldBalance")));
    return fromPaise(p);
}

// No fee line of a receipt reaches 10^13 rupees: the most digits a typed amount may have before the point.
static constexpr qint64 kMostLinePaise = 999'999'999'999'999;

std::optional<qint64> typedLineAmount(const QString &typed)
{
    const std::optional<qint64> exact = Numbers::leadingPaise(typed);
    if (!exact) {
        // No number at all is the amount 0; a number too large for any receipt is none.
        for (const QChar c : typed)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                return std::nullopt;
        return 0;
    }
    // The upper bound is 9999999999999.99 in rupees. The bounds are tested on the number as typed,
    // before the rounding below.
    if (*exact < 0 || *exact > kMostLinePaise)
        return std::nullopt;
    // The paisa as the line's two decimals have always shown it: a half away from zero.
    return Money::paise(readNumber(typed));
}

Refusal badLineAmount(const QString &feesName)
{
    return refusal(QStringLiteral("The amount of %1 is not a valid amount.").arg(feesName), QStringLiteral("Lines"));
}

static qint64 linesPaise(const QVector<MiscLine> &lines)
{
    qint64 s = 0;
    for (const MiscLine &l : lines)
        s += l.paise;
    return s;
}

// Lines of 1000, an old balance of 200, late fees of 50 and a rate of 10 give total 1200,
// concession 120 and net 1130. The amount received is set to the net, so the balance becomes 0 and
// an amount typed there before is replaced.
MiscTotals recalculateMiscTotals(const QVector<MiscLine> &lines, const QString &oldBalance, const QString &lateFees,
                                 const QString &concessionRate)
{
    MiscTotals t;
    const double total = fromPaise(linesPaise(lines) + Money::paise(readNumber(oldBalance)));
    t.totalFees = fixed2(total);
    const double conc = round2Even(readNumber(t.totalFees) * (readNumber(concessionRate) / 100.0));
    t.concessionAmt = fixed2(conc);
    const double net = readNumber(t.totalFees) + readNumber(lateFees) - readNumber(t.concessionAmt);
    t.netFees = plain(net);
    t.receiptAmt = fixed2(readNumber(t.netFees));
    t.balAmt = fixed2(readNumber(t.netFees) - readNumber(t.receiptAmt));
    return t;
}

// The total is handed back as the text it came in, so that box keeps its form; the other boxes get
// plain numbers instead of two fixed decimals.
MiscTotals concessionRateChanged(const QString &totalFees, const QString &lateFees, const QString &concessionRate)
{
    MiscTotals t;
    t.totalFees = totalFees;
    t.concessionAmt = plain(round2Even(readNumber(totalFees) * (readNumber(concessionRate) / 100.0)));
    t.netFees = plain(readNumber(totalFees) + readNumber(lateFees) - readNumber(t.concessionAmt));
    t.receiptAmt = plain(readNumber(t.netFees));
    t.balAmt = plain(readNumber(t.netFees) - readNumber(t.receiptAmt));
    return t;
}

// The rate is a share of the total without the late fees: 120 on a total of 1200 gives 10,
// whatever the late fees are.
MiscFromAmount concessionAmountChanged(const QString &totalFees, const QString &lateFees, const QString &concessionAmt)
{
    MiscFromAmount f;
    f.netFees = plain(readNumber(totalFees) + readNumber(lateFees) - readNumber(concessionAmt));
    f.receiptAmt = plain(readNumber(f.netFees));
    f.balAmt = plain(readNumber(f.netFees) - readNumber(f.receiptAmt));
    const double total = readNumber(totalFees);
    // No rate exists while the total is 0: the box then shows 0.
    f.concessionRate = total == 0.0 ? QStringLiteral("0") : plain(readNumber(concessionAmt) / total * 100.0);
    return f;
}

SaveResult saveMiscReceipt(Database &db, const MiscEntry &e)
{
    if (e.student.studentId == 0 || e.student.regnNo.trimmed().isEmpty())
        return refusal(QStringLiteral("Please select a student"), QStringLiteral("RegnNo"));
    if (e.lines.isEmpty())
        return refusal(QStringLiteral("No Fees has been added to save"), QStringLiteral("FeesName"));
    if (auto bad = amountBoxesRefusal(e))
        return *bad;
    // Lines that loadMiscReceipt read back never went through typedLineAmount, so their range is
    // tested here for new and stored lines alike.
    for (const MiscLine &l : e.lines)
        if (l.paise < 0 || l.paise > kMostLinePaise)
            return badLineAmount(l.feesName);
    const ReceiptTotals t = receiptTotals(linesPaise(e.lines), e);
    if (auto bad = totalsRefusal(t, e))
        return *bad;

    try {
        Transaction tx(db);
        // Passing the receipt's own id lets a changed receipt keep its number; without it the
        // stored row would count as another user of that number.
        if (const auto refused = receiptNoRefusal(db, e.receiptNo, e.voucherId))
            return *refused;
        const qint64 receiptNo = typedReceiptNo(e.receiptNo);
        const auto tail = copiedStudentValues(db, e.student.studentId);
        if (!tail)
            return studentGoneRefusal();

        // A change removes the old rows and inserts new ones under the same id. Both happen before
        // the one commit, so the removal is not committed without its replacement.
        qint64 voucherId = e.voucherId;
        if (voucherId > 0) {
            // A receipt deleted meanwhile (another copy of the program) is not made anew.
            if (!removeReceiptRows(db, voucherId))
                return refusal(QStringLiteral("This receipt has been deleted meanwhile; it was not saved again."),
                               QStringLiteral("ReceiptNo"));
        } else {
            voucherId = nextVoucherId(db);
        }
        const QDate date = e.date.isValid() ? e.date : QDate::currentDate();
        const QString month = FeeMonths::name(date.month());
        const QVariantList head = receiptHeadValues(voucherId, date, receiptNo, e.student, t, e.concessionRate, e.reason, e.payment);
        QVariantList v = head;
        // These values must follow the column list below: 25 head values, these five, then the six
        // copied from the student, which makes the 36 placeholders.
        v << month << fromPaise(t.received) << fromPaise(t.bal) << fromPaise(t.old) << QStringLiteral("Misc");
        v += *tail;
        db.exec(QStringLiteral("INSERT INTO FeesVoucher (%1, MonthsSelected, ReceiptAmt, BalAmt, OldBalance, OT1, %2) VALUES (%3)")
                    .arg(receiptHeadColumns(), copiedStudentColumns(), placeholders(36)),
                v);
        const QString lineSql = QStringLiteral("INSERT INTO FeesTransaction (%1, FeesID, FeesName, FeesValue, MonthsSelected, %2) VALUES (%3)")
                                    .arg(receiptHeadColumns(), copiedStudentColumns(), placeholders(35));
        PreparedInsert line(db, lineSql);
        // Each line repeats the receipt's head and totals. The Month column is left out, which is
        // why DueContext::load passes over these lines and no month counts as received through
        // them.
        for (const MiscLine &l : e.lines) {
            QVariantList lv = head;
            lv << l.feesId << l.feesName << fromPaise(l.paise) << month;
            lv += *tail;
            line.run(lv);
        }
        tx.commit();
        return savedResult(voucherId, receiptNo, int(e.lines.size()), t);
    } catch (const DbError &err) {
        return failedResult(err);
    }
}

bool deleteMiscReceipt(Database &db, qint64 voucherId)
{
    Transaction tx(db);
    const bool removed = removeReceiptRows(db, voucherId);
    tx.commit();
    return removed;
}

// The stored net goes into StoredMisc and not into the entry's own netFees. Lines come back in
// rowid order, and their amounts become paise again for the next save.
std::optional<StoredMisc> loadMiscReceipt(Database &db, qint64 voucherId)
{
    const auto r = db.first(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
    if (!r)
        return std::nullopt;
    StoredMisc m;
    MiscEntry &e = m.entry;
    e.voucherId = voucherId;
    e.date = dateFrom(r->value(QStringLiteral("Date")));
    e.receiptNo = storedNumber(*r, QStringLiteral("ReceiptNo"));
    e.student = storedStudent(*r);
    e.oldBalance = storedNumber(*r, QStringLiteral("OldBalance"));
    e.lateFees = storedNumber(*r, QStringLiteral("LateFees"));
    e.concessionRate = storedNumber(*r, QStringLiteral("ConcessionRate"));
    e.concessionAmt = storedNumber(*r, QStringLiteral("ConcessionAmt"));
    e.receiptAmt = storedNumber(*r, QStringLiteral("ReceiptAmt"));
    e.reason = r->text(QStringLiteral("Reason"));
    e.payment = storedPayment(*r);
    m.totalFees = storedNumber(*r, QStringLiteral("TotalFees"));
    m.netFees = storedNumber(*r, QStringLiteral("NetFees"));
    m.balAmt = storedNumber(*r, QStringLiteral("BalAmt"));
    for (const Row &l : db.query(QStringLiteral("SELECT FeesID, FeesName, FeesValue FROM FeesTransaction WHERE VoucherID = ? ORDER BY rowid"),
                                 {voucherId})) {
        MiscLine line;
        line.feesId = l.id(QStringLiteral("FeesID"));
        line.feesName = l.text(QStringLiteral("FeesName"));
        line.paise = Money::paise(l.amount(QStringLiteral("FeesValue")));
        e.lines.push_back(line);
    }
    return m;
}

} // namespace Receipts
