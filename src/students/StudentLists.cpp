/*
 * Builds the SQL of the address book and the student search, reads their rows and works out the
 * page links. Each list can be read whole with run, or in two steps: matchingIds fetches the keys
 * in list order, and lines reads the full columns for the keys it is given. Both ways use the same
 * statement function, so filters and order agree. Pages count from 0 in calls and from 1 in
 * captions.
 */
#include "StudentLists.h"
#include "FeeArithmetic.h"
#include "Numbers.h"
#include "SearchClause.h"

#include <QHash>
#include <QSqlRecord>

namespace Paging {

// Rounds up, so a part-filled page counts: 18 rows give 1 page, 19 give 2.
int pageCount(int rows) { return rows <= 0 ? 0 : (rows + PageSize - 1) / PageSize; }

QString showingText(int rows, int page)
{
    if (rows < 1)
        return QStringLiteral("0");
    const int first = PageSize * page + 1;
    // The last page may be short: 40 rows on page 2 give "37 - 40", not 54.
    const int last = std::min(PageSize * (page + 1), rows);
    return QString::number(first) + QStringLiteral(" - ") + QString::number(last);
}

// Shows the group of five that holds the page, with an arrow on each side that has further pages.
// For 200 rows and page 6 there are 12 pages and the group starts at 6: "<<-", 6, 7 (current), 8,
// 9, 10, "->>".
QVector<Link> links(int rows, int page)
{
    QVector<Link> out;
    const int pages = pageCount(rows);
    if (pages == 0)
        return out;
    int group = 0;
    for (int k = 1; k <= pages; k += 5)
        if (k <= page + 1 && page + 1 <= k + 4) {
            group = k;
            break;
        }
    // The page lies outside every group, for instance a negative one.
    if (group == 0)
        return out;
    if (group > 1)
        out.push_back({QStringLiteral("<<-"), false});
    int placed = 0;
    for (int k = group; k <= pages; ++k) {
        // Reached only when a sixth page follows, so a group that ends on the last page gets no
        // arrow.
        if (placed == 5) {
            out.push_back({QStringLiteral("->>"), false});
            break;
        }
        out.push_back({QString::number(k), k == page + 1});
        ++placed;
    }
    return out;
}

int pageOfLink(const QVector<Link> &links, int index)
{
    if (index < 0 || index >= links.size())
        return 0;
    const QString c = links[index].caption;
    // The number before the arrow, counted from 1, equals the next page counted from 0: after 10
    // the result is 10, the page captioned 11.
    if (c == QLatin1String("->>"))
        return index > 0 ? links[index - 1].caption.toInt() : 0;
    // Goes to the last page of the group before: with 6 next to the arrow the result is 4, the
    // page captioned 5.
    if (c == QLatin1String("<<-"))
        return index + 1 < links.size() ? links[index + 1].caption.toInt() - 2 : 0;
    return c.toInt() - 1;
}

} // namespace Paging

namespace StudentRows {

QVector<QVariantList> read(Database &db, const QString &columns, const QVector<qint64> &ids)
{
    // Limits the bound parameters of one statement; 450 ids are read as 200, 200 and 50.
    constexpr int Chunk = 200;
    QHash<qint64, QVariantList> found;
    found.reserve(ids.size());
    for (int from = 0; from < ids.size(); from += Chunk) {
        const int n = std::min(Chunk, int(ids.size()) - from);
        QStringList marks;
        QVariantList params;
        for (int i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            params << ids[from + i];
        }
        QSqlQuery c = db.cursor(QStringLiteral("SELECT %1 FROM Student WHERE StudentID IN (%2)").arg(columns, marks.join(QLatin1Char(','))),
                                params);
        const int cols = c.record().count();
        while (c.next()) {
            QVariantList v;
            v.reserve(cols);
            for (int i = 0; i < cols; ++i)
                v << c.value(i);
            // The first column is the key, so `columns` must begin with StudentID.
            found.insert(v.value(0).toLongLong(), std::move(v));
        }
    }
    QVector<QVariantList> out;
    out.reserve(ids.size());
    // An IN list promises no row order, so the rows are put back in the order of `ids`. An id
    // given twice gives its row twice.
    for (qint64 id : ids) {
        auto it = found.constFind(id);
        if (it != found.constEnd())
            out.push_back(*it);
    }
    return out;
}

static QVector<qint64> keys(Database &db, const QString &sql, const QVariantList &params)
{
    QVector<qint64> out;
    QSqlQuery c = db.cursor(sql, params);
    while (c.next())
        out.push_back(c.value(0).toLongLong());
    return out;
}

} // namespace StudentRows

namespace AddressBook {

const QStringList &fieldCaptions()
{
    static const QStringList c{QStringLiteral("Admission No."), QStringLiteral("Student Name"), QStringLiteral("Father Name"),
                               QStringLiteral("Mother Name"), QStringLiteral("City"), QStringLiteral("Contact No."),
                               QStringLiteral("Email"), QStringLiteral("Class"), QStringLiteral("Section"),
                               QStringLiteral("Gender"), QStringLiteral("D.O.B."), QStringLiteral("House"),
                               QStringLiteral("Route"), QStringLiteral("Caste"), QStringLiteral("Category")};
    return c;
}

QString fieldColumn(int index)
{
    // Must stay in step with fieldCaptions: index 7 is "Class" there and ClassName here. The
    // default fields in Query are indexes into this list too.
    static const QStringList cols{QStringLiteral("RegnNo"), QStringLiteral("FirstName"), QStringLiteral("FName"),
                                  QStringLiteral("MName"), QStringLiteral("City1"), QStringLiteral("Phone1"),
                                  QStringLiteral("Email"), QStringLiteral("ClassName"), QStringLiteral("SectionName"),
                                  QStringLiteral("Sex"), QStringLiteral("DOB"), QStringLiteral("HouseName"),
                                  QStringLiteral("RouteName"), QStringLiteral("CasteName"), QStringLiteral("CategoryName")};
    return index >= 0 && index < cols.size() ? cols[index] : QString();
}

const QStringList &monthItems()
{
    // The heading takes position 0, the value that means no month in Query::birthMonth.
    static const QStringList m = QStringList{QStringLiteral("-Birth Month-")} + FeeMonths::names();
    return m;
}

// The order is fixed by use: cells treats position 7 as the date of birth and 15 as a number, and
// run reads exactly these 16 columns.
static const QString kAddressColumns = QStringLiteral(
    "StudentID, RegnNo, FirstName, FName, MName, ClassName, SectionName, DOB, Phone1, "
    "RouteName, CategoryName, CasteName, HouseName, FMobile, MMobile, ON1");

// Parameters are appended as their conditions are added, because the question marks are matched by
// position. Conditions are joined with AND, and a filter with an unknown field or no text is
// skipped.
QString statement(const Query &q, QVariantList *params, bool keysOnly)
{
    QStringList where;
    for (int i = 0; i < 3; ++i) {
        QString col = fieldColumn(q.filterField[i]);
        if (col.isEmpty() || q.filterText[i].isEmpty())
            continue;
        // The date of birth is stored 'yyyy-MM-dd' and typed as shown, dd-MM-yyyy.
        if (col == QLatin1String("DOB"))
            col = QStringLiteral("(substr(DOB, 9, 2) || '-' || substr(DOB, 6, 2) || '-' || substr(DOB, 1, 4))");
        // For the date of birth the column is an expression that turns a stored 2010-04-15 into
        // 15-04-2010, so the typed text is compared with the date as shown.
        SearchClause(col, q.filterText[i], SearchClause::NeverMatches).addTo(where, *params);
    }
    // Month 4 gives the pattern ____-04-__, where each underscore stands for one character. A Null
    // date does not match.
    if (q.birthMonth >= 1 && q.birthMonth <= 12) {
        // Dates are stored as 'yyyy-MM-dd'.
        where << QStringLiteral("DOB LIKE ?");
        *params << QStringLiteral("____-%1-__").arg(q.birthMonth, 2, 10, QLatin1Char('0'));
    }
    QStringList order;
    // Fields are added in order of priority. The date of birth sorts as stored, year first, which
    // is also date order.
    for (int i = 0; i < 3; ++i) {
        const QString col = fieldColumn(q.sortField[i]);
        if (!col.isEmpty())
            order << col + (q.descending[i] ? QStringLiteral(" DESC") : QString());
    }
    // Breaks ties, so that students equal in the chosen fields keep the same places from one query
    // to the next and pages do not overlap.
    order << QStringLiteral("StudentID");
    QString sql = QStringLiteral("SELECT ") + (keysOnly ? QStringLiteral("StudentID") : kAddressColumns) +
                  QStringLiteral(" FROM Student");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

QStringList Line::cells() const
{
    QStringList out;
    out.reserve(16);
    for (int i = 0; i < 16; ++i) {
        // A position past the end gives a null value, so a short row still yields 16 cells.
        const QVariant v = values.value(i);
        if (v.isNull())
            out << QString();
        else if (i == 7)
            out << dateFrom(v).toString(QStringLiteral("dd-MM-yyyy"));
        else if (i == 15)
            out << Numbers::plainNumber(v.toDouble());
        else
            out << v.toString();
    }
    return out;
}

QVector<Line> run(Database &db, const Query &q)
{
    QVariantList params;
    const QString sql = statement(q, &params);
    QSqlQuery c = db.cursor(sql, params);
    QVector<Line> out;
    while (c.next()) {
        Line l;
        l.id = c.value(0).toLongLong();
        l.values.reserve(16);
        for (int i = 0; i < 16; ++i)
            l.values << c.value(i);
        out.push_back(std::move(l));
    }
    return out;
}

QVector<qint64> matchingIds(Database &db, const Query &q)
{
    QVariantList params;
    const QString sql = statement(q, &params, true);
    return StudentRows::keys(db, sql, params);
}

QVector<Line> lines(Database &db, const QVector<qint64> &ids)
{
    QVector<Line> out;
    for (QVariantList &v : StudentRows::read(db, kAddressColumns, ids)) {
        Line l;
        // The id is taken before the row is moved into the line.
        l.id = v.value(0).toLongLong();
        l.values = std::move(v);
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace AddressBook

namespace StudentSearch {

// Both run and lines fill Line by position in this order.
static const QString kSearchColumns = QStringLiteral("StudentID, FirstName, ClassName, RegnNo, FName, City1");



QString statement(const QString &name, const QString &className, const QString &father, QVariantList *params, bool keysOnly)
{
    QStringList where;
    const std::pair<const char *, const QString *> filters[] = {{"FirstName", &name}, {"ClassName", &className}, {"FName", &father}};
    for (const auto &[col, text] : filters) {
        if (text->isEmpty())
            continue;
        SearchClause(QLatin1String(col), *text, SearchClause::NeverMatches).addTo(where, *params);
    }
    QString sql = QStringLiteral("SELECT ") + (keysOnly ? QStringLiteral("StudentID") : kSearchColumns) + QStringLiteral(" FROM Student");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // LastName takes part in the order though it is not selected; StudentID settles what is still
    // equal.
    sql += QStringLiteral(" ORDER BY ClassName, FirstName, LastName, StudentID");
    return sql;
}

QVector<Line> run(Database &db, const QString &name, const QString &className, const QString &father)
{
    QVariantList params;
    QSqlQuery c = db.cursor(statement(name, className, father, &params), params);
    QVector<Line> out;
    // Reads the row the cursor stands on, so it may be called only after next has succeeded.
    auto s = [&](int i) { const QVariant v = c.value(i); return v.isNull() ? QString() : v.toString(); };
    while (c.next())
        out.push_back({c.value(0).toLongLong(), s(1), s(2), s(3), s(4), s(5)});
    return out;
}

QVector<qint64> matchingIds(Database &db, const QString &name, const QString &className, const QString &father)
{
    QVariantList params;
    const QString sql = statement(name, className, father, &params, true);
    return StudentRows::keys(db, sql, params);
}

// The result may be shorter than `ids`, as read leaves out students no longer stored.
QVector<Line> lines(Database &db, const QVector<qint64> &ids)
{
    QVector<Line> out;
    for (const QVariantList &v : StudentRows::read(db, kSearchColumns, ids))
        out.push_back({v.value(0).toLongLong(), textValue(v.value(1)), textValue(v.value(2)), textValue(v.value(3)), textValue(v.value(4)),
                       textValue(v.value(5))});
    return out;
}

} // namespace StudentSearch
