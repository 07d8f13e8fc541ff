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

struct GridRow {
    QString id;
    QString name;
    MonthSums sums{};
    MonthSeen seen{};
};

QStringList gridTexts(const GridRow &g)
{
    QStringList t{g.id, g.name};
    double total = 0;
    for (int m = 0; m < 12; ++m) {
        t << ReportText::amount(g.seen[m] ? Money::paiseHalfEven(g.sums[m]) : 0);
        if (g.seen[m])
            total += g.sums[m];
    }
    t << ReportText::amount(Money::paiseHalfEven(total));
    return t;
}
} // namespace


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

QVector<QStringList> monthGrid(Database &db, qint64 studentId, const QDate &from, const QDate &to)
{
    QVector<GridRow> heads;
    QHash<qint64, int> headRow;
    for (const Row &f : db.query(QStringLiteral("SELECT FeesID, FeesName FROM Fees ORDER BY FeesName"))) {
        GridRow g;
        g.id = QString::number(f.id(QStringLiteral("FeesID")));
        g.name = f.text(QStringLiteral("FeesName"));
        headRow.insert(f.id(QStringLiteral("FeesID")), int(heads.size()));
        heads.push_back(g);
    }
    GridRow transport;
    transport.id = QStringLiteral("0");
    transport.name = QStringLiteral("Transport Fees");

    const QVariantList params{studentId, dateValue(from), dateValue(to)};
    // Every cell of the fee heads in one grouped query.
    QSqlQuery q = db.cursor(QStringLiteral("SELECT FeesID, Month, Sum(FeesValue) FROM FeesTransaction "
                                           "WHERE StudentID = ? AND (Date BETWEEN ? AND ?) GROUP BY FeesID, Month"),
                            params);
    while (q.next()) {
        const int m = monthIndex(q.value(1).toString());
        const auto it = headRow.constFind(q.value(0).toLongLong());
        if (m < 0 || it == headRow.constEnd())
            continue;
        GridRow &g = heads[*it];
        g.sums[m] += q.value(2).toDouble();
        g.seen[m] = true;
    }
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

    QVector<QStringList> rows;
    for (const GridRow &g : heads)
        rows << gridTexts(g);
    rows << gridTexts(transport);
    // The totals row adds the cells as they are shown.
    QStringList totals{QString(), QStringLiteral("     Totals")};
    for (int c = 2; c < 15; ++c) {
        qint64 sum = 0;
        for (const QStringList &r : rows)
            sum += ReportText::paise(r[c]);
        totals << ReportText::amount(sum);
    }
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
    qint64 received = 0;
    QSqlQuery q = db.cursor(QStringLiteral("SELECT VoucherID, Date, ReceiptNo, MonthsSelected, OldBalance, TotalFees, "
                                           "LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher "
                                           "WHERE StudentID = ? ORDER BY Date, VoucherID"),
                            {studentId});
    while (q.next()) {
        ReceiptRow r;
        r.voucherId = q.value(0).toLongLong();
        r.texts << QString::number(r.voucherId) << ReportText::date(dateFrom(q.value(1)))
                << (q.value(2).isNull() ? QString() : q.value(2).toString())
                << (q.value(3).isNull() ? QString() : q.value(3).toString());
        for (int k = 4; k <= 10; ++k) {
            const qint64 p = Money::paiseHalfEven(q.value(k).toDouble());
            r.texts << ReportText::amount(p);
            if (k == 9)
                received += p;
        }
        rows.push_back(std::move(r));
    }
    ReceiptRow totals;
    totals.texts << QString() << QStringLiteral("     Totals");
    for (int c = 2; c < 11; ++c)
        totals.texts << (c == 9 ? ReportText::amount(received) : QString());
    rows.push_back(std::move(totals));
    return rows;
}

QString printTitle(const Student &s)
{
    return QStringLiteral(" FEES CARD OF : ") + s.fullName() + QStringLiteral(" S/O SH. ") + s.fatherName + QStringLiteral(" CLASS : ") +
           s.className + QStringLiteral(" REGN. No. ") + s.regnNo;
}

} // namespace FeesCard
