/*
 * Takes the details of a new school, its first session and its first user, and has
 * Companies::createCompany make the company from them. One button drives two steps, told apart by
 * m_prepared: the first click runs prepare(), which enables the frames and fills in the proposed
 * number and folder, and the next one runs create(). load() resets the window and performs the
 * first step itself, so the user normally meets the second. After a success the new company
 * becomes the current one and its database is opened before the window closes.
 */
#include "frmCreateCompany.h"
#include "AppState.h"
#include "CompanyFiles.h"
#include "CompanyWalk.h"
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "KeyTrace.h"
#include "Messages.h"
#include "mgButton.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The button's caption goes with m_prepared: kAdd while it is false, kCreate once prepare() has
// run. Change the two together.
const QString kAdd = QStringLiteral("&Add");
const QString kCreate = QStringLiteral("Create School");
const QString kTitle = QStringLiteral("Create School ");
} // namespace

frmCreateCompany::frmCreateCompany(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCreateCompany"));
    Form::applyWindowFont(this);
    setWindowTitle(kTitle);
    setFixedSize(tw(11775), tw(6555));

    Form::heading(this, QStringLiteral("Label4"), QStringLiteral("CREATE A NEW SCHOOL"), 120, 120, 7000, 500, Form::Heading::Maroon);
    cmdClose = Form::closeButton(this, 10800, 0, 840, 855, Form::ClosePicture::Fitted);

    // The school's details.
    QGroupBox *fraSchool = Form::frame(this, QStringLiteral("fraSchool"), QString(), 120, 840, 6255, 5535);
    // Each entry holds the address of a member pointer, so the loop below can create the box and
    // store it in the member in one go.
    struct Field {
        QLineEdit **box;
        const char *name;
        const char *caption;
    };
    const Field school[] = {{&txtCompanyName, "txtCompanyName", "School Name"}, {&txtDealsIn, "txtDealsIn", "Affiliated With"},
                            {&txtAddress, "txtAddress", "Address Line 1"},     {&txtAddress2, "txtAddress2", "Address Line 2"},
                            {&txtCity, "txtCity", "City"},                     {&txtPhone, "txtPhone", "Contact No."},
                            {&txtMobile, "txtMobile", "Mobile"},               {&txtEmail, "txtEmail", "Email"},
                            {&txtWebsite, "txtWebsite", "Website"}};
    // Rows start at 300 and are 570 apart. The ninth box begins at 300 + 8 * 570 = 4860 and ends
    // at 5250, inside the frame's height of 5535; a tenth would end at 5820 and not fit.
    int top = 300;
    for (const Field &f : school) {
        // mid(3) drops the "txt" prefix, so the label for txtCity is named lblCity.
        Form::label(fraSchool, QStringLiteral("lbl") + QString::fromLatin1(f.name).mid(3), QString::fromLatin1(f.caption), 120,
                   top + 45, 1920, 285);
        *f.box = Form::box(fraSchool, QString::fromLatin1(f.name), 2040, top, 4020, 390, false, 50);
        top += 570;
    }
    installKeyFilter(txtCompanyName, KeyFilterKind::SqlSafe);

    // The first financial year.
    QGroupBox *fraDates = Form::frame(this, QStringLiteral("fraDates"), QString(), 6480, 840, 5175, 1095);
    Form::label(fraDates, QStringLiteral("lblStartDate"), QStringLiteral("Session Starts From"), 120, 240, 2400, 285);
    dtpStartDate = Form::datePicker(fraDates, QStringLiteral("dtpStartDate"), 120, 540, 2280, 390, Companies::kChooseDateTip);
    Form::label(fraDates, QStringLiteral("lblEndDate"), QStringLiteral("To"), 2640, 240, 1200, 285);
    dtpEndDate = Form::datePicker(fraDates, QStringLiteral("dtpEndDate"), 2640, 540, 2280, 390, Companies::kChooseDateTip);

    QGroupBox *fraSession = Form::frame(this, QStringLiteral("fraSession"), QStringLiteral("Starting Session"), 6480, 2040, 5175, 1095);
    Form::label(fraSession, QStringLiteral("lblSessionName"), QStringLiteral("Enter Session Name"), 120, 300, 4800, 285);
    txtSessionName = Form::box(fraSession, QStringLiteral("txtSessionName"), 120, 600, 4920, 390, false, 50);

    QGroupBox *fraUser = Form::frame(this, QStringLiteral("fraUser"), QStringLiteral("Starting Session"), 6480, 3240, 5175, 2055);
    Form::label(fraUser, QStringLiteral("lblUserName"), QStringLiteral("User Name"), 120, 300, 1500, 285);
    Form::label(fraUser, QStringLiteral("lblUserNameNote"), QStringLiteral("(Name of authorised user)"), 1680, 300, 3360, 285);
    txtUserName = Form::box(fraUser, QStringLiteral("txtUserName"), 120, 600, 4920, 390, false, 50);
    Form::label(fraUser, QStringLiteral("lblPassword"), QStringLiteral("Password"), 120, 1080, 1500, 285);
    Form::label(fraUser, QStringLiteral("lblPasswordNote"), QStringLiteral("(Your desired Password for login)"), 1680, 1080, 3360, 285);
    txtPassword = Form::box(fraUser, QStringLiteral("txtPassword"), 120, 1380, 4920, 390, false, 50);
    // The first user's password, shown as typed: the key trace writes none of its keys all the same.
    KeyTrace::markSecret(txtPassword);

    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), kAdd, 6480, 5400, 5175, 975);

    // Beyond the right edge: the number and the folder, which the window fills itself, and the
    // copy-masters controls.
    QGroupBox *fraCompany = Form::frame(this, QStringLiteral("fraCompany"), QString(), 12000, 840, 5175, 1455);
    Form::label(fraCompany, QStringLiteral("lblCompanyID"), QStringLiteral("Company ID"), 120, 240, 1500, 285);
    txtCompanyID = Form::box(fraCompany, QStringLiteral("txtCompanyID"), 1680, 240, 1500, 390, true, 10);
    Form::label(fraCompany, QStringLiteral("lblPath"), QStringLiteral("Database Path"), 120, 780, 1500, 285);
    txtPath = Form::box(fraCompany, QStringLiteral("txtPath"), 1680, 780, 3360, 390, true);
    QGroupBox *fraCopy = Form::frame(this, QStringLiteral("fraCopy"), QString(), 12000, 2400, 5175, 615);
    chkCopyMasters = new QCheckBox(QStringLiteral("Copy Masters From An Existing Company"), fraCopy);
    chkCopyMasters->setObjectName(QStringLiteral("chkCopyMasters"));
    chkCopyMasters->setGeometry(twRect(120, 180, 4920, 330));
    fraPicker = Form::frame(this, QStringLiteral("fraPicker"), QString(), 12000, 3120, 5175, 1455);
    Form::label(fraPicker, QStringLiteral("lblCompany"), QStringLiteral("Select Company To Copy Masters"), 120, 240, 4920, 285);
    cmdSelectCompany = Form::button(fraPicker, QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), 120, 600, 1800, 450);
    txtCompany = Form::box(fraPicker, QStringLiteral("txtCompany"), 2040, 600, 3000, 390, true);
    fraPicker->hide();
    // These are the frames that load() disables and prepare() enables again. fraCompany is not
    // among them, so its enabled state is not changed by either.
    m_frames = {fraSchool, fraDates, fraCopy, fraPicker, fraSession, fraUser};
    // What lies beyond the right edge is never reached by Tab: the keyboard stays where it is seen.
    for (QGroupBox *beyond : {fraCompany, fraCopy, fraPicker})
        for (QWidget *w : beyond->findChildren<QWidget *>())
            w->setFocusPolicy(Qt::NoFocus);

    connect(cmdAdd, &mgButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdClose, &mgButton::clicked, this, [this] { close(); });
    connect(dtpStartDate, &QDateEdit::dateChanged, this, [this] { dtpStartDate_Change(); });
    // The picker frame follows the check box; it was hidden above because the box starts
    // unchecked.
    connect(chkCopyMasters, &QCheckBox::toggled, fraPicker, &QWidget::setVisible);
    connect(cmdSelectCompany, &mgButton::clicked, this, [this] { CompanyPicker::ask(PickCompanyForCreate, this); });

    // Each call puts its second widget right behind its first, so the chain has to be built from
    // front to back. A new field needs its own link between its two neighbours.
    setTabOrder(txtCompanyName, txtDealsIn);
    setTabOrder(txtDealsIn, txtAddress);
    setTabOrder(txtAddress, txtAddress2);
    setTabOrder(txtAddress2, txtCity);
    setTabOrder(txtCity, txtPhone);
    setTabOrder(txtPhone, txtMobile);
    setTabOrder(txtMobile, txtEmail);
    setTabOrder(txtEmail, txtWebsite);
    setTabOrder(txtWebsite, dtpStartDate);
    setTabOrder(dtpStartDate, dtpEndDate);
    setTabOrder(dtpEndDate, txtSessionName);
    setTabOrder(txtSessionName, txtUserName);
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdAdd);
    installEnterAsTab(this);
}

// Brings the window back to its starting state on every call, whatever an earlier use left in it,
// and then moves on to the prepared state.
void frmCreateCompany::load()
{
    trapped(ErrorForm::Vendor, [&] {
        App::CallerType = PickCompanyForCreate;
        CompanyPicker::setTarget(PickCompanyForCreate, this);
        move(0, tw(12));
        for (QLineEdit *e : findChildren<QLineEdit *>())
            e->clear();
        {
            // The first year starts as a fixed pair, 1 April 2009 to 31 March 2010. With the
            // signal blocked, dtpStartDate_Change does not work out an end date in between.
            const QSignalBlocker block(dtpStartDate);
            dtpStartDate->setDate(QDate(2009, 4, 1));
        }
        dtpEndDate->setDate(QDate(2010, 3, 31));
        for (QGroupBox *g : m_frames)
            g->setEnabled(false);
        // Must be false before cmdAdd_Click() is called below; otherwise that call would go to
        // create() with empty boxes instead of to prepare().
        m_prepared = false;
        cmdAdd->setCaption(kAdd);
        // prepare() runs in a trapped block of its own there, so an error in it is reported and
        // the colouring below still takes place.
        cmdAdd_Click();
        ColourInputControls(this);
    });
    txtCompanyName->setFocus();
}

// Only the folder of the pick is used here; its names, dates and classes are ignored.
void frmCreateCompany::receiveCompanyPick(const CompanyPick &pick) { txtCompany->setText(pick.folder); }

// Only prepare() is wrapped here, since create() traps the making of the company itself and needs
// the result to decide how to go on.
void frmCreateCompany::cmdAdd_Click()
{
    if (!m_prepared)
        trapped(ErrorForm::Vendor, [&] { prepare(); });
    else
        create();
}

// Runs on any change of the start date, by the user or by code, unless the signals are blocked as
// in load().
void frmCreateCompany::dtpStartDate_Change()
{
    dtpEndDate->setDate(Companies::endDateFollowing(dtpStartDate->date(), dtpEndDate->date()));
}

// Clearing comes first because it empties the line edits in all frames, the number and the folder
// included; these two are filled afterwards. The state and the caption change before the register
// is opened. If opening fails, the button already stands for creating, but the folder is still
// empty and requiredEmpty() holds create() back.
void frmCreateCompany::prepare()
{
    for (QGroupBox *g : m_frames)
        g->setEnabled(true);
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    m_prepared = true;
    cmdAdd->setCaption(kCreate);
    Database &reg = App::CompaniesDatabase();
    reg.open(App::companiesDatabaseFile());
    // A number for display only: create() does not pass it on, and shows the number that
    // createCompany returns instead.
    txtCompanyID->setText(QString::number(Companies::nextCompanyNumber(reg)));
    const QString stored = Companies::readDataFolder(reg);
    // Without a stored data folder new schools go where the company list looks: the program folder.
    txtPath->setText(stored.trimmed().isEmpty() ? App::ProgramFolder() : stored);
}

// Returns the first empty box in the order of the checks, or nullptr when all four are filled, so
// the user is told of one gap at a time. The text is not trimmed: a single blank counts as filled.
// The other boxes, the session name among them, may stay empty.
QLineEdit *frmCreateCompany::requiredEmpty()
{
    if (txtCompanyName->text().isEmpty())
        return txtCompanyName;
    if (txtPath->text().isEmpty())
        return txtPath;
    if (txtUserName->text().isEmpty())
        return txtUserName;
    if (txtPassword->text().isEmpty())
        return txtPassword;
    return nullptr;
}

// Nothing is made until requiredEmpty() finds no gap. From then on the path splits on the result
// of trapped(): a failure keeps the window open, a success opens the new company and closes the
// window.
void frmCreateCompany::create()
{
    if (QLineEdit *empty = requiredEmpty()) {
        // The last branch stands for whatever is left, which is the password box. Another box
        // added to requiredEmpty() needs a branch of its own here, or the message would call it
        // "Password".
        const QString what = empty == txtCompanyName ? QStringLiteral("Company Name")
                             : empty == txtPath      ? QStringLiteral("Database Path")
                             : empty == txtUserName  ? QStringLiteral("User Name")
                                                     : QStringLiteral("Password");
        Msg::box(QStringLiteral("Fill up ") + what, kTitle, Msg::Icon::Information);
        empty->setFocus();
        return;
    }
    Companies::NewCompany c;
    // The nine texts are assigned by position. As they are all strings, two swapped entries would
    // still compile and end up in the wrong fields.
    c.school = {txtCompanyName->text(), txtDealsIn->text(), txtAddress->text(), txtAddress2->text(), txtCity->text(),
                txtPhone->text(),       txtMobile->text(),  txtEmail->text(),   txtWebsite->text()};
    c.sessionName = txtSessionName->text();
    c.userName = txtUserName->text();
    c.password = txtPassword->text();
    c.startDate = dtpStartDate->date();
    c.endDate = dtpEndDate->date();
    // Declared outside the lambda so that the number and folder are still there after the trapped
    // block.
    Companies::MadeCompany made;
    const bool ok = trapped(ErrorForm::Vendor, [&] { made = Companies::createCompany(c); });
    if (!ok) {
        // The next try starts afresh with a fresh number.
        trapped(ErrorForm::Vendor, [&] {
            Database &reg = App::CompaniesDatabase();
            reg.open(App::companiesDatabaseFile());
            txtCompanyID->setText(QString::number(Companies::nextCompanyNumber(reg)));
        });
        // m_prepared stays true and the details stay in their boxes, so the next click tries again
        // with the same entries.
        return;
    }
    // What was really made replaces the proposal that prepare() had shown.
    txtCompanyID->setText(QString::number(made.number));
    txtPath->setText(made.folder);
    // Set before OpenCompanyDatabase(), which is given no folder and so has to find the company
    // through the shared state.
    App::CurrentCompanyFolder = made.folder;
    OpenCompanyDatabase();
    Msg::box(QStringLiteral("New Company has been successflly created.\r\rIn the next screen you will be prompted to add user "
                            "information"),
             QStringLiteral("Company Created Successfully"), Msg::Icon::Information);
    // Empties the boxes, the password among them, so that nothing typed remains in the closed
    // window.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    // Back to the first step, with flag and caption changed together, so that a later click
    // prepares again before it creates.
    m_prepared = false;
    cmdAdd->setCaption(kAdd);
    close();
}
