/*
 * Reads a stored receipt back for editing, rebuilds its grid, and replaces or deletes its rows.
 * The header comes from FeesVoucher and the months and ticked heads from the FeesTransaction
 * lines, joined by VoucherID. An update deletes the old rows and writes new ones under the same id
 * inside one transaction, so the refusals come before the deletion.
 */
#include "ReceiptModify.h"

namespace Receipts {

std::optional<StoredReceipt> loadStoredReceipt(Database &db, qint64 voucherId)
{
    const auto r = db.first(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
    if (!r)
        return std::nullopt;
    StoredReceipt s;
    s.voucherId = r->id(QStringLiteral("VoucherID"));
    s.date = dateFrom(r->value(QStringLiteral("Date")));
    // Number columns go through storedNumber so that a Null shows as an empty box and not as 0.
    s.receiptNo = storedNumber(*r, QStringLiteral("ReceiptNo"));
    s.student = storedStudent(*r);
    s.oldBalance = storedNumber(*r, QStringLiteral("OldBalance"));
    s.totalFees = storedNumber(*r, QStringLiteral("TotalFees"));
    s.lateFees = storedNumber(*r, QStringLiteral("LateFees"));
    s.concessionRate = storedNumber(*r, QStringLiteral("ConcessionRate"));
    s.concessionAmt = storedNumber(*r, QStringLiteral("ConcessionAmt"));
    s.netFees = storedNumber(*r, QStringLiteral("NetFees"));
    s.receiptAmt = storedNumber(*r, QStringLiteral("ReceiptAmt"));
    s.balAmt = storedNumber(*r, QStringLiteral("BalAmt"));
    s.reason = r->text(QStringLiteral("Reason"));
    s.payment = storedPayment(*r);
    s.misc = r->text(QStringLiteral("OT1")) == QLatin1String("Misc");
    return s;
}

QVector<int> receiptMonths(Database &db, qint64 voucherId)
{
    // Text that FeeMonths::number reads as 0 is dropped. The set has no order, so the months are
    // picked out again along the fee year: lines for January and April give 4, 1.
    QSet<int> found;
    for (const Row &r : db.query(QStringLiteral("SELECT DISTINCT Month FROM FeesTransaction WHERE VoucherID = ?"), {voucherId}))
        if (const int m = FeeMonths::number(r.text(QStringLiteral("Month"))))
            found.insert(m);
    QVector<int> out;
    for (int m : FeeMonths::feeYear())
        if (found.contains(m))
            out.push_back(m);
    return out;
}

DuesGrid buildStoredReceiptGrid(Database &db, const DueKey &key, qint64 voucherId, double oldBalance, const QVector<int> &tickedMonths)
{
    // Passing voucherId leaves this receipt's own lines out of what counts as received; otherwise
    // the heads it paid would no longer be due and would drop off the grid.
    const DueContext ctx = DueContext::load(db, key, voucherId);
    DuesGrid g = buildDuesGrid(ctx, oldBalance, tickedMonths);
    QSet<qint64> heads;
    bool transport = false;
    for (const Row &r : db.query(QStringLiteral("SELECT FeesID, FeesName FROM FeesTransaction WHERE VoucherID = ?"), {voucherId})) {
        heads.insert(r.id(QStringLiteral("FeesID")));
        if (r.text(QStringLiteral("FeesName")).compare(QLatin1String("Transport Fees"), Qt::CaseInsensitive) == 0)
            transport = true;
    }
    // The transport row has feesId 0, so it is matched by the line's name instead of its id.
    for (GridRow &row : g.rows)
        row.ticked = row.transport ? transport : heads.contains(row.feesId);
    return g;
}

SaveResult updateReceipt(Database &db, qint64 voucherId, const ReceiptEntry &e)
{
    if (auto refused = checkReceipt(e))
        return *refused;
    try {
        Transaction tx(db);
        if (!db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE VoucherID = ?"), {voucherId}))
            return refusal(receiptGoneText(), QStringLiteral("ReceiptNo"));
        // Giving the receipt's own id lets it keep its present number without being refused as a
        // duplicate.
        if (const auto refused = receiptNoRefusal(db, e.receiptNo, voucherId))
            return *refused;
        const qint64 receiptNo = typedReceiptNo(e.receiptNo);
        const auto tail = copiedStudentValues(db, e.student.studentId);
        if (!tail)
            return studentGoneRefusal();

        // The old rows go first because the new ones reuse the same voucher id.
        removeReceiptRows(db, voucherId);
        const ReceiptTotals t = receiptTotals(Money::paise(e.grid.gridTotal()), e);
        const int lines = writeReceiptRows(db, voucherId, receiptNo, e, t, *tail);
        tx.commit();
        return savedResult(voucherId, receiptNo, lines, t);
    } catch (const DbError &err) {
        return failedResult(err);
    }
}

bool deleteReceipt(Database &db, qint64 voucherId)
{
    // A DbError passes on to the caller here, whereas updateReceipt turns it into a failed result.
    Transaction tx(db);
    const bool removed = removeReceiptRows(db, voucherId);
    tx.commit();
    return removed;
}

} // namespace Receipts
