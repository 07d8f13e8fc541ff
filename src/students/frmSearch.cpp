/*
 * Finds students by name, class and father while the user types, and hands the picked one to the
 * window that asked. RunStudentSearch leaves the keys of the result in m_ids; with fast search on,
 * ShowSearchPage reads the rows of one page at a time, otherwise ShowAllSearchRows fills the list
 * from the full result in m_all. Each row carries its student id, which pick() reads and delivers
 * through StudentPick. The asking window has to be set as the target before a pick, as
 * openSearchFor does before it opens this window.
 */
#include "frmSearch.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "PageLinkBar.h"
#include "Workspace.h"
#include "StudentPick.h"
#include "FormKit.h"
#include "SearchTrapped.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

frmSearch::frmSearch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setFont(Form::windowFont());
    setWindowTitle(QStringLiteral("Search"));
    setFixedSize(tw(15780), tw(7560));

    auto *frame = Form::frame(this, QString(), QStringLiteral("Search"), 60, 0, 15660, 1980);
    auto *title = Form::label(frame, QStringLiteral("Label1"), QStringLiteral("SEARCH"), 120, 300, 2400, 600);
    QFont tf(QStringLiteral("Franklin Gothic Heavy"), 18);
    tf.setWeight(QFont::Black);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #0000C0;"));
    auto lbl = [&](const QString &t, int left) {
        auto *l = Form::label(frame, QString(), t, left, 300, 2000, 285);
    };
    auto edit = [&](const char *name, int left, int width) {
        auto *e = Form::box(frame, QLatin1String(name), left, 600, width, 345);
        return e;
    };
    lbl(QStringLiteral("Student Name"), 2700);
    txtSearch = edit("txtSearch", 2700, 3000);
    lbl(QStringLiteral("Class"), 5820);
    txtSearch2 = edit("txtSearch2", 5820, 1500);
    lbl(QStringLiteral("Father"), 7440);
    txtSearch3 = edit("txtSearch3", 7440, 2700);
    cmdOK = Form::button(frame, QStringLiteral("cmdOK"), QStringLiteral("&O.K."), 10260, 555, 1200, 435);
    chkEnableFastSearch = new QCheckBox(QStringLiteral("Enable &Fast Search"), frame);
    chkEnableFastSearch->setObjectName(QStringLiteral("chkEnableFastSearch"));
    chkEnableFastSearch->setGeometry(twRect(2700, 1200, 2600, 300));
    chkEnableFastSearch->setChecked(true);
    fraWindow = new PageLinkBar(frame);
    fraWindow->setGeometry(twRect(5820, 1080, 9700, 840));
    cmdClose = Form::closeButton(this, 15180, 60, 480, 450);

    lv1 = new QTreeWidget(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(60, 2040, 15660, 5460));
    lv1->setRootIsDecorated(false);
    lv1->setUniformRowHeights(true);
    lv1->setHeaderLabels({QStringLiteral("StudentID"), QStringLiteral("Name"), QStringLiteral("Class"),
                          QStringLiteral("Regn No."), QStringLiteral("Father"), QStringLiteral("City")});
    // The widths follow the order of the header labels; the first one belongs to the id column,
    // which is hidden below.
    const int widths[] = {0, 5000, 2000, 2000, 4000, 2500};
    for (int i = 0; i < 6; ++i)
        lv1->setColumnWidth(i, tw(widths[i]));
    lv1->setColumnHidden(0, true);
    Form::keepRowCursor(lv1);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StripeListView(lv1);

    setTabOrder(txtSearch, txtSearch2);
    setTabOrder(txtSearch2, txtSearch3);
    setTabOrder(txtSearch3, cmdOK);
    setTabOrder(cmdOK, lv1);

    installEnterAsTab(this);
    for (QLineEdit *e : {txtSearch, txtSearch2, txtSearch3}) {
        // A change of the text starts a search at once, so typing three letters runs three
        // searches. The O.K. button repeats the search for an unchanged text, for instance after
        // the fast search box was switched.
        connect(e, &QLineEdit::textChanged, this, [this] { RunStudentSearch(); });
        e->installEventFilter(this);
    }
    lv1->installEventFilter(this);
    connect(cmdOK, &CommandButton::clicked, this, [this] { RunStudentSearch(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { close(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { pick(); });
    // The bar only names a page; its rows are found through the keys in m_ids, so turning pages
    // does not search again.
    connect(fraWindow, &PageLinkBar::pageRequested, this, [this](int page) { ShowSearchPage(page); });

    ResetInputColours();
    move(0, tw(12));
    EnsureCompanyDatabase();
}

void frmSearch::ResetInputColours()
{
    trapped(ErrorForm::Vendor, [&] {
        const QColor c = App::inputBackColour();
        for (QLineEdit *e : {txtSearch, txtSearch2, txtSearch3}) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, c);
            e->setPalette(p);
        }
    });
}

void frmSearch::RunStudentSearch()
{
    searchTrapped(this, {txtSearch, txtSearch2, txtSearch3}, ErrorForm::VendorTrailing, [&] {
        Database &db = App::CompanyDatabase();
        // Paged, only the keys of the result are read here; a page reads the rows it shows.
        if (chkEnableFastSearch->isChecked()) {
            m_ids = StudentSearch::matchingIds(db, txtSearch->text(), txtSearch2->text(), txtSearch3->text());
            // Rows of an earlier full search do not belong to the new keys. Emptied, m_all differs
            // in size from a result that has students, and ShowAllSearchRows then knows that it
            // must read the rows.
            m_all.clear();
            fraWindow->setVisible(true);
            ShowSearchPage(0);
        } else {
            QVector<StudentSearch::Line> all = StudentSearch::run(db, txtSearch->text(), txtSearch2->text(), txtSearch3->text());
            m_ids.clear();
            for (const StudentSearch::Line &l : std::as_const(all))
                m_ids.push_back(l.id);
            // Moved after the loop above has taken the ids, as the local list may not be used for
            // them afterwards. Both members now have the same length and order, so
            // ShowAllSearchRows needs no second query.
            m_all = std::move(all);
            fraWindow->setVisible(false);
            ShowAllSearchRows();
        }
    });
}

// A row of the result: the student's id is kept as the item's data (the hidden first column only
// shows it), and the pick reads it from there.
static QTreeWidgetItem *resultRow(const StudentSearch::Line &l)
{
    auto *it = new QTreeWidgetItem(QStringList{QString::number(l.id), l.name, l.className, l.regnNo, l.father, l.city});
    it->setData(0, Qt::UserRole, l.id);
    return it;
}

void frmSearch::addRow(const StudentSearch::Line &l)
{
    lv1->addTopLevelItem(resultRow(l));
}

void frmSearch::ShowSearchPage(int page)
{
    trapped(ErrorForm::Vendor, [&] {
        // The start is kept within the result: page 0 begins at key 0, page 2 at twice PageSize. A
        // page past the end begins at the size of m_ids, where mid() returns nothing and the list
        // becomes empty.
        const int first = std::clamp(Paging::PageSize * page, 0, int(m_ids.size()));
        // Read before the list is touched, so an error in the query leaves the old rows on screen
        // and the updates switched on.
        const QVector<StudentSearch::Line> rows = StudentSearch::lines(App::CompanyDatabase(), m_ids.mid(first, Paging::PageSize));
        fraWindow->setVisible(true);
        lv1->setUpdatesEnabled(false);
        lv1->clear();
        for (const StudentSearch::Line &l : rows)
            addRow(l);
        // The first row becomes current, so Enter or Space in the list has something to pick
        // without an arrow key first.
        if (lv1->topLevelItemCount() > 0)
            lv1->setCurrentItem(lv1->topLevelItem(0));
        lv1->setUpdatesEnabled(true);
        fraWindow->showPage(int(m_ids.size()), page);
    });
}

void frmSearch::ShowAllSearchRows()
{
    trapped(ErrorForm::VendorTrailing, [&] {
        // Unequal sizes mean that only keys were read, say 40 keys against 0 rows after a fast
        // search. Equal sizes are taken to mean that the rows belong to the keys, so code that
        // changes one member must also reset the other.
        if (m_all.size() != m_ids.size())
            m_all = StudentSearch::lines(App::CompanyDatabase(), m_ids);
        lv1->setUpdatesEnabled(false);
        lv1->clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(m_all.size());
        for (const StudentSearch::Line &l : std::as_const(m_all))
            items << resultRow(l);
        lv1->addTopLevelItems(items);
        if (!items.isEmpty())
            lv1->setCurrentItem(items.first());
        lv1->setUpdatesEnabled(true);
    });
}

// An empty list, no current row, a delivery that is not accepted or an error gives false and
// leaves the window open with its result, so the user can pick again.
bool frmSearch::pick()
{
    if (lv1->topLevelItemCount() == 0)
        return false;
    QTreeWidgetItem *item = lv1->currentItem();
    if (!item)
        return false;
    // The window that asked, as it is now: the pick is handed to it and it comes back to the front.
    QPointer<QWidget> asking = StudentPick::target(App::CallerType);
    bool handed = false;
    trapped(ErrorForm::Vendor, [&] { handed = StudentPick::deliver(App::CompanyDatabase(), item->data(0, Qt::UserRole).toLongLong()); });
    if (handed) {
        // Arranged before close(), because the closing is what brings the asking window back.
        StudentPick::returnWhenClosed(this, asking);
        close();
    }
    return handed;
}

// Sees the keys before the boxes and the list do. False lets a key take its normal way; true ends
// it here, which in the list also holds for a pick that failed.
bool frmSearch::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    if (o == lv1) {
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Space) {
            // The key that completes a pick goes no further: not to the list, not to the window that
            // becomes active when the search closes.
            pick();
            return true;
        }
        return false;
    }
    if (ke->key() == Qt::Key_Down) {
        lv1->setFocus();
        return true;
    }
    return false;
}

// --- F4 in a receipt window --------------------------------------------------------------------------
void StudentPick::openSearchFor(QWidget *window, DialogCallerCode code)
{
    // The target has to stand before the window opens, since pick() delivers to it.
    setTarget(code, window);
    Workspace::openWindow(QStringLiteral("frmSearch"));
}
