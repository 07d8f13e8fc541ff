/*
 * Turns fee plans, receipts and concessions from the database into tables ready to show, and cuts
 * the concession register into pages. Each query starts from its column function, so the cells of
 * a row must follow the order of those headings. A row carries its texts for the list and, beside
 * them, the numbers that the sums use. The cursor queries read their results by position, so a
 * change to a SELECT list means a change to the indexes below it. Paging works on a table already
 * read and needs no database.
 */
#include "FeeReports.h"
#include "Database.h"
#include "FeeArithmetic.h"
#include "SearchClause.h"

#include <stdexcept>

namespace FeeReports {

using namespace Registers;

// --- Fees structure -------------------------------------------------------------------------

ListTable feesStructureColumns()
{
    ListTable t;
    // queryFeesStructure builds its six cells in this order. Total Fees is column 5, the number
    // its totals call names, so a column put in before it shifts that number too.
    t.columns = {{QStringLiteral("Fees Head"), 2500},
                 {QStringLiteral("Frequency"), 1500},
                 {QStringLiteral("Months"), 5500},
                 {QStringLiteral("Fees Value"), 2000, Qt::AlignRight},
                 {QStringLiteral("Count"), 1000, Qt::AlignRight},
                 {QStringLiteral("Total Fees"), 2000, Qt::AlignRight}};
    return t;
}

// Builds the fee lines first, then the lines of the one chosen route, and sums both kinds into a
// single totals line. Both kinds must therefore keep the same two amounts in the same order: the
// monthly value, then the yearly product.
ListTable queryFeesStructure(Database &db, qint64 classId, qint64 categoryId, qint64 routeId)
{
    ListTable t = feesStructureColumns();
    // Name and value come from the plan row itself and only the frequency from Fees. The LEFT JOIN
    // keeps a plan row whose fee head no longer exists; an inner join would drop it from the list
    // and from the total.
    const Rows fees = db.query(QStringLiteral("SELECT p.FeesID, p.FeesName, p.FeesValue, f.FeesFrequency FROM FeesPlan p "
                                              "LEFT JOIN Fees f ON f.FeesID = p.FeesID "
                                              "WHERE p.ClassID = ? AND p.CategoryID = ? ORDER BY p.FeesPlanID"),
                               {classId, categoryId});
    for (const Row &r : fees) {
        const qint64 id = r.id(QStringLiteral("FeesID"));
        const double value = r.amount(QStringLiteral("FeesValue"));
        const int count = FeesMonthCount(id, db);
        // A value of 500 charged in 12 months gives the count 12 and the yearly amount 6000, with
        // 500 and 6000 as the row's numbers. The id stays 0, since a plan line stands for no
        // single record to open.
        t.rows.push_back({0,
                          {r.text(QStringLiteral("FeesName")), r.text(QStringLiteral("FeesFrequency")), FeesMonthList(id, db),
                           amountText(value), QString::number(count), amountText(value * count)},
                          {shownAmount(value), shownAmount(value * count)}});
    }
    // The route is part of the condition here, unlike the fee query, so a class and category with
    // several routes in the plan lists just the chosen one.
    const Rows routes = db.query(QStringLiteral("SELECT p.RouteID, p.RouteName, p.RouteValue, r.RouteFrequency FROM RoutePlan p "
                                                "LEFT JOIN Route r ON r.RouteID = p.RouteID "
                                                "WHERE p.ClassID = ? AND p.CategoryID = ? AND p.RouteID = ? ORDER BY p.RoutePlanID"),
                                 {classId, categoryId, routeId});
    for (const Row &r : routes) {
        const qint64 id = r.id(QStringLiteral("RouteID"));
        const double value = r.amount(QStringLiteral("RouteValue"));
        const int count = RouteMonthCount(id, db);
        t.rows.push_back({0,
                          {QStringLiteral("Transportation From ") + r.text(QStringLiteral("RouteName")),
                           r.text(QStringLiteral("RouteFrequency")), RouteMonthList(id, db), amountText(value),
                           QString::number(count), amountText(value * count)},
                          {shownAmount(value), shownAmount(value * count)}});
    }
    // The sum is taken before the totals line joins the rows, so that line is not counted in
    // itself. It reads amount 1, the yearly product, into cell 5; the monthly values are not added
    // up. An empty list stays empty.
    if (!t.rows.isEmpty()) {
        ListRow totals;
        totals.cells = {QString(), QStringLiteral("         Totals"), QString(), QString(), QString(), QString()};
        sumAmounts(t.rows, 5, 1, 1, totals);
        t.rows.push_back(std::move(totals));
    }
    return t;
}

QString feesStructureTitle(const QString &className, const QString &categoryName, const QString &routeName)
{
    return QStringLiteral("FEES STRUCTURE FOR THE CLASS : ") + className + QStringLiteral(" CATEGORY : ") + categoryName
        + QStringLiteral(" ROUTE : ") + routeName;
}

// --- Category-wise fee details --------------------------------------------------------------

ListTable categoryWiseColumns()
{
    ListTable t;
    // Five text columns, then three amounts. queryCategoryWise fills them with two loops whose
    // bounds depend on this split.
    t.columns = {{QStringLiteral("Student"), 3500},  {QStringLiteral("Father"), 2000},
                 {QStringLiteral("Class"), 1000},    {QStringLiteral("Regn No."), 1500},
                 {QStringLiteral("Roll No."), 1500}, {QStringLiteral("Fees Amt"), 1500, Qt::AlignRight},
                 {QStringLiteral("Rec. Amt."), 1500, Qt::AlignRight}, {QStringLiteral("Bal. Amt."), 1500, Qt::AlignRight}};
    return t;
}

// Reads the receipts one at a time through a cursor. Result column 0 becomes the row's id and gets
// no cell, so cell n comes from result column n + 1.
ListTable queryCategoryWise(Database &db, qint64 categoryId)
{
    ListTable t = categoryWiseColumns();
    QSqlQuery q = db.cursor(QStringLiteral("SELECT VoucherID, FirstName, FName, ClassName, RegnNo, RollNo, NetFees, ReceiptAmt, BalAmt "
                                           "FROM FeesVoucher WHERE CategoryID = ? ORDER BY VoucherID"),
                            {categoryId});
    while (q.next()) {
        ListRow r;
        r.id = q.value(0).toLongLong();
        for (int c = 1; c <= 5; ++c)
            r.cells << q.value(c).toString();
        // NetFees, ReceiptAmt and BalAmt are kept twice: as a number in the amounts and as text in
        // the cells, both from the same stored value.
        for (int c = 6; c <= 8; ++c) {
            r.amounts << storedNumber(q.value(c));
            r.cells << plainNumber(q.value(c));
        }
        t.rows.push_back(std::move(r));
    }
    return t;
}

QString categoryWiseTitle(const QString &categoryName) { return QStringLiteral("CATEGORY WISE REPORT FOR : ") + categoryName; }

// --- Fee-head-wise concessions --------------------------------------------------------------

ListTable headWiseConcessionColumns()
{
    ListTable t;
    // The zero-width column still takes a place in every row: Adm. No. is cell 2, and Conc. Amt.
    // is cell 7, which the totals line depends on.
    t.columns = {{QStringLiteral("Class"), 1500},        {QStringLiteral("Section"), 1500, Qt::AlignHCenter},
                 {QStringLiteral("Adm. No."), 0},        {QStringLiteral("Student"), 3800},
                 {QStringLiteral("Fees Head"), 2000},    {QStringLiteral("Fees Value"), 2000},
                 {QStringLiteral("Conc @"), 1000},       {QStringLiteral("Conc. Amt."), 1500},
                 {QStringLiteral("Actual Value"), 1500}, {QStringLiteral("Reason"), 3000, Qt::AlignRight}};
    return t;
}

// Builds the condition from the three boxes, reads the matching concessions and closes with a
// totals line. Unlike the fees structure, this line is added even when no concession matches.
ListTable queryHeadWiseConcession(Database &db, const HeadWiseFilter &filter)
{
    ListTable t = headWiseConcessionColumns();
    QStringList where;
    QVariantList params;
    // Each clause adds its SQL and its parameter together, which keeps the placeholders and the
    // values in the same order. The text after WHERE is made of these clauses alone, so at least
    // one must be added for the statement to be valid.
    SearchClause(QStringLiteral("c.FeesName"), filter.feesName, SearchClause::AsEmptyText).addTo(where, params);
    SearchClause(QStringLiteral("c.ClassName"), filter.className, SearchClause::AsEmptyText).addTo(where, params);
    SearchClause(QStringLiteral("c.FirstName"), filter.firstName, SearchClause::AsEmptyText).addTo(where, params);
    // The student table gives only the section. The LEFT JOIN keeps a concession whose student row
    // is missing, with an empty section.
    QSqlQuery q = db.cursor(
        QStringLiteral("SELECT c.ClassName, s.SectionName, c.RegnNo, c.FirstName, c.FeesName, c.FeesValue, c.ConcessionRate, "
                       "c.ConcessionAmt, c.ActualValue, c.Reason, c.StudentID FROM FeesConcession c "
                       "LEFT JOIN Student s ON s.StudentID = c.StudentID WHERE ") +
            where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY c.FeesName, c.FeesConcessionID"),
        params);
    while (q.next()) {
        ListRow r;
        // The row's id is the student, read from the last result column, and not the concession.
        r.id = q.value(10).toLongLong();
        for (int c = 0; c <= 4; ++c)
            r.cells << q.value(c).toString();
        // These four columns become amounts 0 to 3: value, rate, concession, actual value. The
        // concession is thus amount 2 and cell 7, the pair passed to sumAmounts below.
        for (int c = 5; c <= 8; ++c) {
            r.cells << plainNumber(q.value(c));
            r.amounts << storedNumber(q.value(c));
        }
        r.cells << q.value(9).toString();
        t.rows.push_back(std::move(r));
    }
    ListRow totals;
    totals.cells = QStringList(10, QString());
    totals.cells[0] = QStringLiteral("     Totals");
    sumAmounts(t.rows, 7, 2, 1, totals);
    t.rows.push_back(std::move(totals));
    return t;
}

QString headWiseConcessionTitle() { return QStringLiteral("FESS HEAD WISE CONCESSION REPORT"); }

// --- Concession register --------------------------------------------------------------------

const QStringList &concessionSearchFields()
{
    // The position in this list is the index that ConcessionChoice carries and the combo boxes
    // show, so reordering it changes what the defaults 1 and 3 mean. The names go into the SQL as
    // they stand and must be columns of FeesVoucher.
    static const QStringList fields{QStringLiteral("RegnNo"),       QStringLiteral("FirstName"),   QStringLiteral("LastName"),
                                    QStringLiteral("ClassName"),    QStringLiteral("SectionName"), QStringLiteral("CategoryName"),
                                    QStringLiteral("RouteName"),    QStringLiteral("CasteName"),   QStringLiteral("HouseName")};
    return fields;
}

ListTable concessionRegisterColumns()
{
    ListTable t;
    t.columns = {{QStringLiteral("VoucherID"), 0},   {QStringLiteral("Date"), 1410, Qt::AlignHCenter},
                 {QStringLiteral("Rec. No"), 1000},  {QStringLiteral("Regn No."), 1500},
                 {QStringLiteral("Roll No"), 1000},  {QStringLiteral("Student"), 3000},
                 {QStringLiteral("Class"), 1200},    {QStringLiteral("Section"), 1200},
                 {QStringLiteral("Category"), 1200}, {QStringLiteral("Route"), 1600},
                 {QStringLiteral("Concession"), 1500, Qt::AlignRight}};
    return t;
}

ListTable queryConcessionRegister(Database &db, const ConcessionChoice &choice)
{
    const QStringList &fields = concessionSearchFields();
    // Checked before the list is indexed. A combo box with nothing selected reports -1, which
    // would otherwise read outside the list.
    if (choice.field1 < 0 || choice.field1 >= fields.size() || choice.field2 < 0 || choice.field2 >= fields.size())
        throw std::invalid_argument("no such search field");
    ListTable t = concessionRegisterColumns();
    // The two columns come from the fixed list above; only the typed texts are parameters.
    const SearchClause s1(fields[choice.field1], choice.text1, SearchClause::AsEmptyText);
    const SearchClause s2(fields[choice.field2], choice.text2, SearchClause::AsEmptyText);
    // BETWEEN takes in both end dates. A receipt with no stored concession fails the test above 0
    // and is left out. Both clauses are put in by one arg call, and their values follow the two
    // dates in the order of the placeholders.
    const QString sql = QStringLiteral("SELECT VoucherID, Date, ReceiptNo, RegnNo, RollNo, FirstName, LastName, ClassName, SectionName, "
                                       "CategoryName, RouteName, ConcessionAmt FROM FeesVoucher WHERE Date BETWEEN ? AND ? "
                                       "AND %1 AND %2 AND ConcessionAmt > 0 ORDER BY Date, VoucherID")
                            .arg(s1.sql(), s2.sql());
    QSqlQuery q = db.cursor(sql, {dateValue(choice.from), dateValue(choice.to), s1.value(), s2.value()});
    while (q.next()) {
        ListRow r;
        r.id = q.value(0).toLongLong();
        r.amounts = {shownAmount(q.value(11).toDouble())};
        // Twelve result columns become eleven cells because first and last name share one. The
        // last cell is written from the row's amount, so the text and the later sums start from
        // the same number.
        r.cells << QString::number(r.id) << dateText(dateFrom(q.value(1))) << q.value(2).toString() << q.value(3).toString()
                << q.value(4).toString() << q.value(5).toString() + QLatin1Char(' ') + q.value(6).toString() << q.value(7).toString()
                << q.value(8).toString() << q.value(9).toString() << q.value(10).toString() << amountText(r.amounts[0]);
        t.rows.push_back(std::move(r));
    }
    return t;
}

QString concessionRegisterTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("CONCESSION REGISTER FROM ") + dateText(from) + QStringLiteral(" TO ") + dateText(to);
}

// Adds amount 0 of each row, which is where queryConcessionRegister puts the concession. An empty
// list gives 0. The sum runs in long double, which on platforms where that type is wider loses
// less to rounding over many rows.
double concessionTotal(const QVector<ListRow> &rows)
{
    long double sum = 0;
    for (const ListRow &r : rows)
        sum += r.amount(0);
    return double(sum);
}

// Copies one page out of the full result and works out its caption, total and links. pageSize must
// be above 0, as it is the divisor below.
ConcessionPage concessionPage(const ListTable &all, int pageIndex, int pageSize)
{
    ConcessionPage page;
    const int n = int(all.rows.size());
    // Rounds up so that a part-filled last page counts: 45 rows at 20 a page give 64 / 20 = 3
    // pages.
    const int pages = (n + pageSize - 1) / pageSize;
    // A negative index, or one past the last page, falls back to the first page.
    if (pageIndex < 0 || (pages > 0 && pageIndex >= pages))
        pageIndex = 0;
    page.pageIndex = pageIndex;
    page.results = n;
    const int first = pageIndex * pageSize;
    const int last = std::min(first + pageSize, n);   // exclusive
    for (int i = first; i < last; ++i)
        page.rows.push_back(all.rows[i]);
    page.total = concessionTotal(page.rows);
    // Row numbers are shown from 1. For 45 rows, page index 2 has first 40 and last 45 and reads
    // "41 - 45".
    page.showing = n == 0 ? QStringLiteral("0") : QStringLiteral("%1 - %2").arg(first + 1).arg(last);
    if (pages == 0)
        return page;
    // Links carry an index from 0 while captions count from 1. With 12 pages and index 7, k is 6:
    // "<<-" leads to index 4 (page 5), the numbers run from 6 to 10, and "->>" leads to index 10
    // (page 11).
    const int k = (pageIndex / 5) * 5 + 1;   // first page number of the block of five
    if (k > 1)
        page.links.push_back({QStringLiteral("<<-"), k - 2, false});
    for (int number = k; number <= pages && number < k + 5; ++number)
        page.links.push_back({QString::number(number), number - 1, number == pageIndex + 1});
    if (k + 5 <= pages)
        page.links.push_back({QStringLiteral("->>"), k + 4, false});
    return page;
}

} // namespace FeeReports
