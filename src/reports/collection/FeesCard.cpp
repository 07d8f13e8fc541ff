/*
 * Reads a student's fees card from the database as two tables, fees by head and month and the list
 * of receipts, and writes their rows as texts. monthGrid adds up rupees as doubles in HeadSums,
 * has rounded turn them into paise, and only then forms the totals row. receiptList rounds each
 * amount as it is read. gridTexts and receiptTexts must keep their order and number of texts,
 * since the column heads and the print rows rely on positions.
 */
#include "FeesCard.h"
#include "FeeArithmetic.h"
#include "ReportText.h"

#include <QHash>
#include <array>

namespace FeesCard {

namespace {
// The calendar month (0 for January) of a stored month name, or -1.
int monthIndex(const QString &m) { return FeeMonths::number(m.trimmed()) - 1; }

using MonthSums = std::array<double, 12>;
using MonthSeen = std::array<bool, 12>;

// A grid row's sums as read, before rounding.
struct HeadSums {
    // Stays 0 for the transport row, which is not taken from the Fees table.
    qint64 feesId = 0;
    QString name;
    MonthSums sums{};
    MonthSeen seen{};
};

GridRow rounded(const HeadSums &h)
{
    GridRow g;
    g.feesId = h.feesId;
    g.name = h.name;
    double total = 0;
    for (int m = 0; m < 12; ++m) {
        if (!h.seen[m])
            continue;
        g.months[m] = Money::paiseHalfEven(h.sums[m]);
        // The row total adds the unrounded sums, so it can differ slightly from the cells shown:
        // two months of 10.004 show 1000 paise each, while their total of 20.008 becomes 2001.
        total += h.sums[m];
    }
    g.total = Money::paiseHalfEven(total);
    return g;
}
} // namespace

QStringList gridTexts(const GridRow &r)
{
    // Only the totals row has an empty id text; the transport row shows "0".
    QStringList t{r.totals ? QString() : QString::number(r.feesId), r.name};
    for (qint64 p : r.months)
        t << ReportText::amount(p);
    t << ReportText::amount(r.total);
    return t;
}


const QStringList &gridColumns()
{
    static const QStringList c = [] {
        QStringList c{QStringLiteral("FeesID"), QStringLiteral("Fees Head")};
        c += FeeMonths::names();
        c << QStringLiteral("Total");
        return c;
    }();
    return c;
}

QVector<GridRow> monthGrid(Database &db, qint64 studentId, const QDate &from, const QDate &to)
{
    QVector<HeadSums> heads;
    QHash<qint64, int> headRow;
    for (const Row &f : db.query(QStringLiteral("SELECT FeesID, FeesName FROM Fees ORDER BY FeesName"))) {
        HeadSums g;
        g.feesId = f.id(QStringLiteral("FeesID"));
        g.name = f.text(QStringLiteral("FeesName"));
        // Holds positions rather than pointers, since heads may move its elements as it grows.
        headRow.insert(g.feesId, int(heads.size()));
        heads.push_back(g);
    }
    HeadSums transport;
    transport.name = QStringLiteral("Transport Fees");

    // Both queries below bind these same values; BETWEEN includes the first and the last day.
    const QVariantList params{studentId, dateValue(from), dateValue(to)};
    // Every cell of the fee heads in one grouped query.
    QSqlQuery q = db.cursor(QStringLiteral("SELECT FeesID, Month, Sum(FeesValue) FROM FeesTransaction "
                                           "WHERE StudentID = ? AND (Date BETWEEN ? AND ?) GROUP BY FeesID, Month"),
                            params);
    while (q.next()) {
        const int m = monthIndex(q.value(1).toString());
        const auto it = headRow.constFind(q.value(0).toLongLong());
        // A sum with an unknown month name or a FeesID not in Fees is passed over, so it appears
        // neither in a cell nor in the totals.
        if (m < 0 || it == headRow.constEnd())
            continue;
        HeadSums &g = heads[*it];
        // Added rather than assigned, because stored names that differ only by surrounding blanks
        // can come as separate groups: " April" and "April" both trim to the same month.
        g.sums[m] += q.value(2).toDouble();
        g.seen[m] = true;
    }
    // Transport is picked out by the stored fee name instead of FeesID, and kept apart from heads
    // so that its row follows all the fee heads.
    QSqlQuery t = db.cursor(QStringLiteral("SELECT Month, Sum(FeesValue) FROM FeesTransaction "
                                           "WHERE StudentID = ? AND (Date BETWEEN ? AND ?) AND FeesName = 'Transport Fees' "
                                           "GROUP BY Month"),
                            params);
    while (t.next()) {
        const int m = monthIndex(t.value(0).toString());
        if (m < 0)
            continue;
        transport.sums[m] += t.value(1).toDouble();
        transport.seen[m] = true;
    }

    QVector<GridRow> rows;
    rows.reserve(heads.size() + 2);
    for (const HeadSums &g : heads)
        rows << rounded(g);
    rows << rounded(transport);
    // The totals row adds the cells as they are shown: each is a whole number of paise.
    GridRow totals;
    totals.totals = true;
    totals.name = QStringLiteral("     Totals");
    for (const GridRow &r : rows) {
        for (int m = 0; m < 12; ++m)
            totals.months[m] += r.months[m];
        totals.total += r.total;
    }
    // Appended after the loop, so that the totals row does not add itself.
    rows << totals;
    return rows;
}

const QStringList &receiptColumns()
{
    static const QStringList c{QStringLiteral("ID"),         QStringLiteral("Date"),       QStringLiteral("Rec. No"),
                               QStringLiteral("For Months "), QStringLiteral("Old Bal."),   QStringLiteral("Total Fees"),
                               QStringLiteral("Late Fee"),   QStringLiteral("Concession"), QStringLiteral("Net Fee"),
                               QStringLiteral("Rec. Amt"),   QStringLiteral("Balance")};
    return c;
}

QVector<ReceiptRow> receiptList(Database &db, qint64 studentId)
{
    QVector<ReceiptRow> rows;
    ReceiptRow totals;
    totals.totals = true;
    // Unlike the month grid, this takes no date range: all the student's receipts are listed,
    // those of one day in order of VoucherID.
    QSqlQuery q = db.cursor(QStringLiteral("SELECT VoucherID, Date, ReceiptNo, MonthsSelected, OldBalance, TotalFees, "
                                           "LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher "
                                           "WHERE StudentID = ? ORDER BY Date, VoucherID"),
                            {studentId});
    while (q.next()) {
        ReceiptRow r;
        r.voucherId = q.value(0).toLongLong();
        r.date = dateFrom(q.value(1));
        r.receiptNo = textValue(q.value(2));
        r.months = textValue(q.value(3));
        // The seven amounts are columns 4 to 10 of the SELECT, so k = 0 is OldBalance and k = 6 is
        // BalAmt.
        for (int k = 0; k < 7; ++k)
            r.amounts[k] = Money::paiseHalfEven(q.value(4 + k).toDouble());
        // Only the received amount is totalled, from the rounded paise, so it agrees with the
        // lines shown.
        totals.amounts[kReceivedAmount] += r.amounts[kReceivedAmount];
        rows.push_back(std::move(r));
    }
    // Added even when no receipt was found, so the list has at least this row.
    rows.push_back(std::move(totals));
    return rows;
}

QStringList receiptTexts(const ReceiptRow &r)
{
    QStringList t;
    t.reserve(11);
    if (r.totals) {
        t << QString() << QStringLiteral("     Totals");
        // Two texts are already in place, so turn k fills position 2 + k. Amounts start at
        // position 4 in a receipt's row, hence the 2 added to kReceivedAmount: the total falls
        // under the same column head.
        for (int k = 0; k < 9; ++k)
            t << (k == 2 + kReceivedAmount ? ReportText::amount(r.amounts[kReceivedAmount]) : QString());
        return t;
    }
    // Four texts and seven amounts make eleven, as many as the totals row has.
    t << QString::number(r.voucherId) << ReportText::date(r.date) << r.receiptNo << r.months;
    for (qint64 p : r.amounts)
        t << ReportText::amount(p);
    return t;
}

QString printTitle(const Student &s)
{
    return QStringLiteral(" FEES CARD OF : ") + s.fullName() + QStringLiteral(" S/O SH. ") + s.fatherName + QStringLiteral(" CLASS : ") +
           s.className + QStringLiteral(" REGN. No. ") + s.regnNo;
}

} // namespace FeesCard
