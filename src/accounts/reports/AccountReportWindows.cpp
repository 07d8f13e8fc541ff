/*
 * Builds the accounts report windows: the payment and receipt register, the material issue
 * register, the student ledger and the student balances, and lists them for the workspace to open.
 * A constructor lays out the search boxes, dates, list and totals, then joins the OK and Print
 * buttons to the window's own fill and print methods. A fill copies the inputs, reads the rows
 * through readRows, shows them and keeps the result in the window. Print works from that kept
 * result and not from the boxes, so a fill has to succeed first. Lines in the lists lead onward,
 * to a voucher or to a student's ledger.
 */
#include "AccountReportWindows.h"
#include "SearchTrapped.h"
#include "../frmCombinedPayment.h"

#include "AccountRules.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "RecordOpeners.h"
#include "FormKit.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include "ReportHandOff.h"
#include "TypedKeys.h"

using namespace AccountReports;

namespace {

// A caption over its box, both placed in twips.
QLineEdit *labelled(ReportWindowFrame *w, QLineEdit *(ReportWindowFrame::*make)(const QString &, int, int, int, int, int),
                    const QString &name, const QString &caption, int left, int top, int width)
{
    // The caption takes 240 twips and the box starts right under it, so a caption at 700 has its
    // box at 940. The date pickers in this file are placed by hand on that same line; change the
    // 240 here and they no longer match.
    Form::label(w, QString(), caption, left, top, width, 240);
    return (w->*make)(name, left, top + 240, width, 315, 50);
}

// Enter or Space in a list runs `action` on the selected line, as a double-click does.
class ListKeys : public QObject {
public:
    // The list is the parent of this object and deletes it, which is why the constructors below
    // can write a bare `new ListKeys` and keep no pointer.
    ListKeys(QTreeView *list, std::function<void()> action) : QObject(list), m_action(std::move(action))
    {
        list->installEventFilter(this);
        QObject::connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &row) {
            // A double-click that carries no valid row does nothing.
            if (row.isValid())
                m_action();
        });
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            // Key_Return is the main Enter key and Key_Enter the one on the number pad; both have
            // to be tested.
            const int k = static_cast<QKeyEvent *>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
                m_action();
        }
        // The key is not consumed: after the action has run, the list still handles the same press
        // in its own way.
        return false;
    }

private:
    std::function<void()> m_action;
};

// Makes a box display-only and hands the same pointer back, so that it can be wrapped around the
// maker call in one expression.
QLineEdit *totalBox(QLineEdit *box)
{
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    // Read-only alone would still let Tab and the mouse stop here; without focus the clerk passes
    // over the totals.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// The voucher of the selected line is looked up; nothing shows.
void findSelectedVoucher(QTreeView *list)
{
    // The selected cell may lie in any column, so the id is taken from column 0 of the same row:
    // with the cell at row 4, column 5 selected, the text read is that of row 4, column 0. A list
    // used with this function must therefore keep the voucher id as its first column, even though
    // that column has no width.
    const QModelIndex current = list->currentIndex();
    if (list->model()->rowCount() == 0 || !current.isValid())
        return;
    FindVoucher(ReportText::leadingInteger(current.sibling(current.row(), 0).data().toString()));
}

} // namespace

namespace AccountReports {

// The rows are not made here. `rows` is called from inside the maker given to ShowCompiledReport,
// so the function passed in has to own what it reads. The Print methods below capture copies of
// their list and title for this reason; a reference to a member could show a later fill.
bool printRows(ReportKind kind, std::function<QVector<PrintRow>()> rows, const QString &title)
{
    return trapped(ErrorForm::VendorTrailing, [&] {
        ShowCompiledReport(kind, Reports::LinesMaker([rows](Database &, const Reports::Progress &) { return Reports::printLines(rows()); }), title,
                           Reports::Heading::Company);
    });
}

// Nothing is built at this point: each entry carries a function that creates its window when
// called. The payment register is the one made anew each time, because a single window holds one
// kind, payment or receipt, and two of them may be wanted side by side.
void registerWindows(const Registrar &reg)
{
    using Workspace::Reuse;
    reg({QStringLiteral("frmCombinedPayment"), QStringLiteral("The payment and receipt voucher window"), Reuse::Single,
         [] { return new frmCombinedPayment; }});
    // The payment and receipt registers: a new window each time, opened on its kind by the command.
    reg({QStringLiteral("frmPaymentRegister"), QStringLiteral("The payment and receipt register"), Reuse::NewEachTime,
         [] { return new frmPaymentRegister; }});
    reg({QStringLiteral("frmSaleRegister"), QStringLiteral("The materials issue register"), Reuse::Single, [] { return new frmSaleRegister; }});
    reg({QStringLiteral("frmStudentBalances"), QStringLiteral("The student balance report"), Reuse::Single,
         [] { return new frmStudentBalances; }});
    // The ledger is one window for the menu and for the balances list.
    reg({QStringLiteral("frmStudentLedger"), QStringLiteral("The student ledger"), Reuse::Single, [] { return new frmStudentLedger; }});
}

} // namespace AccountReports

// --- Payment and receipt register -----------------------------------------------------------------

frmPaymentRegister::frmPaymentRegister(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmPaymentRegister"),
                                                                             QStringLiteral("PAYMENT REGISTER"), parent)
{
    resize(tw(15300), tw(8400));
    auto *search = Form::frame(this, QString(), QStringLiteral("Search"), 60, 480, 10500, 900);
    // The boxes are placed in window coordinates, not inside the frame, which covers 480 to 1380
    // from the top while the boxes end at 1255. Sending the frame to the bottom of the stack keeps
    // it from covering them.
    search->lower();
    txtRegnNo = labelled(this, &frmPaymentRegister::makeTextBox, QStringLiteral("txtRegnNo"), QStringLiteral("Admission No."), 180, 700, 1300);
    txtStudent1 = labelled(this, &frmPaymentRegister::makeTextBox, QStringLiteral("txtStudent1"), QStringLiteral("Student Name"), 1560, 700, 2200);
    txtStudent2 = labelled(this, &frmPaymentRegister::makeTextBox, QStringLiteral("txtStudent2"), QStringLiteral("Father Name"), 3840, 700, 2200);
    txtStudent3 = labelled(this, &frmPaymentRegister::makeTextBox, QStringLiteral("txtStudent3"), QStringLiteral("Class"), 6120, 700, 1200);
    txtShortNarration = labelled(this, &frmPaymentRegister::makeTextBox, QStringLiteral("txtShortNarration"), QStringLiteral("Remarks"), 7400, 700, 1800);
    txtSectionName = labelled(this, &frmPaymentRegister::makeTextBox, QStringLiteral("txtSectionName"), QStringLiteral("Section"), 9280, 700, 1200);
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 10800, 700, 1500, 240);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 10800, 940, 1500, 315);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 12400, 700, 1500, 240);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 12400, 940, 1500, 315);
    makeStandardButtons(11300, 60);
    lv1 = makeRowList(QStringLiteral("lv1"), 60, 1500, 15100, 6000);
    // The order here is a contract with the QStringList built in Refill, which is matched by
    // position alone. A column added or moved in one place must be changed in the other. Width 0
    // keeps the voucher id in the row without showing it.
    setListColumns(lv1, {{QStringLiteral("VoucherID"), 0},
                         {QStringLiteral("Date"), 1500},
                         {QStringLiteral("Vch No"), 1000},
                         {QStringLiteral("Regn No."), 1500},
                         {QStringLiteral("Student"), 2500},
                         {QStringLiteral("Father"), 2000},
                         {QStringLiteral("City"), 1500},
                         {QStringLiteral("Remarks"), 3000},
                         {QStringLiteral("Amount"), 1500, Qt::AlignRight}});
    makeLabel(QStringLiteral("lblTotal"), QStringLiteral("Total Amount"), 11000, 7650, 1400, 300);
    txtTotalDr = totalBox(makeTextBox(QStringLiteral("txtTotalDr"), 12500, 7600, 2600, 315));
    finishLoading(InputColours::Yes, Dates::None);
    // Both dates start at the last fee receipt.
    trappedShort([&] {
        const QDate last = InitDatePickerToLastVoucherDate(dtpToDate);
        // From and to get the same date, so the first fill covers a single day.
        dtpFromDate->setDate(last);
        dtpToDate->setDate(last);
    });
    connect(cmdOK, &CommandButton::clicked, this, [this] { Refill(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { Print(); });
    new ListKeys(lv1, [this] { trappedVendor([&] { findSelectedVoucher(lv1); }); });
}

// Only sets which register this window is; it reads no rows. The list follows at the next Refill,
// so a request that comes after a fill leaves the old rows in place until then. Requests of other
// kinds are ignored.
void frmPaymentRegister::openRecord(const RecordRequest &request)
{
    if (request.kind != RecordRequest::Kind::PaymentRegister && request.kind != RecordRequest::Kind::ReceiptRegister)
        return;
    // The check above lets just two kinds through, so whatever is not the payment register is the
    // receipt register here.
    m_kind = request.kind == RecordRequest::Kind::PaymentRegister ? RegisterKind::Payment : RegisterKind::Receipt;
    lblHeader->setText(registerHeader(m_kind));
    setWindowTitle(lblHeader->text());
}

void frmPaymentRegister::Form_Activate() { Refill(); }

void frmPaymentRegister::Refill()
{
    searchTrapped(this, {txtRegnNo, txtStudent1, txtStudent2, txtStudent3, txtShortNarration, txtSectionName}, ErrorForm::Vendor, [&] {
        setWindowTitle(lblHeader->text());
        // The members are filled by position, so this order must match RegisterFilters; two texts
        // swapped would compile and search the wrong fields.
        const RegisterFilters f{txtRegnNo->text(), txtStudent1->text(), txtStudent2->text(), txtStudent3->text(),
                                txtShortNarration->text(), txtSectionName->text()};
        // The kind, dates and filters are captured as values, so the read itself touches no
        // control and works on one fixed set of inputs.
        std::optional<RegisterList> read = readRows([kind = m_kind, from = dtpFromDate->date(), to = dtpToDate->date(), f](Database &school) {
            return paymentRegister(school, kind, from, to, f);
        });
        if (!read)
            return;   // stopped: the list stays as it was
        RegisterList &list = *read;
        // fillList gets a row count and two functions, one for the text of a cell and one for the
        // id of a row. Both hold their own copy of the lines and so do not depend on m_list, which
        // is replaced below. Column 8, for example, picks the ninth text, the amount; a column
        // past the end gives an empty text, not a crash.
        fillList(lv1, int(list.lines.size()), [lines = list.lines](int row, int column) {
            const RegisterLine &l = lines[row];
            return QStringList{QString::number(l.voucherId), l.date, l.vchNo, l.regnNo, l.student1, l.student2, l.student3, l.remarks,
                               fixed2(l.amountPaise)}.value(column);
        }, [lines = list.lines](int row) { return lines[row].voucherId; });
        // The total has to be read before the next statement, which moves the list away.
        txtTotalDr->setText(grouped2(list.totalPaise));
        // In one step the new list becomes m_list and the former one goes to releaseAway. `list`
        // must not be used after this.
        releaseAway(std::exchange(m_list, std::move(list)));
        // Set only after a full fill. A stopped read returns earlier, so Print then still has the
        // previous rows with the title that belongs to them.
        m_filled = true;
        m_title = registerTitle(m_kind, dtpFromDate->date(), dtpToDate->date());
    });
}

// Prints the rows of the last fill under the title made with them. Dates or filters changed since
// then have no effect until Refill runs again.
void frmPaymentRegister::Print()
{
    if (!m_filled)
        return;
    // One report layout serves both registers; what tells them apart is the title, which was built
    // from m_kind.
    printRows(rptPaymentRegister, [list = m_list, title = m_title] { return registerPrintRows(list, title); }, m_title);
}

// --- Material issue register -------------------------------------------------------------------

frmSaleRegister::frmSaleRegister(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmSaleRegister"),
                                                                       QStringLiteral("MATERIAL REGISTER"), parent)
{
    resize(tw(15300), tw(8400));
    auto *search = Form::frame(this, QString(), QStringLiteral("Search"), 60, 480, 10500, 900);
    search->lower();
    txtRegnNo = labelled(this, &frmSaleRegister::makeTextBox, QStringLiteral("txtRegnNo"), QStringLiteral("Admission No."), 180, 700, 1300);
    txtStudent1 = labelled(this, &frmSaleRegister::makeTextBox, QStringLiteral("txtStudent1"), QStringLiteral("Student Name"), 1560, 700, 2200);
    txtStudent2 = labelled(this, &frmSaleRegister::makeTextBox, QStringLiteral("txtStudent2"), QStringLiteral("Father Name"), 3840, 700, 2200);
    txtStudent3 = labelled(this, &frmSaleRegister::makeTextBox, QStringLiteral("txtStudent3"), QStringLiteral("Class"), 6120, 700, 1200);
    txtShortNarration = labelled(this, &frmSaleRegister::makeTextBox, QStringLiteral("txtShortNarration"), QStringLiteral("Remarks"), 7400, 700, 1800);
    txtSectionName = labelled(this, &frmSaleRegister::makeTextBox, QStringLiteral("txtSectionName"), QStringLiteral("Section"), 9280, 700, 1200);
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 10800, 700, 1500, 240);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 10800, 940, 1500, 315);
    dtpFromDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 12400, 700, 1500, 240);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 12400, 940, 1500, 315);
    dtpToDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    makeStandardButtons(11300, 60);
    lv1 = makeRowList(QStringLiteral("lv1"), 60, 1500, 15100, 6000);
    // Twelve columns, in the same order as the texts in Refill below. Column 0 is the hidden
    // voucher id that findSelectedVoucher reads.
    setListColumns(lv1, {{QStringLiteral("VoucherID"), 0},
                         {QStringLiteral("Date"), 1290},
                         {QStringLiteral("Vch"), 1000},
                         {QStringLiteral("Terms"), 1200},
                         {QStringLiteral("Adm. No."), 1200},
                         {QStringLiteral("Name"), 2000},
                         {QStringLiteral("Father"), 1500},
                         {QStringLiteral("Class"), 1200},
                         {QStringLiteral("Item"), 1500},
                         {QStringLiteral("Qty"), 1000, Qt::AlignRight},
                         {QStringLiteral("Price"), 1200, Qt::AlignRight},
                         {QStringLiteral("Subtotal"), 1400, Qt::AlignRight}});
    auto *totals = Form::frame(this, QString(), QString(), 8700, 7500, 6450, 560);
    // As with the search frame, this one lies behind the total boxes, which sit on it by
    // coordinates only.
    totals->lower();
    makeLabel(QStringLiteral("lblQty"), QStringLiteral("Total Qty"), 8800, 7650, 1000, 300);
    txtQty = totalBox(makeTextBox(QStringLiteral("txtQty"), 9800, 7600, 1400, 315));
    makeLabel(QStringLiteral("lblSubTotal"), QStringLiteral("Subtotal"), 11400, 7650, 1000, 300);
    txtSubTotal = totalBox(makeTextBox(QStringLiteral("txtSubTotal"), 12400, 7600, 2600, 315));
    // Both dates start at today.
    finishLoading(InputColours::Yes, Dates::None);
    connect(cmdOK, &CommandButton::clicked, this, [this] { Refill(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { Print(); });
    new ListKeys(lv1, [this] { trappedShort([&] { findSelectedVoucher(lv1); }); });
}

void frmSaleRegister::Form_Activate() { Refill(); }

// Reads the material lines for the dates and filters, then replaces list, totals and kept result
// together. When the read is stopped, none of them changes.
void frmSaleRegister::Refill()
{
    trappedSearch({txtRegnNo, txtStudent1, txtStudent2, txtStudent3, txtShortNarration, txtSectionName}, [&] {
        const MaterialFilters f{txtRegnNo->text(), txtStudent1->text(), txtStudent2->text(), txtStudent3->text(),
                                txtShortNarration->text(), txtSectionName->text()};
        std::optional<MaterialList> read = readRows([from = dtpFromDate->date(), to = dtpToDate->date(), f](Database &school) {
            return materialRegister(school, from, to, f);
        });
        if (!read)
            return;   // stopped: the list stays as it was
        MaterialList &list = *read;
        // Quantity, price and subtotal go into the row as the texts they already are, without the
        // formatting the payment register applies to its amounts. Column 9 is the quantity, column
        // 11 the subtotal.
        fillList(lv1, int(list.lines.size()), [lines = list.lines](int row, int column) {
            const MaterialLine &l = lines[row];
            return QStringList{QString::number(l.voucherId), l.date, l.vchNo, l.terms, l.regnNo, l.student1, l.student2, l.student3,
                               l.itemName, l.qty, l.price, l.subtotal}.value(column);
        }, [lines = list.lines](int row) { return lines[row].voucherId; });
        txtQty->setText(list.totalQty);
        txtSubTotal->setText(list.totalSubtotal);
        // The totals above were taken first because this empties `list`.
        releaseAway(std::exchange(m_list, std::move(list)));
        // The title doubles as the mark that a fill has succeeded, since Print tests it for being
        // empty. It is therefore set last, and materialTitle must not return an empty text.
        m_title = materialTitle(dtpFromDate->date(), dtpToDate->date());
    });
}

void frmSaleRegister::Print()
{
    if (m_title.isEmpty())
        return;
    printRows(rptSaleRegister, [list = m_list, title = m_title] { return materialPrintRows(list, title); }, m_title);
}

// --- Student ledger ----------------------------------------------------------------------------

frmStudentLedger::frmStudentLedger(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmStudentLedger"),
                                                                         QStringLiteral("STUDENT LEDGER"), parent)
{
    resize(tw(15300), tw(8400));
    txtRegnNo = labelled(this, &frmStudentLedger::makeTextBox, QStringLiteral("txtRegnNo"), QStringLiteral("Admission No."), 120, 600, 1500);
    txtStudent1 = labelled(this, &frmStudentLedger::makeTextBox, QStringLiteral("txtStudent1"), QStringLiteral("Name"), 1740, 600, 2600);
    txtStudent2 = labelled(this, &frmStudentLedger::makeTextBox, QStringLiteral("txtStudent2"), QStringLiteral("Father"), 4460, 600, 2600);
    txtStudent3 = labelled(this, &frmStudentLedger::makeTextBox, QStringLiteral("txtStudent3"), QStringLiteral("Class"), 7180, 600, 1500);
    // These boxes only show the student that was looked up. Letting the clerk type in them would
    // show a name that does not belong to m_studentNow.
    for (QLineEdit *e : {txtStudent1, txtStudent2, txtStudent3}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 8800, 600, 1500, 240);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 8800, 840, 1500, 315);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 10400, 600, 1500, 240);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 10400, 840, 1500, 315);
    cboShowItems = makeCheckBox(QStringLiteral("cboShowItems"), QStringLiteral("&Show Items Also"), 12100, 860, 1900, 300);
    makeStandardButtons(11300, 60);
    lv2 = makeList(QStringLiteral("lv2"), 60, 1400, 15100, 6100);
    // The last two columns have no width; they carry the item texts of a line along with it. Their
    // place at the end must match the row built in FillStudentLedger.
    setListColumns(lv2, {{QStringLiteral("ID"), 0},
                         {QStringLiteral("Date"), 2000},
                         {QStringLiteral("Type"), 2000},
                         {QStringLiteral("Vch No."), 1500},
                         {QStringLiteral("Remarks"), 5000},
                         {QStringLiteral("Credits"), 2000, Qt::AlignRight},
                         {QStringLiteral("Receipts"), 2000, Qt::AlignRight},
                         {QStringLiteral("m1"), 0},
                         {QStringLiteral("m2"), 0}});
    makeLabel(QStringLiteral("lblTotalDr"), QStringLiteral("Total Credit"), 5200, 7650, 1100, 300);
    txtTotalDr = totalBox(makeTextBox(QStringLiteral("txtTotalDr"), 6300, 7600, 1900, 315));
    makeLabel(QStringLiteral("lblTotalCr"), QStringLiteral("Total Receipt"), 8400, 7650, 1200, 300);
    txtTotalCr = totalBox(makeTextBox(QStringLiteral("txtTotalCr"), 9600, 7600, 1900, 315));
    makeLabel(QStringLiteral("lblBalance"), QStringLiteral("Balance"), 11800, 7650, 900, 300);
    txtBalance = totalBox(makeTextBox(QStringLiteral("txtBalance"), 12700, 7600, 2400, 315));
    finishLoading(InputColours::Yes, Dates::FirstAndLastReceipt);
    // Enter in the number box only looks up the student. The ledger itself waits for OK.
    connect(txtRegnNo, &QLineEdit::returnPressed, this, [this] { LookUpStudent(); });
    connect(cmdOK, &CommandButton::clicked, this, [this] { FillStudentLedger(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { Print(); });
    new ListKeys(lv2, [this] { trappedShort([&] { findSelectedVoucher(lv2); }); });
}

// Turns the typed admission number into m_studentNow, the student the next fill uses for its print
// details. Typing alone does not do this; Enter has to be pressed. The ledger already in the list
// is not touched.
void frmStudentLedger::LookUpStudent()
{
    trappedShort([&] {
        const auto st = StudentSummary::byRegnNo(App::CompanyDatabase(), txtRegnNo->text());
        if (!st) {
            Msg::box(QStringLiteral("No Student Found for this Registration No."));
            // Back to the box once Enter has moved on.
            TypedKeys::later(this, [this] { txtRegnNo->setFocus(); });
            return;
        }
        m_studentNow = st;
        txtStudent1->setText(st->firstName);
        txtStudent2->setText(st->fatherName);
        txtStudent3->setText(st->className);
    });
}

// Does for a student already at hand what LookUpStudent does for a typed number, and writes the
// number box as well. Setting that text from code does not raise returnPressed, so no second
// lookup starts.
void frmStudentLedger::showStudent(const StudentSummary &s)
{
    m_studentNow = s;
    txtRegnNo->setText(s.regnNo);
    txtStudent1->setText(s.firstName);
    txtStudent2->setText(s.fatherName);
    txtStudent3->setText(s.className);
}

// Chooses the student of the request and fills in the boxes, but reads no ledger rows; that is the
// work of FillStudentLedger.
void frmStudentLedger::openRecord(const RecordRequest &request)
{
    if (request.kind != RecordRequest::Kind::Ledger)
        return;
    trappedShort([&] {
        const auto s = StudentSummary::byId(App::CompanyDatabase(), request.id);
        // An unknown id is raised as a database error so that it takes the same way out as a
        // failed read. showStudent is then not reached, and the boxes and m_studentNow stay as
        // they were.
        if (!s)
            throw DbError(3021, QStringLiteral("No current record."));
        showStudent(*s);
    });
}

void frmStudentLedger::FillStudentLedger()
{
    const qint64 id = studentId();
    // An id of 0 stands for no student chosen, and OK then does nothing. The code further down
    // relies on this check, as it uses m_studentNow without testing it.
    if (id == 0)
        return;
    trappedShort([&] {
        std::optional<Ledger> read = readRows([id, items = cboShowItems->isChecked()](Database &school) { return studentLedger(school, id, items); });
        if (!read)
            return;   // stopped: the ledger stays as it was
        Ledger &l = *read;
        // The rows are all built first and handed to the list in one call. An amount goes into one
        // of two columns: a charge fills Credits and leaves Receipts empty, any other line does
        // the reverse.
        QList<QTreeWidgetItem *> rows;
        rows.reserve(l.lines.size());
        for (const LedgerLine &x : l.lines)
            rows << newListRow(lv2, {QString::number(x.voucherId), x.date, x.tranType, x.vchNo, x.remarks,
                                     x.charge ? fixed2(x.amountPaise) : QString(), x.charge ? QString() : fixed2(x.amountPaise), x.items,
                                     x.itemLines},
                               x.voucherId);
        fillList(lv2, rows);
        txtTotalDr->setText(fixed2(l.chargesPaise));
        txtTotalCr->setText(fixed2(l.receiptsPaise));
        // The balance is worked out from `l`, so this too must come before the move below.
        txtBalance->setText(fixed2(l.balancePaise()));
        m_ledger = std::move(l);
        // A copy kept apart from m_studentNow. If the clerk looks up another student after the
        // fill, m_studentNow changes but the printed ledger still carries the name that belongs to
        // its rows.
        m_student = {id, m_studentNow->regnNo, m_studentNow->firstName, m_studentNow->fatherName, m_studentNow->className};
        m_title = ledgerTitle(dtpFromDate->date(), dtpToDate->date());
        m_filled = true;
    });
}

void frmStudentLedger::Print()
{
    if (!m_filled)
        return;
    // Ledger, student and title are captured together, so the print holds one matching set
    // whatever is filled afterwards.
    printRows(rptStudentLedger, [ledger = m_ledger, student = m_student, title = m_title] { return ledgerPrintRows(ledger, student, title); },
              m_title);
}

// --- Student balances --------------------------------------------------------------------------

frmStudentBalances::frmStudentBalances(QWidget *parent) : ReportWindowFrame(QStringLiteral("frmStudentBalances"),
                                                                             QStringLiteral("STUDENT BALANCES"), parent)
{
    resize(tw(15210), tw(8115));
    auto *search = Form::frame(this, QString(), QStringLiteral("Search"), 60, 480, 15090, 900);
    search->lower();
    const int top = 700;
    txtRegnNo = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtRegnNo"), QStringLiteral("Admission No."), 180, top, 1300);
    txtStudent1 = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtStudent1"), QStringLiteral("Student Name"), 1560, top, 2200);
    txtStudent2 = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtStudent2"), QStringLiteral("Father Name"), 3840, top, 2200);
    txtStudent3 = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtStudent3"), QStringLiteral("Class"), 6120, top, 1200);
    txtSectionName = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtSectionName"), QStringLiteral("Section"), 7400, top, 1200);
    txtCategoryName = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtCategoryName"), QStringLiteral("Category"), 8680, top, 1400);
    txtRouteName = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtRouteName"), QStringLiteral("Route"), 10160, top, 1400);
    txtHouseName = labelled(this, &frmStudentBalances::makeTextBox, QStringLiteral("txtHouseName"), QStringLiteral("House"), 11640, top, 1400);
    makeLabel(QStringLiteral("lblAsOn"), QStringLiteral("Show Student Balance Report as on"), 6500, 120, 2700, 300);
    // There is one date here and no range, as a balance is stated as on a day.
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 9200, 80, 1500, 315);
    dtpToDate->setToolTip(QStringLiteral("Click to Choose End Date"));
    makeStandardButtons(11300, 60);
    lv1 = makeRowList(QStringLiteral("lv1"), 60, 1500, 15090, 5900);
    // Column 0 holds the student id, not a voucher id, so findSelectedVoucher must not be used on
    // this list; OpenLedger serves it instead.
    setListColumns(lv1, {{QStringLiteral("StudentID"), 0},
                         {QStringLiteral("Adm. No."), 1200},
                         {QStringLiteral("Name"), 2500},
                         {QStringLiteral("Father"), 3000},
                         {QStringLiteral("Class"), 1500},
                         {QStringLiteral("Section"), 1500},
                         {QStringLiteral("Category"), 1250},
                         {QStringLiteral("Route"), 1250},
                         {QStringLiteral("House"), 1250},
                         {QStringLiteral("Balance Fees"), 1500, Qt::AlignRight}});
    makeLabel(QStringLiteral("lblTotal"), QStringLiteral("Total"), 11900, 7560, 700, 300);
    txtBalance = totalBox(makeTextBox(QStringLiteral("txtBalance"), 12600, 7500, 2500, 315));
    finishLoading(InputColours::Yes, Dates::None);
    connect(cmdOK, &CommandButton::clicked, this, [this] { Refill(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { Print(); });
    new ListKeys(lv1, [this] { OpenLedger(); });
}

void frmStudentBalances::Form_Activate() { Refill(); }

void frmStudentBalances::Refill()
{
    // One grouped query for every balance: a failure stops the fill with one box.
    searchTrapped(this, {txtRegnNo, txtStudent1, txtStudent2, txtStudent3, txtSectionName, txtCategoryName, txtRouteName, txtHouseName}, ErrorForm::Vendor, [&] {
        // Eight texts matched to BalanceFilters by position, in the same order as the boxes stand
        // on the window.
        const BalanceFilters f{txtRegnNo->text(), txtStudent1->text(), txtStudent2->text(), txtStudent3->text(),
                               txtSectionName->text(), txtCategoryName->text(), txtRouteName->text(), txtHouseName->text()};
        std::optional<BalanceList> read = readRows([asOn = dtpToDate->date(), f](Database &school) { return studentBalances(school, asOn, f); });
        if (!read)
            return;   // stopped: the list stays as it was
        BalanceList &list = *read;
        // The second function gives the student id as the id of the row. OpenLedger depends on
        // that to know whose ledger to open.
        fillList(lv1, int(list.lines.size()), [lines = list.lines](int row, int column) {
            const BalanceLine &l = lines[row];
            return QStringList{QString::number(l.studentId), l.regnNo, l.name, l.father, l.className, l.section, l.category, l.route,
                               l.house, fixed2(l.balancePaise)}.value(column);
        }, [lines = list.lines](int row) { return lines[row].studentId; });
        txtBalance->setText(fixed2(list.totalPaise));
        releaseAway(std::exchange(m_list, std::move(list)));
        // The date is kept for the print and also marks that a fill has succeeded: a QDate that
        // was never set is not valid, which is what Print tests.
        m_asOn = dtpToDate->date();
    });
}

// Uses the date of the last fill, not the one now in the picker, so the printed date and balances
// belong together.
void frmStudentBalances::Print()
{
    if (!m_asOn.isValid())
        return;
    printRows(rptStudentBalances, [list = m_list, asOn = m_asOn] { return balancesPrintRows(list, asOn); },
              QStringLiteral("OUTSTANDING RECEIVABLE REPORT AS ON "));
}

void frmStudentBalances::OpenLedger()
{
    // An empty list or no selected row is passed over silently; without the check, row() would be
    // -1.
    if (lv1->rowCount() == 0 || !lv1->currentIndex().isValid())
        return;
    // The id comes from the row itself, not from the text of a cell, so it does not depend on
    // which column is selected.
    OpenStudentLedger(rowId(lv1, lv1->currentIndex().row()).toLongLong());
}
