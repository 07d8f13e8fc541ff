/*
 * Lists the fee receipts of a period, whole or in pages, with totals for the rows shown.
 * LoadRegister reads the filter's receipts into m_receipts; after that, changing pages needs no
 * database, as FillRegisterPage only picks another range of the same vector. showReceipts records
 * that range in m_first and m_end, and the totals and the printout are taken from it, so it must
 * run before ShowRegisterTotals. m_listed keeps the filter of the last successful read for the
 * printed title. Clicks on page labels come in through eventFilter and are carried out after the
 * event.
 */
#include "frmFeesRegister.h"
#include "AppState.h"
#include "CollectionPrint.h"
#include "InputHelpers.h"
#include "RecordOpeners.h"
#include "FormKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>


frmFeesRegister::frmFeesRegister(QWidget *parent)
    : ReportWindowFrame(QStringLiteral("frmFeesRegister"), QStringLiteral("FEES REGISTER"), parent)
{
    makeLabel(QStringLiteral("lblFrom"), QStringLiteral("From"), 120, 705, 500, 255);
    dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 600, 660, 1500, 315);
    makeLabel(QStringLiteral("lblTo"), QStringLiteral("To"), 2220, 705, 300, 255);
    dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2520, 660, 1500, 315);
    cboSearch = makeComboList(QStringLiteral("cboSearch"), FeesRegister::filterItems(), 4200, 660, 1700, 315);
    txtSearch = makeTextBox(QStringLiteral("txtSearch"), 5940, 660, 1900, 315, 50);
    cboSearch1 = makeComboList(QStringLiteral("cboSearch1"), FeesRegister::filterItems(), 8000, 660, 1700, 315);
    txtSearch1 = makeTextBox(QStringLiteral("txtSearch1"), 9740, 660, 1900, 315, 50);
    chkEnableFastSearch = makeCheckBox(QStringLiteral("chkEnableFastSearch"), QStringLiteral("Enable &Fast Search"),
                                       11820, 660, 2200, 315);
    // Ticked means pages, unticked means one long list; LoadRegister looks at the box at each
    // listing, so a change shows at the next one.
    chkEnableFastSearch->setChecked(true);

    fraWindow = new QFrame(this);
    fraWindow->setObjectName(QStringLiteral("fraWindow"));
    fraWindow->setGeometry(twRect(120, 1050, 15000, 345));
    const auto frameLabel = [this](const QString &name, const QString &text, int left, int width) {
        auto *l = Form::label(fraWindow, name, text, left, 45, width, 255);
        return l;
    };
    frameLabel(QStringLiteral("lblResults"), QStringLiteral("Results :"), 60, 800);
    T_Results = frameLabel(QStringLiteral("T_Results"), QString(), 860, 900);
    frameLabel(QStringLiteral("lblShowing"), QStringLiteral("Showing :"), 1860, 800);
    T_Showing_Records = frameLabel(QStringLiteral("T_Showing_Records"), QString(), 2660, 1400);
    lblPageNo = frameLabel(QStringLiteral("lblPageNo"), QStringLiteral("Page No.:"), 4200, 800);

    lv1 = makeRowList(QStringLiteral("lv1"), 120, 1440, 15000, 5000);
    QVector<ListColumn> columns;
    for (const auto &c : FeesRegister::listColumns())
        columns.push_back({c.caption, c.widthTwips, c.rightAligned ? Qt::AlignRight : c.centred ? Qt::AlignHCenter : Qt::AlignLeft});
    setListColumns(lv1, columns);
    openReceiptsFrom(lv1);

    const char *names[] = {"txtSubTotal", "txtLateFees", "txtConcession", "txtNetFees", "txtReceiptAmt", "txtBalAmt"};
    const char *captions[] = {"Total Fees", "Late Fees", "Concession", "Net Fees", "Receipt Amt", "Bal. Amt."};
    // The boxes stand in the order of FeesRegister::Amounts, which showTotals repeats; the three
    // orders must stay alike for each sum to land under its caption.
    QLineEdit **boxes[] = {&txtSubTotal, &txtLateFees, &txtConcession, &txtNetFees, &txtReceiptAmt, &txtBalAmt};
    for (int i = 0; i < 6; ++i) {
        // Each box is 1500 twips wide and the step is 1560, which leaves a gap of 60.
        const int left = 120 + i * 1560;
        makeLabel(QStringLiteral("lbl") + QString::fromLatin1(names[i]).mid(3), QString::fromLatin1(captions[i]), left, 6500, 1500, 255);
        *boxes[i] = makeTextBox(QString::fromLatin1(names[i]), left, 6760, 1500, 315, 0);
        (*boxes[i])->setReadOnly(true);
        (*boxes[i])->setAlignment(Qt::AlignRight);
    }
    makeStandardButtons(11820, 6720);
    setFormSize(15240, 7300);

    finishLoading(InputColours::Yes);
    // Item 0 is the admission number and item 1 the student name, the same pair as the defaults of
    // Filter. Both are set before the signals are connected, so they start no read.
    cboSearch1->setCurrentIndex(0);
    cboSearch->setCurrentIndex(1);

    connect(cmdOK, &CommandButton::clicked, this, [this] { LoadRegister(); });
    // Each change of either text reads the register again; a changed date or chooser counts only
    // at the next read.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { LoadRegister(); });
    connect(txtSearch1, &QLineEdit::textChanged, this, [this] { LoadRegister(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { printReport(); });
}

// Empties everything that describes a listing together: rows, range, labels and totals. With the
// range at 0 to 0, printReport finds nothing to print.
void frmFeesRegister::clearListing()
{
    lv1->clear();
    // The exchange leaves the member empty at once and hands the old receipts, which can be many,
    // to releaseAway.
    releaseAway(std::exchange(m_receipts, {}));
    m_first = m_end = 0;
    m_hasListing = false;
    T_Results->clear();
    T_Showing_Records->clear();
    showPageLabels({});
    for (QLineEdit *b : {txtSubTotal, txtLateFees, txtConcession, txtNetFees, txtReceiptAmt, txtBalAmt})
        b->clear();
}

void frmFeesRegister::LoadRegister()
{
    // The filter is taken from the widgets before the read, and the task gets its own copy.
    FeesRegister::Filter f;
    f.from = dtpFromDate->date();
    f.to = dtpToDate->date();
    f.item1 = cboSearch->currentText();
    f.text1 = txtSearch->text();
    f.item2 = cboSearch1->currentText();
    f.text2 = txtSearch1->text();
    std::optional<QVector<FeesRegister::Receipt>> receipts;
    bool stopped = false;
    const bool ok = trappedSearch({txtSearch, txtSearch1}, [&] {
        receipts = readRows([f](Database &school) { return FeesRegister::listReceipts(school, f); });
        // An empty result without an exception means that the read was stopped. If listReceipts
        // throws, this line is not reached and stopped stays false, so a failure falls through to
        // the branch that clears the listing.
        stopped = !receipts;
    });
    if (stopped)
        return;   // the list stays as it was
    if (!ok) {
        // Never a stale list, nor zeros that look like figures.
        clearListing();
        return;
    }
    // Reading the optional's value is valid only here, after both the stopped and the failed case
    // have returned.
    releaseAway(std::exchange(m_receipts, std::move(*receipts)));
    // Kept for the printout, whose title must name the period of these rows even when the pickers
    // change later.
    m_listed = f;
    m_hasListing = true;
    // A new listing in pages starts at page 0, since the page shown before may not exist in the
    // new result.
    if (chkEnableFastSearch->isChecked()) {
        fraWindow->show();
        FillRegisterPage(0);
    } else {
        fraWindow->hide();
        FillRegisterRows();
    }
}

void frmFeesRegister::showReceipts(int first, int end)
{
    // The list reads the texts of the rows it draws from the receipts themselves (shared, not copied).
    m_first = first;
    m_end = end;
    // Both functions hold their own shared copy of the vector, so the rows stay readable after
    // m_receipts is replaced. Row numbers count from the start of the range: with first = 40, row
    // 3 reads receipts[43].
    fillList(lv1, end - first,
             [receipts = m_receipts, first](int row, int column) { return FeesRegister::cellText(receipts[first + row], column); },
             [receipts = m_receipts, first](int row) { return receipts[first + row].voucherId; });
}

void frmFeesRegister::FillRegisterRows()
{
    showReceipts(0, int(m_receipts.size()));
    ShowRegisterTotals();
}

// The count covers every receipt found, while the totals cover just the page: with 45 receipts
// page 2 lists and adds the last five.
void frmFeesRegister::FillRegisterPage(int page)
{
    fraWindow->show();
    const int n = int(m_receipts.size());
    const auto [first, end] = FeesRegister::pageRange(n, page);
    showReceipts(first, end);
    T_Results->setText(QString::number(n));
    T_Showing_Records->setText(FeesRegister::showingText(n, page));
    showPageLabels(FeesRegister::pageLabels(n, page));
    ShowRegisterTotals();
}

void frmFeesRegister::showPageLabels(const QVector<FeesRegister::PageLabel> &labels)
{
    // The old labels are deleted at once, not later, so this must not run inside a mouse event of
    // one of them; eventFilter queues the click for that reason.
    qDeleteAll(T_Page);
    T_Page.clear();
    // m_labels and T_Page stay parallel: the position of a clicked label in T_Page finds its
    // target in m_labels.
    m_labels = labels;
    // Labels are set side by side from the end of the caption on, each placed by the real width of
    // those before it.
    int left = lblPageNo->x() + lblPageNo->width();
    for (int i = 0; i < labels.size(); ++i) {
        auto *l = new QLabel(labels[i].caption, fraWindow);
        l->setObjectName(QStringLiteral("T_Page%1").arg(i + 1));
        l->setStyleSheet(labels[i].current ? QStringLiteral("color: #FF0000;") : QStringLiteral("color: #0000FF;"));
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->setCursor(Qt::PointingHandCursor);
        l->adjustSize();
        l->move(left, lblPageNo->y());
        left += l->width() + tw(90);
        // A plain QLabel has no clicked signal, so the window watches the label's mouse events
        // itself.
        l->installEventFilter(this);
        l->show();
        T_Page.push_back(l);
    }
}

QStringList frmFeesRegister::pageLabelCaptions() const
{
    QStringList c;
    for (const QLabel *l : T_Page)
        c << l->text();
    return c;
}

void frmFeesRegister::clickPageLabel(int index)
{
    // A queued click can arrive after the labels were rebuilt or cleared, so its index may no
    // longer exist.
    if (index < 0 || index >= m_labels.size())
        return;
    const int page = m_labels[index].targetPage;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FillRegisterPage(page);
    QApplication::restoreOverrideCursor();
}

void frmFeesRegister::ShowRegisterTotals()
{
    // The totals of the receipts the list shows.
    showTotals(FeesRegister::totals(m_receipts, m_first, m_end));
}

void frmFeesRegister::showTotals(const FeesRegister::Amounts &t)
{
    // The same order as Amounts: index 0 is the total fees, index 5 the balance.
    QLineEdit *boxes[] = {txtSubTotal, txtLateFees, txtConcession, txtNetFees, txtReceiptAmt, txtBalAmt};
    for (int k = 0; k < 6; ++k)
        boxes[k]->setText(ReportText::amount(t[k]));
}

bool frmFeesRegister::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        // An object that is not a label casts to null, which T_Page does not hold; the index is
        // then -1 and the event goes on to the base class.
        const int i = int(T_Page.indexOf(qobject_cast<QLabel *>(o)));
        if (i >= 0) {
            // The label goes away with the page it shows: change pages after this event.
            QMetaObject::invokeMethod(this, [this, i] { clickPageLabel(i); }, Qt::QueuedConnection);
            return true;
        }
    }
    return ReportWindowFrame::eventFilter(o, e);
}

void frmFeesRegister::printReport()
{
    // Covers an empty result, a cleared listing and the time before the first one.
    if (m_end <= m_first)
        return;
    // The receipts the list shows and their totals as the boxes show them; the title names the period
    // the list was filled for, not what the pickers say now.
    const QVector<FeesRegister::Receipt> rows = m_receipts.mid(m_first, m_end - m_first);
    const FeesRegister::Amounts totals = FeesRegister::totals(m_receipts, m_first, m_end);
    trappedVendor([&] { CollectionPrint::printFeesRegister(rows, totals, m_listed.from, m_listed.to); });
}
