/*
 * Runs the monthly fees summary window. OK or a change in the search box reads the table for the
 * chosen text and dates, fills the list and keeps the same result in m_list. Print works from
 * m_list and not from the inputs, so it prints what was last listed even if the dates have been
 * changed since.
 */
#include "frmFeesMonthlySummary.h"
#include "AppState.h"
#include "FeeArithmetic.h"
#include "MonthlySummary.h"
#include "ReportHandOff.h"
#include "SummaryPrint.h"
#include "FormKit.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

frmFeesMonthlySummary::frmFeesMonthlySummary(QWidget *parent)
    : ReportWindowFrame(QStringLiteral("frmFeesMonthlySummary"), QStringLiteral("FEES MONTHLY SUMMARY"), parent)
{
    makeLabel(QStringLiteral("lblFeesHead"), QStringLiteral("Fees Head"), 120, 640, 900, 255);
    txtSearch = makeTextBox(QStringLiteral("txtSearch"), 1050, 600, 2600, 315);
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 3900, 640, 500, 255);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 4400, 600, 1600, 315);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 6200, 640, 300, 255);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 6500, 600, 1600, 315);
    makeStandardButtons(8400, 560);
    lv1 = makeList(QStringLiteral("lv1"), 120, 1100, 15000, 6600);
    // The FeesID column has width 0: it stays in the list so that the columns line up with the
    // cells from rowTexts.
    QVector<ListColumn> columns{{QStringLiteral("FeesID"), 0}, {QStringLiteral("Fees Head"), 2000}};
    for (const QString &m : FeeMonths::names() + QStringList{QStringLiteral("Total")})
        columns.push_back({m, 1200, Qt::AlignRight});
    setListColumns(lv1, columns);
    setFixedSize(tw(15360), tw(7900));
    // The search box and the pickers keep their own colours here.
    finishLoading(InputColours::No);

    // Connected last, so that text set while the window is being built starts no reading. The date
    // pickers are not connected: a new date takes effect with the next OK or change of text.
    connect(cmdOK, &CommandButton::clicked, this, &frmFeesMonthlySummary::FillMonthlySummary);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmFeesMonthlySummary::FillMonthlySummary);
    connect(cmdPrint, &CommandButton::clicked, this, &frmFeesMonthlySummary::Print);
}

void frmFeesMonthlySummary::FillMonthlySummary()
{
    // The list shows either a complete summary or nothing: a failed query leaves it empty, a read the clerk
    // stopped leaves it as it was.
    bool stopped = false;
    const bool listed = trappedSearch({txtSearch}, [&] {
        // The reading function carries copies of the text and dates, so it touches no widget.
        std::optional<Summary::SummaryList> list =
            readRows([typed = txtSearch->text(), from = dtpFromDate->date(), to = dtpToDate->date()](Database &school) {
                return Summary::monthlySummaryList(Summary::monthlySummary(school, typed, from, to));
            });
        // Leaves before the list or m_list is touched; the flag lets the code below tell a stopped
        // read from a failed one.
        if (!list) {
            stopped = true;
            return;
        }
        QList<QTreeWidgetItem *> rows;
        for (const Summary::SummaryRow &row : list->rows)
            rows << newListRow(lv1, Summary::rowTexts(row), row.key ? QVariant(*row.key) : QVariant());
        fillList(lv1, rows);
        // Moved only after the rows have been made from it, and after fillList, so m_list changes
        // last.
        m_list = std::move(*list);
    });
    if (stopped)
        return;
    if (!listed) {
        lv1->clear();
        m_list = {};
        listFilled(lv1);
    }
}

void frmFeesMonthlySummary::Print()
{
    // A filled list holds at least its totals row, so this holds printing back only before the
    // first filling or after a failed one.
    if (m_list.isEmpty())
        return;
    trappedVendor([&] {
        ShowCompiledReport(rptFeesMonthlySummary, Reports::linesOf(m_list, Summary::monthlySummaryPrintLines), Summary::monthlySummaryTitle());
    });
}
