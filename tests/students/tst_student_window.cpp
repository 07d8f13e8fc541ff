// The student window driven as a clerk drives it: typing, Enter, the lists, the buttons, boxes
// answered from a script; then the register rows are read back.
#include "Rights.h"
#include "WindowWait.h"
#include "StudentCommands.h"
#include "StudentFixture.h"
#include "WindowDriver.h"
#include "frmStudent.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace Students;

using namespace WindowDriver;

// The list windows that F3 opens stand in as factories that note the opening and make nothing.
static void noteOpenings(QStringList *opened)
{
    // Each factory keeps the two pointers, not copies of what they point to. The names are
    // literals and live on, but the list behind opened must outlive any F3 press that can reach a
    // factory. Passing null registers the windows without noting anything.
    for (const char *name : {"frmClass", "frmSection", "frmCaste", "frmCategory", "frmHouse", "frmRoute"})
        Workspace::registerWindow({QLatin1String(name), QStringLiteral("A list window"), Workspace::Reuse::Single, [opened, name] {
                                       if (opened)
                                           *opened << QLatin1String(name);
                                       return static_cast<QWidget *>(nullptr);
                                   }});
}

// Each test gets a new school, opens the window on it, drives it with keys and clicks, and then
// compares both the boxes shown and the rows stored. A Msg::ScriptGuard answers the boxes and
// records them: a question gets Yes unless g.answer() has put another answer in line. Many checks
// use the QTRY forms because the focus may move only after events have been handled.
class TestStudentWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        s = std::make_unique<SmallSchool>();
    }
    void cleanup()
    {
        // The window goes first, because it works on the database that the school holds, and the
        // registered factories go before the school as well.
        w.reset();
        Workspace::clearWindows();
        s.reset();
    }

    void admitByKeyboard();
    void saveRefusalsKeepEntry_data();
    void saveRefusalsKeepEntry();
    void unchosenListsStoreEmptyText();
    void impossibleDateKeepsFocus();
    void admissionNumberInUse();
    void browseShowsAndLeavesEntry();
    void updateAndDelete();
    void deleteRefusedWithReceipts();
    void nameShownWithoutLastName();
    void cancelEmptiesAndLocks();
    void photoChoice();
    void noPhotoOfTheStudentBefore();
    void rights_data();
    void rights();
    void f3OpensListAndRefills();
    void refillOnWorkspaceActivation();
    void closingAnEntryAsks();
    void failuresShowTheErrorOnly();

private:
    // Makes a new window in place of the one before, which is destroyed only after the new one has
    // been constructed. With a key the record is loaded before the window is shown; with 0 the
    // window comes up empty and locked.
    frmStudent *open(qint64 studentId = 0)
    {
        w = std::make_unique<frmStudent>();
        if (studentId)
            w->openRecord({RecordRequest::Kind::Student, studentId});
        w->show();
        w->activateWindow();
        // The result is dropped on purpose: a window that is slow to become active does not fail
        // here, but in the focus checks of the test that needs it.
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs);
        settle();
        return w.get();
    }
    // An unknown name gives a null pointer, so the name must be spelt exactly like the key in
    // boxes.
    QLineEdit *box(const char *name) { return w->boxes.value(QLatin1String(name)); }
    std::unique_ptr<SmallSchool> s;
    std::unique_ptr<frmStudent> w;
};

// Walks the whole form with Enter, so the number and order of the key presses follow the order of
// the fields. A field added, removed or moved shifts the later texts into the wrong boxes, and the
// focus checks in between tell where that began.
void TestStudentWindow::admitByKeyboard()
{
    Msg::ScriptGuard g;
    s->admit(QStringLiteral("Earlier"), QStringLiteral("A-100"));
    open();
    QVERIFY(!w->fraForm->isEnabled());
    // The same button starts an entry and, once its caption is Save, stores it. That is why this
    // click comes back at the end of the entry.
    click(w->cmdAdd);
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Cancel"));
    QCOMPARE(w->lblLastRegnNo->text(), QStringLiteral("Last Adm. No. = A-100"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    type(QStringLiteral("A-101"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtRollNo"));
    type(QStringLiteral("7"));
    key(Qt::Key_Return);
    type(QStringLiteral("Zoë [Ñúñez] #1"));   // ] [ # are swallowed
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cboClassName"));
    QCOMPARE(w->cboClassName->currentText(), QStringLiteral("I"));   // entering selects the first entry
    key(Qt::Key_Down);
    key(Qt::Key_Return);                                              // class II
    QTRY_COMPARE(focusName(), QStringLiteral("cboSectionName"));
    key(Qt::Key_Return);                                              // section A
    QCOMPARE(w->cboRouteName->currentText(), QStringLiteral("N.A."));
    key(Qt::Key_Return);                                              // route N.A.
    key(Qt::Key_Return);                                              // caste N.A.
    key(Qt::Key_Return);                                              // category General
    // The house list starts at N.A., so one Down reaches Green.
    key(Qt::Key_Down);
    key(Qt::Key_Return);                                              // house Green
    QTRY_COMPARE(focusName(), QStringLiteral("txtAddress1"));
    type(QStringLiteral("House 9"));
    // Three Enters lead from the first address box past two fields to the first phone box.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtPhone1"));
    type(QStringLiteral("98-76,5a/"));                                // phone keys only
    box("txtFName")->setText(QStringLiteral("Ravi D'Souza"));         // pasted: the apostrophe stays
    // setText does not pass through the key filter, as with the name above. Day and month may have
    // one digit: 5-3-2015 is stored as 2015-03-05.
    box("txtDOB")->setText(QStringLiteral("5-3-2015"));
    box("txtOldBalance")->setText(QStringLiteral("250.75"));
    click(w->cmdAdd);

    QCOMPARE(g.last().text, QStringLiteral("New Student has been Added."));
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Close"));
    QVERIFY(!w->fraForm->isEnabled());
    QCOMPARE(box("txtRegnNo")->text(), QString());
    const auto row = s->db().first(QStringLiteral("SELECT * FROM Student WHERE RegnNo = 'A-101'"));
    QVERIFY(row);
    // The student admitted at the start has key 1, so this one gets 2.
    QCOMPARE(row->id("StudentID"), 2);
    QCOMPARE(row->text("FirstName"), QStringLiteral("Zoë Ñúñez 1"));
    QCOMPARE(row->text("RollNo"), QStringLiteral("7"));
    QCOMPARE(row->text("ClassName"), QStringLiteral("II"));
    QCOMPARE(row->id("ClassID"), 2);
    QCOMPARE(row->text("SectionName"), QStringLiteral("A"));
    QCOMPARE(row->text("RouteName"), QStringLiteral("N.A."));
    QCOMPARE(row->id("RouteID"), 0);
    QCOMPARE(row->text("HouseName"), QStringLiteral("Green"));
    QCOMPARE(row->text("Phone1"), QStringLiteral("98-76,5"));
    QCOMPARE(row->text("FName"), QStringLiteral("Ravi D'Souza"));
    QCOMPARE(row->text("DOB"), QStringLiteral("2015-03-05"));
    // The old balance box is stored in column ON1.
    QCOMPARE(row->amount("ON1"), 250.75);
    QCOMPARE(row->text("OT1"), QStringLiteral("Active"));
}

void TestStudentWindow::saveRefusalsKeepEntry_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("name") << "txtFirstName" << "Fill up Student Name" << "txtFirstName";
    QTest::newRow("admission number") << "txtRegnNo" << "Fill up Admission No." << "txtRegnNo";
    QTest::newRow("section") << "cboSectionName" << "Select Section" << "cboSectionName";
    QTest::newRow("date of admission") << "txtDOA" << "Date not valid!!!" << "txtDOA";
}

// A save that is refused must show one box, put the focus on the input at fault and leave the
// entry open, with the caption still at Save and no row written. The form is first filled in
// completely, then a single input is spoilt, so the message cannot come from another field.
void TestStudentWindow::saveRefusalsKeepEntry()
{
    QFETCH(QString, empty);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Msg::ScriptGuard g;
    open();
    click(w->cmdAdd);
    box("txtRegnNo")->setText(QStringLiteral("9"));
    box("txtFirstName")->setText(QStringLiteral("Asha"));
    w->cboClassName->setCurrentIndex(0);
    w->cboSectionName->setCurrentIndex(0);
    w->cboCategoryName->setCurrentIndex(0);
    // The section list is not among the boxes, so value() gives null for it and the clearing is
    // skipped; it is emptied by its index below.
    if (auto *b = w->boxes.value(empty))
        b->clear();
    if (empty == QLatin1String("cboSectionName"))
        w->cboSectionName->setCurrentIndex(-1);
    if (empty == QLatin1String("txtDOA"))
        box("txtDOA")->setText(QStringLiteral("00-00-0000"));
    // Forgets the boxes recorded so far, so that the count below covers the save alone.
    g.clear();
    click(w->cmdAdd);
    QCOMPARE(g.shown().size(), 1);
    QCOMPARE(g.last().text, message);
    QTRY_COMPARE(focusName(), focus);
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 0);
}

// Route, caste and house left unchosen store the empty text in their name columns, not Null, so
// registers that compare the names as text count the student.
void TestStudentWindow::unchosenListsStoreEmptyText()
{
    Msg::ScriptGuard g;
    open();
    click(w->cmdAdd);
    box("txtRegnNo")->setText(QStringLiteral("9"));
    box("txtFirstName")->setText(QStringLiteral("Asha"));
    w->cboClassName->setCurrentIndex(0);
    w->cboSectionName->setCurrentIndex(0);
    w->cboCategoryName->setCurrentIndex(0);
    // Index -1 means that no entry is chosen at all, which is not the same as choosing the entry
    // N.A.
    w->cboRouteName->setCurrentIndex(-1);
    w->cboCasteName->setCurrentIndex(-1);
    w->cboHouseName->setCurrentIndex(-1);
    click(w->cmdAdd);
    QCOMPARE(g.last().text, QStringLiteral("New Student has been Added."));
    // The IS NULL columns are needed because a Null read as text can look just like an empty text.
    const auto row = s->db().first(QStringLiteral("SELECT RouteName IS NULL AS rn, CasteName IS NULL AS cn, HouseName IS NULL AS hn, "
                                                  "RouteName, CasteName, HouseName FROM Student WHERE RegnNo = '9'"));
    QVERIFY(row);
    for (const char *c : {"rn", "cn", "hn"})
        QCOMPARE(row->id(QLatin1String(c)), 0);
    for (const char *c : {"RouteName", "CasteName", "HouseName"})
        QCOMPARE(row->text(QLatin1String(c)), QString());
}

// The key filter looks at single characters and the date is judged only on leaving the box. So the
// x never arrives, 31-02-2025 can be typed in full, and Enter then shows the message and keeps the
// focus. With 28-02-2025 the same key moves on without a box.
void TestStudentWindow::impossibleDateKeepsFocus()
{
    Msg::ScriptGuard g;
    open();
    click(w->cmdAdd);
    for (const char *name : {"txtDOB", "txtFatherDOB"}) {
        box(name)->setFocus();
        settle();
        type(QStringLiteral("31-02-2025x"));
        QCOMPARE(box(name)->text(), QStringLiteral("31-02-2025"));   // letters are swallowed
        g.clear();
        key(Qt::Key_Return);
        QCOMPARE(g.shown().size(), 1);
        QCOMPARE(g.last().text, QStringLiteral("Date not valid!!!"));
        QCOMPARE(g.last().icon, Msg::Icon::Information);
        QTRY_COMPARE(focusName(), QLatin1String(name));
        box(name)->setText(QStringLiteral("28-02-2025"));
        g.clear();
        key(Qt::Key_Return);
        QCOMPARE(g.shown().size(), 0);
        QVERIFY(focusName() != QLatin1String(name));
    }
}

// The number is checked at three points: on leaving the box during a new entry, on saving it, and
// on updating a stored student. The apostrophe in R'7 makes sure that each lookup takes the text
// literally.
void TestStudentWindow::admissionNumberInUse()
{
    Msg::ScriptGuard g;
    const qint64 other = s->admit(QStringLiteral("Other"), QStringLiteral("R'7"));
    open();
    click(w->cmdAdd);
    box("txtRegnNo")->setText(QStringLiteral("R'7"));   // pasted
    box("txtRegnNo")->setFocus();
    settle();
    g.clear();
    // Tab leaves the box, and leaving it is what starts the check; the focus then comes back with
    // the text unchanged.
    key(Qt::Key_Tab);
    QCOMPARE(g.last().text, QStringLiteral("Regn No. Already exists"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    QCOMPARE(box("txtRegnNo")->text(), QStringLiteral("R'7"));
    // Save checks again.
    box("txtFirstName")->setText(QStringLiteral("Asha"));
    w->cboSectionName->setCurrentIndex(0);
    w->cboCategoryName->setCurrentIndex(0);
    w->cboClassName->setCurrentIndex(0);
    g.clear();
    click(w->cmdAdd);
    QCOMPARE(g.last().text, QStringLiteral("Regn No. Already exists"));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 1);
    // Update excludes the student's own row but not another's.
    w.reset();
    const qint64 mine = s->admit(QStringLiteral("Mine"), QStringLiteral("M-1"));
    open(mine);
    box("txtFirstName")->setText(QStringLiteral("Mine Too"));
    g.clear();
    click(w->cmdUpdate);
    QCOMPARE(g.last().text, QStringLiteral("Student updated"));
    // A successful update locks the form, so the record is opened again for the second attempt.
    open(mine);
    box("txtRegnNo")->setText(QStringLiteral("R'7"));
    g.clear();
    click(w->cmdUpdate);
    QCOMPARE(g.last().text, QStringLiteral("Regn No. Already exists"));
    QCOMPARE(s->column(mine, "RegnNo").toString(), QStringLiteral("M-1"));
    QCOMPARE(s->column(other, "RegnNo").toString(), QStringLiteral("R'7"));
}

// Browsing shows a stored student, unlocks the form for changes and disables Add. When there is
// nothing further in the chosen direction, a box says so and the student shown stays. Students are
// admitted after the first click, so the window has to look in the table anew at each click.
void TestStudentWindow::browseShowsAndLeavesEntry()
{
    Msg::ScriptGuard g;
    open();
    click(w->cmdFirst);
    QCOMPARE(g.last().text, QStringLiteral("No More Records"));
    QCOMPARE(g.last().title, QStringLiteral("That's All"));
    QVERIFY(!w->fraForm->isEnabled());
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    const qint64 b = s->admit(QStringLiteral("Bina"), QStringLiteral("2"));
    click(w->cmdPrev);   // nothing shown: the highest
    QCOMPARE(box("txtStudentID")->text(), QString::number(b));
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Bina"));
    QVERIFY(w->fraForm->isEnabled());
    QVERIFY(!w->cmdAdd->isEnabled());
    g.clear();
    click(w->cmdLast);
    QCOMPARE(g.last().text, QStringLiteral("No More Records"));
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Bina"));
    // A browse during a new entry ends the entry: the admission number check no longer runs.
    click(w->cmdClose);   // Cancel, answered Yes
    click(w->cmdAdd);
    box("txtRegnNo")->setText(QStringLiteral("2"));
    click(w->cmdFirst);
    QCOMPARE(box("txtStudentID")->text(), QString::number(a));
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    QVERIFY(!w->hasEntryInProgress());
    // The box now holds the number of the student shown. Had the entry not ended, leaving the box
    // would report that number as already in use.
    box("txtRegnNo")->setFocus();
    settle();
    g.clear();
    key(Qt::Key_Tab);
    QCOMPARE(g.shown().size(), 0);
}

// Follows one student from a changed name to deletion. The row in Tran shows that an update made
// in the window carries the name on, just as the plain function does.
void TestStudentWindow::updateAndDelete()
{
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    s->db().exec(QStringLiteral("INSERT INTO Tran (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    open(a);
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Cancel"));
    box("txtFirstName")->setText(QStringLiteral("Asha O'Neil"));
    w->optFemale->setChecked(true);
    w->chkCC->setChecked(true);
    click(w->cmdUpdate);
    QCOMPARE(g.last().text, QStringLiteral("Student updated"));
    QCOMPARE(s->column(a, "FirstName").toString(), QStringLiteral("Asha O'Neil"));
    QCOMPARE(s->column(a, "Sex").toString(), QStringLiteral("Female"));
    QCOMPARE(s->column(a, "CC").toInt(), 1);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT FirstName FROM Tran")).toString(), QStringLiteral("Asha O'Neil"));
    QVERIFY(!w->fraForm->isEnabled());

    // The update has locked the form, so the student is opened again before Delete is tried.
    open(a);
    // Holds for the next question only: the first click on Delete is answered No and the row
    // stays, the second gets Yes and the row goes.
    g.answer(QMessageBox::No);
    click(w->cmdDelete);
    QVERIFY(g.last().text.endsWith(QLatin1String("Are you sure you want to Delete this Contact?")));
    QVERIFY(s->db().first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {a}));
    click(w->cmdDelete);   // Yes
    QCOMPARE(g.last().text, QStringLiteral("Student deleted."));
    QVERIFY(!s->db().first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {a}));
}

void TestStudentWindow::deleteRefusedWithReceipts()
{
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    s->db().exec(QStringLiteral("INSERT INTO FeesTransaction (VoucherID, ReceiptNo, Date, StudentID) VALUES (1, 4, '2024-04-10', ?)"), {a});
    open(a);
    // Puts the focus on a known place first, so that the check below would notice if the refusal
    // moved it.
    w->cmdDelete->setFocus();
    click(w->cmdDelete);
    // One box in all means that the refusal came in place of the question whether to delete, not
    // after it.
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.startsWith(QLatin1String("Fees Receipt Entries exists against this student.\rReceipt No. = 4 Dated: 10-04-2024")));
    // Told in a box of the program's title; the refusal has no field, so the focus stays.
    QCOMPARE(g.last().title, Msg::programTitle());
    QCOMPARE(g.last().icon, Msg::Icon::Information);
    QCOMPARE(WindowDriver::focusName(), QStringLiteral("cmdDelete"));
    QVERIFY(s->db().first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {a}));
}

// The name box shows FirstName alone. Were the last name joined on for display, each save would
// write the joined text back into FirstName, and the repeated updates here would make it Asha
// Rawat and longer. LastName has to come through these saves as it was.
void TestStudentWindow::nameShownWithoutLastName()
{
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    s->db().exec(QStringLiteral("UPDATE Student SET LastName = 'Rawat', MName = NULL, SectionID = 0 WHERE StudentID = ?"), {a});
    open(a);
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Asha"));
    QCOMPARE(box("txtMName")->text(), QString());
    QCOMPARE(w->cboSectionName->currentIndex(), 0);   // an id no entry carries shows the first entry
    click(w->cmdUpdate);
    click(w->cmdUpdate);
    open(a);
    click(w->cmdUpdate);
    QCOMPARE(s->column(a, "FirstName").toString(), QStringLiteral("Asha"));
    QCOMPARE(s->column(a, "LastName").toString(), QStringLiteral("Rawat"));
}

void TestStudentWindow::cancelEmptiesAndLocks()
{
    Msg::ScriptGuard g;
    open();
    click(w->cmdAdd);
    box("txtFirstName")->setText(QStringLiteral("Asha"));
    w->chkTC->setChecked(true);
    // The first Cancel is answered No and must leave the entry as it is; the second gets Yes,
    // which empties the text boxes and locks the form.
    g.answer(QMessageBox::No);
    click(w->cmdClose);
    QCOMPARE(g.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Asha"));
    click(w->cmdClose);
    QCOMPARE(box("txtFirstName")->text(), QString());
    QVERIFY(w->chkTC->isChecked());   // lists, check boxes and options keep their state
    QVERIFY(!w->fraForm->isEnabled());
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Close"));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 0);
}

void TestStudentWindow::photoChoice()
{
    Msg::ScriptGuard g;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("asha.png"));
    // A picture of one colour can be recognised after scaling by its middle pixel, whatever size
    // the window gives it.
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(good);
    const QString notPicture = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(notPicture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();

    QString answer;
    QString presetSeen;
    // photoDialog() gives access to a function shared by all windows, so a test can put its own in
    // place of the file dialog. This one refers to local variables of the test and is replaced at
    // the end, before they are gone.
    frmStudent::photoDialog() = [&](QWidget *, const QString &preset) { presetSeen = preset; return answer; };
    open();
    QVERIFY(!w->imgPhoto->pixmap().isNull());   // the placeholder
    QCOMPARE(w->imgPhoto->toolTip(), QStringLiteral("No Picture has been selected, Click here to select"));
    click(w->imgPhoto);                          // locked: nothing
    // Still null, because the dialog was not called: a click on the photo does nothing while the
    // form is locked.
    QVERIFY(presetSeen.isNull());
    click(w->cmdAdd);
    answer = good;
    click(w->imgPhoto);
    QCOMPARE(box("txtPhoto")->text(), good);
    QCOMPARE(w->imgPhoto->toolTip(), QStringLiteral("Picture located at : ") + good);
    const QImage shown = w->imgPhoto->pixmap().toImage();
    QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
    // Cancelled: nothing changes, although the dialog was preset with the path.
    answer.clear();
    click(w->imgPhoto);
    QCOMPARE(presetSeen, good);
    QCOMPARE(box("txtPhoto")->text(), good);
    // A file that is no picture: the path is kept, the picture stays.
    answer = notPicture;
    click(w->imgPhoto);
    QCOMPARE(box("txtPhoto")->text(), notPicture);
    QCOMPARE(QColor(w->imgPhoto->pixmap().toImage().pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
    QCOMPARE(g.shown().size(), 0);
    frmStudent::photoDialog() = [](QWidget *, const QString &) { return QString(); };
}

// The placeholder missing from the program folder: a student without a photo shows none, never
// the photo of the student shown before him.
void TestStudentWindow::noPhotoOfTheStudentBefore()
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("asha.png"));
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(photo));
    // remove() returns false for a file that does not exist, so this check also proves that the
    // placeholder was there before.
    QVERIFY(QFile::remove(QDir(App::ProgramFolder()).filePath(QStringLiteral("HAPPY.jpg"))));
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    const qint64 b = s->admit(QStringLiteral("Bina"), QStringLiteral("2"));
    s->db().exec(QStringLiteral("UPDATE Student SET Photo = ? WHERE StudentID = ?"), {photo, a});
    Msg::ScriptGuard g;
    open(a);
    QVERIFY(!w->imgPhoto->pixmap().isNull());
    // Uses the same window instead of open(b), because a new window would have no earlier photo
    // that could be left behind.
    w->openRecord({RecordRequest::Kind::Student, b});
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Bina"));
    QVERIFY(w->imgPhoto->pixmap().isNull());
    QCOMPARE(w->imgPhoto->toolTip(), QStringLiteral("No Picture has been selected, Click here to select"));
    // Back to Asha, then the form emptied (Cancel, Yes): no photo either.
    w->openRecord({RecordRequest::Kind::Student, a});
    QVERIFY(!w->imgPhoto->pixmap().isNull());
    g.answer(QMessageBox::Yes);
    click(w->cmdClose);
    QCOMPARE(g.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    QCOMPARE(box("txtFirstName")->text(), QString());
    QVERIFY(w->imgPhoto->pixmap().isNull());
}

void TestStudentWindow::rights_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("hidden");
    QTest::newRow("add") << "Add" << "cmdAdd";
    QTest::newRow("modify") << "Modify" << "cmdUpdate";
    QTest::newRow("delete") << "Delete" << "cmdDelete";
    QTest::newRow("view") << "View" << "";
}

// A clerk is given four of the five rights, and the window has to follow the missing one. Without
// Add, Modify or Delete the matching button is hidden and the other two are not. Without View the
// record is not loaded at all, so the form stays locked and empty, and the button check is
// skipped.
void TestStudentWindow::rights()
{
    QFETCH(QString, action);
    QFETCH(QString, hidden);
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    App::CurrentUserPosition = QStringLiteral("Clerk");
    QStringList flags{"Y", "Y", "Y", "Y", "Y"};
    // The list has the same order as the columns in the INSERT below, and the place of the action
    // in it picks the flag: Delete is at index 2, which gives Y, Y, N, Y, Y.
    flags[QStringList{"Add", "Modify", "Delete", "View", "Print"}.indexOf(action)] = QStringLiteral("N");
    s->db().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES ('Clerk', 'Student', ?, ?, ?, ?, ?)"),
                 {flags[0], flags[1], flags[2], flags[3], flags[4]});
    open(a);
    if (action == QLatin1String("View")) {
        QVERIFY(!w->fraForm->isEnabled());
        QCOMPARE(box("txtFirstName")->text(), QString());
        return;
    }
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Asha"));
    for (const char *b : {"cmdAdd", "cmdUpdate", "cmdDelete"})
        QCOMPARE(w->findChild<QWidget *>(QLatin1String(b))->isHidden(), hidden == QLatin1String(b));
}

// F3 in a list opens the window where its entries are kept and remembers which list to read again.
// The next activation refills that one list, drops it down and sets the number back to 0. The
// refilled list loses its choice, here Red, which becomes N.A., while the caste keeps OBC.
void TestStudentWindow::f3OpensListAndRefills()
{
    Msg::ScriptGuard g;
    QStringList opened;
    noteOpenings(&opened);
    open();
    click(w->cmdAdd);
    w->cboHouseName->setCurrentIndex(2);
    w->cboCasteName->setCurrentIndex(1);
    w->cboHouseName->setFocus();
    settle();
    // Entering a list can drop it down, so an open popup is closed first and F3 is tried on the
    // list itself.
    if (QApplication::activePopupWidget())
        QApplication::activePopupWidget()->close();
    QTest::keyClick(w->cboHouseName, Qt::Key_F3);
    QCOMPARE(opened, QStringList{"frmHouse"});
    // 6 is the number of the house list, as 2 is that of the class list and 7 that of the caste
    // list.
    QCOMPARE(w->lookupToRefill(), 6);
    s->db().exec(QStringLiteral("INSERT INTO House (HouseID, HouseName) VALUES (3, 'Blue')"));
    // Called directly because the factory opened no window, so the student window was never left
    // and would not be activated again by itself.
    w->Form_Activate();
    settle();
    QCOMPARE(w->lookupToRefill(), 0);
    QStringList items;
    for (int i = 0; i < w->cboHouseName->count(); ++i)
        items << w->cboHouseName->itemText(i);
    QCOMPARE(items, (QStringList{"N.A.", "Blue", "Green", "Red"}));
    QCOMPARE(w->cboHouseName->currentText(), QStringLiteral("N.A."));   // the earlier choice is lost
    QCOMPARE(w->cboCasteName->currentText(), QStringLiteral("OBC"));    // the others keep theirs
    QTRY_COMPARE(focusName(), QStringLiteral("cboHouseName"));
    QTRY_VERIFY(QApplication::activePopupWidget());   // the refilled list dropped down
    QApplication::activePopupWidget()->close();
    QTest::keyClick(w->cboRouteName, Qt::Key_F3);
    QCOMPARE(opened.last(), QStringLiteral("frmRoute"));
    // Entering a list by the keyboard drops it down; F3 then still opens its window.
    w->cboSectionName->setFocus();
    settle();
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cboRouteName"));
    QTRY_VERIFY(QApplication::activePopupWidget());
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cboCasteName"));
    QTRY_VERIFY(QApplication::activePopupWidget());
    // key() sends the press to where the keyboard is, with the list dropped down. The popup must
    // close, as checked below, and the list window must open all the same.
    key(Qt::Key_F3);
    QCOMPARE(opened.last(), QStringLiteral("frmCaste"));
    QCOMPARE(w->lookupToRefill(), 7);
    QVERIFY(!QApplication::activePopupWidget());
}

// Here the refill is set off by a real change of subwindow instead of a direct call to
// Form_Activate.
void TestStudentWindow::refillOnWorkspaceActivation()
{
    Msg::ScriptGuard g;
    noteOpenings(nullptr);
    QMdiArea area;
    area.resize(1200, 800);
    // The area takes over the window when it is added. As a local variable it is destroyed at the
    // end of the test, so the window is gone before cleanup drops the school.
    auto *student = new frmStudent;
    QMdiSubWindow *studentSub = area.addSubWindow(student);
    QMdiSubWindow *otherSub = area.addSubWindow(new QWidget);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area, TestSupport::kWindowWaitMs));
    area.setActiveSubWindow(studentSub);
    settle();
    QTRY_COMPARE(QApplication::focusWidget(), student->cmdAdd);   // the keyboard is in the window, on Add
    emit student->cmdAdd->clicked();
    QTest::keyClick(student->cboClassName, Qt::Key_F3);
    QCOMPARE(student->lookupToRefill(), 2);
    area.setActiveSubWindow(otherSub);
    settle();
    s->db().exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (9, 'Nursery')"));
    // Neither leaving the window nor the new row in the table causes a refill; the request waits
    // until the window is active again.
    QCOMPARE(student->lookupToRefill(), 2);
    area.setActiveSubWindow(studentSub);
    settle();
    QCOMPARE(student->lookupToRefill(), 0);
    // The list is in order of name, not of key: Nursery has the largest id, 9, but stands third.
    QCOMPARE(student->cboClassName->findText(QStringLiteral("Nursery")), 2);   // I, II, Nursery, X
}

// close() returns whether the window agreed to close. With no entry begun it does so without a
// question. During an entry the Cancel question decides: No keeps the window open, and the second
// try, answered Yes, closes it.
void TestStudentWindow::closingAnEntryAsks()
{
    Msg::ScriptGuard g;
    open();
    QVERIFY(w->close());   // nothing in progress: no question
    QCOMPARE(g.shown().size(), 0);
    open();
    click(w->cmdAdd);
    g.answer(QMessageBox::No);
    QVERIFY(!w->close());
    QCOMPARE(g.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    QVERIFY(w->close());   // Yes
}

void TestStudentWindow::failuresShowTheErrorOnly()
{
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    // Must come after the admit above, because from here on no student can be inserted.
    s->db().exec(QStringLiteral("CREATE TRIGGER no_new BEFORE INSERT ON Student BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    s->db().exec(QStringLiteral("CREATE TRIGGER no_tran BEFORE UPDATE ON Tran BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // The update trigger fires only for a row that is changed, so Asha needs one in Tran.
    // Inserting it is still possible, as the trigger watches updates alone.
    s->db().exec(QStringLiteral("INSERT INTO Tran (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    open();
    click(w->cmdAdd);
    box("txtRegnNo")->setText(QStringLiteral("2"));
    box("txtFirstName")->setText(QStringLiteral("Bina"));
    w->cboClassName->setCurrentIndex(0);
    w->cboSectionName->setCurrentIndex(0);
    w->cboCategoryName->setCurrentIndex(0);
    g.clear();
    click(w->cmdAdd);
    // The error is the only box: no message of success may follow it.
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.startsWith(QLatin1String("Error No. : ")));
    QVERIFY(g.last().text.contains(QLatin1String("disk full")));
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));   // still entering, nothing lost
    QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Bina"));
    // An update whose name copies fail changes nothing.
    open(a);
    box("txtFirstName")->setText(QStringLiteral("Asha Negi"));
    g.clear();
    click(w->cmdUpdate);
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.contains(QLatin1String("locked")));
    // The name in Student was part of the same transaction as the failed copy and is back to Asha.
    // Update stays enabled, so the clerk can try again.
    QCOMPARE(s->column(a, "FirstName").toString(), QStringLiteral("Asha"));
    QVERIFY(w->cmdUpdate->isEnabled());
}

QTEST_MAIN(TestStudentWindow)
#include "tst_student_window.moc"
