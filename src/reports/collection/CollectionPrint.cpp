/*
 * Converts the lists of the collection reports into print-table rows and starts their reports.
 * Each print function refuses an empty list, then gives ShowCompiledReport a maker that holds its
 * own copy of the data and builds the rows when it is called. The class report and the fees card
 * go through handOff, which converts their PrintRow values with printLines, while the fees
 * register builds PrintLines directly.
 */
#include "CollectionPrint.h"
#include "AppState.h"
#include "ReportText.h"

#include "ReportHandOff.h"

#include <vector>

namespace CollectionPrint {

QVector<PrintRow> classReportRows(const QVector<ClassReport::StudentRow> &list)
{
    QVector<PrintRow> out;
    out.reserve(list.size());
    const QString count = QString::number(list.size());
    // List column -> print column; T4 and T14 stay empty.
    static const char *names[] = {"T1", "T2", "T3", "T5", "T6", "T7", "T8", "T9", "T10", "T11", "T12", "T13"};
    for (const ClassReport::StudentRow &r : list) {
        const QStringList texts = ClassReport::rowTexts(r);
        PrintRow p;
        p.push_back({QStringLiteral("N1"), double(r.studentId)});
        // texts[0] is the id, already sent as the number N1, so the texts start at 1. For example,
        // k = 3 puts the student's name, texts[4], into T5.
        for (int k = 0; k < 12; ++k)
            p.push_back({QString::fromLatin1(names[k]), texts[1 + k]});
        p.push_back({QStringLiteral("T15"), count});
        out.push_back(p);
    }
    return out;
}

QString feesRegisterTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("FEES REGISTER FROM ") + ReportText::date(from) + QStringLiteral(" TO ") + ReportText::date(to);
}

Reports::PrintLines feesRegisterLines(const QVector<FeesRegister::Receipt> &list, const FeesRegister::Amounts &totals)
{
    Reports::PrintLines out;
    out.reserve(list.size());
    using Reports::PrintColumn;
    // The roll number goes to T17, the columns after it to T4 .. T8.
    static const char *textCols[] = {"T1", "T2", "T3", "T17", "T4", "T5", "T6", "T7", "T8"};
    const PrintColumn number(QStringLiteral("N1"));
    std::vector<PrintColumn> texts;
    for (const char *c : textCols)
        texts.push_back(PrintColumn(QString::fromLatin1(c)));
    std::vector<PrintColumn> amounts;
    // N1 is the running number, so the six amounts take N2 to N7.
    for (int k = 0; k < 6; ++k)
        amounts.push_back(PrintColumn(QStringLiteral("N%1").arg(2 + k)));
    // The totals are the same on every row: written once.
    std::vector<Reports::PrintLine::Cell> totalCells;
    for (int k = 0; k < 4; ++k)
        totalCells.push_back({PrintColumn(QStringLiteral("T%1").arg(12 + k)), ReportText::amount(totals[k])});
    std::vector<Reports::PrintLine::Cell> cells;
    int n = 0;
    for (const FeesRegister::Receipt &r : list) {
        // The vector is emptied but keeps its storage, so later receipts reuse it; the pointer
        // given to PrintLine::of below is therefore good only until the next turn.
        cells.clear();
        cells.push_back({number, double(++n)});
        // Column 0 of the receipt is skipped: k = 0 reads column 1 into T1, and k = 3 reads column
        // 4 into T17.
        for (int k = 0; k < 9; ++k)
            cells.push_back({texts[k], FeesRegister::cellText(r, 1 + k)});
        // Receipt amounts go out as numbers in rupees, unlike the totals, which go out as
        // formatted text.
        for (int k = 0; k < 6; ++k)
            cells.push_back({amounts[k], Money::rupees(r.amounts[k])});
        for (const Reports::PrintLine::Cell &c : totalCells)
            cells.push_back(c);
        out.push_back(Reports::PrintLine::of(cells.data(), qsizetype(cells.size())));
    }
    return out;
}

QVector<PrintRow> feesCardRows(const QVector<FeesCard::GridRow> &grid, const QVector<FeesCard::ReceiptRow> &receipts)
{
    // One text for each receipt column after the id. An empty cell still adds its carriage return,
    // so the same line in all ten texts belongs to the same receipt: two receipts and a totals row
    // give three lines in each.
    QStringList texts(10);
    for (const FeesCard::ReceiptRow &r : receipts) {
        const QStringList shown = FeesCard::receiptTexts(r);
        for (int k = 0; k < 10; ++k)
            texts[k] += shown[k + 1] + QLatin1Char('\r');
    }
    QVector<PrintRow> out;
    out.reserve(grid.size());
    for (const FeesCard::GridRow &g : grid) {
        const QStringList shown = FeesCard::gridTexts(g);
        PrintRow p;
        p.push_back({QStringLiteral("N1"), double(g.feesId)});
        // shown[0] is the id, so T1 takes the fee head's name, T2 to T13 the months and T14 the
        // row total.
        for (int k = 0; k < 14; ++k)
            p.push_back({QStringLiteral("T%1").arg(1 + k), shown[1 + k]});
        for (int k = 0; k < 10; ++k)
            p.push_back({QStringLiteral("M%1").arg(1 + k), texts[k]});
        out.push_back(p);
    }
    return out;
}

namespace {

// The print of the rows `rows()` makes, made within the print's task off the window's thread.
bool handOff(ReportKind kind, bool empty, std::function<QVector<PrintRow>()> rows, const QString &title)
{
    if (empty)
        return false;
    return ShowCompiledReport(kind, Reports::LinesMaker([rows](Database &, const Reports::Progress &) { return Reports::printLines(rows()); }),
                              title, Reports::Heading::Company);
}
} // namespace

bool printClassReport(const QVector<ClassReport::StudentRow> &list)
{
    // The list is captured by value because the rows are made later, off the window's thread; a
    // reference could outlive the window's list or see it change.
    return handOff(rptClassReport, list.isEmpty(), [list] { return classReportRows(list); }, QString());
}

bool printFeesRegister(const QVector<FeesRegister::Receipt> &list, const FeesRegister::Amounts &totals, const QDate &from,
                       const QDate &to)
{
    if (list.isEmpty())
        return false;
    return ShowCompiledReport(rptFeesRegister,
                              Reports::LinesMaker([list, totals](Database &, const Reports::Progress &) { return feesRegisterLines(list, totals); }),
                              feesRegisterTitle(from, to), Reports::Heading::Company);
}

bool printFeesCard(const QVector<FeesCard::GridRow> &grid, const QVector<FeesCard::ReceiptRow> &receipts,
                   const FeesCard::Student &student)
{
    // Only the grid decides whether there is something to print: with no receipts the card still
    // goes out, its M columns empty.
    return handOff(rptFeesCard, grid.isEmpty(), [grid, receipts] { return feesCardRows(grid, receipts); }, FeesCard::printTitle(student));
}

} // namespace CollectionPrint
