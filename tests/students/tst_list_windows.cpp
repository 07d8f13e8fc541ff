// The lookup-list windows, the address book and the subjects window, driven through their controls.
#include "PageLinkBar.h"
#include "WindowWait.h"
#include "RecordOpeners.h"
#include "StudentCommands.h"
#include "StudentFixture.h"
#include "WindowDriver.h"
#include "ZereZive.h"
#include "frmActivity.h"
#include "frmAddressBook.h"
#include "frmLookupList.h"
#include "frmStudent.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

using WindowDriver::settle;

namespace {
// Collects one column from top to bottom as the grid shows it, so comparing the result checks the
// order of the rows as well as their texts. Row 0 is the first record, not the heading. An empty
// grid gives an empty list.
QStringList gridColumn(ZereZive *g, int col)
{
    QStringList out;
    for (int r = 0; r < g->Rows(); ++r)
        out << g->CellText(r, col);
    return out;
}
// Returns the first row whose cell equals the text exactly, letter case included, or -1 when there
// is none. Callers pass the result straight to SetRow(), so the text they ask for has to be in the
// grid.
int rowOf(ZereZive *g, int col, const QString &text)
{
    for (int r = 0; r < g->Rows(); ++r)
        if (g->CellText(r, col) == text)
            return r;
    return -1;
}
// Emits the grid's KeyDown signal directly, so the window needs neither to be shown nor to have
// the focus. It therefore skips the grid's own handling of key events; tests that want that
// covered send the key with QTest::keyClick instead. Code 46 is the Delete key.
void pressKey(ZereZive *g, int code)
{
    int k = code, shift = 0;
    emit g->KeyDown(k, shift);
    settle();
}
} // namespace

// Each test builds a window on a fresh SmallSchool, works its controls and checks both the grid
// and the database. A Msg::ScriptGuard in each test answers the message boxes and records them, so
// nothing waits for a person. Most tests never show the window and emit signals such as clicked()
// themselves; those that need real focus or mouse positions show it and wait first.
class TestListWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so ids and row
    // counts start from the same values every time.
    void init() { s = std::make_unique<SmallSchool>(); }
    // Runs after a failed test too. QCOMPARE and QVERIFY return from the test at once, so the
    // windows, which the tests create without an owner, are deleted here rather than at the end of
    // each test. The school goes last, so that no window outlives the database it works on.
    void cleanup()
    {
        Workspace::clearWindows();
        // The windows are gathered first and held by QPointer because deleting one may delete
        // another. Its pointer then becomes null, and deleting null does nothing.
        QList<QPointer<QWidget>> mine;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmLookupList *>(w) || qobject_cast<frmAddressBook *>(w) || qobject_cast<frmActivity *>(w) ||
                qobject_cast<frmStudent *>(w))
                mine << w;
        for (const QPointer<QWidget> &w : mine)
            delete w.data();
        s.reset();
    }

    void lookupAddRenameDelete();
    void lookupRefusals_data();
    void lookupRefusals();
    void lookupSearchAsTyped();
    void lookupPickByMouse();
    void lookupByKeyboard();

    void addressBookPagesAndFilters();
    void addressBookTypedFilters();
    void addressBookOpensStudent();
    void addressBookExport();
    void addressBookRowsOfOneHeight();

    void subjectsEntryToList();
    void subjectsLinesAndRefusals();
    void subjectSaveFailureShowsErrorOnly();

private:
    // Owned here and null between tests; set by init() and released by cleanup().
    std::unique_ptr<SmallSchool> s;
};

// Takes the section list through its whole cycle: add, rename an entry that a student uses, a
// refused deletion, one answered with No, and one carried out.
void TestListWindows::lookupAddRenameDelete()
{
    Msg::ScriptGuard g;
    frmLookupList *w = frmLookupList::make(Masters::Kind::Section);
    QCOMPARE(w->objectName(), QStringLiteral("frmSection"));
    QCOMPARE(w->lblHeader->text(), QStringLiteral("SECTION ENTRY"));
    // Column 1 holds the names and column 0 the ids. The id column is hidden, but CellText() still
    // reads it.
    QCOMPARE(gridColumn(w->lv1, 1), (QStringList{"A", "B"}));
    QVERIFY(!w->lv1->ColVisible(0));
    // Add.
    w->txtName->setText(QStringLiteral("C'est [#]"));
    // Emitting clicked() runs the connected code at once. The name holds an apostrophe and
    // brackets to show that such characters are stored and listed unchanged.
    emit w->cmdSave->clicked();
    QCOMPARE(g.last().text, QStringLiteral("New Section has been Added."));
    QCOMPARE(g.last().title, QStringLiteral("Section entry"));
    QCOMPARE(gridColumn(w->lv1, 1), (QStringList{"A", "B", "C'est [#]"}));
    // SmallSchool uses section ids 1 and 2, so the new entry gets 3.
    QCOMPARE(gridColumn(w->lv1, 0).last(), QStringLiteral("3"));
    // Rename B, which a student carries.
    Students::StudentEntry e = SmallSchool::entry(QStringLiteral("Asha"), QStringLiteral("1"));
    // Only the id is changed; the entry still carries the section name A from the fixture.
    e.set(QStringLiteral("SectionID"), 2);
    const qint64 a = Students::addStudent(s->db(), e);
    // The DblClick signal carries no row, so the current row has to be set before it is emitted.
    w->lv1->SetRow(rowOf(w->lv1, 1, QStringLiteral("B")));
    emit w->lv1->DblClick();
    QCOMPARE(w->cmdSave->caption(), QStringLiteral("&Update"));
    QCOMPARE(w->txtName->text(), QStringLiteral("B"));
    w->txtName->setText(QStringLiteral("Blue"));
    emit w->cmdSave->clicked();
    QCOMPARE(g.last().text, QStringLiteral("Section Updated successfully"));
    // A student row keeps the section's name beside its id, so a rename has to rewrite Student as
    // well as the section list.
    QCOMPARE(s->column(a, "SectionName").toString(), QStringLiteral("Blue"));
    QCOMPARE(w->cmdSave->caption(), QStringLiteral("&Save"));
    // Delete: refused while used, asked and done otherwise.
    w->lv1->SetRow(rowOf(w->lv1, 1, QStringLiteral("Blue")));
    // Cleared so that the count of one below proves the refusal came alone, with no question asked
    // before it.
    g.clear();
    pressKey(w->lv1, 46);
    QCOMPARE(g.shown().size(), 1);
    QCOMPARE(g.last().text, QStringLiteral("This Section has been used in Student Entry and can not be deleted"));
    QCOMPARE(g.last().title, QStringLiteral("Can Not Delete Section"));
    QCOMPARE(g.last().icon, Msg::Icon::Critical);
    w->lv1->SetRow(rowOf(w->lv1, 1, QStringLiteral("C'est [#]")));
    // This answer serves one box only. The first key press is refused and leaves three rows; the
    // second has no answer queued and goes through to the deletion.
    g.answer(QMessageBox::No);
    QTest::keyClick(w->lv1, Qt::Key_Delete);   // the grid passes the key on
    settle();
    QCOMPARE(g.last().text, QStringLiteral("Section Name: C'est [#]\rAre you sure you want to Delete this Section?"));
    QCOMPARE(w->lv1->Rows(), 3);
    pressKey(w->lv1, 46);
    QCOMPARE(g.last().text, QStringLiteral("Section Deleted"));
    QCOMPARE(gridColumn(w->lv1, 1), (QStringList{"A", "Blue"}));
}

// The mode column chooses how lookupRefusals() prepares the window before Save; the other columns
// give the name typed and the box expected.
void TestListWindows::lookupRefusals_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty name") << "add" << "" << "Fill up Class Name" << "Class Entry";
    // The stored name is II, so this row fails unless the comparison ignores letter case.
    QTest::newRow("stored name, other case") << "add" << "ii" << "Class Name already exists" << "Duplicate Class Name";
    QTest::newRow("rename to another entry's name") << "rename" << "x" << "Class Name already exists" << "Duplicate Class Name";
    // Y is neither empty nor taken, so the other two refusals cannot answer in place of this one.
    QTest::newRow("update with nothing picked") << "update" << "Y"
        << "No Class has been selected to update\rDouble click properly on the Class in the list" << "Class Entry";
}

void TestListWindows::lookupRefusals()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, title);
    Msg::ScriptGuard g;
    // Z is added before the window is made, so that its list already shows it. It is deleted again
    // below, which lets all modes expect the same final list of I, II and X.
    if (mode == QLatin1String("update"))
        Masters::add(s->db(), Masters::Kind::Class, QStringLiteral("Z"));
    frmLookupList *w = frmLookupList::make(Masters::Kind::Class);
    if (mode == QLatin1String("rename")) {
        w->lv1->SetRow(rowOf(w->lv1, 1, QStringLiteral("I")));
        emit w->lv1->DblClick();
    } else if (mode == QLatin1String("update")) {
        // An entry opened and then deleted: Save is left with no entry to rename.
        w->lv1->SetRow(rowOf(w->lv1, 1, QStringLiteral("Z")));
        emit w->lv1->DblClick();
        QCOMPARE(w->cmdSave->caption(), QStringLiteral("&Update"));
        g.answer(QMessageBox::Yes);
        pressKey(w->lv1, 46);
        QCOMPARE(g.last().text, QStringLiteral("Class Deleted"));
        // Drops the deletion's boxes, so that the count after Save covers the refusal alone.
        g.clear();
    }
    w->txtName->setText(name);
    emit w->cmdSave->clicked();
    QCOMPARE(g.shown().size(), 1);
    QCOMPARE(g.last().text, message);
    QCOMPARE(g.last().title, title);
    QCOMPARE(gridColumn(w->lv1, 1), (QStringList{"I", "II", "X"}));
    QCOMPARE(w->txtName->text(), name);   // kept for correcting
    // The Delete key on an empty list.
    w->txtSearch->setText(QStringLiteral("none such"));
    // The search text matches nothing, which empties the grid without deleting any class.
    QCOMPARE(w->lv1->Rows(), 0);
    pressKey(w->lv1, 46);
    QCOMPARE(g.last().text, QStringLiteral("No Class to Delete."));
}

void TestListWindows::lookupSearchAsTyped()
{
    Msg::ScriptGuard g;
    Masters::add(s->db(), Masters::Kind::Caste, QStringLiteral("O'Neil"));
    frmLookupList *w = frmLookupList::make(Masters::Kind::Caste);
    QCOMPARE(w->lv1->Rows(), 2);
    // setText() emits textChanged, so the list is filtered without Enter. The lower-case o has to
    // find O'Neil, and the apostrophe must not upset the query.
    w->txtSearch->setText(QStringLiteral("o'"));
    QCOMPARE(gridColumn(w->lv1, 1), QStringList{"O'Neil"});
    // The percent sign has to be taken literally. As an SQL wildcard it would list both castes
    // instead of none.
    w->txtSearch->setText(QStringLiteral("%"));
    QCOMPARE(w->lv1->Rows(), 0);
    QCOMPARE(g.shown().size(), 0);
    // After a save the search box is empty and the whole list is shown.
    w->txtName->setText(QStringLiteral("SC"));
    emit w->cmdSave->clicked();
    QCOMPARE(w->txtSearch->text(), QString());
    // OBC, O'Neil and SC. The percent filter was still in force before the save, so three rows
    // show that it was dropped.
    QCOMPARE(w->lv1->Rows(), 3);
}

void TestListWindows::lookupPickByMouse()
{
    Msg::ScriptGuard g;
    frmLookupList *w = frmLookupList::make(Masters::Kind::Class);
    w->show();
    // The mouse position below is taken from the grid's layout, so the window has to be on the
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(w, TestSupport::kWindowWaitMs));
    const int r = rowOf(w->lv1, 1, QStringLiteral("II"));
    // Four pixels below the row's top edge, so the point falls inside row r and not on its border.
    const QPoint at(40, w->lv1->RowTop(r) + 4);
    // A scrolling widget receives mouse events on its viewport, so the clicks are sent there and
    // not to the grid itself.
    QTest::mouseClick(w->lv1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->lv1->viewport(), Qt::LeftButton, {}, at);
    settle();
    QCOMPARE(w->cmdSave->caption(), QStringLiteral("&Update"));
    QCOMPARE(w->txtName->text(), QStringLiteral("II"));
    QCOMPARE(w->txtID->text(), QStringLiteral("2"));
}

// A clerk keeps the house list with the keyboard alone: typing, Enter, Space, the arrow keys and
// the Delete key, answering the boxes.
void TestListWindows::lookupByKeyboard()
{
    Msg::ScriptGuard g;
    frmLookupList *w = frmLookupList::make(Masters::Kind::House);
    w->show();
    w->activateWindow();
    // QApplication::focusWidget() is null unless one of the program's windows is active, and the
    // checks below depend on it.
    QVERIFY(QTest::qWaitForWindowActive(w, TestSupport::kWindowWaitMs));
    w->txtName->setFocus();
    settle();
    QTest::keyClicks(w->txtName, QStringLiteral("Yell'ow"));   // the apostrophe is swallowed
    QCOMPARE(w->txtName->text(), QStringLiteral("Yellow"));
    QTest::keyClick(w->txtName, Qt::Key_Return);
    settle();
    // QTRY_COMPARE keeps trying while events are processed, because the focus may move a little
    // after the key press returns.
    QTRY_COMPARE(QApplication::focusWidget(), w->cmdSave);
    QTest::keyClick(w->cmdSave, Qt::Key_Space);
    settle();
    QCOMPARE(g.last().text, QStringLiteral("New House has been Added."));
    QCOMPARE(g.last().title, QStringLiteral("House Entry"));
    QTRY_COMPARE(QApplication::focusWidget(), w->txtName);
    QCOMPARE(gridColumn(w->lv1, 1), (QStringList{"Green", "Red", "Yellow"}));
    // Enter on Save saves: with the name box empty it asks for a name.
    QTest::keyClick(w->txtName, Qt::Key_Return);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    QCOMPARE(g.last().text, QStringLiteral("Fill up House Name"));
    QTRY_COMPARE(QApplication::focusWidget(), w->txtName);
    QTest::keyClick(w->txtName, Qt::Key_Tab);
    // Sent to whichever widget took the focus after the first Tab; the second Tab has to arrive at
    // the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    QTRY_COMPARE(QApplication::focusWidget(), w->lv1);
    QTest::keyClick(w->lv1, Qt::Key_Down);
    QTest::keyClick(w->lv1, Qt::Key_Down);
    settle();
    QCOMPARE(w->lv1->CellText(w->lv1->Row(), 1), QStringLiteral("Red"));
    g.answer(QMessageBox::Yes);
    QTest::keyClick(w->lv1, Qt::Key_Delete);
    settle();
    QCOMPARE(g.last().text, QStringLiteral("House Deleted"));
    QCOMPARE(gridColumn(w->lv1, 1), (QStringList{"Green", "Yellow"}));
    w->lv1->setFocus();
    settle();
    QTest::keyClick(w->lv1, Qt::Key_Return);
    settle();
    QTRY_COMPARE(QApplication::focusWidget(), w->txtSearch);   // the house window: search box, then Close
    QTest::keyClicks(w->txtSearch, QStringLiteral("y"));
    QCOMPARE(gridColumn(w->lv1, 1), QStringList{"Yellow"});
    // Counted in the table because the grid is still filtered: two houses from the fixture, plus
    // Yellow, less Red.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM House")).toInt(), 2);
}

void TestListWindows::addressBookPagesAndFilters()
{
    Msg::ScriptGuard g;
    // The numbers are padded to two digits, so that sorting by text gives the same order as
    // counting: Name 00 to Name 39.
    for (int i = 0; i < 40; ++i)
        s->admit(QStringLiteral("Name %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    const qint64 nullClass = s->admit(QStringLiteral("Zed"), QStringLiteral("99"));
    // Gives one student a Null class name, which the list must not lose, and the only birth date
    // in March, for the month filter below.
    s->db().exec(QStringLiteral("UPDATE Student SET ClassName = NULL, DOB = '2015-03-09' WHERE StudentID = ?"), {nullClass});
    auto *w = new frmAddressBook;
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("41"));   // the Null class name is listed
    // 41 students at 18 to a page make pages of 18, 18 and 5, so the third page shows records 37
    // to 41.
    QCOMPARE(w->lv1->Rows(), 18);
    QCOMPARE(w->lv1->Cols(), 16);
    QCOMPARE(w->lv1->ColHeading(15), QStringLiteral("Old Bal."));
    QCOMPARE(w->fraWindow->captions(), (QStringList{"1", "2", "3"}));
    // Links are counted from 0, so 2 is the link captioned 3.
    w->fraWindow->clickLink(2);
    QCOMPARE(w->lv1->Rows(), 5);
    QCOMPARE(w->fraWindow->T_Showing_Records->text(), QStringLiteral("37 - 41"));
    // A sort key alone changes nothing until a filter text changes.
    w->cboSort1->setCurrentIndex(1);   // Student Name
    w->chkDesc1->setChecked(true);
    // Zed is record 1 and Name 00 is record 2, so record 37, the first on this page, is Name 35.
    QCOMPARE(w->lv1->CellText(0, 2), QStringLiteral("Name 35"));   // the Null class name sorts first
    w->txtSearch1->setText(QStringLiteral("N"));
    // The new filter applies the descending sort and goes back to the first page. Zed does not
    // match N, which leaves 40.
    QCOMPARE(w->lv1->CellText(0, 2), QStringLiteral("Name 39"));
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("40"));
    // Birth month and the whole list.
    w->cboSearch3->setCurrentIndex(3);   // Mar
    w->txtSearch1->setText(QString());
    // The month was chosen while N still filtered the names; emptying that box lets Zed, the only
    // match for March, appear.
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("1"));
    // Stored as 2015-03-09 and shown with the day first. Day 9 and month 3 differ, so a swap would
    // be noticed.
    QCOMPARE(w->lv1->CellText(0, 7), QStringLiteral("09-03-2015"));
    w->cboSearch3->setCurrentIndex(0);
    w->chkEnableFastSearch->click();
    QCOMPARE(w->lv1->Rows(), 41);
    // isHidden() is used because this window is never shown: isVisible() would be false for the
    // bar in any case.
    QVERIFY(w->fraWindow->isHidden());
    QCOMPARE(g.shown().size(), 0);
}

// Filters typed key by key: each letter runs the list again and leaves the box open for the next
// one; Enter moves on to the next box.
void TestListWindows::addressBookTypedFilters()
{
    Msg::ScriptGuard g;
    for (const char *n : {"Asha", "Ashok", "Anil", "Bina"})
        s->admit(QLatin1String(n), QString::fromLatin1(n).toUpper());
    auto *w = new frmAddressBook;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, TestSupport::kWindowWaitMs));
    w->txtSearch1->setFocus();   // "Student Name"
    settle();
    QTest::keyClick(w->txtSearch1, 'a');
    // There is no settle() before this check, so the list has to be filtered by the time the key
    // press returns. The a finds Asha, Ashok and Anil but not Bina, which contains an a without
    // starting with it.
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("3"));
    QTest::keyClicks(w->txtSearch1, QStringLiteral("sh"));
    QCOMPARE(w->txtSearch1->text(), QStringLiteral("ash"));
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("2"));
    QCOMPARE(gridColumn(w->lv1, 2), (QStringList{"Asha", "Ashok"}));
    QTest::keyClick(w->txtSearch1, 'o');
    QCOMPARE(gridColumn(w->lv1, 2), QStringList{"Ashok"});
    QTest::keyClick(w->txtSearch1, Qt::Key_Backspace);
    QCOMPARE(w->lv1->Rows(), 2);
    QTest::keyClick(w->txtSearch1, Qt::Key_Return);
    settle();
    QTRY_COMPARE(QApplication::focusWidget(), w->cboSearch2);
    QCOMPARE(g.shown().size(), 0);
}

// Students with and without a route, caste, house and mobile numbers (columns the book keeps at no
// width): every row is one line high, as nothing shown asks for more.
void TestListWindows::addressBookRowsOfOneHeight()
{
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    s->admit(QStringLiteral("Bina"), QStringLiteral("2"));
    const qint64 c = s->admit(QStringLiteral("Chetan"), QStringLiteral("3"));
    // Asha and Chetan get long texts while Bina, between them, has Nulls. If the row height were
    // measured on the columns of no width, the rows would come out unequal.
    for (const qint64 id : {a, c})
        s->db().exec(QStringLiteral("UPDATE Student SET RouteName = 'City Loop Rajpur Road', CasteName = 'OBC', HouseName = 'Tagore', "
                                    "FMobile = '98370 12345', MMobile = '98370 54321' WHERE StudentID = ?"),
                     {id});
    s->db().exec(QStringLiteral("UPDATE Student SET RouteName = NULL, CasteName = NULL, HouseName = NULL WHERE StudentID NOT IN (?, ?)"),
                 {a, c});
    auto *w = new frmAddressBook;
    QCOMPARE(w->lv1->Rows(), 3);
    // Tests both states of the check box, clicking only when the state has to change. Each state
    // must list all three students.
    for (const bool fast : {true, false}) {
        if (w->chkEnableFastSearch->isChecked() != fast)
            w->chkEnableFastSearch->click();
        QCOMPARE(w->lv1->Rows(), 3);
        for (int r = 1; r < w->lv1->Rows(); ++r)
            QCOMPARE(w->lv1->RowHeight(r), w->lv1->RowHeight(0));
    }
    QCOMPARE(g.shown().size(), 0);
}

void TestListWindows::addressBookOpensStudent()
{
    Msg::ScriptGuard g;
    // Has to come before a row is opened, so that Workspace knows the student windows; cleanup()
    // calls Workspace::clearWindows() afterwards.
    StudentCommands::registerWindows(&Workspace::registerWindow);
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    const qint64 b = s->admit(QStringLiteral("Bina"), QStringLiteral("2"));
    auto *w = new frmAddressBook;
    w->lv1->SetRow(rowOf(w->lv1, 2, QStringLiteral("Bina")));
    emit w->lv1->DblClick();
    w->lv1->SetRow(rowOf(w->lv1, 2, QStringLiteral("Asha")));
    QTest::keyClick(w->lv1, Qt::Key_Return);   // the grid passes Enter on
    settle();
    // The book returns no pointer to what it opens, so the student windows are found among the
    // top-level widgets.
    QList<frmStudent *> opened;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmStudent *>(t))
            opened << f;
    QCOMPARE(opened.size(), 2);   // a window of its own for each
    QStringList ids;
    for (frmStudent *f : opened)
        ids << f->boxes.value(QStringLiteral("txtStudentID"))->text();
    // topLevelWidgets() promises no order, so the ids are sorted before they are compared.
    ids.sort();
    QCOMPARE(ids, (QStringList{QString::number(a), QString::number(b)}));
    // The photo follows the current row on key release: a student without a photo shows the placeholder.
    w->imgPhoto->clear();
    QTest::keyClick(w->lv1, Qt::Key_Up);
    settle();
    // The picture was cleared just before the key press, so a pixmap here can only have been
    // loaded since then.
    QVERIFY(!w->imgPhoto->pixmap().isNull());
}

void TestListWindows::addressBookExport()
{
    Msg::ScriptGuard g;
    QTemporaryDir desk;
    // Assigned through the returned reference, so the file goes to a temporary folder that is
    // removed when the test ends, and not to the real desktop.
    ZereZive::DesktopOverride() = desk.path();
    // Sends the grid's own boxes through Msg, where the guard can answer and record them. Bit 4 of
    // the style asks for Yes and No: 36 & 4 gives 4, so both buttons appear, while 64 & 4 gives 0
    // and only OK does. The results are 6 for Yes, 7 for No and 1 for OK.
    ZereZive::MessageBoxHook() = [](const QString &text, int style, const QString &title) {
        const auto b = Msg::box(text, title, Msg::Icon::Information,
                                (style & 4) ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
        return b == QMessageBox::Yes ? 6 : b == QMessageBox::No ? 7 : 1;
    };
    s->db().exec(QStringLiteral("DELETE FROM Student"));
    auto *w = new frmAddressBook;
    emit w->cmdPrint->clicked();
    QCOMPARE(g.last().text, QStringLiteral("No grid rows to export."));
    Students::StudentEntry e = SmallSchool::entry(QStringLiteral("Asha, Rawat"), QStringLiteral("1"));
    e.set(QStringLiteral("ON1"), QStringLiteral("12.5"));
    Students::addStudent(s->db(), e);
    // The window was filled before this student was added; switching the box runs the list again.
    w->chkEnableFastSearch->click();
    // No, so that the test does not start another program to open the file.
    g.answer(QMessageBox::No);
    emit w->cmdPrint->clicked();
    QCOMPARE(g.last().text, QStringLiteral("File a.csv was saved to your desktop.\r\nDo you want to open it?"));
    QFile f(QDir(desk.path()).filePath(QStringLiteral("a.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"));
    QVERIFY(lines[0].startsWith(QLatin1String("Adm. No.,Name,Father,")));
    // The comma inside the name becomes a space next to the one already there, hence two spaces.
    // Left as it was, it would split the name into two fields.
    QVERIFY(lines[1].startsWith(QLatin1String("1,Asha  Rawat,")));
    // The override and the hook do not belong to the window and would outlast it, so both are put
    // back for the tests that follow.
    ZereZive::DesktopOverride().clear();
    ZereZive::MessageBoxHook() = nullptr;
}

void TestListWindows::subjectsEntryToList()
{
    Msg::ScriptGuard g;
    auto *w = new frmActivity;
    QVERIFY(w->fraList->isVisible() || !w->fraGrade->isVisible());
    QCOMPARE(w->cmdList->caption(), QStringLiteral("Click here to Show List"));
    // One button does two jobs: the first click starts an entry and turns the caption to Save, and
    // the next click saves it.
    emit w->cmdAdd->clicked();
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    w->txtSubjectName->setText(QStringLiteral("Maths"));
    w->txtMaxMarks->setText(QStringLiteral("100"));
    w->txtActivityName->setText(QStringLiteral("Quiz"));
    w->txtActivityMaxMarks->setText(QStringLiteral("10"));
    emit w->cmdAddItem->clicked();
    w->txtActivityName->setText(QStringLiteral("quiz"));
    emit w->cmdAddItem->clicked();
    QCOMPARE(g.last().text, QStringLiteral("Activity Already Exists"));
    QCOMPARE(g.last().icon, Msg::Icon::Critical);
    w->txtActivityName->setText(QStringLiteral("Project"));
    emit w->cmdAddItem->clicked();
    // Quiz and Project. The line typed as quiz was refused as a duplicate in spite of its lower
    // case.
    QCOMPARE(w->lv2->topLevelItemCount(), 2);
    emit w->cmdAdd->clicked();
    QCOMPARE(g.last().text, QStringLiteral("New Subject has been Added."));
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    // The list has one row for each activity, so Maths takes two. Art, saved below without
    // activities, still takes one, which makes three.
    QCOMPARE(w->lv1->topLevelItemCount(), 2);
    // A subject without lines is listed too and opens again.
    emit w->cmdAdd->clicked();
    w->txtSubjectName->setText(QStringLiteral("Art"));
    emit w->cmdAdd->clicked();
    QCOMPARE(w->lv1->topLevelItemCount(), 3);
    QCOMPARE(w->lv1->topLevelItem(0)->text(1), QStringLiteral("Art"));
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    emit w->lv1->itemDoubleClicked(w->lv1->topLevelItem(0), 1);
    QCOMPARE(w->txtSubjectName->text(), QStringLiteral("Art"));
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Cancel"));
    // While a stored subject is open, changes are saved with Update, so Add is disabled.
    QVERIFY(!w->cmdAdd->isEnabled());
    // Renamed and given a line.
    w->txtSubjectName->setText(QStringLiteral("Art & Craft"));
    w->txtActivityName->setText(QStringLiteral("Clay"));
    emit w->cmdAddItem->clicked();
    emit w->cmdUpdate->clicked();
    QCOMPARE(g.last().text, QStringLiteral("Subject updated"));
    // The subject's name is kept on the activity rows too, so the line added in the same update
    // must carry the new name.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT SubjectName FROM Activity WHERE ActivityName = 'Clay'")).toString(),
             QStringLiteral("Art & Craft"));
    // Search by activity.
    w->cboSearch->setCurrentIndex(1);
    w->txtSearch->setText(QStringLiteral("P"));
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
    QCOMPARE(w->lv1->topLevelItem(0)->text(3), QStringLiteral("Project"));
}

void TestListWindows::subjectsLinesAndRefusals()
{
    Msg::ScriptGuard g;
    Subjects::addSubject(s->db(), QStringLiteral("Maths"), QStringLiteral("100"),
                         {{QStringLiteral("Quiz"), QStringLiteral("10")}, {QStringLiteral("Oral"), QStringLiteral("5")}});
    const qint64 quiz = s->db().scalar(QStringLiteral("SELECT ActivityID FROM Activity WHERE ActivityName = 'Quiz'")).toLongLong();
    // A row in FA that refers to Quiz puts that activity in use; Oral has none and may be removed.
    s->db().exec(QStringLiteral("INSERT INTO FA (ActivityID) VALUES (?)"), {quiz});
    auto *w = new frmActivity;
    emit w->cmdUpdate->clicked();
    QCOMPARE(g.last().text, QStringLiteral("No Item to Update"));
    emit w->cmdDelete->clicked();
    QCOMPARE(g.last().text, QStringLiteral("No Item to delete."));
    // The duplicate test runs again at Save.
    emit w->cmdAdd->clicked();
    w->txtSubjectName->setText(QStringLiteral("MATHS"));
    emit w->cmdAdd->clicked();
    QCOMPARE(g.last().text, QStringLiteral("Master Already Exists"));
    QCOMPARE(g.last().title, QStringLiteral("Cannot Create Item"));
    // Still one subject, so the refused save wrote nothing.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 1);
    emit w->lv1->itemDoubleClicked(w->lv1->topLevelItem(0), 1);
    QCOMPARE(g.last().text, QStringLiteral("Save your transaction first"));
    emit w->cmdClose->clicked();   // Cancel, Yes
    // Open Maths; a line in use stays, another goes.
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    emit w->lv1->itemDoubleClicked(w->lv1->topLevelItem(0), 1);
    QCOMPARE(w->lv2->topLevelItemCount(), 2);
    // The inner loop stops after its key press, since the deletion may change the items it is
    // counting over.
    for (const char *name : {"Quiz", "Oral"})
        for (int i = 0; i < w->lv2->topLevelItemCount(); ++i)
            if (w->lv2->topLevelItem(i)->text(0) == QLatin1String(name)) {
                w->lv2->setCurrentItem(w->lv2->topLevelItem(i));
                QTest::keyClick(w->lv2, Qt::Key_Delete);
                break;
            }
    // Oral was removed after Quiz was refused, yet the refusal is still the last box: an unused
    // line goes without any message.
    QCOMPARE(g.last().text, QStringLiteral("This Activity has been used in entries\rIt can not be deleted"));
    QCOMPARE(w->lv2->topLevelItemCount(), 1);
    QCOMPARE(w->lv2->topLevelItem(0)->text(0), QStringLiteral("Quiz"));
    w->txtMaxMarks->setText(QStringLiteral("80"));
    emit w->cmdUpdate->clicked();
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 1);
    // The update has to keep the row of Quiz and its id, because the FA row refers to it. Deleting
    // and inserting the lines afresh would break that link.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT ActivityID FROM Activity")).toLongLong(), quiz);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT MaxMarks FROM Activity")).toDouble(), 80.0);
    // Delete refused while marks use the subject.
    s->db().exec(QStringLiteral("INSERT INTO Marks (SubjectID) VALUES (1)"));
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    emit w->lv1->itemDoubleClicked(w->lv1->topLevelItem(0), 1);
    emit w->cmdDelete->clicked();
    QCOMPARE(g.last().text, QStringLiteral("This master has been used in transaction and can not be deleted"));
    s->db().exec(QStringLiteral("DELETE FROM Marks"));
    // The subject is still open after the refusal, so the same button works once the marks are
    // gone.
    emit w->cmdDelete->clicked();
    QCOMPARE(g.last().text, QStringLiteral("Subject Deleted."));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 0);
}

void TestListWindows::subjectSaveFailureShowsErrorOnly()
{
    Msg::ScriptGuard g;
    // Makes the database refuse one activity by name, so that the save fails partway. RAISE(ABORT)
    // undoes only the failing statement; the empty tables checked at the end need the whole save
    // to be rolled back.
    s->db().exec(QStringLiteral("CREATE TRIGGER no_lab BEFORE INSERT ON Activity WHEN NEW.ActivityName = 'Lab' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto *w = new frmActivity;
    emit w->cmdAdd->clicked();
    w->txtSubjectName->setText(QStringLiteral("Science"));
    for (const char *a : {"Theory", "Lab"}) {
        w->txtActivityName->setText(QLatin1String(a));
        emit w->cmdAddItem->clicked();
    }
    g.clear();
    emit w->cmdAdd->clicked();
    // One box only: the error must not be followed by the message of success.
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.startsWith(QLatin1String("Error No. : ")));
    // The window stays in entry mode with both lines, so the user can correct the entry and save
    // again.
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    QCOMPARE(w->lv2->topLevelItemCount(), 2);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 0);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 0);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestListWindows)
#include "tst_list_windows.moc"
