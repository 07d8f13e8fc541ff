/*
 * Lists receipts with their own amounts and a sum per fee head and for transport. The receipts are
 * read first, in display order; build then turns them into rows and asks a callback for each
 * receipt's sums, so the grouped and the per-cell reading share all rounding and totalling. The
 * grouped reading fills a flat array before build starts, while the per-cell one queries from
 * inside the callback. Amounts are rounded to whole paise before they are totalled, but the total
 * received is kept unrounded beside them.
 */
#include "DayBook.h"
#include "Database.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace Registers {

namespace {

// One receipt as read, before its head sums are known. ReceiptAmt is held twice: rounded in
// amounts[4] for its column, and raw in received for the book's total.
struct Receipt {
    qint64 id = 0;
    QStringList texts;     // the text cells of the layout before the amounts, column 0 included
    qint64 amounts[6] = {};   // "Total Amt." to "Bal. Amt.", in paise as shown
    double received = 0;
};

QVector<Receipt> readReceipts(Database &db, const ReceiptFilter &filter, DayBookLayout layout)
{
    QVector<Receipt> out;
    const bool plain = layout == DayBookLayout::Plain;
    // Positions 0 to 7 are the same in both layouts, so the student fields must stay at the end;
    // the reads below go by position.
    const QString sql = QStringLiteral("SELECT VoucherID, TotalFees, LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt, ReceiptNo")
        + (plain ? QString() : QStringLiteral(", Date, MonthsSelected, RegnNo, FirstName, LastName, ClassName"))
        + QStringLiteral(" FROM FeesVoucher WHERE ") + receiptCondition()
        + QStringLiteral(" ORDER BY Date, ReceiptNo, ClassName, SectionName, RegnNo, VoucherID");
    QSqlQuery q = db.cursor(sql, receiptParams(filter));
    while (q.next()) {
        Receipt r;
        r.id = q.value(0).toLongLong();
        for (int c = 0; c < 6; ++c)
            r.amounts[c] = Money::paiseHalfEven(q.value(c + 1).toDouble());
        r.received = q.value(5).toDouble();
        // The number of texts must equal firstAmountColumn(): 2 in the plain layout (id, receipt
        // number) and 7 with the student's details. Otherwise the amounts would slip out from
        // under their captions.
        r.texts << QString::number(r.id);
        if (plain) {
            r.texts << q.value(7).toString();
        } else {
            r.texts << dateText(dateFrom(q.value(8))) << q.value(7).toString() << q.value(9).toString() << q.value(10).toString()
                    << q.value(11).toString() + QLatin1Char(' ') + q.value(12).toString() << q.value(13).toString();
        }
        out.push_back(std::move(r));
    }
    return out;
}

using CellSum = std::function<double(qint64 voucherId, qint64 feesId)>;   // feesId < 0: transport

// Fills the rows in the order of the receipts given. The callback gets ids from receipts and heads
// alone, plus -1 for transport, and its result is rounded here.
DayBook build(DayBookLayout layout, const QVector<Receipt> &receipts, const QVector<FeeHead> &heads, const CellSum &sum)
{
    DayBook book;
    book.layout = layout;
    book.list = dayBookColumns(heads, layout);
    long double received = 0;
    // The six amounts of the receipt, the heads, and transport: 4 heads give 11.
    const int amountColumns = 6 + int(heads.size()) + 1;
    // Adding the rounded values makes the last row agree with the cells above it. Two receipts of
    // 10.004 count as 1000 paise each and total 2000, while totalReceived becomes 20.008.
    QVector<qint64> totals(amountColumns, 0);   // in paise: the sums of the amounts as shown
    book.list.rows.reserve(receipts.size() + 1);
    for (const Receipt &rc : receipts) {
        ListRow row;
        row.id = rc.id;
        row.cells.reserve(rc.texts.size() + amountColumns);
        row.cells += rc.texts;
        row.amounts.reserve(amountColumns);
        int k = 0;
        // Each call moves on one column, so the calls below must follow the order of
        // dayBookColumns, and k has to start at 0 for every row.
        const auto add = [&](qint64 p) {
            row.cells << Money::text(p);
            row.amounts << Money::rupees(p);
            totals[k++] += p;
        };
        for (qint64 p : rc.amounts)
            add(p);
        for (const FeeHead &h : heads)
            add(Money::paiseHalfEven(sum(rc.id, h.id)));
        add(Money::paiseHalfEven(sum(rc.id, -1)));
        received += rc.received;
        book.list.rows.push_back(std::move(row));
    }
    if (!book.list.rows.isEmpty()) {
        ListRow last;
        // The label stands in column 1, as column 0 is hidden. Blanks then fill up to the first
        // amount: none in the plain layout, five with the student's details.
        last.cells << QString() << QStringLiteral("Total:");
        while (last.cells.size() < book.firstAmountColumn())
            last.cells << QString();
        for (qint64 t : totals) {
            last.cells << Money::text(t);
            last.amounts << Money::rupees(t);
        }
        book.list.rows.push_back(std::move(last));
    }
    book.totalReceived = double(received);
    return book;
}

} // namespace

// The text columns here pair with Receipt::texts and the amount columns with the order of adding
// in build; a change to one needs the same change in the other.
ListTable dayBookColumns(const QVector<FeeHead> &heads, DayBookLayout layout)
{
    ListTable t;
    const Qt::Alignment right = Qt::AlignRight;
    t.columns << ListColumn{QStringLiteral("ID"), 0};
    int amountWidth = 1300, headWidth = 1400;
    if (layout == DayBookLayout::Plain) {
        t.columns << ListColumn{QStringLiteral("Rec. No."), 1300};
    } else {
        amountWidth = headWidth = 1200;
        t.columns << ListColumn{QStringLiteral("Date"), 1500} << ListColumn{QStringLiteral("Rec. No."), 1000}
                  << ListColumn{QStringLiteral("Months"), 1200} << ListColumn{QStringLiteral("Adm. No."), 1200}
                  << ListColumn{QStringLiteral("Name"), 3000} << ListColumn{QStringLiteral("Class"), 1200};
    }
    for (const char *c : {"Total Amt.", "Late Fee", "Concession", "Net Fee", "Rec Amt.", "Bal. Amt."})
        t.columns << ListColumn{QString::fromLatin1(c), amountWidth, right};
    for (const FeeHead &h : heads)
        t.columns << ListColumn{h.name, headWidth, right};
    t.columns << ListColumn{QStringLiteral("Transport"), headWidth, right};
    return t;
}

DayBook queryDayBook(Database &db, const ReceiptFilter &filter, DayBookLayout layout)
{
    const QVector<FeeHead> heads = feeHeads(db);
    const QVector<Receipt> receipts = readReceipts(db, filter, layout);
    // One query gives, per receipt, the sum of every fee head and of the transport lines (found by
    // their name, whatever their head): one row per receipt. It reads the lines of the receipts'
    // id range through the lines' receipt index; rows of receipts not chosen are passed over.
    QHash<qint64, int> chosen;
    chosen.reserve(receipts.size());
    // high below low means no id has been seen yet. Ids 57 and then 12 give 57 to 57, then 12 to
    // 57; starting low at 0 without this test would leave it at 0.
    qint64 low = 0, high = -1;
    for (int i = 0; i < receipts.size(); ++i) {
        const qint64 id = receipts[i].id;
        chosen.insert(id, i);
        low = high < low ? id : std::min(low, id);
        high = std::max(high, id);
    }
    const int n = int(heads.size());
    // One block of n + 1 values per receipt, at the receipt's index. With 4 heads, receipt 2
    // starts at 10 and its transport sum is at 14.
    QVector<double> sums((n + 1) * receipts.size(), 0.0);   // per receipt: the heads, then transport
    if (!receipts.isEmpty()) {
        QString sql = QStringLiteral("SELECT VoucherID");
        QVariantList params;
        // The placeholders are bound by position: one id per head in column order, then the
        // transport name and the two ends of the range.
        for (const FeeHead &h : heads) {
            sql += QStringLiteral(", SUM(CASE WHEN FeesID = ? THEN FeesValue END)");
            params << h.id;
        }
        sql += QStringLiteral(", SUM(CASE WHEN FeesName = ? THEN FeesValue END) FROM FeesTransaction "
                              "WHERE VoucherID BETWEEN ? AND ? GROUP BY VoucherID");
        params << transportLineName() << low << high;
        QSqlQuery q = db.cursor(sql, params);
        while (q.next()) {
            const auto it = chosen.constFind(q.value(0).toLongLong());
            if (it == chosen.constEnd())
                continue;
            double *row = sums.data() + qsizetype(it.value()) * (n + 1);
            for (int c = 0; c <= n; ++c)
                row[c] += q.value(c + 1).toDouble();   // a sum of no value reads 0
        }
    }
    QHash<qint64, int> column;
    for (int c = 0; c < n; ++c)
        column.insert(heads[c].id, c);
    // QHash::value gives 0 for an unknown key, which would silently read the first receipt or
    // head. That does not arise here, as build asks with the same receipts and heads that filled
    // both hashes.
    return build(layout, receipts, heads, [&](qint64 vid, qint64 fid) {
        const double *row = sums.constData() + qsizetype(chosen.value(vid)) * (n + 1);
        return fid < 0 ? row[n] : row[column.value(fid)];
    });
}

// Runs one sum query per head and one for transport for each receipt: 200 receipts and 10 heads
// take 2200, where queryDayBook needs a single one.
DayBook queryDayBookPerCell(Database &db, const ReceiptFilter &filter, DayBookLayout layout)
{
    const QVector<FeeHead> heads = feeHeads(db);
    const QVector<Receipt> receipts = readReceipts(db, filter, layout);
    return build(layout, receipts, heads, [&](qint64 vid, qint64 fid) {
        const QVariant v = fid < 0
            ? db.scalar(QStringLiteral("SELECT SUM(FeesValue) AS SumOfFeesValue FROM FeesTransaction WHERE VoucherID = ? "
                                       "GROUP BY FeesName HAVING FeesName = ?"),
                        {vid, transportLineName()})
            : db.scalar(QStringLiteral("SELECT SUM(FeesValue) AS SumOfFeesValue FROM FeesTransaction WHERE VoucherID = ? "
                                       "GROUP BY FeesID HAVING FeesID = ?"),
                        {vid, fid});
        return v.toDouble();   // no row, or a sum of no values: 0
    });
}

QString dayBookSummaryTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("FEES DAY BOOK FROM ") + dateText(from) + QStringLiteral(" TO ") + dateText(to);
}

} // namespace Registers
