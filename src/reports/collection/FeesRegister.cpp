/*
 * Selects the receipts of a period by two text tests and turns the result into cell texts, pages
 * and sums, without touching a window. listReceipts checks both column names, builds one WHERE
 * clause for a count and a read, and returns the receipts in a fixed order. The other functions
 * work by position in that vector: pageRange yields a half-open range, totals adds up such a
 * range, and cellText makes one text on demand. Pages count from 0 in arguments and from 1 in
 * captions.
 */
#include "FeesRegister.h"
#include "ReportText.h"
#include "SearchClause.h"

#include <stdexcept>

namespace FeesRegister {

// The first two items are captions that differ from their column names; from index 2 on, item and
// column are the same word. filterColumn relies on that split, so a new caption of the first kind
// needs its own case there.
const QStringList &filterItems()
{
    static const QStringList i{QStringLiteral("Admission No."), QStringLiteral("Student Name"), QStringLiteral("ReceiptNo"),
                               QStringLiteral("ClassName"),     QStringLiteral("SectionName"),  QStringLiteral("CategoryName"),
                               QStringLiteral("RouteName"),     QStringLiteral("HouseName"),    QStringLiteral("CasteName"),
                               QStringLiteral("RollNo"),        QStringLiteral("TotalFees"),    QStringLiteral("LateFees"),
                               QStringLiteral("ConcessionAmt"), QStringLiteral("NetFees"),      QStringLiteral("ReceiptAmt")};
    return i;
}

QString filterColumn(const QString &item)
{
    if (item == QLatin1String("Admission No."))
        return QStringLiteral("RegnNo");
    if (item == QLatin1String("Student Name"))
        return QStringLiteral("FirstName");
    // An unknown text gives -1, which fails the test below just as the two captions would, so it
    // ends as an empty name.
    const int i = int(filterItems().indexOf(item));
    return i >= 2 ? filterItems().at(i) : QString();
}

// The order is that of the cases in cellText, with the six amounts from column 10 on; a column
// moved here must move there too.
const QVector<Column> &listColumns()
{
    static const QVector<Column> c{
        {QStringLiteral("VoucherID"), 0, false, false},     {QStringLiteral("Date"), 2293, false, true},
        {QStringLiteral("Rec. No"), 1764, false, false},    {QStringLiteral("Adm. No."), 1764, false, false},
        {QStringLiteral("Roll No."), 1764, false, false},   {QStringLiteral("Student"), 3528, false, false},
        {QStringLiteral("Class"), 1764, false, false},      {QStringLiteral("Sec."), 1411, false, false},
        {QStringLiteral("Catgry"), 1411, false, false},     {QStringLiteral("Route"), 1411, false, false},
        {QStringLiteral("Total Fees"), 2222, true, false},  {QStringLiteral("Late Fees"), 2222, true, false},
        {QStringLiteral("Concession"), 2222, true, false},  {QStringLiteral("Net Fees"), 2222, true, false},
        {QStringLiteral("Rec Amt"), 2222, false, false},    {QStringLiteral("Bal Amt"), 2222, false, false}};
    return c;
}

namespace {
// Column names become part of the SQL text and cannot be bound as parameters, so a name outside
// the fixed list stops here with an exception.
QString checkedColumn(const QString &item)
{
    const QString c = filterColumn(item);
    if (c.isEmpty())
        throw std::invalid_argument("The fees register cannot filter by \"" + item.toStdString() + "\".");
    return c;
}
} // namespace

QVector<Receipt> listReceipts(Database &db, const Filter &filter)
{
    const QString c1 = checkedColumn(filter.item1);
    const QString c2 = checkedColumn(filter.item2);
    const SearchClause s1(c1, filter.text1, SearchClause::NeverMatches);
    const SearchClause s2(c2, filter.text2, SearchClause::NeverMatches);
    // The placeholders run from, to, first text, second text, and the parameter list below must
    // keep that order. Both clauses go in with one arg call, so a percent sign in the first is not
    // taken for a place marker.
    const QString where = QStringLiteral("WHERE (Date BETWEEN ? AND ?) AND %1 AND %2").arg(s1.sql(), s2.sql());
    const QVariantList params{dateValue(filter.from), dateValue(filter.to), s1.value(), s2.value()};
    const QString sql = QStringLiteral(
        "SELECT VoucherID, Date, ReceiptNo, RegnNo, RollNo, FirstName, LastName, ClassName, SectionName, CategoryName, "
        "RouteName, TotalFees, LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher %1 "
        "ORDER BY Date, ReceiptNo, VoucherID").arg(where);
    // The list is made in one piece of the size it will take (the count read from the index first): a
    // year's receipts at a large school take tens of megabytes, which growing would take afresh and copy
    // over and over.
    QVector<Receipt> out;
    // The count uses the same clause and parameters as the read. It only sets the capacity, so a
    // differing number of rows would still be listed in full.
    out.reserve(qsizetype(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher %1").arg(where), params).toLongLong()));
    QSqlQuery q = db.cursor(sql, params);
    const auto text = [&q](int i) { return textValue(q.value(i)); };
    while (q.next()) {
        Receipt r;
        r.voucherId = q.value(0).toLongLong();
        r.date = ReportText::storedDate(q.value(1));
        r.receiptNo = text(2);
        r.regnNo = text(3);
        r.rollNo = text(4);
        r.firstName = text(5);
        r.lastName = text(6);
        r.className = text(7);
        r.sectionName = text(8);
        r.categoryName = text(9);
        r.routeName = text(10);
        // Fields 11 to 16 of the SELECT are the amounts in the order of Amounts. Each is rounded
        // to whole paise here, so later sums are exact integer additions.
        for (int k = 0; k < 6; ++k)
            r.amounts[k] = Money::paiseHalfEven(q.value(11 + k).toDouble());
        out.push_back(std::move(r));
    }
    return out;
}

QString cellText(const Receipt &r, int column)
{
    switch (column) {
    case 0: return QString::number(r.voucherId);
    case 1: return ReportText::date(r.date);
    case 2: return r.receiptNo;
    case 3: return r.regnNo;
    case 4: return r.rollNo;
    case 5: return r.firstName + QLatin1Char(' ') + r.lastName;
    case 6: return r.className;
    case 7: return r.sectionName;
    case 8: return r.categoryName;
    case 9: return r.routeName;
    default:
        // Column 14, for example, shows amounts[4], the amount received; column 16 is past the end
        // and gives an empty text.
        return column >= 10 && column < 10 + int(r.amounts.size()) ? ReportText::amount(r.amounts[column - 10]) : QString();
    }
}

QStringList rowTexts(const Receipt &r)
{
    QStringList t;
    t.reserve(10 + int(r.amounts.size()));
    for (int c = 0; c < 10 + int(r.amounts.size()); ++c)
        t << cellText(r, c);
    return t;
}

int pageCount(int count, int pageSize)
{
    // Rounds up: 41 receipts at 20 a page give (41 + 19) / 20 = 3 pages.
    return count <= 0 ? 0 : (count + pageSize - 1) / pageSize;
}

std::pair<int, int> pageRange(int count, int page, int pageSize)
{
    // Clamping turns a page past the end into an empty range: with 45 receipts page 2 is [40, 45)
    // and page 3 is [45, 45).
    const int first = std::clamp(page * pageSize, 0, std::max(count, 0));
    const int end = std::min(first + pageSize, std::max(count, 0));
    return {first, end};
}

QString showingText(int count, int page, int pageSize)
{
    if (count < 1)
        return QStringLiteral("0");
    const int first = pageSize * page + 1;
    // The last page may be short: for 45 receipts page 2 reads "41 - 45". The page is not clamped
    // here, so it must be one that exists.
    const int last = pageSize * (page + 1) < count ? pageSize * (page + 1) : count;
    return QString::number(first) + QStringLiteral(" - ") + QString::number(last);
}

QVector<PageLabel> pageLabels(int count, int page, int pageSize)
{
    QVector<PageLabel> labels;
    const int pages = pageCount(count, pageSize);
    if (pages == 0)
        return labels;
    // The block of five page numbers that holds the page shown.
    int k = 1;
    // Moves on block by block until the shown page's number lies within k to k + 4. With 12 pages
    // and page 6 shown (number 7), k goes from 1 to 6. The first condition keeps k from passing
    // the last block.
    while (k + 5 <= pages && !(k <= page + 1 && page + 1 <= k + 4))
        k += 5;
    // Targets count from 0, so k - 2 is the last page of the block before: for k = 6 it is 4,
    // captioned 5.
    if (k > 1)
        labels.push_back({QStringLiteral("<<-"), k - 2, false});
    for (int i = k; i <= pages; ++i) {
        // Reached only when a page follows the block; the arrow leads to the first page of the
        // next one.
        if (i == k + 5) {
            labels.push_back({QStringLiteral("->>"), i - 1, false});
            break;
        }
        labels.push_back({QString::number(i), i - 1, i == page + 1});
    }
    return labels;
}

Amounts totals(const QVector<Receipt> &receipts, int first, int end)
{
    Amounts t{};
    // The range is cut to the receipts there are, so an empty or overlong range adds nothing
    // extra.
    for (int i = std::max(first, 0); i < end && i < receipts.size(); ++i)
        for (int k = 0; k < 6; ++k)
            t[k] += receipts[i].amounts[k];
    return t;
}

} // namespace FeesRegister
