#include "ReceiptSlipPrint.h"
#include "AppState.h"
#include "FeeArithmetic.h"
#include "FeeGridView.h"
#include "Messages.h"
#include "ReceiptLogic.h"
#include "ReceiptWindow.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Receipts;

namespace ReceiptSlipPrint {

namespace {

// What every slip takes from the window: the receipt, the student and the amounts.
template <typename Source>
Source slipHeading(const ReceiptWindow *w)
{
    Source s;
    s.receiptNo = Numbers::typedWholeText(w->txtReceiptNo->text());
    s.date = w->dtpDate->date();
    s.firstName = w->txtFirstName->text();
    s.lastName = w->txtLastName->text();
    s.fatherName = w->txtStudent2->text();
    s.className = w->txtClassName->text();
    s.rollNo = w->txtRollNo->text();
    // The admission number of the student the window took; a number typed over it and not looked
    // up is not the receipt's.
    s.regnNo = w->student() ? w->student()->regnNo : w->txtRegnNo->text();
    s.totalFees = w->txtTotalFees->text();
    s.lateFees = w->txtLateFees->text();
    s.concessionAmt = w->txtConcessionAmt->text();
    s.netFees = w->txtNetFees->text();
    s.receiptAmt = w->txtReceiptAmt->text();
    s.balAmt = w->txtBalAmt->text();
    s.oldBalance = w->txtOldBalance->text();
    return s;
}

// True when the receipt is still stored; else the window says it is gone.
bool stillOnFile(const ReceiptWindow *w, qint64 voucherId)
{
    if (receiptOnFile(App::CompanyDatabase(), voucherId))
        return true;
    Msg::box(receiptGoneText(), w->windowTitle(), Msg::Icon::Information);   // the window's caption
    return false;
}

} // namespace

FeeSlipSource feeSlipSource(const ReceiptWindow *w, const FeeSlipReceipt &r)
{
    FeeSlipSource s = slipHeading<FeeSlipSource>(w);
    // The receipt and its student are the window's own; the boxes that show them are not read.
    s.receiptNo = Numbers::typedWholeText(r.receiptNo);
    s.studentId = w->student() ? w->student()->studentId : 0;
    s.reason = w->txtReason->text();
    for (int m : r.months)
        s.tickedMonths << FeeMonths::name(m);
    const QTreeWidget *lv1 = w->lv1;
    const int last = lv1->columnCount() - 1;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lv1->topLevelItem(i);
        s.rows.push_back({it->checkState(0) == Qt::Checked, it->text(0), FeeGridView::rowFeesId(it), it->text(last)});
    }
    return s;
}

MiscSlipSource miscSlipSource(const ReceiptWindow *w, const QVector<MiscSlipRow> &rows)
{
    MiscSlipSource s = slipHeading<MiscSlipSource>(w);
    s.rows = rows;
    return s;
}

void printFeeReceiptSlip(const ReceiptWindow *w, const FeeSlipReceipt &r)
{
    OpenCompaniesDatabase();
    Database &company = App::CompanyDatabase();
    const FeeSlipSource s = feeSlipSource(w, r);
    const auto lines = groupOneTimeCharges(company) ? groupedFeeSlipLines(company, s) : feeSlipLines(company, s);
    if (!lines || !stillOnFile(w, r.voucherId))
        return;
    runSlip(*lines, true);
}

void printMiscReceiptSlip(const ReceiptWindow *w, qint64 voucherId, const QVector<MiscSlipRow> &rows)
{
    OpenCompaniesDatabase();
    const auto lines = miscSlipLines(miscSlipSource(w, rows));
    if (!lines || !stillOnFile(w, voucherId))
        return;
    runSlip(*lines, false);
}

} // namespace ReceiptSlipPrint
