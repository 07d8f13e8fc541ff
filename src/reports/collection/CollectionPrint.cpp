#include "CollectionPrint.h"
#include "AppState.h"
#include "ReportText.h"

#include "ReportHandOff.h"

namespace CollectionPrint {

namespace {
QString at(const QStringList &row, int i) { return i < row.size() ? row[i] : QString(); }
double value(const QString &text) { return double(ReportText::paise(text)) / 100.0; }
} // namespace

QVector<PrintRow> classReportRows(const QVector<QStringList> &list, const QString &count)
{
    QVector<PrintRow> out;
    out.reserve(list.size());
    // List column -> print column; T4 and T14 stay empty.
    static const int cols[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    static const char *names[] = {"T1", "T2", "T3", "T5", "T6", "T7", "T8", "T9", "T10", "T11", "T12", "T13"};
    for (const QStringList &r : list) {
        PrintRow p;
        p.push_back({QStringLiteral("N1"), double(ReportText::leadingInteger(at(r, 0)))});
        for (int k = 0; k < 12; ++k)
            p.push_back({QString::fromLatin1(names[k]), at(r, cols[k])});
        p.push_back({QStringLiteral("T15"), count});
        out.push_back(p);
    }
    return out;
}

QString feesRegisterTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("FEES REGISTER FROM ") + ReportText::date(from) + QStringLiteral(" TO ") + ReportText::date(to);
}

QVector<PrintRow> feesRegisterRows(const QVector<QStringList> &list, const QStringList &totals)
{
    QVector<PrintRow> out;
    out.reserve(list.size());
    // The roll number goes to T17, the columns after it to T4 .. T8.
    static const char *textCols[] = {"T1", "T2", "T3", "T17", "T4", "T5", "T6", "T7", "T8"};
    int n = 0;
    for (const QStringList &r : list) {
        PrintRow p;
        p.push_back({QStringLiteral("N1"), double(++n)});
        for (int k = 0; k < 9; ++k)
            p.push_back({QString::fromLatin1(textCols[k]), at(r, 1 + k)});
        for (int k = 0; k < 6; ++k)
            p.push_back({QStringLiteral("N%1").arg(2 + k), value(at(r, 10 + k))});
        for (int k = 0; k < 4; ++k)
            p.push_back({QStringLiteral("T%1").arg(12 + k), at(totals, k)});
        out.push_back(p);
    }
    return out;
}

QVector<PrintRow> feesCardRows(const QVector<QStringList> &grid, const QVector<QStringList> &receipts)
{
    QStringList texts(10);
    for (const QStringList &r : receipts)
        for (int k = 0; k < 10; ++k)
            texts[k] += at(r, k + 1) + QLatin1Char('\r');
    QVector<PrintRow> out;
    out.reserve(grid.size());
    for (const QStringList &g : grid) {
        PrintRow p;
        p.push_back({QStringLiteral("N1"), double(ReportText::leadingInteger(at(g, 0)))});
        for (int k = 0; k < 14; ++k)
            p.push_back({QStringLiteral("T%1").arg(1 + k), at(g, 1 + k)});
        for (int k = 0; k < 10; ++k)
            p.push_back({QStringLiteral("M%1").arg(1 + k), texts[k]});
        out.push_back(p);
    }
    return out;
}

namespace {
Reports::PrintLines lines(const QVector<PrintRow> &rows)
{
    Reports::PrintLines out;
    out.reserve(rows.size());
    for (const PrintRow &r : rows) {
        Reports::PrintLine l;
        for (const auto &c : r)
            l.set(c.first, c.second);
        out.push_back(l);
    }
    return out;
}

bool handOff(ReportKind kind, const QVector<PrintRow> &rows, const QString &title)
{
    if (rows.isEmpty())
        return false;
    return ShowCompiledReport(kind, lines(rows), title, Reports::Heading::Company);
}
} // namespace

bool printClassReport(const QVector<QStringList> &list, const QString &count)
{
    return handOff(rptClassReport, classReportRows(list, count), QString());
}

bool printFeesRegister(const QVector<QStringList> &list, const QStringList &totals, const QDate &from, const QDate &to)
{
    return handOff(rptFeesRegister, feesRegisterRows(list, totals), feesRegisterTitle(from, to));
}

bool printFeesCard(const QVector<QStringList> &grid, const QVector<QStringList> &receipts, const FeesCard::Student &student)
{
    return handOff(rptFeesCard, feesCardRows(grid, receipts), FeesCard::printTitle(student));
}

} // namespace CollectionPrint
