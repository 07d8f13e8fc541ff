/*
 * Lays out the fees frame of a receipt window and keeps its amount boxes in step with the grid of
 * dues. Changes to the total or the concession are written to their boxes first, and RunNetChain
 * then works out net fees, receipt amount and balance from the box texts. m_concessionFromHeads
 * remembers that the concession came from the ticked heads, so that showGridTotals keeps it up to
 * date.
 */
#include "FeeReceiptWindow.h"
#include "FeeArithmetic.h"
#include "FeeGridView.h"
#include "FormKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Receipts;

void FeeReceiptWindow::makeFeesFrame()
{
    fraFeesInformation = Form::frame(this, QStringLiteral("fraFeesInformation"), QStringLiteral("Fees Information"), 120, 720, 12480, 7020);
    QWidget *f = fraFeesInformation;

    Form::label(f, QString(), QStringLiteral("Date"), 240, 330, 1200, 300);
    makeDatePicker(f, 1560, 300);
    Form::label(f, QString(), QStringLiteral("Receipt No."), 3300, 330, 1100, 300);
    txtReceiptNo = Form::box(f, QStringLiteral("txtReceiptNo"), 4440, 300, 1320, 330);
    txtReceiptNo->setAlignment(Qt::AlignCenter);

    makeStudentBlock(f, 3360);
    makePhoto(f, 10560);

    lv2 = FeeGridView::checkList(f, QStringLiteral("lv2"), 240, 2100, 1560, 3480);
    lv2->setHeaderLabels({QStringLiteral("Month"), QStringLiteral("ID")});
    lv2->setColumnWidth(0, tw(1300));
    lv2->setColumnHidden(1, true);
    cmdOK = Form::button(f, QStringLiteral("cmdOK"), QStringLiteral("&OK"), 240, 5700, 1560, 450);

    lv1 = FeeGridView::checkList(f, QStringLiteral("lv1"), 1920, 2100, 7800, 3480);
    // Stands only until FeeGridView::show sets the real columns.
    lv1->setHeaderLabels({QStringLiteral("Fees Head")});
    chkSelectAll = new QCheckBox(QStringLiteral("Select &All"), f);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setGeometry(twRect(1920, 5700, 1800, 330));

    // The list ends at 1920 + 7800 = 9720, so the labels at 9900 clear it by 180, and the boxes
    // start at 9900 + 1260 = 11160. The cheque date below uses the same two positions and lines
    // up.
    makeAmountColumn(f, true, {.labelLeft = 9900, .labelWidth = 1260, .boxLeft = 11160, .boxWidth = 1200, .top = 2100, .step = 435});

    makePaymentRow(f, {.top = 6240,
                       .bankWidth = 2280,
                       .chequeNoLabelLeft = 6780,
                       .chequeNoLabelWidth = 1500,
                       .chequeNoLeft = 8280,
                       .chequeNoWidth = 1440,
                       .chequeDateLabelLeft = 9900,
                       .chequeDateLabelWidth = 1260,
                       .chequeDateLeft = 11160,
                       .chequeDateWidth = 1200,
                       .remarksTop = 6630,
                       .remarksWidth = 6600,
                       .remarksHintLeft = 8280});
}

void FeeReceiptWindow::takeGridConcession()
{
    txtConcessionAmt->setText(plain(m_grid.tickedConcession()));
    m_concessionFromHeads = true;
    // A reason already typed stays when the grid has no concession.
    if (m_grid.concessionFound())
        txtReason->setText(m_grid.reason());
    RunNetChain();
}

void FeeReceiptWindow::showGridTotals()
{
    // Added in whole paise to avoid binary fractions: 1200.50 and 99.75 become 120050 + 9975 =
    // 130025, shown as 1300.25.
    txtTotalFees->setText(fixed2(fromPaise(Money::paise(m_grid.gridTotal()) + Money::paise(readNumber(txtOldBalance->text())))));
    // A head's concession leaves the receipt with its row.
    if (m_concessionFromHeads)
        txtConcessionAmt->setText(plain(m_grid.tickedConcession()));
    RunNetChain();
}

// Reaches only the widgets that exist at the time of the call, so it belongs after the controls
// are built.
void FeeReceiptWindow::filterInputs()
{
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w) ||
            qobject_cast<QTreeWidget *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);
}

void FeeReceiptWindow::concessionFromRate()
{
    // A total of 2000 at a rate of 12.5 gives 2000 * 0.125 = 250.
    txtConcessionAmt->setText(plain(round2Even(readNumber(txtTotalFees->text()) * (readNumber(txtConcessionRate->text()) / 100.0))));
    RunNetChain();
}

// Also ticks the totals row, which does no harm to the sums because retotal leaves that row out.
void FeeReceiptWindow::tickAllHeads()
{
    const Qt::CheckState s = chkSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i)
        lv1->topLevelItem(i)->setCheckState(0, s);
}

// With no student the key keeps its default values.
Receipts::DueKey FeeReceiptWindow::dueKey() const
{
    DueKey k;
    if (const auto &s = student()) {
        k.studentId = s->studentId;
        k.classId = s->classId;
        k.categoryId = s->categoryId;
        k.routeId = s->routeId;
    }
    return k;
}

// Reads the boxes, not the grid, so callers must write the total and concession before calling it.
void FeeReceiptWindow::RunNetChain()
{
    const NetChain c = netChain(txtTotalFees->text(), txtLateFees->text(), txtConcessionAmt->text());
    txtNetFees->setText(c.netFees);
    txtReceiptAmt->setText(c.receiptAmt);
    txtBalAmt->setText(c.balAmt);
    // Records the late fee text that the amounts now shown were worked out with.
    m_lateFeesApplied = txtLateFees->text();
}
