/*
 * Builds the school's dues lists as tables of texts: unpaid fees month by month, defaulters merged
 * per student, the demand per class and section, the yearly receivable and the old balances. A
 * list sets its columns first, so that it has its headings even when no row follows. Sums are kept
 * as doubles and rounded to the paisa before they become text. Four lists end with
 * appendTotalsRow, which adds up the cell texts themselves and so must run after the last row is
 * in; the balance list keeps its total beside the table instead. Defaulters take two steps:
 * unpaidMonthRows collects a row per unpaid month, and mergeDefaulters joins them.
 */
#include "DuesLists.h"
#include "DuesTables.h"
#include "EngineQuery.h"
#include "FeeArithmetic.h"
#include "SchoolDues.h"
#include "SearchClause.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <cstdlib>

namespace Dues {

// --- Numbers in texts ------------------------------------------------------------------------------

QString plainNumber(double amount) { return Numbers::plainNumber(Money::roundPaise(amount)); }

QString fixed2(double amount) { return Money::text(Money::paise(amount)); }

QString grouped2(double amount) { return Money::grouped(Money::paise(amount)); }

// The first match from the left wins, so a fee head named like an earlier fixed column, say
// "Name", is not reached by its header. Gives -1 when no column has it.
int ListTable::column(const QString &header) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].header == header)
            return i;
    return -1;
}

// The result refers either to the cell itself, and then lasts only until the rows change, or to
// one shared empty text when the row, the column or that row's cell does not exist. Copy it if it
// must outlive a change to the table.
const QString &ListTable::cell(int row, const QString &header) const
{
    static const QString none;
    const int c = column(header);
    if (row < 0 || row >= rows.size() || c < 0 || c >= rows[row].size())
        return none;
    return rows[row][c];
}

// Adds the totals row: the label in `labelColumn`, and in every column from `firstAmount` on the sum of
// the numbers its cells start with, as "0.00". Only when the list has rows.
void appendTotalsRow(ListTable &t, int labelColumn, int firstAmount, int lastAmount)
{
    if (t.rows.isEmpty())
        return;
    // A negative lastAmount means every column up to the last one, which lists with a varying
    // number of fee heads rely on.
    if (lastAmount < 0)
        lastAmount = int(t.columns.size()) - 1;
    QStringList totals(t.columns.size());
    totals[labelColumn] = QString::fromLatin1(kTotalsLabel);
    for (int c = firstAmount; c <= lastAmount; ++c) {
        double sum = 0.0;
        // value() yields an empty text for a row shorter than the headings, where indexing would
        // run past its end.
        for (const QStringList &r : t.rows)
            sum += leadingNumber(r.value(c));
        totals[c] = fixed2(sum);
    }
    t.rows.push_back(totals);
    // Tells readers of the table that its last row is no record: the sheet export gives that row
    // no serial number because of this flag.
    t.hasTotals = true;
}

// A bound of 0 means that the bound is not set, and the upper one is looked at first. With 500 and
// 0 the value 800 passes; with 0 and 500 it fails; with 500 and 1000 it passes, as do the ends
// themselves. With 0 and 0 anything from 0 up passes, so a maximum of zero cannot be asked for.
bool withinBounds(double value, double min, double max)
{
    if (max == 0.0)
        return value >= min;
    if (min == 0.0)
        return value <= max;
    return value >= min && value <= max;
}

// --- Fees dues -------------------------------------------------------------------------------------

QVector<Column> feesDuesColumns(Database &db, bool includeOldBalance)
{
    // feesDuesRow fills its cells by position, so a column added, dropped or moved here must
    // change there too. The six fixed columns put the first amount at index 6, with or without the
    // old balance, and the totals row counts on that.
    QVector<Column> c{{QStringLiteral("ID"), 0, false},        {QStringLiteral("Month"), 1000, false},
                      {QStringLiteral("Adm. No."), 1000, false}, {QStringLiteral("Roll No."), 1000, false},
                      {QStringLiteral("Name"), 2000, false},     {QStringLiteral("Father"), 2000, false}};
    if (includeOldBalance)
        c.push_back({QStringLiteral("Old Bal."), 1200, true});
    for (const FeeHead &h : loadFeeHeads(db))
        c.push_back({h.name, 1200, true});
    c.push_back({QStringLiteral("Transport"), -1, true});
    // This column is not right aligned, so the sheet export knows it as an amount only by its
    // header; renaming it would turn its cells into plain text there.
    c.push_back({QStringLiteral("Total"), -1, false});
    return c;
}

namespace {

// The texts of amounts, made once per amount: a school has few distinct fee amounts.
class AmountTexts {
public:
    // The reference points into the hash, and a later insert may move the entries, so take a copy
    // before asking for the next amount.
    const QString &plain(double v)
    {
        auto it = m_plain.constFind(v);
        if (it == m_plain.constEnd())
            it = m_plain.insert(v, plainNumber(v));
        return it.value();
    }

private:
    QHash<double, QString> m_plain;
};

// A head or transport without an amount leaves its cell empty and adds nothing to the total, which
// keeps "not charged" apart from an amount of zero. With an old balance of 200, one head at 500,
// another without an amount and transport at 300, the total is 1000.
QStringList feesDuesRow(const ActiveStudent &s, const QString &id, int monthNo, const DuesTables &tables, bool includeOldBalance,
                        double oldBalance, AmountTexts &texts)
{
    QStringList row;
    row.reserve(int(tables.heads.size()) + 10);
    row << id << FeeMonths::name(monthNo) << s.regnNo << s.rollNo << s.name << s.father;
    double total = 0.0;
    if (includeOldBalance) {
        row << fixed2(oldBalance);
        total = oldBalance;
    }
    for (const FeeHead &h : tables.heads) {
        const std::optional<double> a = tables.headAmount(s, h, monthNo);
        row << (a ? texts.plain(*a) : QString());
        if (a)
            total += *a;
    }
    const std::optional<double> t = tables.transport(s, monthNo);
    row << (t ? texts.plain(*t) : QString());
    if (t)
        total += *t;
    // Rounded before the lookup, so that sums differing only by floating-point residue share one
    // text.
    row << texts.plain(Money::roundPaise(total));
    return row;
}

} // namespace

ListTable feesDuesList(Database &db, const FeesDuesFilter &f)
{
    ListTable t;
    t.columns = feesDuesColumns(db, f.includeOldBalance);
    // Without a month there can be no row, so the list returns with its headings before the dues
    // are computed.
    if (f.months.isEmpty())
        return t;
    const DuesTables tables = DuesTables::load(db);
    // The old balances are computed only when their column is shown.
    const SchoolDues::Result dues =
        SchoolDues::compute(db, SchoolDues::MonthDues | SchoolDues::PaidMonths | (f.includeOldBalance ? SchoolDues::OldBalances : 0u));
    QVector<ActiveStudent> students;
    // A class, section or route id of 0 sets no limit; those that are given must all match.
    for (const ActiveStudent &s : loadActiveStudents(db))
        if ((!f.classId || s.classId == f.classId) && (!f.sectionId || s.sectionId == f.sectionId) &&
            (!f.routeId || s.routeId == f.routeId))
            students.push_back(s);
    const double min = leadingNumber(f.minText), max = leadingNumber(f.maxText);
    AmountTexts texts;
    // Runs parallel to students: the id's text is made at a student's first listed month and
    // shared by his later ones.
    QVector<QString> ids(students.size());
    for (int m : f.months) {
        // The month indexes the student's month amounts below, so a number outside 1 to 12 must
        // not get past this point.
        if (m < 1 || m > 12)
            continue;
        for (int i = 0; i < students.size(); ++i) {
            const ActiveStudent &s = students[i];
            const SchoolDues::StudentDues *d = dues.find(s.studentId);
            if (!d || d->paid(m))
                continue;
            // The bounds are held against the month's due alone, not against the row's total: with
            // a minimum of 600, a due of 500 is left out even if an old balance of 300 is shown.
            const double due = d->month[m];
            if (!(due > 0.0) || !withinBounds(due, min, max))
                continue;
            if (ids[i].isEmpty())
                ids[i] = QString::number(s.studentId);
            t.rows.push_back(feesDuesRow(s, ids[i], m, tables, f.includeOldBalance, d->oldBalance, texts));
        }
    }
    // The label goes under "Adm. No."; the sums start at index 6, the first column after the
    // father's name.
    appendTotalsRow(t, 2, 6);
    return t;
}

// --- Unpaid months and defaulters ------------------------------------------------------------------

QVector<UnpaidRow> unpaidMonthRows(Database &db, const QVector<qint64> &classIds, const QVector<int> &months, bool includeOldBalance)
{
    QVector<UnpaidRow> out;
    if (classIds.isEmpty() || months.isEmpty())
        return out;
    const SchoolDues::Result dues =
        SchoolDues::compute(db, SchoolDues::MonthDues | SchoolDues::PaidMonths | (includeOldBalance ? SchoolDues::OldBalances : 0u));
    // Grouping by class once lets the rows follow the order of classIds, then of months, then of
    // the loaded students, without reading the students again for each class.
    QHash<qint64, QVector<ActiveStudent>> byClass;
    for (const ActiveStudent &s : loadActiveStudents(db))
        byClass[s.classId].push_back(s);
    // The old balance belongs to the student, not to a month, so it goes only into his first
    // unpaid row. With 300 brought forward and two unpaid months of 500, the rows hold 800 and
    // 500, and merging them gives 1300; adding it to both would count it twice.
    QSet<qint64> balanceTaken;
    for (qint64 classId : classIds) {
        const auto students = byClass.constFind(classId);
        if (students == byClass.constEnd())
            continue;
        for (int m : months) {
            if (m < 1 || m > 12)
                continue;
            for (const ActiveStudent &s : students.value()) {
                const SchoolDues::StudentDues *d = dues.find(s.studentId);
                if (!d || d->paid(m))
                    continue;
                UnpaidRow r = unpaidRowOf(s, m);
                r.amount = d->month[m];
                if (includeOldBalance && !balanceTaken.contains(s.studentId)) {
                    balanceTaken.insert(s.studentId);
                    r.amount = Money::roundPaise(r.amount + d->oldBalance);
                }
                // Rows with a zero amount are kept here; mergeDefaulters leaves a student out only
                // once his months are added up.
                out.push_back(r);
            }
        }
    }
    return out;
}

QVector<Column> defaulterColumns()
{
    return {{QStringLiteral("ID"), 0, false},        {QStringLiteral("Month"), 1000, false},  {QStringLiteral("Regn No."), 1000, false},
            {QStringLiteral("Roll No."), 1000, false}, {QStringLiteral("Name"), 2000, false},   {QStringLiteral("Father"), 2000, false},
            {QStringLiteral("Class"), 1200, false},    {QStringLiteral("Sec"), 800, false},     {QStringLiteral("Phone"), 1500, false},
            {QStringLiteral("Mobile"), 1800, false},   {QStringLiteral("Pending Amt"), 1500, true}};
}

// Joins the months and amounts of a student's rows, and takes his other fields from the first of
// them. The bounds apply to the joined amount: two months of 400 pass a minimum of 600, though
// neither would alone. They decide only what the list shows, so out.merged still holds the
// students left out of it.
DefaulterMerge mergeDefaulters(const QVector<UnpaidRow> &rows, const QString &minText, const QString &maxText)
{
    // One merged row per student, in the order of his first working row.
    DefaulterMerge out;
    QVector<UnpaidRow> &merged = out.merged;
    // Holds each student's index in merged rather than a pointer, since push_back may move the
    // rows.
    QHash<qint64, int> at;
    for (const UnpaidRow &r : rows) {
        const auto it = at.constFind(r.studentId);
        if (it == at.constEnd()) {
            at.insert(r.studentId, int(merged.size()));
            merged.push_back(r);
            continue;
        }
        UnpaidRow &m = merged[it.value()];
        m.month += QStringLiteral(", ") + r.month;
        m.amount += r.amount;
    }
    // Rounded once after the last addition, so that the test against the bounds, the list's text
    // and the print line start from the same amount.
    for (UnpaidRow &m : merged)
        m.amount = Money::roundPaise(m.amount);

    ListTable &t = out.list;
    t.columns = defaulterColumns();
    const double min = leadingNumber(minText), max = leadingNumber(maxText);
    for (const UnpaidRow &m : merged) {
        if (!(m.amount > 0.0) || !withinBounds(m.amount, min, max))
            continue;
        t.rows.push_back({QString::number(m.studentId), m.month, m.regnNo, m.rollNo, m.name, m.father, m.className, m.section, m.phone,
                          m.mobile, fixed2(m.amount)});
    }
    // Only "Pending Amt", at index 10, is summed; the label goes under "Regn No.".
    appendTotalsRow(t, 2, 10);
    return out;
}

// Gives one print line per merged row, in the same order: N1 takes the student's id, T1 to T9 the
// texts from the months to the mobile number, and N2 the amount as a number. A print layout reads
// the fields by these names, so their order here is part of the agreement.
Reports::PrintLines defaulterLines(const QVector<UnpaidRow> &merged)
{
    static const Reports::PrintColumn n1(QStringLiteral("N1")), n2(QStringLiteral("N2"));
    static const Reports::PrintColumn t[9] = {Reports::PrintColumn(QStringLiteral("T1")), Reports::PrintColumn(QStringLiteral("T2")),
                                              Reports::PrintColumn(QStringLiteral("T3")), Reports::PrintColumn(QStringLiteral("T4")),
                                              Reports::PrintColumn(QStringLiteral("T5")), Reports::PrintColumn(QStringLiteral("T6")),
                                              Reports::PrintColumn(QStringLiteral("T7")), Reports::PrintColumn(QStringLiteral("T8")),
                                              Reports::PrintColumn(QStringLiteral("T9"))};
    Reports::PrintLines lines;
    lines.reserve(merged.size());
    for (const UnpaidRow &m : merged)
        lines.push_back(Reports::PrintLine::of({{n1, m.studentId}, {t[0], m.month}, {t[1], m.regnNo}, {t[2], m.rollNo}, {t[3], m.name},
                                                {t[4], m.father}, {t[5], m.className}, {t[6], m.section}, {t[7], m.phone},
                                                {t[8], m.mobile}, {n2, m.amount}}));
    return lines;
}

void writeDefaulterRows(Database &db, const QVector<UnpaidRow> &merged)
{
    // A list is no save: its working table is the connection's own, as a print's rows are.
    Reports::fillPrintTable(db, QStringLiteral("Printing2"), defaulterLines(merged), {});
}

// Puts the same lines as writeDefaulterRows into a PrintFile of its own, so it needs no Database.
// The connection is closed after the write, before the file is handed over.
std::shared_ptr<Reports::PrintFile> makeDefaulterRows(const QVector<UnpaidRow> &merged)
{
    auto rows = std::make_shared<Reports::PrintFile>(QStringLiteral("Printing2"));
    rows->write(defaulterLines(merged), {});
    rows->closeConnection();
    return rows;
}

ListTable mergeDefaulterRows(Database &db, const QVector<UnpaidRow> &rows, const QString &minText, const QString &maxText)
{
    DefaulterMerge m = mergeDefaulters(rows, minText, maxText);
    writeDefaulterRows(db, m.merged);
    // The list is a member of a local, which a plain return would copy; the move hands its rows
    // over instead.
    return std::move(m.list);
}

// --- Demand register -------------------------------------------------------------------------------

QVector<Column> demandRegisterColumns(Database &db)
{
    // Three fixed columns, then a column per head, transport and the total: demandRegister appends
    // its cells in this order and starts its sums at index 3.
    QVector<Column> c{{QStringLiteral("ID"), 0, false}, {QStringLiteral("Class"), 1000, false}, {QStringLiteral("Sec."), 800, false}};
    for (const FeeHead &h : loadFeeHeads(db))
        c.push_back({h.name, 1200, true});
    c.push_back({QStringLiteral("Transport"), 1200, true});
    c.push_back({QStringLiteral("Total"), 1200, true});
    return c;
}

ListTable demandRegister(Database &db, int monthNo)
{
    ListTable t;
    t.columns = demandRegisterColumns(db);
    const DuesTables tables = DuesTables::load(db);
    const int heads = int(tables.heads.size());

    // What each class and section comes to, per head and for transport, in one pass over the students.
    struct Sums {
        // Parallel to tables.heads: entry k is the sum for head k.
        QVector<double> head;
        double transport = 0.0;
    };
    QHash<QPair<qint64, qint64>, Sums> sums;
    for (const ActiveStudent &s : loadActiveStudents(db)) {
        Sums &sum = sums[{s.classId, s.sectionId}];
        // The hash lookup above makes an entry for a new class and section with an empty vector,
        // which must get its size before it is indexed.
        if (sum.head.isEmpty())
            sum.head.fill(0.0, heads);
        // headDemand takes no month, so the heads are summed whether or not they fall due in this
        // one; the charged test further down decides which sums are shown.
        for (int k = 0; k < heads; ++k)
            if (const std::optional<double> v = tables.headDemand(s, tables.heads[k]))
                sum.head[k] += *v;
        if (const std::optional<double> v = tables.transport(s, monthNo))
            sum.transport += *v;
    }

    const Rows classes = db.query(QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassName"));
    const Rows sections = db.query(QStringLiteral("SELECT SectionID, SectionName FROM Section ORDER BY SectionName"));
    for (const Row &c : classes) {
        // Every class is paired with every section, so a pair without students still gets a row,
        // with zeros for the heads charged in the month.
        for (const Row &sec : sections) {
            const qint64 classId = c.id(QStringLiteral("ClassID")), sectionId = sec.id(QStringLiteral("SectionID"));
            const auto found = sums.constFind({classId, sectionId});
            QStringList row{c.isNull(QStringLiteral("ClassID")) ? QString() : QString::number(classId), c.text(QStringLiteral("ClassName")),
                            sec.text(QStringLiteral("SectionName"))};
            double total = 0.0;
            for (int k = 0; k < heads; ++k) {
                // The range test must come first, because charged is indexed by the month. A head
                // not charged in the month gets an empty cell rather than a zero, and its sum
                // stays out of the total.
                if (monthNo < 1 || monthNo > 12 || !tables.heads[k].charged[monthNo]) {
                    row << QString();
                    continue;
                }
                // Each cell is rounded before it joins the total, so that the row's total agrees
                // with the cells shown beside it.
                const double a = found == sums.constEnd() ? 0.0 : Money::roundPaise(found->head[k]);
                row << plainNumber(a);
                total += a;
            }
            const double tr = found == sums.constEnd() ? 0.0 : Money::roundPaise(found->transport);
            row << plainNumber(tr) << plainNumber(total + tr);
            t.rows.push_back(row);
        }
    }
    appendTotalsRow(t, 2, 3);
    return t;
}

// --- Yearly fees receivable ------------------------------------------------------------------------

QVector<Column> receivableColumns()
{
    return {{QStringLiteral("ID"), 0, false},          {QStringLiteral("Regn No."), 1000, false},
            {QStringLiteral("Name"), 3000, false},       {QStringLiteral("Father"), 2000, false},
            {QStringLiteral("Total Fees"), 2000, true},  {QStringLiteral("Concession"), 2000, true},
            {QStringLiteral("Fees Received"), 2000, true}, {QStringLiteral("Balance"), 2000, true}};
}

ListTable feesReceivableList(Database &db, qint64 classId, qint64 categoryId)
{
    ListTable t;
    t.columns = receivableColumns();
    // The students of the class and category, the sums of their receipts and the plans of the class and
    // category: three queries, whatever the number of students.
    const QVector<ActiveStudent> students = loadActiveStudents(db, classId, categoryId);
    if (!students.isEmpty()) {
        const QHash<qint64, ReceiptSums> receipts = loadReceiptSums(db, classId, categoryId);
        const YearlyPlans plans = YearlyPlans::load(db, classId, categoryId);
        for (const ActiveStudent &s : students) {
            // A student without receipts is not in the hash, and value() then gives a default
            // ReceiptSums instead of failing.
            const ReceiptSums r = receipts.value(s.studentId);
            const double fees = plans.receivable(s);
            // The balance is what is receivable less concession and receipts: 12000 with 1000
            // conceded and 7000 received leaves 4000. It is not held at zero, so a student who has
            // paid more than his plan shows a negative balance, which also lowers the column's
            // total.
            t.rows.push_back({QString::number(s.studentId), s.regnNo, s.firstName, s.father, plainNumber(fees), plainNumber(r.concession),
                              plainNumber(r.received), plainNumber(fees - r.concession - r.received)});
        }
    }
    // The label goes under "Father", and the four amount columns from index 4 on are summed.
    appendTotalsRow(t, 3, 4);
    return t;
}

// --- Balance fees ----------------------------------------------------------------------------------

QVector<Column> balanceColumns()
{
    return {{QStringLiteral("StudentID"), 0, false}, {QStringLiteral("Name"), 4000, false},    {QStringLiteral("Father"), 2000, false},
            {QStringLiteral("Mobile"), 2000, false},   {QStringLiteral("Class"), 1000, false},   {QStringLiteral("Section"), 1000, false},
            {QStringLiteral("Adm. No"), 1500, false},  {QStringLiteral("Roll No."), 1500, false}, {QStringLiteral("Balance"), 1500, true}};
}

BalanceList balanceFeesList(Database &db, const BalanceSearch &search)
{
    BalanceList out;
    out.table.columns = balanceColumns();
    // Each box's text must begin its field; a field without a value matches no box.
    QStringList where;
    // Must stay the first parameter: it belongs to the OT1 placeholder, which stands before the
    // conditions of the boxes in the query, and the boxes append theirs after it.
    QVariantList params{QStringLiteral("Discontinued")};
    const std::pair<const char *, const QString *> boxes[] = {{"ClassName", &search.className}, {"RegnNo", &search.regnNo},
                                                              {"RouteName", &search.route},     {"FirstName", &search.name},
                                                              {"RollNo", &search.rollNo},       {"SectionName", &search.section}};
    for (const auto &[column, typed] : boxes)
        SearchClause(QLatin1String(column), *typed, SearchClause::NeverMatches).addTo(where, params);
    // The old balances first, then the students found, read straight from the engine: most have nothing
    // brought forward, and only the texts of those listed are made.
    const SchoolDues::Result dues = SchoolDues::compute(db, SchoolDues::OldBalances);
    // The loop reads the fields by their position in this SELECT, so a change in its order must be
    // followed there.
    EngineQuery found(db,
                      QStringLiteral("SELECT StudentID, FirstName, LastName, FName, Phone1, ClassName, SectionName, RegnNo, RollNo FROM Student "
                                     "WHERE (OT1 <> ?) AND (") +
                          where.join(QStringLiteral(" AND ")) + QStringLiteral(") ORDER BY ClassName, SectionName, RegnNo, StudentID"),
                      params);
    while (found.next()) {
        const qint64 id = found.id(0);
        const double balance = dues.oldBalance(id);
        // Students with nothing brought forward, or with a negative balance, are neither listed
        // nor counted in the total.
        if (!(balance > 0.0))
            continue;
        out.table.rows.push_back({QString::number(id), found.text(1) + QLatin1Char(' ') + found.text(2), found.text(3), found.text(4),
                                  found.text(5), found.text(6), found.text(7), found.text(8), Money::text(Money::paiseHalfEven(balance))});
        out.total += balance;
    }
    // The total adds up the balances as computed, not their cell texts, and is rounded once here,
    // before its grouped text is made.
    out.total = Money::roundPaise(out.total);
    out.totalText = grouped2(out.total);
    return out;
}

} // namespace Dues
