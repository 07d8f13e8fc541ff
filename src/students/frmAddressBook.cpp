/*
 * Builds the address book window and turns its search controls into a list of students.
 * RunAddressQuery gathers the filters, birth month and sort keys through currentQuery, runs the
 * search and keeps the resulting keys in m_ids. With fast search on, ShowAddressPage then reads
 * the rows of one page at a time; with it off, the rows of the whole result stay in m_all and
 * ShowAllAddresses lists them. Both fill the grid through addRow, and the hidden first column
 * carries the key that openCurrentStudent and showCurrentPhoto read back from the current row.
 */
#include "frmAddressBook.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "PageLinkBar.h"
#include "RecordOpeners.h"
#include "StudentRegister.h"
#include "FormKit.h"
#include "Workspace.h"
#include "ZereZive.h"
#include "SearchTrapped.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

frmAddressBook::frmAddressBook(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAddressBook"));
    setFont(Form::windowFont());
    setWindowTitle(QStringLiteral("Address Book"));
    setFixedSize(tw(15600), tw(8580));

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("ADDRESS BOOK"), 120, 60, 5000, 480, Form::Heading::Red);

    auto *fraSearch = Form::frame(this, QString(), QStringLiteral("Search"), 120, 600, 9240, 1500);
    // Makes one search line, a field list with its text box, and returns both so that std::tie can
    // set the two members at once. The box is named as well as the list, so the window's controls
    // can be told apart by object name.
    auto pair = [&](const char *cbo, const char *txt, int top) {
        auto *c = new QComboBox(fraSearch);
        c->setObjectName(QLatin1String(cbo));
        c->addItems(AddressBook::fieldCaptions());
        c->setGeometry(twRect(120, top, 2280, 330));
        auto *t = Form::box(fraSearch, QLatin1String(txt), 2460, top, 3900, 330);
        return std::pair{c, t};
    };
    std::tie(cboSearch, txtSearch) = pair("cboSearch", "txtSearch", 300);
    std::tie(cboSearch1, txtSearch1) = pair("cboSearch1", "txtSearch1", 690);
    std::tie(cboSearch2, txtSearch2) = pair("cboSearch2", "txtSearch2", 1080);
    cboSearch3 = new QComboBox(fraSearch);
    cboSearch3->setObjectName(QStringLiteral("cboSearch3"));
    cboSearch3->addItems(AddressBook::monthItems());
    cboSearch3->setGeometry(twRect(6540, 300, 2000, 330));

    auto *fraSort = new QGroupBox(QStringLiteral("[1] Sort On                                        "
                                                 "[2]  If 1st is same then Sort By                    "
                                                 "[3] If 2nd is Same, then Sort By"),
                                  this);
    fraSort->setGeometry(twRect(120, 2160, 9240, 1020));
    QComboBox **sorts[] = {&cboSort1, &cboSort2, &cboSort3};
    QCheckBox **descs[] = {&chkDesc1, &chkDesc2, &chkDesc3};
    // The three sort keys stand side by side, 3030 apart and 2880 wide, which leaves a gap of 150.
    // For i = 2 the left edge is 120 + 6060 = 6180 and the right edge 9060, inside the 9240 of the
    // group box.
    for (int i = 0; i < 3; ++i) {
        auto *c = new QComboBox(fraSort);
        c->setObjectName(QStringLiteral("cboSort%1").arg(i + 1));
        c->addItems(AddressBook::fieldCaptions());
        c->setGeometry(twRect(120 + i * 3030, 300, 2880, 330));
        *sorts[i] = c;
        auto *d = new QCheckBox(QStringLiteral("Descending Order [Z--->A]"), fraSort);
        d->setObjectName(QStringLiteral("chkDesc%1").arg(i + 1));
        d->setGeometry(twRect(120 + i * 3030, 660, 2880, 300));
        *descs[i] = d;
    }

    chkEnableFastSearch = new QCheckBox(QStringLiteral("Enable &Fast Search"), this);
    chkEnableFastSearch->setObjectName(QStringLiteral("chkEnableFastSearch"));
    chkEnableFastSearch->setGeometry(twRect(9540, 720, 2600, 300));
    chkEnableFastSearch->setChecked(true);
    cmdPrint = Form::button(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 9540, 1260, 1500, 450);
    fraWindow = new PageLinkBar(this);
    fraWindow->setGeometry(twRect(9540, 2220, 5940, 900));
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(13260, 120, 1680, 1980));
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setFrameShape(QFrame::Box);
    cmdClose = Form::closeButton(this, 15000, 60, 480, 450);

    lv1 = new ZereZive(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 3240, 15360, 5220));
    Form::styleRecordGrid(lv1);
    lv1->SetAllowWordWrap(true);
    lv1->SetAllowColumnDrag(true);

    Workspace::onActivation(this, [this] { Workspace::RegMDIChild(this); });
    installEnterAsTab(this);
    // The box is read-only while its own query runs, so typing handled in the meantime can't alter
    // the text and start a second query inside the first.
    for (QLineEdit *t : {txtSearch, txtSearch1, txtSearch2})
        connect(t, &QLineEdit::textChanged, this, [this, t] {
            t->setReadOnly(true);
            RunAddressQuery();
            t->setReadOnly(false);
        });
    // The clicked signal comes from the user's action only, so setting the box from code does not
    // run a query.
    connect(chkEnableFastSearch, &QCheckBox::clicked, this, [this] { RunAddressQuery(); });
    connect(fraWindow, &PageLinkBar::pageRequested, this, [this](int page) { ShowAddressPage(page); });
    // openCurrentStudent reads the current row without a check of its own, so both callers make
    // sure first that the grid has rows.
    connect(lv1, &ZereZive::DblClick, this, [this] {
        if (lv1->Rows() != 0)
            openCurrentStudent();
    });
    // Key 13 is Enter and 32 is Space; both open the student as a double click does.
    connect(lv1, &ZereZive::KeyDown, this, [this](int &key, int &) {
        if ((key == 13 || key == 32) && lv1->Rows() != 0)
            openCurrentStudent();
    });
    // The photo follows on key up, when a key that moves the current row has already been pressed
    // and passed on.
    connect(lv1, &ZereZive::KeyUp, this, [this](int &, int &) { showCurrentPhoto(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { close(); });

    trapped(ErrorForm::Vendor, [&] {
        move(0, tw(12));
        ColourInputControls(this);
        EnsureCompanyDatabase();
        // The blockers keep the lists silent while the starting choices are set, and let go at the
        // end of this block, before the first query.
        const QSignalBlocker b1(cboSearch), b2(cboSearch1), b3(cboSearch2), b4(cboSearch3), b5(cboSort1), b6(cboSort2), b7(cboSort3);
        // The three filters start on different fields, captions 0, 1 and 7, and month item 0
        // stands for no month at all.
        cboSearch->setCurrentIndex(0);
        cboSearch1->setCurrentIndex(1);
        cboSearch2->setCurrentIndex(7);
        cboSearch3->setCurrentIndex(0);
        cboSort1->setCurrentIndex(7);
        cboSort2->setCurrentIndex(8);
        cboSort3->setCurrentIndex(0);
        LoadStudentPhoto(0, imgPhoto);   // the placeholder until a row is chosen
    });
    // Runs after the starting choices are made, because currentQuery reads them from the controls;
    // the result is the first list shown.
    RunAddressQuery();
}

// Takes a snapshot of the controls, so the search itself never touches a widget. Slot i of each
// array belongs together: a filter field with its text, and a sort field with its direction.
AddressBook::Query frmAddressBook::currentQuery() const
{
    AddressBook::Query q;
    const QComboBox *f[] = {cboSearch, cboSearch1, cboSearch2};
    const QLineEdit *t[] = {txtSearch, txtSearch1, txtSearch2};
    const QComboBox *s[] = {cboSort1, cboSort2, cboSort3};
    const QCheckBox *d[] = {chkDesc1, chkDesc2, chkDesc3};
    for (int i = 0; i < 3; ++i) {
        // The column is chosen by the caption shown, from the fixed list.
        q.filterField[i] = int(AddressBook::fieldCaptions().indexOf(f[i]->currentText()));
        q.filterText[i] = t[i]->text();
        // indexOf gives -1 for a caption that is not in the list, as when nothing is selected.
        q.sortField[i] = int(AddressBook::fieldCaptions().indexOf(s[i]->currentText()));
        q.descending[i] = d[i]->isChecked();
    }
    // Item 0, and the -1 of an empty selection, both become 0 for no month filter; item 3 gives 3.
    q.birthMonth = cboSearch3->currentIndex() > 0 ? cboSearch3->currentIndex() : 0;
    return q;
}

// Throws away the rows and columns and builds the columns anew, so it must run before rows are
// added for a new result.
void frmAddressBook::SetUpAddressGrid()
{
    struct Col {
        const char *caption;
        int width, align, type;
        const char *format;
        bool wrap, visible;
    };
    // The order is a contract with addRow, which places cells by position alone. A column moved or
    // added here needs the same change in the cells of AddressBook::Line, and the ID must stay at
    // column 0, hidden but readable.
    static const Col cols[] = {
        {"ID", 0, 4, 1, "", false, false},           {"Adm. No.", 1500, 4, 0, "", false, true},
        {"Name", 3500, 4, 0, "", true, true},         {"Father", 3000, 4, 0, "", true, true},
        {"Mother", 3000, 4, 0, "", true, true},       {"Class", 1200, 4, 0, "", true, true},
        {"Sec.", 1200, 4, 0, "", true, true},         {"D.O.B.", 1500, 4, 0, "", true, true},
        {"Contact No.", 2000, 4, 0, "", true, true},  {"Route", 0, 4, 0, "", true, true},
        {"Category.", 0, 4, 0, "", true, true},       {"Caste", 0, 4, 0, "", true, true},
        {"House", 0, 4, 0, "", true, true},           {"Father Mobile", 0, 4, 0, "", true, true},
        {"Mother Mobile", 0, 4, 0, "", true, true},   {"Old Bal.", 1200, 6, 1, "0.00", true, true},
    };
    lv1->SetRedraw(false);
    lv1->Clear();
    lv1->ClearAll();
    lv1->SetMinRowHeight(260);
    lv1->SetShowRowNumbers(true);
    lv1->SetShowRowNumbersVary(true);
    for (const Col &c : cols)
        lv1->AddColumn(QLatin1String(c.caption), c.width, c.align, c.type, QLatin1String(c.format), QString(), 4, c.wrap, 0,
                       c.visible, true);
    lv1->SetColumnHeaderSmall(true);
    lv1->ColWidthAutoSize();
    lv1->SetScrollBars(1);
    lv1->ColForceFit();
    lv1->SetRedraw(true);
}

void frmAddressBook::RunAddressQuery()
{
    searchTrapped(this, {txtSearch, txtSearch1, txtSearch2}, ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        // The search runs first: one that is refused (a text too long for a search) leaves the list
        // as it was.
        // Paged, only the keys of the result are read here (to count it and keep its order); a
        // page reads the rows it shows.
        if (chkEnableFastSearch->isChecked()) {
            // Held in a local until the grid is rebuilt, so an exception from the search leaves
            // m_ids matching the rows on show.
            QVector<qint64> ids = AddressBook::matchingIds(db, currentQuery());
            SetUpAddressGrid();
            m_ids = std::move(ids);
            // Rows kept from an earlier full list belong to another result and must not outlive
            // it.
            m_all.clear();
            fraWindow->setVisible(true);
            ShowAddressPage(0);
        } else {
            QVector<AddressBook::Line> all = AddressBook::run(db, currentQuery());
            SetUpAddressGrid();
            // The keys are taken from the rows, so resultIds answers the same way in both modes.
            // This has to come before the rows are moved into m_all, which empties the local list.
            m_ids.clear();
            for (const AddressBook::Line &l : std::as_const(all))
                m_ids.push_back(l.id);
            m_all = std::move(all);
            fraWindow->setVisible(false);
            ShowAllAddresses();
        }
    });
}

void frmAddressBook::addRow(const AddressBook::Line &l)
{
    QStringList cells = l.cells();
    // Tabs separate the cells of a row, so a tab inside a value would push the later cells one
    // column to the right; "A\tB" goes in as "A B".
    cells.replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "));
    lv1->AddItem(cells.join(QLatin1Char('\t')));
}

void frmAddressBook::ShowAllAddresses()
{
    trapped(ErrorForm::Short, [&] {
        // Differing sizes mean that only the keys were kept, so the rows are read now. After a
        // full query the sizes agree and nothing is read again.
        if (m_all.size() != m_ids.size())
            m_all = AddressBook::lines(App::CompanyDatabase(), m_ids);
        lv1->SetRedraw(false);
        lv1->Clear();
        for (const AddressBook::Line &l : std::as_const(m_all))
            addRow(l);
        lv1->ColForceFit();
        lv1->SetRedraw(true);
        lv1->Refresh();
    });
}

void frmAddressBook::ShowAddressPage(int page)
{
    trapped(ErrorForm::Vendor, [&] {
        // Keeps the start inside the result. With 18 rows to a page and 40 students, page 2 starts
        // at 36 and gets the last 4; page 3 would start at 54, is held to 40 and shows no rows.
        const int first = std::clamp(PageSize * page, 0, int(m_ids.size()));
        // Read before the grid is cleared, so a failed read leaves the previous page standing.
        const QVector<AddressBook::Line> rows =
            AddressBook::lines(App::CompanyDatabase(), m_ids.mid(first, PageSize));
        fraWindow->setVisible(true);
        lv1->SetRedraw(false);
        lv1->Clear();
        for (const AddressBook::Line &l : rows)
            addRow(l);
        // The bar is given the size of the whole result, not of this page, since it offers links
        // to the other pages.
        fraWindow->showPage(int(m_ids.size()), page);
        lv1->ColForceFit();
        lv1->SetRedraw(true);
        lv1->Refresh();
    });
}

void frmAddressBook::openCurrentStudent()
{
    trapped(ErrorForm::Vendor, [&] {
        OpenStudentForEdit(qint64(Students::leadingNumber(lv1->CellText(lv1->Row(), 0))));
    });
}

void frmAddressBook::showCurrentPhoto()
{
    // With no rows or no current row the key is 0, which brings back the placeholder picture.
    const qint64 id = lv1->Rows() > 0 && lv1->Row() >= 0 ? qint64(Students::leadingNumber(lv1->CellText(lv1->Row(), 0))) : 0;
    LoadStudentPhoto(id, imgPhoto);
}

// Works from the grid, which under fast search holds just the rows of the current page.
void frmAddressBook::cmdPrint_Click() { lv1->ExportGrid(QStringLiteral("a")); }
