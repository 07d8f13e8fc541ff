/*
 * Reads the receipts that match a filter with one query and turns each into a row of ten cells,
 * adding up the amount received on the way. The list gets no totals row; the sum is returned
 * beside it.
 */
#include "ReceiptBook.h"
#include "Database.h"

namespace Registers {

ListTable receiptBookColumns()
{
    ListTable t;
    // The order must match the cells filled in queryReceiptBook. Its query selects 11 fields for
    // these ten columns, because first and last name share one.
    t.columns = {{QStringLiteral("VoucherID"), 0},           {QStringLiteral("Date"), 1500},
                 {QStringLiteral("Rec No"), 1000},           {QStringLiteral("Name"), 3500},
                 {QStringLiteral("Father"), 2000},           {QStringLiteral("Class"), 1500},
                 {QStringLiteral("Sec"), 700},               {QStringLiteral("Adm. No"), 1500},
                 {QStringLiteral("Roll No"), 1400},          {QStringLiteral("Rec. Fees"), 1400, Qt::AlignRight}};
    return t;
}

ReceiptBook queryReceiptBook(Database &db, const ReceiptFilter &filter)
{
    ReceiptBook book;
    book.list = receiptBookColumns();
    const QString sql = QStringLiteral("SELECT VoucherID, Date, ReceiptNo, FirstName, LastName, FName, ClassName, SectionName, "
                                       "RegnNo, RollNo, ReceiptAmt FROM FeesVoucher WHERE ")
        + receiptCondition() + QStringLiteral(" ORDER BY Date, ReceiptNo, ClassName, RegnNo, VoucherID");
    // The parameters are bound by position, so receiptParams must follow the placeholders of
    // receiptCondition.
    QSqlQuery q = db.cursor(sql, receiptParams(filter));
    long double total = 0;
    while (q.next()) {
        ListRow r;
        r.id = q.value(0).toLongLong();
        const double received = q.value(10).toDouble();   // a Null amount reads as 0
        // The cell text is made from this shown amount, so the two agree, while the total below
        // adds the raw value.
        r.amounts = {shownAmount(received)};
        r.cells.reserve(10);
        r.cells << QString::number(r.id) << dateText(dateFrom(q.value(1))) << q.value(2).toString()
                << q.value(3).toString() + QLatin1Char(' ') + q.value(4).toString() << q.value(5).toString()
                << q.value(6).toString() << q.value(7).toString() << q.value(8).toString() << q.value(9).toString()
                << amountText(r.amounts[0]);
        total += received;
        book.list.rows.push_back(std::move(r));
    }
    book.totalReceived = double(total);
    return book;
}

QString receiptBookTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("RECEIPT BOOK FROM : ") + dateText(from) + QStringLiteral(" TO ") + dateText(to);
}

} // namespace Registers
