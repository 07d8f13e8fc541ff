/*
 * Shows, adds, changes, deletes and browses the records of students in one window with two pages
 * of details. The tables kBoxColumns and kLookups tie controls to register columns: showValues
 * carries a record into the controls and readControls collects them again for saving. m_entry
 * drives the Add and Close buttons through the steps set in the constructor, while m_studentId
 * names the student that Update, Delete and browsing start from, 0 meaning none. F3 on a lookup
 * list notes its number in LookupToRefill and opens the window of that list; Form_Activate refills
 * the list when this window becomes active again.
 */
#include "frmStudent.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"
#include "Workspace.h"
#include "FormKit.h"
#include "TypedKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

using namespace Students;

namespace {
const QString kAdd = QStringLiteral("&Add");
const QString kClose = QStringLiteral("&Close");
constexpr uint32_t kActivePage = 12632319;   // C0C0FF
constexpr uint32_t kOtherPage = 15987693;    // F3F3ED

// Text boxes and the register column each one holds.
const std::pair<const char *, const char *> kBoxColumns[] = {
    {"txtFormNo", "FormNo"}, {"txtRegnNo", "RegnNo"}, {"txtRollNo", "RollNo"}, {"txtStudentID", "StudentID"},
    {"txtFirstName", "FirstName"}, {"txtDOB", "DOB"}, {"txtAddress1", "Address1"}, {"txtAddress2", "Address2"},
    {"txtCity1", "City1"}, {"txtPhone1", "Phone1"}, {"txtEmail", "Email"}, {"txtDOA", "DOR"},
    {"txtRemarks1", "Remarks1"}, {"txtFName", "FName"}, {"txtFQualification", "FQualification"},
    {"txtFOccupation", "FOccupation"}, {"txtFMobile", "FMobile"}, {"txtMName", "MName"},
    {"txtMQualification", "MQualification"}, {"txtMoccupation", "MOccupation"}, {"txtMMobile", "MMobile"},
    {"txtSName", "SName"}, {"txtRemarks2", "Remarks2"}, {"txtLastExam", "LastExam"}, {"txtYear", "Year"},
    {"txtMarks", "Marks"}, {"txtBoard", "Board"}, {"txtPhoto", "Photo"}, {"txtDiscontinueDate", "OT2"},
    {"txtFatherDOB", "OT3"}, {"txtMotherDOB", "OT4"}, {"txtAnniversary", "OT5"}, {"txtOldBalance", "ON1"},
    {"txtRoomNo", "OT6"}, {"txtBedNo", "OT7"},
};

// The lookup lists: refill number, window, query, leading "N.A.".
struct Lookup {
    // The value put into LookupToRefill when F3 opens the window of this list. It is not the
    // position in kLookups: Caste has number 7 but index 3.
    int number;
    const char *combo;
    const char *window;
    // Reads the entries for the list; FillCombo gets it together with the flag below.
    PickItems (*read)(Database &);
    bool none;
    // The id column is used both ways, to select the entry of a record and to save the choice; the
    // name column is only written, by readControls.
    const char *idColumn;
    const char *nameColumn;
};
// The order must match the captions and combos arrays in buildLayout, which are read with the same
// index. Loops over the lists by index count to 6, so a new list needs a change there too, and in
// the range of numbers tested in Form_Activate.
const Lookup kLookups[] = {
    {2, "cboClassName", "frmClass", PickLists::classes, false, "ClassID", "ClassName"},
    {5, "cboSectionName", "frmSection", PickLists::sections, false, "SectionID", "SectionName"},
    {3, "cboRouteName", "frmRoute", PickLists::routes, true, "RouteID", "RouteName"},
    {7, "cboCasteName", "frmCaste", PickLists::castes, true, "CasteID", "CasteName"},
    {4, "cboCategoryName", "frmCategory", PickLists::categories, false, "CategoryID", "CategoryName"},
    {6, "cboHouseName", "frmHouse", PickLists::houses, true, "HouseID", "HouseName"},
};

QString placeholderPath() { return QDir(App::ProgramFolder()).filePath(QStringLiteral("HAPPY.jpg")); }
} // namespace

// Returns a reference to one function object shared by all windows of this class, so a caller can
// put another chooser in place of the file dialog. The function gets the owner and the present
// path, and an empty result means that nothing was chosen.
std::function<QString(QWidget *, const QString &)> &frmStudent::photoDialog()
{
    static std::function<QString(QWidget *, const QString &)> dlg = [](QWidget *owner, const QString &preset) {
        return QFileDialog::getOpenFileName(owner, QString(), preset);
    };
    return dlg;
}

QLineEdit *frmStudent::box(const char *name, QWidget *parent, int left, int top, int width, int height)
{
    QLineEdit *b = Form::box(parent, QLatin1String(name), left, top, width, height, false, 50);
    QPalette p = b->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    b->setPalette(p);
    // The other methods find a box through this map by its name. A name listed in kBoxColumns but
    // not created here would give a null pointer there, and showValues and readControls use the
    // pointer without a test.
    boxes.insert(QLatin1String(name), b);
    return b;
}

QLabel *frmStudent::label(const QString &text, QWidget *parent, int left, int top, int width, int height)
{
    return Form::label(parent, QString(), text, left, top, width, height);
}

void frmStudent::buildLayout()
{
    setFixedSize(tw(12660), tw(8580));
    // Everything that can be entered sits in this frame, so disabling it locks the whole form at
    // once. The command buttons are children of the window itself and remain usable while the form
    // is locked.
    fraForm = new QFrame(this);
    fraForm->setObjectName(QStringLiteral("fraForm"));
    fraForm->setGeometry(twRect(0, 0, 10560, 8580));

    lblHeader = Form::heading(fraForm, QStringLiteral("lblHeader"), QStringLiteral("STUDENT ENTRY FORM"), 120, 60, 6000, 450,
                              Form::Heading::Red, 15);
    lblLastRegnNo = Form::hint(fraForm, QString(), 120, 540, 5000, 285);
    lblLastRegnNo->setObjectName(QStringLiteral("lblLastRegnNo"));

    // Header fields.
    label(QStringLiteral("Admission No."), fraForm, 120, 840, 2000);
    box("txtRegnNo", fraForm, 120, 1080, 2000);
    label(QStringLiteral("Roll No."), fraForm, 2250, 840, 1500);
    box("txtRollNo", fraForm, 2250, 1080, 1500);
    label(QStringLiteral("Student Name"), fraForm, 3870, 840, 4300);
    box("txtFirstName", fraForm, 3870, 1080, 4300);

    // Lookup row.
    const char *captions[] = {"Class", "Section", "Route", "Caste", "Category", "House"};
    QComboBox **combos[] = {&cboClassName, &cboSectionName, &cboRouteName, &cboCasteName, &cboCategoryName, &cboHouseName};
    for (int i = 0; i < 6; ++i) {
        // Each list is 1300 wide with a gap of 80: Class starts at 120, Route, the third, at 120 +
        // 2 * 1380 = 2880.
        const int left = 120 + i * 1380;
        label(QLatin1String(captions[i]), fraForm, left, 1470, 1300);
        auto *c = new QComboBox(fraForm);
        // The object name comes from kLookups because fillLookup, showValues, readControls and the
        // F3 handling find the list by that name.
        c->setObjectName(QLatin1String(kLookups[i].combo));
        c->setGeometry(twRect(left, 1710, 1300, 330));
        QPalette p = c->palette();
        p.setColor(QPalette::Text, QColor(0, 0, 128));
        c->setPalette(p);
        *combos[i] = c;
    }
    auto *hint = label(QStringLiteral("Press {F3} to create New Class, Section, Route, Caste, Category, House"), fraForm, 120, 2085, 8100);
    hint->setStyleSheet(QStringLiteral("color: #C00000;"));

    fraPhoto = new QFrame(fraForm);
    fraPhoto->setObjectName(QStringLiteral("fraPhoto"));
    fraPhoto->setFrameShape(QFrame::Box);
    fraPhoto->setGeometry(twRect(8500, 120, 1920, 2400));
    imgPhoto = new QLabel(fraPhoto);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(30, 30, 1860, 2340));
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setCursor(Qt::PointingHandCursor);
    imgPhoto->installEventFilter(this);

    // Pages.
    fraBasic = new QFrame(fraForm);
    fraBasic->setObjectName(QStringLiteral("fraBasic"));
    fraBasic->setFrameShape(QFrame::StyledPanel);
    fraBasic->setGeometry(twRect(120, 2910, 10320, 5640));
    // Takes the same rectangle as fraBasic. The two pages lie on top of each other, and
    // ShowBasicPage and ShowOfficialPage make one visible and hide the other.
    fraOfficial = new QFrame(fraForm);
    fraOfficial->setObjectName(QStringLiteral("fraOfficial"));
    fraOfficial->setFrameShape(QFrame::StyledPanel);
    fraOfficial->setGeometry(twRect(120, 2910, 10320, 5640));

    // Basic Details: address, contact, gender and date of birth on the left; the parents on the right.
    int y = 180;
    // Places a caption and its box at the current y and moves y down by 405 for the next row. y is
    // captured by reference, so it has to be set again before a new frame is filled. On the basic
    // page the four rows stand at 180, 585, 990 and 1395, which puts the gender frame at 1800 and,
    // after its 780, the date of birth at 2580.
    auto row = [&](QWidget *parent, const QString &text, const char *name, int x, int lw, int bw) {
        label(text, parent, x, y + 15, lw);
        box(name, parent, x + lw, y, bw);
        y += 405;
    };
    row(fraBasic, QStringLiteral("Address Line 1"), "txtAddress1", 120, 1560, 3100);
    row(fraBasic, QStringLiteral("Address Line 2"), "txtAddress2", 120, 1560, 3100);
    row(fraBasic, QStringLiteral("City"), "txtCity1", 120, 1560, 3100);
    row(fraBasic, QStringLiteral("Contact No."), "txtPhone1", 120, 1560, 3100);
    auto *fraGender = Form::frame(fraBasic, QString(), QStringLiteral("Gender"), 120, y, 4660, 660);
    optMale = new QRadioButton(QStringLiteral("&Male"), fraGender);
    optMale->setObjectName(QStringLiteral("optMale"));
    optMale->setGeometry(twRect(240, 270, 1500, 300));
    optFemale = new QRadioButton(QStringLiteral("&Female"), fraGender);
    optFemale->setObjectName(QStringLiteral("optFemale"));
    optFemale->setGeometry(twRect(1920, 270, 1500, 300));
    y += 780;
    row(fraBasic, QStringLiteral("Date of Birth"), "txtDOB", 120, 1560, 1500);

    auto *fraFather = Form::frame(fraBasic, QStringLiteral("fraFather"), QStringLiteral("Father's Details"), 4980, 60, 5220, 5550);
    y = 300;
    row(fraFather, QStringLiteral("Father's Name "), "txtFName", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Father's Mobile"), "txtFMobile", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Educational Qualification"), "txtFQualification", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Father's Occupation"), "txtFOccupation", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Date of Birth"), "txtFatherDOB", 120, 2160, 1500);
    row(fraFather, QStringLiteral("Mother's  Name "), "txtMName", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Mother's Mobile"), "txtMMobile", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Educational Qualification"), "txtMQualification", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Mother's Occupation"), "txtMoccupation", 120, 2160, 2820);
    row(fraFather, QStringLiteral("Date of Birth"), "txtMotherDOB", 120, 2160, 1500);
    row(fraFather, QStringLiteral("Date of Anniversary of parents"), "txtAnniversary", 120, 2700, 1500);
    row(fraFather, QStringLiteral("Email ID"), "txtEmail", 120, 2160, 2820);
    // Its place follows from the rows above: twelve rows from 300 leave y at 300 + 12 * 405 =
    // 5160, so the button stands at 5100 and ends at 5490, inside the frame's height of 5550.
    // Another row would push it out.
    cmdNext1 = Form::button(fraFather, QStringLiteral("cmdNext1"), QStringLiteral("Next"), 3900, y - 60, 1200, 390);

    // Official Info: the last school and its exam, the certificates on the left; remarks and status on the right.
    y = 180;
    row(fraOfficial, QStringLiteral("Name of School {Last Attended}"), "txtSName", 120, 2400, 2400);
    row(fraOfficial, QStringLiteral("Remarks"), "txtRemarks2", 120, 2400, 2400);
    auto *fraExams = Form::frame(fraOfficial, QString(), QStringLiteral("Last Exams"), 120, y, 4920, 2460);
    y = 300;
    row(fraExams, QStringLiteral("Last Exam Given"), "txtLastExam", 120, 1800, 2800);
    row(fraExams, QStringLiteral("Year"), "txtYear", 120, 1800, 1200);
    label(QStringLiteral("Status"), fraExams, 120, y + 15, 1800);
    cboStatus = new QComboBox(fraExams);
    cboStatus->setObjectName(QStringLiteral("cboStatus"));
    cboStatus->setEditable(true);
    cboStatus->addItems({QStringLiteral("Pass"), QStringLiteral("Fail")});
    // Adding items to an empty combo box selects the first one; -1 takes that back, so a new
    // window does not show a result nobody entered.
    cboStatus->setCurrentIndex(-1);
    cboStatus->setGeometry(twRect(1920, y, 1500, 330));
    // This row was placed by hand because it holds a combo box, so y has to be moved on here as
    // row() would do it.
    y += 405;
    row(fraExams, QStringLiteral("Marks [%]"), "txtMarks", 120, 1800, 1200);
    row(fraExams, QStringLiteral("Board / University"), "txtBoard", 120, 1800, 2800);
    auto *fraCert = Form::frame(fraOfficial, QString(), QStringLiteral("Certificates"), 120, 3540, 4920, 1080);
    chkTC = new QCheckBox(QStringLiteral("T.C."), fraCert);
    chkTC->setObjectName(QStringLiteral("chkTC"));
    chkTC->setGeometry(twRect(240, 300, 1100, 300));
    chkCC = new QCheckBox(QStringLiteral("C.C."), fraCert);
    chkCC->setObjectName(QStringLiteral("chkCC"));
    chkCC->setGeometry(twRect(1440, 300, 1100, 300));
    chkReportC = new QCheckBox(QStringLiteral("Report C."), fraCert);
    chkReportC->setObjectName(QStringLiteral("chkReportC"));
    chkReportC->setGeometry(twRect(240, 660, 1500, 300));
    chkDOBCertificate = new QCheckBox(QStringLiteral("DOB Certificate"), fraCert);
    chkDOBCertificate->setObjectName(QStringLiteral("chkDOBCertificate"));
    chkDOBCertificate->setGeometry(twRect(1800, 660, 2200, 300));

    auto *fraRemarks = Form::frame(fraOfficial, QString(), QStringLiteral("Remarks"), 5220, 60, 4980, 2940);
    y = 300;
    row(fraRemarks, QStringLiteral("Admission Form No."), "txtFormNo", 120, 2400, 2300);
    row(fraRemarks, QStringLiteral("Date of Admission"), "txtDOA", 120, 2400, 1500);
    row(fraRemarks, QStringLiteral("Old Balance (If Any)"), "txtOldBalance", 120, 2400, 1500);
    row(fraRemarks, QStringLiteral("Comments / Extra Info (If Any)"), "txtRemarks1", 120, 2400, 2300);
    row(fraRemarks, QStringLiteral("Hostel Room No."), "txtRoomNo", 120, 2400, 1500);
    row(fraRemarks, QStringLiteral("Bed No."), "txtBedNo", 120, 2400, 1500);
    auto *fraActive = Form::frame(fraOfficial, QString(), QStringLiteral("Active or Discontinued"), 5220, 3120, 4980, 1500);
    label(QStringLiteral("Status In School"), fraActive, 120, 315, 2400);
    cboSchoolStatus = new QComboBox(fraActive);
    cboSchoolStatus->setObjectName(QStringLiteral("cboSchoolStatus"));
    cboSchoolStatus->setEditable(true);
    cboSchoolStatus->addItems({QStringLiteral("Active"), QStringLiteral("Discontinued")});
    cboSchoolStatus->setCurrentIndex(-1);
    cboSchoolStatus->setGeometry(twRect(2520, 300, 2000, 330));
    label(QStringLiteral("If Discontinued, then date of Discontinue"), fraActive, 120, 720, 2280, 500)->setWordWrap(true);
    box("txtDiscontinueDate", fraActive, 2520, 780, 1500);

    // The command column, outside the data area.
    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), kAdd, 10680, 900, 1860, 540);
    cmdUpdate = Form::button(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), 10680, 1500, 1860, 540);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), 10680, 2100, 1860, 540);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), kClose, 10680, 2700, 1860, 540);
    cmdFirst = Form::button(this, QStringLiteral("cmdFirst"), QStringLiteral("|<<"), 10680, 3480, 900, 450);
    cmdPrev = Form::button(this, QStringLiteral("cmdPrev"), QStringLiteral("<<"), 11640, 3480, 900, 450);
    cmdNext = Form::button(this, QStringLiteral("cmdNext"), QStringLiteral(">>"), 10680, 3990, 900, 450);
    cmdLast = Form::button(this, QStringLiteral("cmdLast"), QStringLiteral(">>|"), 11640, 3990, 900, 450);

    // The page buttons come last in the tab order.
    cmdBasicDetails = Form::button(fraForm, QStringLiteral("cmdBasicDetails"), QStringLiteral("Basic Details"), 120, 2430, 1800, 420);
    cmdOfficialInfo = Form::button(fraForm, QStringLiteral("cmdOfficialInfo"), QStringLiteral("Official Info"), 1980, 2430, 1800, 420);

    // The hidden boxes.
    auto *id = box("txtStudentID", this, 10680, 8400, 900);
    id->setMaxLength(10);
    id->setReadOnly(true);
    id->hide();
    auto *photo = box("txtPhoto", this, 11640, 8400, 900);
    // A file path can be long, so this box gets the largest length, which is also the default of
    // QLineEdit.
    photo->setMaxLength(32767);
    photo->hide();
}

frmStudent::frmStudent(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStudent"));
    setFont(Form::windowFont());
    setWindowTitle(QString());
    buildLayout();

    // Enter moves on; then the key rules of the boxes (they see the key first).
    for (QWidget *w : fraForm->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) ||
            qobject_cast<QRadioButton *>(w))
            w->installEventFilter(this);
    // The loop above takes input controls only, and a button is none of them. The filter is needed
    // here so that the focus colour of the last box goes when the focus reaches this button.
    cmdNext1->installEventFilter(this);
    for (QComboBox *c : findChildren<QComboBox *>()) {
        // An open drop-down list receives the keys itself, so F3 has to be caught at the view as
        // well as at the combo box.
        c->view()->installEventFilter(this);
        if (fraForm->isAncestorOf(c))
            installDropDownOnFocus(c);
    }
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        const QString n = it.key();
        if (n == QLatin1String("txtStudentID") || n == QLatin1String("txtPhoto") || n == QLatin1String("txtDiscontinueDate"))
            continue;
        // A box gets this rule unless its name is tested below. A new box for a phone number, an
        // amount or a date must be added there, or it will accept keys by the general rule.
        KeyFilterKind k = KeyFilterKind::SqlSafe;
        if (n == QLatin1String("txtPhone1"))
            k = KeyFilterKind::Phone;
        else if (n == QLatin1String("txtOldBalance"))
            k = KeyFilterKind::Amount;
        else if (n == QLatin1String("txtDOB") || n == QLatin1String("txtFatherDOB") || n == QLatin1String("txtMotherDOB") ||
                 n == QLatin1String("txtAnniversary") || n == QLatin1String("txtDOA"))
            k = KeyFilterKind::DateEntry;
        installKeyFilter(it.value(), k);
    }

    // Save (Add while adding) checks the number itself; Close drops the entry.
    Form::checkOnLeaving(boxes.value(QStringLiteral("txtRegnNo")), [this] { return admissionNumberTakenOnLeaving(); },
                         {cmdAdd, cmdClose});
    Workspace::onActivation(this, [this] { Form_Activate(); });
    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUpdate, &CommandButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdFirst, &CommandButton::clicked, this, [this] { browse(Browse::First); });
    connect(cmdPrev, &CommandButton::clicked, this, [this] { browse(Browse::Prev); });
    connect(cmdNext, &CommandButton::clicked, this, [this] { browse(Browse::Next); });
    connect(cmdLast, &CommandButton::clicked, this, [this] { browse(Browse::Last); });
    connect(cmdBasicDetails, &CommandButton::clicked, this, [this] { ShowBasicPage(); });
    connect(cmdOfficialInfo, &CommandButton::clicked, this, [this] { ShowOfficialPage(); });
    connect(cmdNext1, &CommandButton::clicked, this, [this] { ShowOfficialPage(); });

    // The steps are given by position: show the mode, begin an entry, save it, cancel it, close
    // the window. beginEntry and saveEntry return whether they succeeded, so a failed save can
    // leave the entry open.
    m_entry.setSteps({[this](EntryMode m) { showMode(m); }, [this] { return beginEntry(); }, [this] { return saveEntry(); },
                      [this] { cancelEntry(); }, [this] { close(); }});

    // Loading.
    trapped(ErrorForm::Short, [&] {
        EnsureCompanyDatabase();
        // The button is hidden when the user may not add. The Update and Delete rights are looked
        // at later, when a student is shown.
        if (currentUserRefused(RightsEntry::Student, RightsAction::Add))
            cmdAdd->setVisible(false);
        move(0, tw(12));
        ResetInputColours();
        // The window starts without a student: data area locked, Update and Delete off and the id
        // at 0. Add, browsing or openRecord unlocks it.
        LockStudentForm();
        ShowBasicPage();
        LookupToRefill = 0;
        cmdUpdate->setEnabled(false);
        cmdDelete->setEnabled(false);
        ClearStudentForm();
    });
}

// A request for another kind of record is ignored without a message. An error while reading, such
// as a student who no longer exists, is reported by trapped and does not reach the caller.
void frmStudent::openRecord(const RecordRequest &request)
{
    if (request.kind != RecordRequest::Kind::Student)
        return;
    trapped(ErrorForm::Short, [&] { ShowStudentRecord(request.id); });
}

// Only a new entry counts. Changes to a student who is already stored do not, so closing the
// window while editing asks nothing.
bool frmStudent::hasEntryInProgress() const { return m_entry.adding(); }

// Sets the buttons for the mode. Add stays enabled while adding, because the same button then
// saves; it is off only while a stored student is edited, which is also the only time Update and
// Delete are on.
void frmStudent::showMode(EntryMode mode)
{
    cmdAdd->setCaption(EntrySteps::addCaption(mode));
    cmdAdd->setEnabled(mode != EntryMode::Editing);
    cmdUpdate->setEnabled(mode == EntryMode::Editing);
    cmdDelete->setEnabled(mode == EntryMode::Editing);
    cmdClose->setCaption(EntrySteps::closeCaption(mode));
}

// --- Procedures of the window --------------------------------------------------------------------

void frmStudent::ResetInputColours()
{
    // Goes through all boxes and lists of the window, so nobody has to remember which one had the
    // focus colour. The focus handler calls this first and then colours the new one.
    const QColor c = App::inputBackColour();
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, c);
            w->setPalette(p);
        }
}

void frmStudent::ShowBasicPage()
{
    ResetInputColours();
    fraBasic->setVisible(true);
    fraOfficial->setVisible(false);
    cmdBasicDetails->setBackColor(kActivePage);
    cmdOfficialInfo->setBackColor(kOtherPage);
}

void frmStudent::ShowOfficialPage()
{
    ResetInputColours();
    fraOfficial->setVisible(true);
    fraBasic->setVisible(false);
    cmdBasicDetails->setBackColor(kOtherPage);
    cmdOfficialInfo->setBackColor(kActivePage);
}

// Qt passes the disabled state on to the children of the frame. A control in it cannot take the
// focus until UnlockStudentForm has run, so unlocking must come before any setFocus.
void frmStudent::LockStudentForm() { fraForm->setEnabled(false); }
void frmStudent::UnlockStudentForm() { fraForm->setEnabled(true); }

// An empty path shows the placeholder picture and a hint to click. This changes the display only;
// the path that gets saved is the one in txtPhoto.
void frmStudent::ShowStudentPhoto(const QString &path)
{
    fraPhoto->setVisible(true);
    if (!path.isEmpty()) {
        loadPicture(path, imgPhoto);
        imgPhoto->setToolTip(QStringLiteral("Picture located at : ") + path);
    } else {
        loadPicture(placeholderPath(), imgPhoto);
        imgPhoto->setToolTip(QStringLiteral("No Picture has been selected, Click here to select"));
    }
}

void frmStudent::ClearStudentForm()
{
    // With 0 the Update and Delete commands answer that there is no student, so a cleared form
    // cannot overwrite or remove the one shown before.
    m_studentId = 0;
    for (QLineEdit *b : std::as_const(boxes))
        b->clear();
    lblLastRegnNo->clear();
    ResetInputColours();
    imgPhoto->clear();   // a placeholder that cannot be loaded shows no photo, not the last student's
    // txtPhoto was emptied by the loop above, so this call asks for the placeholder.
    ShowStudentPhoto(boxes.value(QStringLiteral("txtPhoto"))->text());
}

void frmStudent::fillLookup(int i)
{
    // i is the index in kLookups, not the refill number: 2 fills the Route list, whose refill
    // number is 3.
    const Lookup &l = kLookups[i];
    FillCombo(findChild<QComboBox *>(QLatin1String(l.combo)), l.read, l.none);
}

void frmStudent::fillLookups()
{
    for (int i = 0; i < 6; ++i)
        fillLookup(i);
}

// The state after a successful save, update or delete: no entry, no student, nothing to type into.
// ClearStudentForm also sets the id to 0.
void frmStudent::toEmpty()
{
    m_entry.setMode(EntryMode::Idle);
    ClearStudentForm();
    LockStudentForm();
}

void frmStudent::refuse(const Refusal &r)
{
    Msg::box(r.message, Msg::titleOf(r, caption()), Msg::Icon::Information);
    // Translates the column a refusal names into the control that holds it. A column that is not
    // listed gives an empty name and therefore no change of focus; a new rule about another field
    // needs a line here.
    static const QHash<QString, QString> controls{
        {QStringLiteral("FirstName"), QStringLiteral("txtFirstName")},     {QStringLiteral("RegnNo"), QStringLiteral("txtRegnNo")},
        {QStringLiteral("ClassID"), QStringLiteral("cboClassName")},       {QStringLiteral("SectionID"), QStringLiteral("cboSectionName")},
        {QStringLiteral("CategoryID"), QStringLiteral("cboCategoryName")}, {QStringLiteral("DOB"), QStringLiteral("txtDOB")},
        {QStringLiteral("DOR"), QStringLiteral("txtDOA")}};
    // A refusal without a field of the window leaves the focus where it is (an empty name would
    // match any child).
    const QString control = controls.value(r.field);
    if (QWidget *w = control.isEmpty() ? nullptr : findChild<QWidget *>(control)) {
        // The page has to be visible before its control can take the focus. A refused DOR leads to
        // txtDOA and so turns to the official page, while a refused ClassID lies above the pages
        // and turns none.
        if (fraOfficial->isAncestorOf(w))
            ShowOfficialPage();
        else if (fraBasic->isAncestorOf(w))
            ShowBasicPage();
        w->setFocus();
    }
}

// --- Showing a student ---------------------------------------------------------------------------

void frmStudent::showValues(const StudentEntry &e)
{
    // Writes a text into each box of the table, so a column that is empty in the record also
    // empties the box of the student shown before.
    for (const auto &[name, column] : kBoxColumns)
        boxes.value(QLatin1String(name))->setText(e.text(QLatin1String(column)));
    const QString sex = e.text(QStringLiteral("Sex"));
    // An exclusive group does not let its checked button be switched off. Exclusiveness is lifted
    // for the moment so that a record with neither Male nor Female shows no choice, instead of
    // keeping the one from the last student.
    optMale->setAutoExclusive(false);
    optFemale->setAutoExclusive(false);
    optMale->setChecked(sex == QLatin1String("Male"));
    optFemale->setChecked(sex == QLatin1String("Female"));
    optMale->setAutoExclusive(true);
    optFemale->setAutoExclusive(true);
    for (const Lookup &l : kLookups) {
        auto *c = findChild<QComboBox *>(QLatin1String(l.combo));
        const int i = FindComboIndex(c, e[QLatin1String(l.idColumn)].toLongLong());
        // An id that is not in the list selects the first entry; only an empty list ends with no
        // selection. With i = -1 and six entries the result is 0, with no entries it is -1.
        c->setCurrentIndex(i >= 0 ? i : (c->count() > 0 ? 0 : -1));
    }
    chkReportC->setChecked(e[QStringLiteral("ReportC")].toInt() == 1);
    chkCC->setChecked(e[QStringLiteral("CC")].toInt() == 1);
    chkTC->setChecked(e[QStringLiteral("TC")].toInt() == 1);
    chkDOBCertificate->setChecked(e[QStringLiteral("DOBCertificate")].toInt() == 1);
    // For lists the user can also type into. A text that is not among the items gives index -1,
    // and setEditText then still shows it; setting the text last is what keeps it from being lost.
    auto setCombo = [](QComboBox *c, const QString &t) {
        const int i = c->findText(t);
        c->setCurrentIndex(i);
        c->setEditText(t);
    };
    setCombo(cboStatus, e.text(QStringLiteral("Status")));
    setCombo(cboSchoolStatus, e.text(QStringLiteral("OT1")));
    // Another student: a picture that cannot be loaded (the placeholder missing from the program
    // folder, say) shows none, never the photo of the student shown before.
    imgPhoto->clear();
    ShowStudentPhoto(e.text(QStringLiteral("Photo")));
}

void frmStudent::ShowStudentRecord(qint64 studentId)
{
    Database &db = App::CompanyDatabase();
    if (currentUserRefused(RightsEntry::Student, RightsAction::View))
        return;
    // The answer can be refused, granted or neither. In the last case the button keeps the
    // visibility it has.
    const QVariant modify = GetUserRight(App::CurrentUserPosition, RightsEntry::Student, RightsAction::Modify);
    if (rightRefused(modify))
        cmdUpdate->setVisible(false);
    else if (rightGranted(modify))
        cmdUpdate->setVisible(true);
    if (currentUserRefused(RightsEntry::Student, RightsAction::Delete))
        cmdDelete->setVisible(false);
    UnlockStudentForm();
    m_entry.setMode(EntryMode::Editing);
    ShowBasicPage();
    // The lists are read again before the values are shown, because showValues selects by id and
    // can only find entries that are loaded.
    fillLookups();
    const auto row = studentRow(db, studentId);
    // The student may have been deleted since the id was taken. The error goes up to the trapped
    // call of openRecord or browse, which reports it.
    if (!row)
        throw DbError(3021, QStringLiteral("No current record."));
    showValues(entryFromRow(*row));
    // Update, Delete and browsing go by this id and not by the text of the hidden box, so it is
    // set once the fields show the student.
    m_studentId = studentId;
}

// The counterpart of showValues: a column added to one must be added to the other, unless it comes
// through the two tables. It checks nothing; the rules are applied when the entry is stored.
StudentEntry frmStudent::readControls() const
{
    StudentEntry e;
    for (const auto &[name, column] : kBoxColumns)
        e.set(QLatin1String(column), boxes.value(QLatin1String(name))->text());
    // With neither button chosen the value is a null string, unlike the names of the lists below,
    // which are never null.
    e.set(QStringLiteral("Sex"), optMale->isChecked() ? QStringLiteral("Male")
                                 : optFemale->isChecked() ? QStringLiteral("Female") : QString());
    for (const Lookup &l : kLookups) {
        auto *c = findChild<QComboBox *>(QLatin1String(l.combo));
        // The id and the name of the chosen entry are both put into the entry.
        e.set(QLatin1String(l.idColumn), GetComboID(c));
        // Empty text, never Null, when no entry is chosen.
        const QString name = c->currentText();
        e.set(QLatin1String(l.nameColumn), name.isEmpty() ? QStringLiteral("") : name);
    }
    e.set(QStringLiteral("ReportC"), chkReportC->isChecked() ? 1 : 0);
    e.set(QStringLiteral("CC"), chkCC->isChecked() ? 1 : 0);
    e.set(QStringLiteral("TC"), chkTC->isChecked() ? 1 : 0);
    e.set(QStringLiteral("DOBCertificate"), chkDOBCertificate->isChecked() ? 1 : 0);
    e.set(QStringLiteral("Status"), cboStatus->currentText());
    e.set(QStringLiteral("OT1"), cboSchoolStatus->currentText());
    return e;
}

// --- Commands --------------------------------------------------------------------------------------

void frmStudent::cmdAdd_Click() { m_entry.addOrSave(); }

bool frmStudent::beginEntry()
{
    return trapped(ErrorForm::Short, [&] {
        // The order matters: a locked form would not accept the focus, and ClearStudentForm wipes
        // the line with the last admission number, so that line is written after it.
        UnlockStudentForm();
        ShowBasicPage();
        ClearStudentForm();
        boxes.value(QStringLiteral("txtRegnNo"))->setFocus();
        ResetInputColours();
        fillLookups();
        // With no earlier number to show, the line stays empty.
        if (auto last = latestAdmissionNumber(App::CompanyDatabase()))
            lblLastRegnNo->setText(QStringLiteral("Last Adm. No. = ") + *last);
    });
}

bool frmStudent::saveEntry()
{
    // A student saved without a school status becomes Active, the first item of the list. This is
    // done before the controls are read, so the entry already contains it.
    if (cboSchoolStatus->currentText().isEmpty())
        cboSchoolStatus->setCurrentIndex(0);
    const StudentEntry e = readControls();
    // Becomes true on the last line of the block only. A refusal or an error leaves it false, and
    // the typed values stay in the form for correction.
    bool stored = false;
    trapped(ErrorForm::Short, [&] {
        // A broken rule arrives as Refused and is answered with a message and the focus on the
        // field concerned. Other errors pass on to trapped, which reports them in its own way.
        try {
            const qint64 id = addStudent(App::CompanyDatabase(), e);
            boxes.value(QStringLiteral("txtStudentID"))->setText(QString::number(id));
        } catch (const Refused &r) {
            refuse(r.refusal());
            return;
        }
        Msg::box(QStringLiteral("New Student has been Added."), caption(), Msg::Icon::Information);
        toEmpty();
        stored = true;
    });
    return stored;
}

void frmStudent::cmdUpdate_Click()
{
    // 0 means that no student is shown, for instance after toEmpty; without this test an update
    // for id 0 would be attempted.
    if (m_studentId == 0) {
        Msg::box(QStringLiteral("No Student to update !"), QString(), Msg::Icon::Information);
        return;
    }
    if (cboSchoolStatus->currentText().isEmpty())
        cboSchoolStatus->setCurrentIndex(0);
    const StudentEntry e = readControls();
    trapped(ErrorForm::Short, [&] {
        try {
            updateStudent(App::CompanyDatabase(), m_studentId, e);
        } catch (const Refused &r) {
            // The form is left as it is, still in editing mode and with the same m_studentId, so
            // Update can be pressed again after the correction.
            refuse(r.refusal());
            return;
        }
        toEmpty();
        Msg::box(QStringLiteral("Student updated"), caption(), Msg::Icon::Information);
    });
}

void frmStudent::cmdDelete_Click()
{
    if (m_studentId == 0) {
        Msg::box(QStringLiteral("No Student to delete."), caption(), Msg::Icon::Information);
        return;
    }
    // Kept in a local because the question below lets events run while it waits. The student asked
    // about is then also the one deleted, even if the window has changed meanwhile.
    const qint64 id = m_studentId;
    trapped(ErrorForm::Short, [&] {
        Database &db = App::CompanyDatabase();
        // Asked before the question, so the user does not confirm a deletion that the rules
        // forbid.
        if (auto refusal = deleteRefusal(db, id)) {
            refuse(*refusal);
            return;
        }
        const auto row = studentRow(db, id);
        if (!row)
            throw DbError(3021, QStringLiteral("No current record."));
        // The name and address come from a fresh read of the row, not from the boxes, which may
        // hold changes that are not saved.
        const QString question = QStringLiteral("Student Name: ") + row->text(QStringLiteral("FirstName")) + QLatin1Char('\r') +
                                 QStringLiteral("Address: ") + row->text(QStringLiteral("Address1")) + QStringLiteral("\r\r") +
                                 QStringLiteral("Are you sure you want to Delete this Contact?");
        if (!Msg::askYesNo(question, caption()))
            return;
        // The rules can give a different answer by now, as the question may have been open for a
        // while. When nothing was deleted the refusal is looked up again and told, and the form
        // keeps the student.
        if (!deleteStudent(db, id)) {
            if (auto refusal = deleteRefusal(db, id))
                refuse(*refusal);
            return;
        }
        toEmpty();
        Msg::box(QStringLiteral("Student deleted."), caption(), Msg::Icon::Information);
    });
}

void frmStudent::cmdClose_Click() { m_entry.closeOrCancel(); }

// Does the work of toEmpty without setting the mode, since it is m_entry that calls this step.
void frmStudent::cancelEntry()
{
    trapped(ErrorForm::Short, [&] {
        ShowBasicPage();
        ResetInputColours();
        ClearStudentForm();
        LockStudentForm();
    });
}

void frmStudent::browse(Browse b)
{
    trapped(ErrorForm::Short, [&] {
        const qint64 n = m_studentId;
        // The search starts from the student shown, or from 0 when there is none. If it finds
        // nobody, the message appears and the form, including an entry in progress, stays
        // untouched.
        const auto target = browseTarget(App::CompanyDatabase(), b, n);
        if (!target) {
            Msg::box(QStringLiteral("No More Records"), QStringLiteral("That's All"), Msg::Icon::Information);
            return;
        }
        // A browse that finds a student ends any entry in progress.
        ClearStudentForm();
        UnlockStudentForm();
        ShowStudentRecord(*target);
    });
}

void frmStudent::imgPhoto_Click()
{
    // The lock of the data area holds for the photo too: without an open student or entry a click
    // does nothing.
    if (!fraForm->isEnabled())
        return;
    QString file;
    trapped(ErrorForm::ShortInformation, QStringLiteral("The photo could not be chosen"),
            [&] { file = photoDialog()(this, boxes.value(QStringLiteral("txtPhoto"))->text()); });
    // A cancelled dialog and an error both leave the name empty, and the present photo stays.
    if (file.isEmpty())
        return;
    // Only the path is kept; readControls takes it from this box when the student is saved, so a
    // chosen photo is not stored before Add or Update.
    boxes.value(QStringLiteral("txtPhoto"))->setText(file);
    ShowStudentPhoto(file);
}

// The answer is true when the focus may leave the box and false when the number is already in use,
// so it reads the other way round from the name. Outside a new entry it is true without a query,
// since a stored student would meet his own number. A failing query also gives true, so an error
// does not hold the user in the box.
bool frmStudent::admissionNumberTakenOnLeaving()
{
    if (!m_entry.adding())
        return true;
    bool taken = true;
    trapped(ErrorForm::Short, [&] {
        if (admissionNumberInUse(App::CompanyDatabase(), boxes.value(QStringLiteral("txtRegnNo"))->text())) {
            Msg::box(QStringLiteral("Regn No. Already exists"), Msg::kProgramTitle, Msg::Icon::Information);
            taken = false;
        }
    });
    return taken;
}

void frmStudent::Form_Activate()
{
    Workspace::RegMDIChild(this);
    // The keyboard follows the window: its first usable control (Add, while the data area is locked).
    if (!isAncestorOf(QApplication::focusWidget()))
        TypedKeys::later(this, [this] {
            // Tested again because this runs later: by then another window may be in front or a
            // control here may have taken the focus, and moving it on would be wrong.
            if (isActiveWindow() && !isAncestorOf(QApplication::focusWidget()))
                focusNextChild();
        });
    // 2 to 7 are the numbers in kLookups; anything else means that no list window was opened from
    // here, and activation ends.
    if (LookupToRefill < 2 || LookupToRefill > 7)
        return;
    for (int i = 0; i < 6; ++i)
        if (kLookups[i].number == LookupToRefill) {
            // Cleared before the refill, so the next activation does not fill the list again and
            // throw away the user's choice. After F3 on Caste the number is 7, which matches index
            // 3 and refills cboCasteName.
            LookupToRefill = 0;
            fillLookup(i);
            // The refilled list has nothing selected; its focus handler drops it down and selects
            // the first entry. It runs by itself only when the focus comes from elsewhere.
            QComboBox *list = findChild<QComboBox *>(QLatin1String(kLookups[i].combo));
            const bool hadFocus = list->hasFocus();
            list->setFocus();
            if (hadFocus)
                ComboDropDown(list);
            return;
        }
}

// --- Events ---------------------------------------------------------------------------------------

void frmStudent::closeEvent(QCloseEvent *e)
{
    // A new entry that is not saved is not dropped without a question.
    if (hasEntryInProgress() && !EntrySteps::askCancelTransaction()) {
        // Ignoring the event is what keeps the window open; the entry and its mode remain as they
        // were.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Handles the photo click, F3, the focus colours and Enter for the controls of the form. It
// returns true only for an F3 that opened a list window; other events go on to the control after
// the work here.
bool frmStudent::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgPhoto) {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            imgPhoto_Click();
        return false;
    }
    // A list's drop-down: F3 works as in the closed list.
    if (auto *view = qobject_cast<QAbstractItemView *>(o)) {
        QComboBox *combo = nullptr;
        // A view does not tell which combo box it belongs to, so the owner is found by comparing
        // views. Its object name then leads to the line in kLookups.
        for (QComboBox *c : findChildren<QComboBox *>())
            if (c->view() == view)
                combo = c;
        if (combo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
            for (const Lookup &l : kLookups)
                if (combo->objectName() == QLatin1String(l.combo)) {
                    // The open drop-down is a popup that holds the input, so it is closed before
                    // the other window comes up.
                    combo->hidePopup();
                    LookupToRefill = l.number;
                    Workspace::openWindow(QLatin1String(l.window));
                    return true;
                }
        }
        return false;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        if (auto *b = qobject_cast<QLineEdit *>(w)) {
            // First the colour is taken from all controls, then given to this one; in the other
            // order the reset would remove it again.
            ResetInputColours();
            QPalette p = b->palette();
            p.setColor(QPalette::Base, App::focusBackColour());
            b->setPalette(p);
            Form::selectAllOnFocus(b, e);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // The focus coming back from the list's own drop-down, or with the window, is no entry.
            if (Form::keyboardCameBack(e))
                break;
            ResetInputColours();
            QPalette p = c->palette();
            p.setColor(QPalette::Base, App::focusBackColour());
            c->setPalette(p);
        } else if (w == cmdNext1) {
            ResetInputColours();
        }
        break;
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_F3) {
            for (const Lookup &l : kLookups)
                if (w->objectName() == QLatin1String(l.window) || w->objectName() == QLatin1String(l.combo)) {
                    // Noted before the window opens, so the number is there when this window is
                    // activated again and Form_Activate looks for it.
                    LookupToRefill = l.number;
                    Workspace::openWindow(QLatin1String(l.window));
                    return true;
                }
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter acts as Tab; the control still receives the key.
            QPointer<QWidget> from(w);
            TypedKeys::later(this, [from] {
                // Tab is sent only if the focus is still here. If the control's own handling of
                // Enter has already moved it, a second step would skip a field.
                if (from && from->hasFocus())
                    Form::sendTab(from);
            });
        }
        break;
    }
    default:
        break;
    }
    return false;
}
