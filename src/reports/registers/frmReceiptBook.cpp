/*
 * Lists the receipts of a period with their total and prints that list. Loading copies the dates
 * and search boxes into a filter, queries through readRows, and only then replaces the list, the
 * total, the kept result and the filter it was made for. Printing takes the kept result and
 * filter, so later edits to the controls do not affect it until OK is pressed again.
 */
#include "frmReceiptBook.h"
#include "SearchTrapped.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "RegisterPrints.h"

#include <QDateEdit>
#include <QLineEdit>

using namespace Registers;

frmReceiptBook::frmReceiptBook() : ReportWindowFrame(QStringLiteral("frmReceiptBook"), QStringLiteral("RECEIPT BOOK"))
{
    resize(tw(15210), tw(8115));
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 640, 500, 285);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 650, 600, 1500, 330);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2300, 640, 350, 285);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2650, 600, 1500, 330);
    makeStandardButtons(4400, 560);
    const char *labels[] = {"Class", "Section", "Adm. No.", "Name", "Route"};
    // Pointers to the members, so the loop can create each box and store it in its own field.
    // Labels, members and names share one index and must stay in the same order.
    QLineEdit **boxes[] = {&txtSearch, &txtSearch4, &txtSearch1, &txtSearch3, &txtSearch2};
    const char *names[] = {"txtSearch", "txtSearch4", "txtSearch1", "txtSearch3", "txtSearch2"};
    for (int i = 0; i < 5; ++i) {
        const int left = 120 + i * 2950;
        makeLabel(QStringLiteral("lblSearch%1").arg(i), QString::fromLatin1(labels[i]), left, 1150, 850, 285);
        *boxes[i] = makeTextBox(QString::fromLatin1(names[i]), left + 850, 1110, 1950, 330, 50);
    }
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1560, 14970, 5850);
    // Gives the list its headings before the first load.
    showTable(lv1, receiptBookColumns());
    makeLabel(QStringLiteral("lblHint"), QStringLiteral("* Shows list of all the Fees Receipts entered within a particular period."),
              120, 7560, 8000, 285);
    makeLabel(QStringLiteral("lblTotal"), QStringLiteral("Receipt Amt"), 11300, 7560, 1200, 285);
    txtTotalDr = makeTextBox(QStringLiteral("txtTotalDr"), 12500, 7520, 2590, 330, 0);
    txtTotalDr->setReadOnly(true);
    txtTotalDr->setAlignment(Qt::AlignRight);
    txtTotalDr->setFocusPolicy(Qt::NoFocus);
    // The order of the keyboard through the window.
    QWidget *order[] = {dtpFromDate, dtpToDate, cmdOK, lv1, cmdPrint, txtSearch4, txtSearch1, txtSearch3, txtSearch2, cmdClose, txtSearch};
    // Links each control to the next, so eleven entries make ten links. All of them must exist by
    // now, which is why this follows the building of the window.
    for (int i = 0; i + 1 < int(std::size(order)); ++i)
        setTabOrder(order[i], order[i + 1]);
    finishLoading(InputColours::Yes);
    openReceiptsFrom(lv1);
    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadReceiptBook(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { PrintReceiptBook(); });
}

void frmReceiptBook::LoadReceiptBook()
{
    searchTrapped(this, {txtSearch, txtSearch1, txtSearch2, txtSearch3, txtSearch4}, ErrorForm::Vendor, [this] {
        // Positional: class, admission number, route, name and section, matching the fields of
        // ReceiptFilter and not the order on screen.
        const ReceiptFilter f{dtpFromDate->date(), dtpToDate->date(), txtSearch->text(), txtSearch1->text(), txtSearch2->text(),
                              txtSearch3->text(), txtSearch4->text()};
        // The list changes only once the query has succeeded (and was not stopped).
        auto read = readRows([f](Database &school) { return queryReceiptBook(school, f); });
        if (!read)
            return;
        showTable(lv1, read->list);
        txtTotalDr->setText(read->totalText());
        // The result is moved away here, so the list and total are filled from it first. The rows
        // replaced are handed to releaseAway.
        releaseAway(std::exchange(m_shown, std::move(*read)));
        m_filledFor = f;
    });
}

void frmReceiptBook::PrintReceiptBook()
{
    // The title is made from the dates of the last successful load, so it fits the printed rows
    // even if the date pickers have moved on.
    trappedVendor([this] { printReceiptBook(m_shown.list, receiptBookTitle(m_filledFor.from, m_filledFor.to)); });
}
