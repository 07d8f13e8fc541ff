#include "DayBook.h"
#include "Database.h"

#include <QHash>
#include <functional>

namespace Registers {

namespace {

struct Receipt {
    qint64 id = 0;
    QStringList fixed;     // the cells of the layout before the fee heads, column 0 included
    double received = 0;
};

QVector<Receipt> readReceipts(Database &db, const ReceiptFilter &filter, DayBookLayout layout)
{
    QVector<Receipt> out;
    const QString sql = QStringLiteral("SELECT VoucherID, Date, ReceiptNo, MonthsSelected, RegnNo, FirstName, LastName, ClassName, "
                                       "TotalFees, LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher WHERE ")
        + receiptCondition() + QStringLiteral(" ORDER BY Date, ReceiptNo, ClassName, SectionName, RegnNo, VoucherID");
    QSqlQuery q = db.cursor(sql, receiptParams(filter));
    while (q.next()) {
        Receipt r;
        r.id = q.value(0).toLongLong();
        r.received = q.value(12).toDouble();
        r.fixed << QString::number(r.id);
        if (layout == DayBookLayout::Plain) {
            r.fixed << q.value(2).toString();
        } else {
            r.fixed << dateText(dateFrom(q.value(1))) << q.value(2).toString() << q.value(3).toString() << q.value(4).toString()
                    << q.value(5).toString() + QLatin1Char(' ') + q.value(6).toString() << q.value(7).toString();
        }
        for (int c = 8; c <= 13; ++c)
            r.fixed << amountText(q.value(c).toDouble());
        out.push_back(std::move(r));
    }
    return out;
}

using CellSum = std::function<double(qint64 voucherId, qint64 feesId)>;   // feesId < 0: transport

DayBook build(DayBookLayout layout, const QVector<Receipt> &receipts,
              const QVector<FeeHead> &heads, const CellSum &sum)
{
    DayBook book;
    book.layout = layout;
    book.list = dayBookColumns(heads, layout);
    long double received = 0;
    book.list.rows.reserve(receipts.size() + 1);
    for (const Receipt &rc : receipts) {
        ListRow row;
        row.id = rc.id;
        row.cells = rc.fixed;
        for (const FeeHead &h : heads)
            row.cells << amountText(sum(rc.id, h.id));
        row.cells << amountText(sum(rc.id, -1));
        received += rc.received;
        book.list.rows.push_back(std::move(row));
    }
    if (!book.list.rows.isEmpty()) {
        ListRow totals;
        totals.cells << QString() << QStringLiteral("Total:");
        sumColumns(book.list.rows, book.firstAmountColumn(), book.list.columnCount() - 1, totals);
        book.list.rows.push_back(std::move(totals));
    }
    book.totalReceived = double(received);
    return book;
}

} // namespace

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
    // Sums per receipt and fee head, and per receipt for transport, of the receipts chosen.
    const QString chosen = QStringLiteral("VoucherID IN (SELECT VoucherID FROM FeesVoucher WHERE ") + receiptCondition()
        + QStringLiteral(")");
    QHash<QPair<qint64, qint64>, double> byHead;
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT VoucherID, FeesID, SUM(FeesValue) FROM FeesTransaction WHERE ") + chosen
                                    + QStringLiteral(" GROUP BY VoucherID, FeesID"),
                                receiptParams(filter));
        while (q.next())
            byHead.insert({q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(2).toDouble());
    }
    QHash<qint64, double> transport;
    {
        QVariantList params{transportLineName()};
        params += receiptParams(filter);
        QSqlQuery q = db.cursor(QStringLiteral("SELECT VoucherID, SUM(FeesValue) FROM FeesTransaction WHERE FeesName = ? AND ") + chosen
                                    + QStringLiteral(" GROUP BY VoucherID"),
                                params);
        while (q.next())
            transport.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    }
    return build(layout, receipts, heads, [&](qint64 vid, qint64 fid) {
        return fid < 0 ? transport.value(vid, 0.0) : byHead.value({vid, fid}, 0.0);
    });
}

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
