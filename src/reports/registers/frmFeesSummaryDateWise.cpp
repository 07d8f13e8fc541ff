/*
 * Shows fee totals by day for a period, narrowed to the fee heads matching the search text, and
 * prints them as a cross table. OK and typing lead to the same load, which replaces the list and
 * remembers the result with its dates. Printing uses those remembered values, so it does nothing
 * until a load has succeeded.
 */
#include "frmFeesSummaryDateWise.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "RegisterPrints.h"

#include <QDateEdit>
#include <QLineEdit>

using namespace Registers;

frmFeesSummaryDateWise::frmFeesSummaryDateWise()
    : ReportWindowFrame(QStringLiteral("frmFeesSummaryDateWise"), QStringLiteral("FEES SUMMARY - DATE WISE"))
{
    resize(tw(15210), tw(8115));
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 640, 500, 285);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 650, 600, 1500, 330);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2300, 640, 350, 285);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2650, 600, 1500, 330);
    makeLabel(QStringLiteral("lblSearch"), QStringLiteral("Search Fees Head"), 4400, 640, 1500, 285);
    txtSearch = makeTextBox(QStringLiteral("txtSearch"), 5900, 600, 2400, 330, 50);
    makeStandardButtons(8600, 560);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1100, 14970, 6800);
    finishLoading(InputColours::Yes);
    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadDateWise(); });
    // Connected after the controls are built, so setting up the window starts no query.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { LoadDateWise(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { PrintDateWise(); });
}

void frmFeesSummaryDateWise::LoadDateWise()
{
    trappedSearch({txtSearch}, [this] {
        const QDate from = dtpFromDate->date(), to = dtpToDate->date();
        std::optional<DateWiseSummary> s =
            readRows([from, to, typed = txtSearch->text()](Database &school) { return queryDateWise(school, from, to, typed); });
        // No result leaves the earlier rows and their dates in place.
        if (!s)
            return;
        showTable(lv1, s->list);
        m_shown = std::move(*s);
        m_from = from;
        m_to = to;
        m_filled = true;
    });
}

void frmFeesSummaryDateWise::PrintDateWise()
{
    if (!m_filled)
        return;
    // Column 0, the day, is the label here instead of the default second column.
    trappedVendor([this] { printCrossTable(m_shown.list, dateWiseTitle(m_from, m_to), 0); });
}
