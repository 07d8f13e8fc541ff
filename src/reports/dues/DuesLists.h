#pragma once
// The dues lists of the school office: what the students still owe, as the five dues windows show it.
// Each list is worked out for the whole school in one pass (the whole-school dues of core and a few
// whole-table queries), and comes back as the texts the window shows, row by row, with the totals row
// last. The windows only put these texts into their lists; the spreadsheet export reads them back.
//
//   - fees dues of chosen months, class, section and route (one row per student and unpaid month);
//   - the unpaid-month rows of chosen classes and months, merged into the defaulters list;
//   - the demand register of one month (one row per class and section);
//   - the fees receivable of a class and category for the whole year;
//   - the balance fees list found by six typed prefixes.
//
// Money: amounts are sums of paise; a plain amount shows as 1500 or 1234.5, a total as "0.00".
// Students: only active ones count, those whose status is set and is not "Discontinued".
#include "Database.h"
#include "Numbers.h"
#include "PrintTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Dues {

// --- Numbers in texts ------------------------------------------------------------------------------
// The number a text starts with (Numbers.h): "1,000" reads as 1, "abc" as 0.
using Numbers::leadingNumber;
// An amount rounded to paise and written plainly (Numbers.h): "1500", "1234.5", "-12.25".
QString plainNumber(double amount);
// An amount with two decimals ("2000.00").
QString fixed2(double amount);
// An amount with grouping and two decimals ("12,345.60").
QString grouped2(double amount);

// The text of the totals row's label cell: five blanks, then Totals.
inline const char *kTotalsLabel = "     Totals";

// --- A list as a window shows it -------------------------------------------------------------------
struct Column {
    QString header;
    int widthTwips = -1;    // -1: the list's default width; 0: hidden
    bool rightAligned = false;
};

struct ListTable {
    QVector<Column> columns;
    QVector<QStringList> rows;   // one text per column; the first column holds the row's id
    bool hasTotals = false;      // the last row is the totals row
    int studentRows() const { return int(rows.size()) - (hasTotals ? 1 : 0); }
    // The index of the column with this header, or -1.
    int column(const QString &header) const;
    const QString &cell(int row, const QString &header) const;
};

// The totals row, added only to a list with rows: the label in `labelColumn`, and in every column from
// `firstAmount` to `lastAmount` (-1: the last column) the sum of the numbers its cells start with, "0.00".
void appendTotalsRow(ListTable &t, int labelColumn, int firstAmount, int lastAmount = -1);
// The bounds of a listed amount, both inclusive; 0 stands for no bound.
bool withinBounds(double value, double min, double max);

// --- Fees dues of chosen months --------------------------------------------------------------------
struct FeesDuesFilter {
    qint64 classId = 0;     // 0: every class
    qint64 sectionId = 0;   // 0: every section
    qint64 routeId = 0;     // 0: every route
    QVector<int> months;    // calendar month numbers of the ticked months, in the list's order (April first)
    QString minText;        // lower bound of the month due as typed; 0 or empty: none
    QString maxText;        // upper bound; 0 or empty: none
    bool includeOldBalance = false;
};

// The headers of the fees dues list: ID, Month, Adm. No., Roll No., Name, Father, [Old Bal.], one per fee
// head (by name), Transport, Total.
QVector<Column> feesDuesColumns(Database &db, bool includeOldBalance);
// One row per ticked month and active student of the filters without a receipt line for that month whose
// month due is above 0 and within the bounds; months in the given order, students by id. Each row shows
// every fee head's amount for the month (empty when the head is not charged), the transport and the
// total; with the old balance, the student's old balance on each of his rows and in each row's total.
ListTable feesDuesList(Database &db, const FeesDuesFilter &filter);

// --- Unpaid months and defaulters ------------------------------------------------------------------
struct UnpaidRow {
    qint64 studentId = 0;
    QString month;          // "Jan" .. "Dec"
    QString regnNo, rollNo, name, father, className, section, phone, mobile;
    double amount = 0.0;    // the month due (and, on the student's first row, his old balance)
};

// One row per ticked class (in the given order), ticked month (in the given order) and active student of
// the class without a receipt line for that month, students by id. A student who owes nothing for the
// month still gets his row. With `includeOldBalance` the student's old balance enters the amount of his
// first row only, so that it counts once in his merged pending amount.
QVector<UnpaidRow> unpaidMonthRows(Database &db, const QVector<qint64> &classIds, const QVector<int> &months,
                                   bool includeOldBalance);

// The headers of the defaulters list (and of its working rows).
QVector<Column> defaulterColumns();
// The working rows merged per student, in the order of his first working row (months joined by ", ",
// amounts summed and rounded to paise), and the list of those whose sum is above 0 and within the typed
// bounds, with a totals row. Reads no database: a list's task works it out on its own thread.
struct DefaulterMerge {
    QVector<UnpaidRow> merged;   // one per student, listed or not: the rows of Printing2
    ListTable list;
};
DefaulterMerge mergeDefaulters(const QVector<UnpaidRow> &rows, const QString &minText, const QString &maxText);
// The merged rows as the lines of Printing2: N1 the student, T1 his months, T2 to T9 his fields, N2 the sum.
Reports::PrintLines defaulterLines(const QVector<UnpaidRow> &merged);
// Writes the merged rows to the scratch table Printing2 of the connection's own print tables, as a print's
// rows are written (Reports::fillPrintTable: no lock on the school, no gate of its saves; the previous rows go).
// Throws DbError; on a failure Printing2 keeps its previous rows.
void writeDefaulterRows(Database &db, const QVector<UnpaidRow> &merged);
// The same in two steps, for a list's task: the rows written into a Printing2 of their own (on the calling
// thread, its connection closed again), which Reports::PrintFile::putInPlace then makes the Printing2 of the
// school's connection, on that connection's thread, without writing them again.
std::shared_ptr<Reports::PrintFile> makeDefaulterRows(const QVector<UnpaidRow> &merged);
// Both: merges the working rows, writes them to Printing2 and returns the list.
ListTable mergeDefaulterRows(Database &db, const QVector<UnpaidRow> &rows, const QString &minText, const QString &maxText);

// --- Demand register -------------------------------------------------------------------------------
// The headers of the register: ID, Class, Sec., one per fee head (by name), Transport, Total.
QVector<Column> demandRegisterColumns(Database &db);
// One row per class (by name) and section (by name), every pair whether it has students or not: for each
// fee head charged in `monthNo`, what the plans charge the active students of the class and section less
// their concession amounts on the head; the transport of the month; the total; then the totals row.
// Receipts play no part. The columns are laid out afresh from the fee heads.
ListTable demandRegister(Database &db, int monthNo);

// --- Yearly fees receivable ------------------------------------------------------------------------
QVector<Column> receivableColumns();
// The active students of the class and category, by id: the year's fees by the plans (concessions not
// applied), the concession and the amount received on all their receipts, and the balance.
ListTable feesReceivableList(Database &db, qint64 classId, qint64 categoryId);

// --- Balance fees ----------------------------------------------------------------------------------
// The six search boxes: each text must begin the field (without regard to case); an empty box still asks
// for a value in its field.
struct BalanceSearch {
    QString className, section, rollNo, regnNo, route, name;
};
struct BalanceList {
    ListTable table;        // no totals row: the total stands in its own box
    double total = 0.0;     // the sum of the listed balances
    QString totalText;      // the total as shown, "#,##0.00"
};
QVector<Column> balanceColumns();
// The active students found by the search, by class, section and admission number, whose balance brought
// forward is above 0.
BalanceList balanceFeesList(Database &db, const BalanceSearch &search);

} // namespace Dues
