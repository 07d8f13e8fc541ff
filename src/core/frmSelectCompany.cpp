/*
 * Runs a single company picker window and delivers the chosen company to the window that asked.
 * ask() stores the asker under its caller code, sets App::CallerType and shows the picker,
 * building it if none is open. A pick travels from CompanyListView to pick(), which reads
 * App::CallerType at that moment, has buildPick() gather the facts and passes them to the
 * registered target before closing. The login code takes another way: the picker hands over to
 * frmLogin and builds no CompanyPick. The target table and App::CallerType are shared, so a second
 * asker redirects a picker that is already open.
 */
#include "frmSelectCompany.h"
#include "CompanyListView.h"
#include "CompanyWalk.h"
#include "Database.h"
#include "Messages.h"
#include "PickLists.h"
#include "RecordLookups.h"
#include "FormKit.h"
#include "KeyboardReturn.h"
#include "frmLogin.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

namespace CompanyPicker {

namespace {
// Holds one target per caller code. A QPointer turns null when its object is destroyed, so a
// window that goes away without unregistering leaves no dangling pointer here.
QHash<int, QPointer<QObject>> &targets()
{
    static QHash<int, QPointer<QObject>> t;
    return t;
}
QPointer<frmSelectCompany> g_picker;

// Brings different spellings of a folder to one form so they can be compared as strings.
// Backslashes become slashes first, because QDir::cleanPath takes a backslash for an ordinary
// character outside Windows: "Data\A" goes to resolveFolder as "Data/A".
QString sameFolder(const QString &f)
{
    QString t = f;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(CompanyWalk::resolveFolder(t));
}
} // namespace

void setTarget(DialogCallerCode code, CompanyPickTarget *target)
{
    // CompanyPickTarget is not a QObject itself, so this casts across to the QObject side of the
    // same window. A null target, or one that is no QObject, is stored as null and reads as nobody
    // registered.
    targets()[int(code)] = dynamic_cast<QObject *>(target);
}

CompanyPickTarget *target(DialogCallerCode code)
{
    // value() gives a null pointer for an unknown code without adding an entry, as operator[]
    // would.
    QObject *o = targets().value(int(code)).data();
    return o ? dynamic_cast<CompanyPickTarget *>(o) : nullptr;
}

frmSelectCompany *openPicker() { return g_picker.data(); }

frmSelectCompany *ask(DialogCallerCode code, CompanyPickTarget *t)
{
    setTarget(code, t);
    App::CallerType = code;
    // Closing deletes the picker and nulls g_picker, so the next ask() builds and loads a new one.
    // A picker still open keeps its present list and is just brought to the front.
    if (!g_picker) {
        g_picker = new frmSelectCompany;
        g_picker->setAttribute(Qt::WA_DeleteOnClose);
        g_picker->load();
    }
    g_picker->show();
    g_picker->raise();
    g_picker->activateWindow();
    return g_picker;
}

std::optional<qint64> findRegisterRow(const QString &folder)
{
    Database &db = App::CompaniesDatabase();
    if (!db.isOpen())
        db.open(App::companiesDatabaseFile());
    // The wanted folder is normalised once, before the loop; the first register row with the same
    // form wins.
    const QString want = sameFolder(folder);
    for (const RecordLookups::RegisterRow &r : RecordLookups::registerRows(db))
        if (sameFolder(r.path) == want)
            return r.id;
    return std::nullopt;
}

CompanyPick buildPick(DialogCallerCode code, const CompanyEntry &entry)
{
    CompanyPick p;
    p.code = code;
    p.name = entry.name;
    p.folder = entry.folder;
    p.registerId = findRegisterRow(entry.folder);
    // Other callers get the name, folder and register row; the session fields keep their empty
    // defaults and the company's database is not opened.
    if (code != PickCompanyForNewSession)
        return p;
    Database &db = App::CompanyDatabase();
    db.open(App::companyDatabaseFile(entry.folder));
    const RecordLookups::SessionFacts facts = RecordLookups::sessionFacts(db);
    p.sessionName = facts.sessionName;
    p.startDate = facts.startDate;
    p.endDate = facts.endDate;
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    // A session from 01-04-2023 to 31-03-2024 gives "01-04-2023 To 31-03-2024", and the proposed
    // dates become 01-04-2024 and 31-03-2025. An invalid date prints as nothing and yields an
    // invalid proposed date.
    p.financialYear = p.startDate.toString(fmt) + QStringLiteral(" To ") + p.endDate.toString(fmt);
    // QDate::addYears moves 29 February to 28 February in a year that has none.
    p.proposedStart = p.startDate.isValid() ? p.startDate.addYears(1) : QDate();
    p.proposedEnd = p.endDate.isValid() ? p.endDate.addYears(1) : QDate();
    for (const PickItem &c : PickLists::classes(db))
        p.classes.push_back({c.id, c.name});
    return p;
}

} // namespace CompanyPicker

frmSelectCompany::frmSelectCompany(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSelectCompany"));
    KeyboardReturn::install();
    setWindowTitle(QStringLiteral("Select Company"));
    setFixedSize(tw(11625), tw(6960));
    Form::applyWindowFont(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xED, 0xF3, 0xF3));
    setPalette(pal);

    auto *header = Form::label(this, QStringLiteral("Label17"), QStringLiteral("SELECT COMPANY"), 240, 120, 6000, 600);
    header->setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));
    header->setStyleSheet(QStringLiteral("color: #800000;"));

    auto *l3 = Form::label(this, QStringLiteral("Label3"), QStringLiteral("{F2} = Change Data Path Manually"), 240, 840, 3600, 255);
    auto *l4 = Form::label(this, QStringLiteral("Label4"), QStringLiteral("{F3} = Select Data Folder"), 4200, 840, 3000, 255);

    txtDefaultPath = Form::box(this, QStringLiteral("txtDefaultPath"), 240, 1110, 11145, 420);
    QFont pf = txtDefaultPath->font();
    pf.setBold(true);
    txtDefaultPath->setFont(pf);

    lv1 = new QTreeWidget(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(240, 1650, 11145, 5070));
    lv1->setHeaderLabels({QStringLiteral("Company"), QStringLiteral("Company ID"), QStringLiteral("Path"), QStringLiteral("F.Y.  From")});
    lv1->header()->resizeSection(0, tw(5000));
    lv1->header()->resizeSection(2, tw(4100));
    lv1->header()->resizeSection(3, tw(2000));
    // The Company ID column is hidden, not left out, so Path and the year keep the column numbers
    // 2 and 3.
    lv1->setColumnHidden(1, true);
    Form::keepRowCursor(lv1);

    m_view = new CompanyListView(this, txtDefaultPath, lv1, {ErrorForm::VendorInformation, ErrorForm::VendorInformation});
    connect(m_view, &CompanyListView::picked, this, [this](const CompanyEntry &e) { pick(e); });
    connect(m_view, &CompanyListView::escapePressed, this, [this] { close(); });
    lv1->setFocus();
}

void frmSelectCompany::load()
{
    move(0, 0);
    m_view->listStoredFolder();
}

// The current folder is set first because the sign-in is passed this window and not the entry.
void frmSelectCompany::pick(const CompanyEntry &entry)
{
    trapped(ErrorForm::VendorInformation, [&] {
        App::CurrentCompanyFolder = entry.folder;
        const DialogCallerCode code = App::CallerType;
        // The test relies on the enum order: a new picker code must lie between these two to be
        // served.
        if (code < PickCompanyForLogin || code > PickCompanyForMapPath)
            return;   // not a company window: the picker stays open
        if (code == PickCompanyForLogin) {
            // A school that is refused (its box says why) leaves the picker open for another pick; else the picker
            // closes once the sign-in has the keyboard.
            frmLogin::openForCurrentCompany(this);
            return;
        }
        const CompanyPick p = CompanyPicker::buildPick(code, entry);
        // A target destroyed meanwhile is skipped and the picker still closes. If buildPick()
        // throws, close() is not reached.
        if (CompanyPickTarget *t = CompanyPicker::target(code))
            t->receiveCompanyPick(p);
        close();
    });
}
