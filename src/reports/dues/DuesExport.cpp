#include "DuesExport.h"

namespace Dues {

namespace {

using SpreadsheetExport::Sheet;

// Amount columns are written as numbers where their texts read as numbers.
bool isAmountColumn(const Column &c) { return c.rightAligned || c.header == QLatin1String("Total"); }

// The list's columns 2 to N from sheet column `firstCol` on, its rows from sheet row 4.
void putRows(Sheet &s, const ListTable &list, int firstCol, bool boldTotals, const Reports::Progress &progress)
{
    for (int r = 0; r < list.rows.size(); ++r) {
        SpreadsheetExport::followRows(progress, r, list.rows.size());
        const bool totals = boldTotals && list.hasTotals && r == list.rows.size() - 1;
        for (int k = 1; k < list.columns.size(); ++k) {
            const QString text = list.rows[r].value(k);
            if (isAmountColumn(list.columns[k]))
                s.setAmountText(r + 4, firstCol + k - 1, text, totals);
            else
                s.setText(r + 4, firstCol + k - 1, text, totals);
        }
    }
}

// The layout of the fees dues and receivable forms below their title. On paper the title (in the
// page heading when the sheet is wider than a page) and the captions of rows 2 and 3 head every page,
// and the first `keyColumns` columns (the serial number up to the student's name) every page across,
// or only the first `namingColumns` of them where that saves pages across.
Sheet formSheet(const ListTable &list, const QString &title, const QString &a2, int keyColumns, int namingColumns,
                const Reports::Progress &progress)
{
    Sheet s;
    s.setHeading(1, 3, title, true);
    s.setText(2, 1, a2, true);
    for (int k = 1; k < list.columns.size(); ++k)
        s.setText(2, k + 1, list.columns[k].header, true);
    if (list.columns.size() > 1)
        s.setText(3, 2, list.columns[1].header, true);
    // Serial numbers for every row but the totals row.
    const int serials = list.hasTotals ? int(list.rows.size()) - 1 : int(list.rows.size());
    for (int r = 1; r <= serials; ++r)
        s.setNumber(r + 3, 1, r);
    putRows(s, list, 2, true, progress);
    s.setPrintSetup({title, 1, false, 3, keyColumns, namingColumns});
    return s;
}

// A title in pieces over row 1, the captions in row 3: on paper the whole title heads every page and
// the captions repeat; the first `keyColumns` columns (at the least `namingColumns`) repeat across when it
// is wider than a page.
Sheet plainSheet(const ListTable &list, const QStringList &titleCells, int keyColumns, int namingColumns, const Reports::Progress &progress)
{
    Sheet s;
    s.setAllBold(true);
    for (int i = 0; i < titleCells.size(); ++i)
        s.setText(1, i + 1, titleCells[i]);
    for (int k = 1; k < list.columns.size(); ++k)
        s.setText(3, k, list.columns[k].header);
    putRows(s, list, 1, false, progress);
    s.setPrintSetup({SpreadsheetExport::joinedTitle(titleCells), 2, true, 3, keyColumns, namingColumns});
    return s;
}

} // namespace

QString tickedMonthsText(const QStringList &tickedMonths)
{
    QString out;
    for (const QString &m : tickedMonths)
        out += m + QStringLiteral(", ");
    return out;
}

Sheet feesDuesSheet(const ListTable &list, const QString &classText, const QStringList &tickedMonths, const Reports::Progress &progress)
{
    return formSheet(list,
                     QStringLiteral("FEES DUES REPORT FOR THE CLASS : ") + classText + QStringLiteral("   FOR THE MONTH OF ") +
                         tickedMonthsText(tickedMonths),
                     QStringLiteral("Fees -->"), 5, 3, progress);   // serial, month, adm. no., roll no., name
}

Sheet receivableSheet(const ListTable &list, const QString &classText, const Reports::Progress &progress)
{
    return formSheet(list, QStringLiteral("FEES RECEIVABLE REPORT FOR THE CLASS : ") + classText + QLatin1Char(' '), QString(), 3, 2, progress);   // serial, regn no., name
}

Sheet demandRegisterSheet(const ListTable &list, const QString &monthText, const Reports::Progress &progress)
{
    return plainSheet(list, {QStringLiteral("DEMAND"), QStringLiteral("REGISTER"), QStringLiteral("FOR THE "), QStringLiteral("MONTH "),
                             QStringLiteral(" OF "), monthText},
                      2, 2, progress);   // class and section
}

Sheet defaultersSheet(const ListTable &list, const Reports::Progress &progress)
{
    return plainSheet(list, {QStringLiteral("DEFAULTERS "), QStringLiteral("LIST")}, 4, 2, progress);   // months, regn no., roll no., name
}

} // namespace Dues
