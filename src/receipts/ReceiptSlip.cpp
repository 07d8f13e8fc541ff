/*
 * Turns the boxes and grid of a receipt into slip lines, each a list of column and value pairs,
 * and stores them in the Printing table. Fee receipts take one of two forms, a line per ticked
 * head or one with the "One Time" heads summed into a single line; miscellaneous receipts get a
 * line per row. In both fee forms the last grid row is the total row and gets no line of its own.
 * An empty grid gives nullopt, which differs from an empty list, where there was a grid but no
 * line to print. writeSlipTable then replaces the table's contents and lets a callback read them
 * before the commit.
 */
#include "ReceiptSlip.h"
#include "AmountInWords.h"
#include "ReceiptLogic.h"

#include <functional>

namespace Receipts {

namespace {

struct StudentPlace {
    QVariant sectionName, routeName;
};

// Reads the section and route from the student's record, since the slip source is not asked for
// them. It throws when the student is not on file, so building a line fails rather than printing
// blanks.
StudentPlace studentPlace(Database &company, qint64 id)
{
    const auto r = company.first(QStringLiteral("SELECT SectionName, RouteName FROM Student WHERE StudentID = ? ORDER BY rowid"), {id});
    if (!r)
        throw DbError(3021, QStringLiteral("No current record."));
    return {r->value(QStringLiteral("SectionName")), r->value(QStringLiteral("RouteName"))};
}

// The words of an amount box: its number written back as plain text, then in words.
QString wordsOf(const QString &box) { return AmountInWords(plain(readNumber(box))); }

// Each month is followed by a space, the last one too: "Apr May ".
QString monthsText(const QStringList &months)
{
    QString m;
    for (const QString &t : months)
        m += t + QLatin1Char(' ');
    return m;
}

QString amount(const QString &box) { return fixed2(readNumber(box)); }

// The start of a fee slip line: receipt, date, student, class, section, route (when `withRoute`),
// roll number and the months paid.
SlipLine feeHeading(const FeeSlipSource &s, const StudentPlace &p, bool withRoute)
{
    SlipLine l{{QStringLiteral("T1"), s.receiptNo},
               {QStringLiteral("T2"), s.date.toString(QStringLiteral("dd-MM-yyyy"))},
               {QStringLiteral("T3"), s.firstName + QLatin1Char(' ') + s.lastName},
               {QStringLiteral("T4"), s.fatherName},
               {QStringLiteral("T5"), s.className},
               {QStringLiteral("T29"), p.sectionName}};
    if (withRoute)
        l.push_back({QStringLiteral("T30"), p.routeName});
    l.push_back({QStringLiteral("T17"), s.rollNo});
    // With no months ticked the M1 pair is left out altogether, so lines may differ in their
    // columns.
    if (!s.tickedMonths.isEmpty())
        l.push_back({QStringLiteral("M1"), monthsText(s.tickedMonths)});
    return l;
}

// The end of a fee slip line: the receipt's amounts (as the boxes show them, or written again with
// two decimals when `asAmounts`), admission number, the amount received in words and the reason.
SlipLine feeAmounts(const FeeSlipSource &s, bool asAmounts)
{
    // Only the amount columns follow asAmounts: a box holding 1234.5 stays "1234.5" or becomes
    // "1234.50". The words in M7 are made from the number in the box either way.
    const auto shown = [asAmounts](const QString &box) { return asAmounts ? amount(box) : box; };
    return {{QStringLiteral("T8"), shown(s.totalFees)},    {QStringLiteral("T9"), shown(s.lateFees)},
            {QStringLiteral("T10"), shown(s.concessionAmt)}, {QStringLiteral("T11"), shown(s.netFees)},
            {QStringLiteral("T12"), s.regnNo},              {QStringLiteral("M7"), wordsOf(s.receiptAmt)},
            {QStringLiteral("T21"), shown(s.receiptAmt)},   {QStringLiteral("T22"), shown(s.balAmt)},
            {QStringLiteral("T23"), shown(s.oldBalance)},   {QStringLiteral("T24"), s.reason}};
}

// The no-head line of a receipt that pays an old balance alone.
SlipLine noHeadLine(const FeeSlipSource &s, const StudentPlace &p)
{
    // Carries no N1, T6 or T7, as there is no head to number, name or price.
    return feeHeading(s, p, true) + feeAmounts(s, false);
}

// An advance, which is a negative old balance, counts as well, because the test is for anything
// other than zero.
bool wantsNoHeadLine(const FeeSlipSource &s) { return readNumber(s.oldBalance) != 0.0 && readNumber(s.receiptAmt) != 0.0; }

// The lines of a grid with its total row alone (no fee head): the no-head line when an old balance
// is received, else none.
SlipLines totalRowOnlyLines(Database &company, const FeeSlipSource &s)
{
    SlipLines lines;
    if (wantsNoHeadLine(s))
        lines.push_back(noHeadLine(s, studentPlace(company, s.studentId)));
    return lines;
}

} // namespace

std::optional<SlipLines> feeSlipLines(Database &company, const FeeSlipSource &s)
{
    if (s.rows.isEmpty())
        return std::nullopt;
    if (s.rows.size() == 1)
        return totalRowOnlyLines(company, s);
    SlipLines lines;
    // Stops before the total row: four rows give heads at 0, 1 and 2. N1 is the row's place in the
    // grid, so with the second head unticked the lines are numbered 1 and 3.
    for (int i = 0; i + 1 < s.rows.size(); ++i) {
        const SlipGridRow &row = s.rows[i];
        if (!row.ticked)
            continue;
        SlipLine l = feeHeading(s, studentPlace(company, s.studentId), true);
        l += SlipLine{{QStringLiteral("N1"), i + 1}, {QStringLiteral("T6"), row.text}, {QStringLiteral("T7"), row.total}};
        lines.push_back(l + feeAmounts(s, false));
    }
    return lines;
}

std::optional<SlipLines> groupedFeeSlipLines(Database &company, const FeeSlipSource &s)
{
    // Read ahead of the grid checks, so a missing Options row throws even when the grid is empty.
    // OT6 supplies the head text of the grouped line.
    const auto options = company.first(QStringLiteral("SELECT OT6 FROM Options"));
    if (!options)
        throw DbError(3021, QStringLiteral("No current record."));
    if (s.rows.isEmpty())
        return std::nullopt;
    if (s.rows.size() == 1)
        return totalRowOnlyLines(company, s);
    SlipLines lines;
    // The frequency of each ticked head: "One Time" exactly, or anything else (a Null or empty
    // frequency and a head no longer on file included).
    auto oneTime = [&](const SlipGridRow &row) {
        // The transport row has id 0 and no entry to look up in Fees, so it is not grouped.
        if (row.feesId == 0)
            return false;
        const auto f = company.first(QStringLiteral("SELECT FeesFrequency FROM Fees WHERE FeesID = ? ORDER BY rowid"), {row.feesId});
        return f && !f->isNull(QStringLiteral("FeesFrequency")) &&
               f->value(QStringLiteral("FeesFrequency")).toString() == QLatin1String("One Time");
    };
    const int heads = int(s.rows.size()) - 1;
    QVector<bool> once(heads, false);
    // Summed in whole paise so that adding amounts brings no rounding drift: 500.00 and 250.50
    // make 50000 + 25050 = 75050, written as "750.50".
    qint64 oneTimeSum = 0;   // paise
    // The assignment inside the condition is intended: it marks the head in `once`, which the
    // later loop uses to skip it. Unticked heads are not looked up and stay false.
    for (int i = 0; i < heads; ++i)
        if (s.rows[i].ticked && (once[i] = oneTime(s.rows[i])))
            oneTimeSum += Money::paise(readNumber(s.rows[i].total));

    int lineNo = 0;
    // Numbers lines as they are written, so N1 runs without gaps here, unlike the grid positions
    // in feeSlipLines.
    auto line = [&](const QVariant &head, const QString &total, bool withRoute) {
        SlipLine l = feeHeading(s, studentPlace(company, s.studentId), withRoute);
        l += SlipLine{{QStringLiteral("N1"), ++lineNo}, {QStringLiteral("T6"), head}, {QStringLiteral("T7"), total}};
        lines.push_back(l + feeAmounts(s, true));
    };
    // The grouped line comes first and is the only one written with the route column T30. A sum of
    // zero writes no line.
    if (oneTimeSum != 0)
        line(options->value(QStringLiteral("OT6")), fixed2(fromPaise(oneTimeSum)), true);
    for (int i = 0; i < heads; ++i) {
        const SlipGridRow &row = s.rows[i];
        if (!row.ticked || once[i])
            continue;
        const bool transport = row.feesId == 0;
        const qint64 total = Money::paise(readNumber(row.total));
        // A transport row is printed even at 0.00, while another head with a zero total is left
        // out.
        if (transport || total != 0)
            line(row.text, fixed2(fromPaise(total)), false);
    }
    return lines;
}

std::optional<SlipLines> miscSlipLines(const MiscSlipSource &s)
{
    if (s.rows.isEmpty())
        return std::nullopt;
    SlipLines lines;
    // Every row becomes a line, as no total row is set apart here. M7 puts the net fees into
    // words, where the fee slips use the amount received.
    for (int i = 0; i < s.rows.size(); ++i)
        lines.push_back(SlipLine{{QStringLiteral("T1"), s.receiptNo},
                                 {QStringLiteral("T2"), s.date.toString(QStringLiteral("dd-MM-yyyy"))},
                                 {QStringLiteral("T3"), s.firstName + QLatin1Char(' ') + s.lastName},
                                 {QStringLiteral("T4"), s.fatherName},
                                 {QStringLiteral("T5"), s.className},
                                 {QStringLiteral("T17"), s.rollNo},
                                 {QStringLiteral("N1"), i + 1},
                                 {QStringLiteral("T6"), s.rows[i].feesName},
                                 {QStringLiteral("T7"), s.rows[i].amount},
                                 {QStringLiteral("T8"), s.totalFees},
                                 {QStringLiteral("T9"), s.lateFees},
                                 {QStringLiteral("T10"), s.concessionAmt},
                                 {QStringLiteral("T11"), s.netFees},
                                 {QStringLiteral("T12"), s.regnNo},
                                 {QStringLiteral("M7"), wordsOf(s.netFees)},
                                 {QStringLiteral("T21"), s.receiptAmt},
                                 {QStringLiteral("T22"), s.balAmt},
                                 {QStringLiteral("T23"), s.oldBalance}});
    return lines;
}

bool groupOneTimeCharges(Database &company)
{
    // No Options row, a Null, or any text other than exactly "Y" means no grouping.
    const auto r = company.first(QStringLiteral("SELECT OT8 FROM Options"));
    return r && !r->isNull(QStringLiteral("OT8")) && r->value(QStringLiteral("OT8")).toString() == QLatin1String("Y");
}

void writeSlipTable(Database &companies, Database &company, const SlipLines &lines, const std::function<void()> &read)
{
    // The order of these ten columns must match headingColumns below, because the values are
    // fetched by position: CompanyName goes to C1 and DealsIn, the last, to C13.
    const auto c = company.first(QStringLiteral("SELECT CompanyName, Address, Address2, City, Phone, Mobile, Email, TINNo, CSTNo, DealsIn "
                                                "FROM Company"));
    // Without lines the company row is not used, so its absence matters only when there is
    // something to print.
    if (!c && !lines.isEmpty())
        throw DbError(3021, QStringLiteral("No current record."));
    static const QStringList headingColumns{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4"),
                                            QStringLiteral("C5"), QStringLiteral("C6"), QStringLiteral("C7"), QStringLiteral("C8"),
                                            QStringLiteral("C9"), QStringLiteral("C13")};
    Transaction tx(companies);
    // Clears the lines of the previous slip, so the table holds one print at a time.
    companies.exec(QStringLiteral("DELETE FROM Printing"));
    for (const SlipLine &line : lines) {
        QStringList cols;
        QVariantList values;
        for (const auto &[col, value] : line) {
            cols << col;
            values << value;
        }
        for (int i = 0; i < headingColumns.size(); ++i) {
            cols << headingColumns[i];
            values << c->value(i);
        }
        // The statement is built anew for each line because the columns vary, M1 and T30 being
        // optional. Names are joined in the same order as the values, which are bound.
        companies.exec(QStringLiteral("INSERT INTO Printing (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), placeholders(int(cols.size()))),
                       values);
    }
    // Runs before the commit, so the reader finds just the lines written above. If it throws, the
    // commit is not reached.
    if (read)
        read();
    tx.commit();
}

bool receiptOnFile(Database &company, qint64 voucherId)
{
    // Looks for the header row alone; lines in FeesTransaction are not considered.
    return company.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
}

} // namespace Receipts
