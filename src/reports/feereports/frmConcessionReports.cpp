/*
 * Two windows that list concessions and print what was last listed. Both collect their input into
 * a value, run the query through readRows, and replace the shown table and the stored rows only
 * when a result comes back. The register also keeps its whole result in memory, so moving between
 * pages costs no new query, and keeps the rows on display separately for printing. Widgets are
 * built first and signals connected last, so setting up the boxes starts no search.
 */
#include "frmConcessionReports.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "Workspace.h"
#include "registers/RegisterPrints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using namespace Registers;
using namespace FeeReports;

// --- Concessions by fee head -------------------------------------------------------------------

frmFeesHeadWiseConcession::frmFeesHeadWiseConcession()
    : ReportWindowFrame(QStringLiteral("frmFeesHeadWiseConcession"), QStringLiteral("FEES HEAD WISE CONCESSION REPORT"))
{
    // Lays out the search row and the list, shows the empty headings, and connects the signals
    // once every widget exists.
    resize(tw(15210), tw(8115));
    const char *labels[] = {"Fees Head", "Class", "Name"};
    // Holds the addresses of the member pointers, so the loop can create each box and store it in
    // its own member.
    QLineEdit **boxes[] = {&txtSearch, &txtSearch1, &txtSearch2};
    for (int i = 0; i < 3; ++i) {
        // Each label and box pair takes 2900 units: the pairs start at 120, 3020 and 5920. The
        // last box ends at 8670, just before the buttons at 8900.
        const int left = 120 + i * 2900;
        makeLabel(QStringLiteral("lblSearch%1").arg(i), QString::fromLatin1(labels[i]), left, 640, 850, 285);
        *boxes[i] = makeTextBox(i == 0 ? QStringLiteral("txtSearch") : QStringLiteral("txtSearch%1").arg(i), left + 850, 600, 1900, 330, 50);
    }
    makeStandardButtons(8900, 560);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1100, 14970, 6800);
    showTable(lv1, headWiseConcessionColumns());
    finishLoading(InputColours::Yes, Dates::None);
    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadConcessions(); });
    // Typing in the fee head or class box searches at once. The name box has no connection, so its
    // text counts from the next search, whatever starts it.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { LoadConcessions(); });
    connect(txtSearch1, &QLineEdit::textChanged, this, [this] { LoadConcessions(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { PrintConcessions(); });
}

void frmFeesHeadWiseConcession::Form_Activate()
{
    // The list is read afresh each time the window comes forward; it takes no place in the strip.
    LoadConcessions();
}

void frmFeesHeadWiseConcession::LoadConcessions()
{
    trappedSearch({txtSearch, txtSearch1, txtSearch2}, [this] {
        // The texts are copied into the filter here, and the filter into the lambda, so the query
        // works on fixed values and touches no widget.
        const HeadWiseFilter filter{txtSearch->text(), txtSearch1->text(), txtSearch2->text()};
        std::optional<ListTable> t = readRows([filter](Database &school) { return queryHeadWiseConcession(school, filter); });
        // Without a result the list and m_shown both stay as they were, so they still agree with
        // each other.
        if (!t)
            return;
        showTable(lv1, *t);
        // Moved only after showTable has used the table. This copy is what printing takes.
        m_shown = std::move(*t);
    });
}

void frmFeesHeadWiseConcession::PrintConcessions()
{
    // Prints the rows of the last successful load without querying again; text typed in the name
    // box since then has no effect.
    trappedVendor([this] { printHeadWiseConcession(m_shown, headWiseConcessionTitle()); });
}

// --- Concession register ------------------------------------------------------------------------

frmConcessionRegister::frmConcessionRegister()
    : ReportWindowFrame(QStringLiteral("frmConcessionRegister"), QStringLiteral("CONCESSION REGISTER"))
{
    // Builds the two date boxes, the two field and text pairs, the paging strip and the total box.
    // The strip's labels are children of fraWindow, so hiding that frame hides them all.
    resize(tw(15210), tw(8115));
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 640, 500, 285);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 650, 600, 1500, 330);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2300, 640, 350, 285);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2650, 600, 1500, 330);
    dtpFromDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    dtpToDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    // Both combo boxes are filled from the list that the query indexes, so their current index can
    // be passed on unchanged.
    cboSearch = makeComboList(QStringLiteral("cboSearch"), concessionSearchFields(), 4400, 600, 1600, 330);
    txtSearch = makeTextBox(QStringLiteral("txtSearch"), 6050, 600, 1800, 330, 50);
    cboSearch1 = makeComboList(QStringLiteral("cboSearch1"), concessionSearchFields(), 8000, 600, 1600, 330);
    txtSearch1 = makeTextBox(QStringLiteral("txtSearch1"), 9650, 600, 1800, 330, 50);
    chkEnableFastSearch = makeCheckBox(QStringLiteral("chkEnableFastSearch"), QStringLiteral("Enable &Fast Search"), 11600, 600, 2200, 330);
    chkEnableFastSearch->setChecked(true);
    makeStandardButtons(120, 1060);
    fraWindow = new QFrame(this);
    fraWindow->setObjectName(QStringLiteral("fraWindow"));
    fraWindow->setGeometry(twRect(3300, 1020, 11790, 450));
    // Positions given to this helper count from the frame's own corner, not the window's.
    auto frameLabel = [this](const QString &name, const QString &text, int left, int width) {
        auto *l = Form::label(fraWindow, name, text, left, 100, width, 285);
        return l;
    };
    frameLabel(QStringLiteral("Label13"), QStringLiteral("Watch Window No. :"), 3840, 1700);
    frameLabel(QStringLiteral("Label12"), QStringLiteral("Showing :"), 60, 800);
    T_Showing_Records = frameLabel(QStringLiteral("T_Showing_Records"), QString(), 860, 1300);
    frameLabel(QStringLiteral("Label9"), QStringLiteral("Results :"), 2200, 750);
    T_Results = frameLabel(QStringLiteral("T_Results"), QString(), 2950, 800);
    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1560, 14970, 5850);
    showTable(lv1, concessionRegisterColumns());
    makeLabel(QStringLiteral("lblConcession"), QStringLiteral("Concession"), 11300, 7560, 1200, 285);
    txtNetFees = makeTextBox(QStringLiteral("txtNetFees"), 12500, 7520, 2590, 330, 0);
    txtNetFees->setReadOnly(true);
    txtNetFees->setAlignment(Qt::AlignRight);
    txtNetFees->setFocusPolicy(Qt::NoFocus);
    // Picks FirstName and ClassName, the same defaults as ConcessionChoice. Done before the
    // signals are connected.
    cboSearch->setCurrentIndex(1);
    cboSearch1->setCurrentIndex(3);
    finishLoading(InputColours::Yes);
    openReceiptsFrom(lv1);
    // Only the first text box searches while typing. A change of dates, fields, the second text or
    // the fast search box takes effect at the next query.
    connect(cmdOK, &CommandButton::clicked, this, [this] { QueryConcessionRegister(); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { QueryConcessionRegister(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { PrintRegister(); });
}

void frmConcessionRegister::Form_Activate()
{
    // The base class handles the activation first; then the register is read again, which also
    // returns a paged list to its first page.
    ReportWindowFrame::Form_Activate();
    QueryConcessionRegister();
}

// Reads the whole result, then shows either its first page or all of it, depending on the fast
// search box.
void frmConcessionRegister::QueryConcessionRegister()
{
    trappedSearch({txtSearch, txtSearch1}, [this] {
        const ConcessionChoice choice{dtpFromDate->date(), dtpToDate->date(), cboSearch->currentIndex(), txtSearch->text(),
                                      cboSearch1->currentIndex(), txtSearch1->text()};
        std::optional<ListTable> t = readRows([choice](Database &school) { return queryConcessionRegister(school, choice); });
        if (!t)
            return;
        m_result = std::move(*t);
        // The dates are kept from the choice that produced these rows, so the printed title still
        // fits them after the date boxes change.
        m_from = choice.from;
        m_to = choice.to;
        if (chkEnableFastSearch->isChecked()) {
            ShowConcessionRegisterPage(0);
        } else {
            // All rows are shown at once: the paging strip is hidden and the total covers the full
            // result, not one page.
            fraWindow->hide();
            m_listed = m_result.rows;
            ListTable shown = concessionRegisterColumns();
            shown.rows = m_listed;
            showTable(lv1, shown);
            txtNetFees->setText(amountText(concessionTotal(m_listed)));
        }
    });
}

void frmConcessionRegister::ShowConcessionRegisterPage(int pageIndex)
{
    // Cuts the page from the stored result, so a click on a link shows rows as they were at the
    // last query.
    showPage(concessionPage(m_result, pageIndex, m_pageSize));
}

void frmConcessionRegister::showPage(const ConcessionPage &page)
{
    fraWindow->show();
    // Kept for printing, so in paged mode the print holds the visible page only.
    m_listed = page.rows;
    ListTable shown = concessionRegisterColumns();
    shown.rows = m_listed;
    showTable(lv1, shown);
    T_Results->setText(QString::number(page.results));
    T_Showing_Records->setText(page.showing);
    qDeleteAll(m_links);
    m_links.clear();
    // The first link starts just right of the "Watch Window" label, which ends at 3840 + 1700 =
    // 5540.
    int left = 5640;
    for (const PageLink &l : page.links) {
        auto *link = new QLabel(fraWindow);
        link->setObjectName(QStringLiteral("T_Page_%1").arg(m_links.size() + 1));
        // The caption is escaped because "<<-" would otherwise be read as markup. The current page
        // is drawn in red, the others in blue.
        link->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                          .arg(l.pageIndex)
                          .arg(l.current ? QStringLiteral("#ff0000") : QStringLiteral("#0000ff"), l.caption.toHtmlEscaped()));
        link->setCursor(Qt::PointingHandCursor);
        link->adjustSize();
        link->setGeometry(tw(left), tw(100), link->width(), tw(285));
        link->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label's width is in pixels while left is in the units tw takes, hence the factor 15.
        // A label 20 pixels wide moves the next one by 300 + 90 = 390.
        left += link->width() * 15 + 90;
        // Copied to a local so the handler holds its own number; the loop's link entry is gone by
        // the time of a click.
        const int target = l.pageIndex;
        connect(link, &QLabel::linkActivated, this, [this, target] { ShowConcessionRegisterPage(target); });
        // A child widget created after its parent is on screen stays hidden until it is shown
        // explicitly.
        link->show();
        m_links.push_back(link);
    }
    // This is the total of the page, so the figure changes from page to page.
    txtNetFees->setText(amountText(page.total));
}

void frmConcessionRegister::PrintRegister()
{
    // Takes the rows on display and the dates of their query, not what the boxes hold now.
    trappedVendor([this] { printConcessionRegister(m_listed, concessionRegisterTitle(m_from, m_to)); });
}
