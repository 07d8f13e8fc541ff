/*
 * Makes the print lines of the register and fee reports from lists already computed, and hands
 * them to the report viewer. For each report a lines function maps list cells to T columns and row
 * amounts to N columns, and a print function wraps it for ShowCompiledReport with a title and
 * heading. The receipt book and the cross table take a progress callback and can be stopped
 * midway; the four fee reports go through Reports::linesOf instead. The column mapping differs
 * from report to report, so one cannot be copied to another.
 */
#include "RegisterPrints.h"
#include "ReportHandOff.h"
#include "summary/Kind27Rows.h"

namespace Registers {

Reports::PrintLines receiptBookLines(const ListTable &shown, const Reports::Progress &progress)
{
    Reports::PrintLines lines;
    lines.reserve(shown.rows.size());
    for (int i = 0; i < shown.rows.size(); ++i) {
        // Asks at rows 0, 4096, 8192 and so on, since i & 4095 is zero only at multiples of 4096.
        // A refusal throws, so a partly made set of lines is never returned.
        if (progress && (i & 4095) == 0 && !progress(i, shown.rows.size()))
            throw Reports::Stopped();
        const ListRow &r = shown.rows[i];
        Reports::PrintLine line;
        line.set(QStringLiteral("N1"), i + 1);
        // Starts at column 1, so cell c lands in T c and column 0 is not printed. A row with too
        // few cells gives empty texts, not a failure.
        for (int c = 1; c <= 8; ++c)
            line.set(QStringLiteral("T%1").arg(c), r.cell(c));
        line.set(QStringLiteral("N2"), r.amount(0));
        lines.push_back(line);
    }
    return lines;
}

bool printReceiptBook(const ListTable &shown, const QString &title)
{
    // Captured by value, so refilling the window's list later cannot change the lines being made.
    return ShowCompiledReport(rptReceiptBook, Reports::LinesMaker([shown](Database &, const Reports::Progress &progress) {
                                  return receiptBookLines(shown, progress);
                              }),
                              title, Reports::Heading::CompanyWithDealsIn,
                              Reports::WhenEmpty::ShowEmptyReport);
}

Reports::PrintLines crossTableLines(const ListTable &shown, int labelColumn, const Reports::Progress &progress)
{
    // The list as the shared kind-27 writer takes it: the row's key, its label and the amounts of
    // its cells from the third on (the amounts are a row's last cells).
    Summary::SummaryList list;
    list.headers = shown.captions();
    for (const ListRow &r : shown.rows) {
        Summary::SummaryRow row{r.id, r.cell(labelColumn), {}};
        // Amounts are matched to cells from the right. With 10 cells and 8 amounts the first
        // amount belongs to column 2; with 10 cells and 6 amounts it belongs to column 4, and
        // columns 2 and 3 ask for amounts -2 and -1, which amount() answers with 0.
        const int firstAmountColumn = int(r.cells.size() - r.amounts.size());
        for (int c = 2; c < r.cells.size(); ++c)
            row.paise << Money::paise(r.amount(c - firstAmountColumn));
        list.rows.push_back(row);
    }
    return Summary::kind27Rows(list, QString(), progress);
}

bool printCrossTable(const ListTable &shown, const QString &title, int labelColumn)
{
    // Checked before the viewer is involved, so false here means nothing was printed.
    if (shown.rows.isEmpty())
        return false;
    return ShowCompiledReport(rptFeesSummary, Reports::LinesMaker([shown, labelColumn](Database &, const Reports::Progress &progress) {
                                  return crossTableLines(shown, labelColumn, progress);
                              }),
                              title, Reports::Heading::None,
                              Reports::WhenEmpty::ShowEmptyReport);
}

} // namespace Registers

namespace FeeReports {

using Registers::ListRow;

Reports::PrintLines feesStructureLines(const ListTable &shown)
{
    Reports::PrintLines lines;
    for (const ListRow &r : shown.rows) {
        Reports::PrintLine line;
        // Counts from column 0, so the print column is one higher: cell 0 goes to T1 and cell 5 to
        // T6.
        for (int c = 0; c < 6; ++c)
            line.set(QStringLiteral("T%1").arg(c + 1), r.cell(c));
        lines.push_back(line);
    }
    return lines;
}

bool printFeesStructure(const ListTable &shown, const QString &title)
{
    return ShowCompiledReport(rptFeesStructure, Reports::linesOf(shown, feesStructureLines), title, Reports::Heading::CompanyWithDealsIn);
}

Reports::PrintLines categoryWiseLines(const ListTable &shown)
{
    Reports::PrintLines lines;
    for (const ListRow &r : shown.rows) {
        Reports::PrintLine line;
        for (int c = 0; c < 5; ++c)
            line.set(QStringLiteral("T%1").arg(c + 1), r.cell(c));
        // The numbers carry on after the five texts: amounts 0, 1 and 2 become N5, N6 and N7.
        for (int k = 0; k < 3; ++k)
            line.set(QStringLiteral("N%1").arg(5 + k), r.amount(k));
        lines.push_back(line);
    }
    return lines;
}

bool printCategoryWise(const ListTable &shown, const QString &title)
{
    return ShowCompiledReport(rptCategoryWiseDetails, Reports::linesOf(shown, categoryWiseLines), title, Reports::Heading::CompanyWithDealsIn);
}

Reports::PrintLines headWiseConcessionLines(const ListTable &shown)
{
    // The position is the list column and the entry its print column: list column 2 goes to T17,
    // and column 3 to T3.
    static const char *const columns[] = {"T1", "T2", "T17", "T3", "T4", "T5", "T6", "T7", "T8"};
    Reports::PrintLines lines;
    for (const ListRow &r : shown.rows) {
        Reports::PrintLine line;
        for (int c = 0; c < 9; ++c)
            line.set(QString::fromLatin1(columns[c]), r.cell(c));
        lines.push_back(line);
    }
    return lines;
}

bool printHeadWiseConcession(const ListTable &shown, const QString &title)
{
    return ShowCompiledReport(rptFeesHeadWiseConcession, Reports::linesOf(shown, headWiseConcessionLines), title, Reports::Heading::CompanyWithDealsIn);
}

Reports::PrintLines concessionRegisterLines(const QVector<ListRow> &shown)
{
    // T17 comes fourth here, not third as in the head-wise report. The loop below starts at list
    // column 1, so column 4 goes to T17 and column 9 to T8.
    static const char *const columns[] = {"T1", "T2", "T3", "T17", "T4", "T5", "T6", "T7", "T8"};
    Reports::PrintLines lines;
    for (const ListRow &r : shown) {
        Reports::PrintLine line;
        line.set(QStringLiteral("N1"), r.id);
        for (int c = 1; c <= 9; ++c)
            line.set(QString::fromLatin1(columns[c - 1]), r.cell(c));
        line.set(QStringLiteral("N2"), r.amount(0));
        lines.push_back(line);
    }
    return lines;
}

bool printConcessionRegister(const QVector<ListRow> &shown, const QString &title)
{
    return ShowCompiledReport(rptConcessionRegister, Reports::linesOf(shown, concessionRegisterLines), title, Reports::Heading::Company);
}

} // namespace FeeReports
