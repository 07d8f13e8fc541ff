#include "frmLookupList.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "StudentPick.h"
#include "StudentRegister.h"
#include "FormKit.h"
#include "Workspace.h"
#include "ZereZive.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Masters;

frmLookupList *frmLookupList::make(Kind kind)
{
    switch (kind) {
    case Kind::Class: return new frmClass;
    case Kind::Section: return new frmSection;
    case Kind::Caste: return new frmCaste;
    case Kind::Category: return new frmCategory;
    case Kind::House: return new frmHouse;
    }
    return nullptr;
}

frmLookupList::frmLookupList(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    const Definition &d = def();
    setObjectName(d.windowName);
    setFont(Form::windowFont());
    setWindowTitle(d.caption);
    setFixedSize(tw(7110), tw(6765));

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), d.header, 120, 120, 5400, 480, Form::Heading::Red);
    auto *nameLabel = new QLabel(d.nameLabel, this);
    nameLabel->setGeometry(twRect(120, 810, 1560, 300));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txt%1Name").arg(d.word));
    txtName->setGeometry(twRect(1680, 780, 3480, 345));
    cmdSave = Form::button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 5280, 735, 1680, 435);
    lv1 = new ZereZive(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 1320, 6870, 4440));
    Form::styleRecordGrid(lv1);
    lv1->SetAllowColumnSwap(true);
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    lv1->SetFont(f);
    lv1->SetFontHeader(f);
    auto *searchLabel = new QLabel(d.searchLabel, this);
    searchLabel->setGeometry(twRect(120, 5925, 1320, 300));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(twRect(1440, 5895, 2400, 345));
    cmdClose = Form::closeButton(this, 6420, 105, 540, 480);
    auto *hint = new QLabel(QStringLiteral("Double Click on item to Update,  Press Delete to Delete"), this);
    hint->setGeometry(twRect(3960, 5850, 3030, 540));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #FF0000;"));
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txt%1ID").arg(d.word));
    txtID->setGeometry(twRect(5280, 6360, 900, 300));
    txtID->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    txtID->hide();

    // Tab order: name, Save, grid, then Close and search box (class and section) or the other way.
    setTabOrder(txtName, cmdSave);
    setTabOrder(cmdSave, lv1);
    if (d.searchBeforeClose) {
        setTabOrder(lv1, txtSearch);
        setTabOrder(txtSearch, cmdClose);
    } else {
        setTabOrder(lv1, cmdClose);
        setTabOrder(cmdClose, txtSearch);
    }

    Workspace::onActivation(this, [this] {
        if (QWidget *before = StudentPick::windowBefore(this))
            m_returnTo = before;
        Workspace::RegMDIChild(this);
    });
    Form::centreWhenShown(this, 2600);
    installEnterAsTab(this);
    installKeyFilter(txtName, KeyFilterKind::SqlSafe);
    txtName->installEventFilter(this);
    cmdSave->installEventFilter(this);

    connect(cmdSave, &CommandButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { trapped(ErrorForm::Vendor, [&] { close(); }); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { FillLookupGrid(); });
    connect(lv1, &ZereZive::DblClick, this, [this] { lv1_DblClick(); });
    connect(lv1, &ZereZive::KeyDown, this, [this](int &keyCode, int &) { lv1_KeyDown(keyCode); });

    trapped(ErrorForm::Vendor, [&] {
        SetUpLookupGrid();
        ClearTextBoxes();
        EnsureCompanyDatabase();
        FillLookupGrid();
        ResetInputColours();
    });
}

void frmLookupList::SetUpLookupGrid()
{
    lv1->SetRedraw(false);
    lv1->AddColumn(QStringLiteral("ID"), 0, 4, 1, QString(), QString(), 4, true, 0, false, true);
    lv1->AddColumn(def().word, 6000, 4, 0, QString(), QString(), 4, true, 0, true, false);
    lv1->ColForceFit();
}

void frmLookupList::FillLookupGrid()
{
    trapped(ErrorForm::Vendor, [&] {
        const QVector<Entry> entries = Masters::list(App::CompanyDatabase(), m_kind, txtSearch->text());
        lv1->SetRedraw(false);
        lv1->Clear();
        for (const Entry &e : entries)
            lv1->AddItem(QString::number(e.id) + QLatin1Char('\t') + e.name);
        lv1->ColForceFit();
        lv1->SetRedraw(true);
        lv1->Refresh();
    });
}

void frmLookupList::ClearTextBoxes()
{
    txtName->clear();
    txtSearch->clear();
    txtID->clear();
}

void frmLookupList::ResetInputColours()
{
    const QColor c = App::inputBackColour();
    for (QLineEdit *b : {txtName, txtSearch}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Base, c);
        b->setPalette(p);
    }
}

void frmLookupList::cmdSave_Click()
{
    const Definition &d = def();
    if (txtName->text().isEmpty()) {
        Msg::box(QStringLiteral("Fill up %1 Name").arg(d.word), caption(), Msg::Icon::Information);
        txtName->setFocus();
        return;
    }
    bool done = false;
    trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        const QString name = txtName->text();
        if (cmdSave->caption() == QLatin1String("&Save")) {
            ResetInputColours();
            txtID->setText(QString::number(db.nextKey(d.table(), d.idColumn())));
            qint64 id = 0;
            if (Masters::add(db, m_kind, name, &id) == Outcome::Duplicate) {
                Msg::box(QStringLiteral("%1 Name already exists").arg(d.word), QStringLiteral("Duplicate %1 Name").arg(d.word),
                         Msg::Icon::Information);
                txtName->setFocus();
                return;
            }
            txtID->setText(QString::number(id));
            Msg::box(QStringLiteral("New %1 has been Added.").arg(d.word), caption(), Msg::Icon::Information);
        } else {
            const qint64 id = qint64(Students::leadingNumber(txtID->text()));
            if (id == 0) {
                Msg::box(QStringLiteral("No %1 has been selected to update").arg(d.word) + QLatin1Char('\r') +
                             QStringLiteral("Double click properly on the %1 in the list").arg(d.word),
                         caption(), Msg::Icon::Information);
                lv1->setFocus();
                return;
            }
            switch (Masters::rename(db, m_kind, id, name)) {
            case Outcome::Duplicate:
                Msg::box(QStringLiteral("%1 Name already exists").arg(d.word), QStringLiteral("Duplicate %1 Name").arg(d.word),
                         Msg::Icon::Information);
                txtName->setFocus();
                return;
            case Outcome::Missing:
                throw DbError(3021, QStringLiteral("No current record."));
            default:
                break;
            }
            Msg::box(QStringLiteral("%1 Updated successfully").arg(d.word), caption(), Msg::Icon::Information);
        }
        done = true;
    });
    if (!done)
        return;
    ClearTextBoxes();
    FillLookupGrid();
    cmdSave->setCaption(QStringLiteral("&Save"));
    txtName->setFocus();
}

void frmLookupList::lv1_DblClick()
{
    if (lv1->Rows() == 0)
        return;
    trapped(ErrorForm::Vendor, [&] {
        const qint64 id = qint64(Students::leadingNumber(lv1->CellText(lv1->Row(), 0)));
        const auto e = Masters::find(App::CompanyDatabase(), m_kind, id);
        if (!e)
            throw DbError(3021, QStringLiteral("No current record."));
        cmdSave->setCaption(QStringLiteral("&Update"));
        txtID->setText(QString::number(e->id));
        txtName->setText(e->name);
        txtName->setFocus();
        txtName->selectAll();
    });
}

void frmLookupList::lv1_KeyDown(int keyCode)
{
    // Enter moves on from the list as from every other control of the window.
    if (keyCode == 13) {
        focusNextChild();
        return;
    }
    if (keyCode != 46)
        return;
    DeleteEntry(qint64(Students::leadingNumber(lv1->CellText(lv1->Row(), 0))));
}

void frmLookupList::DeleteEntry(qint64 id)
{
    const Definition &d = def();
    if (id == 0) {
        Msg::box(QStringLiteral("No %1 to Delete.").arg(d.word), caption(), Msg::Icon::Information);
        return;
    }
    trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        const auto refuseInUse = [&] {
            Msg::box(QStringLiteral("This %1 has been used in Student Entry and can not be deleted").arg(d.word),
                     QStringLiteral("Can Not Delete %1").arg(d.word), Msg::Icon::Critical);
        };
        if (Masters::inUse(db, m_kind, id)) {
            refuseInUse();
            return;
        }
        const auto e = Masters::find(db, m_kind, id);
        if (!e)
            throw DbError(3021, QStringLiteral("No current record."));
        if (!Msg::askYesNo(QStringLiteral("%1 Name: ").arg(d.word) + e->name + QLatin1Char('\r') +
                               QStringLiteral("Are you sure you want to Delete this %1?").arg(d.word),
                           caption()))
            return;
        const Outcome o = Masters::remove(db, m_kind, id);
        if (o == Outcome::InUse) {
            refuseInUse();
            return;
        }
        ClearTextBoxes();
        FillLookupGrid();
        Msg::box(QStringLiteral("%1 Deleted").arg(d.word), caption(), Msg::Icon::Information);
    });
}


bool frmLookupList::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == txtName) {
            ResetInputColours();
            QPalette p = txtName->palette();
            p.setColor(QPalette::Base, App::focusBackColour());
            txtName->setPalette(p);
            QTimer::singleShot(0, txtName, [b = txtName] { if (b->hasFocus()) b->selectAll(); });
        } else if (o == cmdSave) {
            ResetInputColours();
        }
    }
    return false;
}

void frmLookupList::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (e->isAccepted())
        StudentPick::returnWhenClosed(this, m_returnTo);
}
