#include "frmFeesSummary.h"
#include "AppState.h"
#include "FeesSummary.h"
#include "InputHelpers.h"
#include "Kind27Rows.h"
#include "ReportHandOff.h"
#include "FormKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

frmFeesSummary::frmFeesSummary(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmFeesSummary"), QStringLiteral("FEES SUMMARY"), parent)
{
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 640, 500, 255);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 650, 600, 1600, 315);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2400, 640, 300, 255);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2700, 600, 1600, 315);
    makeLabel(QStringLiteral("lblSection"), QStringLiteral("Section"), 4500, 640, 700, 255);
    cboSectionName = makeComboList(QStringLiteral("cboSectionName"), {}, 5250, 600, 1500, 315);
    chkShowOldBalance = makeCheckBox(QStringLiteral("chkShowOldBalance"), QStringLiteral("&Show Old Balance"), 7000, 620, 2000, 285);
    makeLabel(QStringLiteral("lblFeesHead"), QStringLiteral("Fees Head"), 120, 1080, 900, 255);
    txtSearch = makeTextBox(QStringLiteral("txtSearch"), 1050, 1040, 2600, 315);
    makeLabel(QStringLiteral("lblClass"), QStringLiteral("Class"), 3900, 1080, 500, 255);
    txtSearch1 = makeTextBox(QStringLiteral("txtSearch1"), 4450, 1040, 2300, 315);
    makeStandardButtons(7000, 1000);
    lv1 = makeList(QStringLiteral("lv1"), 120, 1550, 15000, 6200);
    // The columns follow the fee heads of the period: none until OK lays them out.
    setListColumns(lv1, {});
    setFixedSize(tw(15360), tw(7950));
    finishLoading(InputColours::Yes);
    // "N.A." (all sections) first, then the sections.
    FillCombo(cboSectionName, PickLists::sectionsAsStored, true);
    cboSectionName->setCurrentIndex(0);

    connect(cmdOK, &CommandButton::clicked, this, [this] { FillSummary(chkShowOldBalance->isChecked()); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { FillSummary(false); });
    connect(txtSearch1, &QLineEdit::textChanged, this, [this] { FillSummary(false); });
    connect(cmdPrint, &CommandButton::clicked, this, &frmFeesSummary::Print);
}

void frmFeesSummary::FillSummary(bool oldBalance)
{
    // Columns and rows are built together from one result: a failure leaves an empty list under no
    // stale headings; a read the clerk stopped leaves the list as it was.
    Summary::FeesSummaryChoice choice;
    choice.from = dtpFromDate->date();
    choice.to = dtpToDate->date();
    // "N.A." means every section; a section chosen means exactly that one.
    if (cboSectionName->currentIndex() > 0)
        choice.section = cboSectionName->currentText();
    choice.feesTyped = txtSearch->text();
    choice.classTyped = txtSearch1->text();
    bool stopped = false;
    const bool listed = trappedSearch({txtSearch, txtSearch1}, [&] {
        std::optional<Summary::SummaryList> read = readRows([choice, oldBalance](Database &school) {
            return Summary::feesSummaryList(Summary::feesSummary(school, choice), oldBalance);
        });
        if (!read) {
            stopped = true;
            return;
        }
        Summary::SummaryList &list = *read;
        QVector<ListColumn> columns;
        const int n = int(list.headers.size());
        for (int c = 0; c < n; ++c) {
            ListColumn col{list.headers[c], 1500, Qt::AlignRight};
            if (c == 0)
                col = {list.headers[c], 0};
            else if (c == 1)
                col = {list.headers[c], 2500};
            else if (c == n - 1 || (oldBalance && c == 2))
                col.alignment = Qt::AlignLeft;   // the last column and "Old Bal." read from the left
            columns.push_back(col);
        }
        setListColumns(lv1, columns);
        QList<QTreeWidgetItem *> rows;
        for (const Summary::SummaryRow &row : list.rows)
            rows << newListRow(lv1, Summary::rowTexts(row), row.key ? QVariant(*row.key) : QVariant());
        lv1->addTopLevelItems(rows);
        m_list = std::move(list);
        m_from = choice.from;
        m_to = choice.to;
    });
    if (stopped)
        return;
    if (!listed) {
        lv1->clear();
        m_list = {};
    }
    if (m_list.isEmpty())
        setListColumns(lv1, {});
    listFilled(lv1);
}

void frmFeesSummary::Print()
{
    if (m_list.isEmpty())
        return;
    trappedVendor([&] {
        // The receipt numbers read and the lines made in the print's task, from a copy of the list shown.
        ShowCompiledReport(rptFeesSummary, Reports::LinesMaker([list = m_list, from = m_from, to = m_to](Database &school, const Reports::Progress &progress) {
                               return Summary::kind27Rows(list, Summary::receiptNumberRange(school, from, to), progress);
                           }),
                           Summary::feesSummaryTitle(m_from, m_to), Reports::Heading::Company, Reports::WhenEmpty::ShowEmptyReport);
    });
}
