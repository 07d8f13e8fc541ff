/*
 * Shows one student's payments as a month grid and a receipt list, and prints them. Finding and
 * showing are separate steps: findStudent sets m_found and the display boxes, and showCard later
 * reads the card for m_found and records that student in m_shown. Between the two steps the boxes
 * may name one student while the lists still show another. Printing therefore takes its rows and
 * its title from m_grid, m_receipts and m_shown, which showCard replaces together.
 */
#include "frmFeesCard.h"
#include "AppState.h"
#include "CollectionPrint.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "RecordOpeners.h"
#include "FormKit.h"
#include "TypedKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QDateEdit>
#include <QTreeWidget>

namespace {
// Widths given in points, placed as twips.
constexpr int pt(double points) { return int(points * 20); }
} // namespace

frmFeesCard::frmFeesCard(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmFeesCard"), QStringLiteral("FEES CARD"), parent)
{
    // Makes a caption and its box in one go. The label's name is the box's with the first three
    // letters exchanged, so txtRegnNo gets lblRegnNo. Boxes that are not for input are read-only
    // and are skipped by the Tab key.
    const auto box = [this](const char *name, const char *caption, int left, int top, int labelWidth, int width, bool input) {
        makeLabel(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3), QString::fromLatin1(caption), left, top + 45,
                  labelWidth, 255);
        QLineEdit *t = makeTextBox(QString::fromLatin1(name), left + labelWidth, top, width, 315, input ? 50 : 0);
        QPalette p = t->palette();
        p.setColor(QPalette::Base, input ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE0, 0xE0, 0xE0));
        t->setPalette(p);
        t->setReadOnly(!input);
        if (!input)
            t->setFocusPolicy(Qt::NoFocus);
        return t;
    };
    txtRegnNo = box("txtRegnNo", "Admission No.", 120, 600, 1200, 1500, true);
    txtStudentID = box("txtStudentID", "StudentID ", 3000, 600, 900, 900, false);
    txtStudent1 = box("txtStudent1", "Name", 5000, 600, 600, 3300, false);
    txtStudent2 = box("txtStudent2", "Father", 9000, 600, 600, 2800, false);
    txtStudent3 = box("txtStudent3", "Class", 12500, 600, 500, 1500, false);

    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 1065, 500, 255);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 600, 1020, 1500, 315);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2220, 1065, 300, 255);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2520, 1020, 1500, 315);
    makeStandardButtons(4300, 975);

    lv1 = makeList(QStringLiteral("lv1"), 120, 1440, 17880, 3300);
    QVector<ListColumn> grid;
    const QStringList &g = FeesCard::gridColumns();
    // Column 0 holds the id and gets no width; the name column is 100 points, or 2000 twips, and
    // the months and total 60 points each.
    for (int i = 0; i < g.size(); ++i)
        grid.push_back({g[i], i == 0 ? 0 : i == 1 ? pt(100) : pt(60), i <= 1 ? Qt::AlignLeft : Qt::AlignRight});
    setListColumns(lv1, grid);

    lv2 = makeList(QStringLiteral("lv2"), 120, 4830, 17880, 2400);
    const QStringList &rc = FeesCard::receiptColumns();
    // One width in points for each entry of receiptColumns, in the same order; a column added
    // there needs a width here, since the loop indexes this array by the column's number.
    const double widths[] = {0, 67.5, 50, 140, 70, 70, 70, 70, 70, 70, 70};
    QVector<ListColumn> receipts;
    for (int i = 0; i < rc.size(); ++i)
        receipts.push_back({rc[i], pt(widths[i]), i >= 4 ? Qt::AlignRight : Qt::AlignLeft});
    setListColumns(lv2, receipts);
    openReceiptsFrom(lv2, OpenOn::DoubleClick);
    setFormSize(18120, 7400);

    // The admission box keeps its white and the display boxes their grey.
    finishLoading(InputColours::No);

    connect(txtRegnNo, &QLineEdit::returnPressed, this, [this] { findStudent(); });
    connect(cmdOK, &CommandButton::clicked, this, [this] { showCard(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { printReport(); });
}

// A failed look-up or an unknown number returns early, so m_found and the display boxes keep the
// student found before.
void frmFeesCard::findStudent()
{
    std::optional<FeesCard::Student> s;
    const bool ok = trappedShort([&] {
        if (!EnsureCompanyDatabase())
            throw DbError(0, QStringLiteral("The school's database is not open."));
        s = StudentSummary::byRegnNo(App::CompanyDatabase(), txtRegnNo->text());
    });
    if (!ok)
        return;
    if (!s) {
        Msg::box(QStringLiteral("No Student Found for this Registration No."));
        // After the Tab that Enter sends: the focus comes back to the admission box.
        TypedKeys::later(txtRegnNo, [this] { txtRegnNo->setFocus(); });
        txtRegnNo->setFocus();
        return;
    }
    // Only the search result changes here. The lists and m_shown still belong to the earlier card
    // until showCard runs.
    m_found = s;
    txtStudentID->setText(QString::number(s->studentId));
    txtStudent1->setText(s->fullName());
    txtStudent2->setText(s->fatherName);
    txtStudent3->setText(s->className);
}

void frmFeesCard::showCard()
{
    // Clearing m_grid also makes printReport do nothing, as it tests that member first.
    if (!m_found) {
        // No student yet: an empty grid; the receipt list stays as it is.
        lv1->clear();
        m_grid.clear();
        return;
    }
    // A copy, so that the student recorded in m_shown at the end is the one the read was started
    // for.
    const FeesCard::Student s = *m_found;
    const QDate from = dtpFromDate->date();
    const QDate to = dtpToDate->date();
    // The month grid and the receipts, read in one task.
    std::optional<std::pair<QVector<FeesCard::GridRow>, QVector<FeesCard::ReceiptRow>>> card;
    const bool ok = trappedShort([&] {
        // The task gets the id and dates by value and needs nothing from the window while it
        // reads.
        card = readRows([id = s.studentId, from, to](Database &school) {
            return std::make_pair(FeesCard::monthGrid(school, id, from, to), FeesCard::receiptList(school, id));
        });
    });
    // The card is empty after a stop and after a failure alike; only ok tells them apart. A stop
    // must return before the lists are cleared.
    if (ok && !card)
        return;   // stopped: the card stays as it was
    lv1->clear();
    lv2->clear();
    m_grid.clear();
    m_receipts.clear();
    if (!ok) {
        // Never a card that mixes students or shows zeros in place of figures.
        m_shown.reset();
        return;
    }
    // These names refer to the vectors inside card. The lists are filled from them first, because
    // the moves below leave them without their rows.
    auto &[grid, receipts] = *card;
    // The transport row and the totals row both have fee id 0, so the flag, not the id, decides
    // which row goes without a value.
    for (const FeesCard::GridRow &r : grid)
        addListRow(lv1, FeesCard::gridTexts(r), r.totals ? QVariant() : QVariant(r.feesId));
    // The totals row has voucher id 0 and gets an empty value in place of a receipt's id.
    for (const FeesCard::ReceiptRow &r : receipts)
        addListRow(lv2, FeesCard::receiptTexts(r), r.voucherId ? QVariant(r.voucherId) : QVariant());
    m_grid = std::move(grid);
    m_receipts = std::move(receipts);
    m_shown = s;
    listFilled(lv1);
    listFilled(lv2);
}

void frmFeesCard::printReport()
{
    // Before the first card, and after a failed read, there is nothing to print. A card that was
    // read has at least its transport and totals rows in the grid.
    if (m_grid.isEmpty() || !m_shown)
        return;
    // The card shown: its rows, and the title naming its student whatever the boxes say now.
    const FeesCard::Student s = *m_shown;
    trappedVendor([&] { CollectionPrint::printFeesCard(m_grid, m_receipts, s); });
}
