/*
 * Shows the fees day book for a chosen period, then exports it or prints its summary. Loading
 * reads the controls into a filter and a layout, runs the query through readRows, and on success
 * replaces the list, the total and the kept result together. Export and summary work from that
 * kept result and its filter, not from the controls, which the user may have changed since. The
 * summary button depends on both the check box and the layout last loaded, so it is worked out
 * again after either may have changed.
 */
#include "frmFeesDayBook.h"
#include "SearchTrapped.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "DayBookExport.h"
#include "export/ExportAndOpen.h"
#include "RegisterPrints.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace Registers;

frmFeesDayBook::frmFeesDayBook() : ReportWindowFrame(QStringLiteral("frmFeesDayBook"), QStringLiteral("FEES DAY BOOK"))
{
    resize(tw(15210), tw(8115));
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 640, 500, 285);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 650, 600, 1500, 330);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2300, 640, 350, 285);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2650, 600, 1500, 330);
    dtpFromDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    dtpToDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    const char *labels[] = {"Class", "Section", "Adm. No.", "Name", "Route"};
    // On screen the boxes run class, section, admission number, name, route, so the member numbers
    // are out of sequence. The three arrays are read by the same index and must keep the same
    // order.
    QLineEdit **boxes[] = {&txtSearch, &txtSearch4, &txtSearch1, &txtSearch3, &txtSearch2};
    const char *names[] = {"txtSearch", "txtSearch4", "txtSearch1", "txtSearch3", "txtSearch2"};
    for (int i = 0; i < 5; ++i) {
        // Each pair takes 2950 units: the second label starts at 3070, its box runs from 3920 to
        // 5870, and the third label starts at 6020.
        const int left = 120 + i * 2950;
        makeLabel(QStringLiteral("lblSearch%1").arg(i), QString::fromLatin1(labels[i]), left, 1150, 850, 285);
        *boxes[i] = makeTextBox(QString::fromLatin1(names[i]), left + 850, 1110, 1950, 330, 50);
    }
    makeStandardButtons(4400, 560);
    cmdSummary = makeButton(QStringLiteral("cmdSummary"), QStringLiteral("&Summary"), 7400, 560, 1300, 400);
    chkStudentDetails = makeCheckBox(QStringLiteral("chkStudentDetails"), QStringLiteral("Show Student Detail Also"), 8900, 600, 3000, 330);
    chkStudentDetails->setChecked(true);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1560, 14970, 5850);
    ReportWindowFrame::setListColumns(lv1, {{QStringLiteral("VoucherID"), 0}, {QStringLiteral("Date"), 1500}, {QStringLiteral("Rec No"), 1000},
                                            {QStringLiteral("Name"), 3500}, {QStringLiteral("Class"), 1500},
                                            {QStringLiteral("Adm. No"), 1500}, {QStringLiteral("Roll No"), 1400},
                                            {QStringLiteral("Rec. Fees"), 1400, Qt::AlignRight}});
    makeLabel(QStringLiteral("lblTotal"), QStringLiteral("Receipt Amt"), 11300, 7560, 1200, 285);
    txtTotalDr = makeTextBox(QStringLiteral("txtTotalDr"), 12500, 7520, 2590, 330, 0);
    txtTotalDr->setReadOnly(true);
    txtTotalDr->setAlignment(Qt::AlignRight);
    txtTotalDr->setFocusPolicy(Qt::NoFocus);
    finishLoading(InputColours::Yes);
    openReceiptsFrom(lv1);
    // The check box was ticked before its signal was connected, so the button's first state has to
    // be set by hand; it starts hidden.
    showSummaryButton();
    connect(chkStudentDetails, &QCheckBox::toggled, this, [this] { showSummaryButton(); });
    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadDayBook(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { ExportDayBook(); });
    connect(cmdSummary, &CommandButton::clicked, this, [this] { PrintSummary(); });
}

void frmFeesDayBook::showSummaryButton()
{
    // The summary prints the plain layout's amounts; it is offered only for that layout.
    const bool plainChosen = !chkStudentDetails->isChecked();
    // Before the first load only the check box counts. After a load with student details, clearing
    // the box is not enough: the button stays hidden until OK loads the plain layout.
    const bool plainShown = !m_filled || m_shown.layout == DayBookLayout::Plain;
    cmdSummary->setVisible(plainChosen && plainShown);
}

void frmFeesDayBook::LoadDayBook()
{
    searchTrapped(this, {txtSearch, txtSearch1, txtSearch2, txtSearch3, txtSearch4}, ErrorForm::Vendor, [this] {
        // The values follow the field order of ReceiptFilter, where the section, txtSearch4, comes
        // last.
        const ReceiptFilter f{dtpFromDate->date(), dtpToDate->date(), txtSearch->text(), txtSearch1->text(), txtSearch2->text(),
                              txtSearch3->text(), txtSearch4->text()};
        const DayBookLayout layout = chkStudentDetails->isChecked() ? DayBookLayout::StudentDetails : DayBookLayout::Plain;
        // The query gets copies of the filter and layout, so it does not touch the window's
        // controls.
        auto read = readRows([f, layout](Database &school) { return queryDayBook(school, f, layout); });
        // Without a result, the list, total, kept rows and filter all stay as they were and still
        // match.
        if (!read)
            return;
        showTable(lv1, read->list);
        txtTotalDr->setText(read->totalText());
        // Moves the result out of read, so the list and total must be set before this. The
        // previous result comes back from the exchange and is passed to releaseAway.
        releaseAway(std::exchange(m_shown, std::move(*read)));
        m_filledFor = f;
        m_filled = true;
    });
    showSummaryButton();
}

void frmFeesDayBook::ExportDayBook()
{
    if (!m_filled || m_shown.list.rows.isEmpty())
        return;
    // The sheet is laid out in the export's own task, from a copy of the list as shown.
    SpreadsheetExport::exportAndOpen([list = m_shown.list, from = m_filledFor.from, to = m_filledFor.to](const Reports::Progress &p) {
        return dayBookSheet(list, from, to, p);
    }, QStringLiteral("Fees Day Book"));
}

void frmFeesDayBook::PrintSummary()
{
    // Repeats the layout condition because this method is public and can be called without the
    // button.
    if (!m_filled || m_shown.layout != DayBookLayout::Plain)
        return;
    // The title uses the dates of the loaded list, and the label column is left at its default,
    // the receipt number.
    trappedVendor([this] { printCrossTable(m_shown.list, dayBookSummaryTitle(m_filledFor.from, m_filledFor.to)); });
}
