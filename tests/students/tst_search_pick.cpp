// The student search and the hand-over of a pick to the window that asked for it, with a small
// receiving window standing in for the receipt windows.
#include "StudentCommands.h"
#include "WindowWait.h"
#include "StudentFixture.h"
#include "StudentPick.h"
#include "PageLinkBar.h"
#include "frmLookupList.h"
#include "frmSearch.h"
#include "Workspace.h"
#include "TestWorkspace.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

using namespace WindowDriver;

namespace {
// A receipt-like window: an admission number box where F4 asks the search, and the student it was
// handed last.
class ReceiptStandIn : public QWidget, public StudentPickTarget {
public:
    // Builds the one box and watches it from the window itself, so that F4 is seen before the box
    // handles the key. The code says which kind of receipt window this instance stands for.
    explicit ReceiptStandIn(DialogCallerCode code) : m_code(code)
    {
        auto *b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("txtRegnNo"));
        b->installEventFilter(this);
    }
    // Counts as well as stores, so that a second hand-over of the same student is noticed too.
    void takePickedStudent(const PickedStudent &s) override
    {
        ++picks;
        picked = s;
    }
    QLineEdit *box(const char *n) { return findChild<QLineEdit *>(QLatin1String(n)); }
    // Only the one box installs this filter, so the watched object need not be checked. True
    // swallows F4; false lets every other event go on to the box, without which it would neither
    // paint nor take text.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F4) {
            // Passes the window itself along with its code, since two windows may be open and the
            // answer has to come back to the one that asked.
            StudentPick::openSearchFor(this, m_code);
            return true;
        }
        return false;
    }
    int picks = 0;
    PickedStudent picked;
    DialogCallerCode m_code;
};

} // namespace

// Drives the real frmSearch and checks who receives the picked student. A receiver opens the
// search through StudentPick, the test fills a search box or clicks OK, then picks by signal, key,
// mouse or a direct pick(), and the receiver's counter and copy of the student are compared.
// App::CallerType is shared by all windows and decides together with the asking window where a
// pick goes, so some tests change it on purpose between opening and picking.
class TestSearchPick : public QObject {
    Q_OBJECT
private slots:
    // The window registration is made anew for each test, after the clearing and not before it, so
    // that the clearing cannot undo it.
    void init()
    {
        s = std::make_unique<SmallSchool>();
        Workspace::clearWindows();
        StudentCommands::registerWindows(&Workspace::registerWindow);
    }
    // A search left open by a test is deleted here, before the school it reads from, and so that
    // the next test does not find an old window with old text.
    void cleanup()
    {
        if (QWidget *w = Workspace::openInstance(QStringLiteral("frmSearch")))
            delete w;
        s.reset();
    }

    void pickGoesToTheAskingWindow();
    void pickByEnterDoesNotMoveReceiverFocus();
    void pickWithoutTarget_data();
    void pickWithoutTarget();
    void deletedStudentDoesNothing();
    void nullColumnsGiveEmptyBoxes();
    void pagesAndCounts();
    void keysInTheSearchBoxes();
    void closingComesBackToTheWindowThatAsked_data();
    void closingComesBackToTheWindowThatAsked();
    void pickTakesTheRowsStudent_data();
    void pickTakesTheRowsStudent();

private:
    // Returns the search window that is already open, or null if there is none; it does not open
    // one. A null name leaves the box as it is, so search() can be used just to get the window.
    frmSearch *search(const QString &name = QString())
    {
        auto *w = qobject_cast<frmSearch *>(Workspace::openInstance(QStringLiteral("frmSearch")));
        if (w && !name.isNull())
            w->txtSearch->setText(name);
        return w;
    }
    std::unique_ptr<SmallSchool> s;
};

void TestSearchPick::pickGoesToTheAskingWindow()
{
    // Collects the messages the program would show. The check at the end of the test that none was
    // shown relies on it.
    Msg::ScriptGuard g;
    // The apostrophe in the admission number has to survive both the listing and the reading of
    // the picked student.
    const qint64 asha = s->admit(QStringLiteral("Asha"), QStringLiteral("A'1"));
    ReceiptStandIn fees(SearchForFeesReceipt), misc(SearchForMiscReceipt);
    fees.show();
    misc.show();
    // The misc window loaded last; F4 in the fee window names the fee window.
    App::CallerType = SearchForMiscReceipt;
    QTest::keyClick(fees.box("txtRegnNo"), Qt::Key_F4);
    QCOMPARE(App::CallerType, SearchForFeesReceipt);
    frmSearch *w = search(QStringLiteral("As"));
    QVERIFY(w);
    // Setting the text was enough to run the search; OK was not clicked.
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
    // Becomes null when the window is deleted, so the closing can be checked below whether the
    // window is destroyed or only hidden.
    QPointer<frmSearch> guard(w);
    emit w->lv1->itemDoubleClicked(w->lv1->currentItem(), 1);
    settle();
    QCOMPARE(fees.picks, 1);
    QCOMPARE(misc.picks, 0);
    QCOMPARE(fees.picked.regnNo, QStringLiteral("A'1"));
    QCOMPARE(fees.picked.studentId, asha);
    QCOMPARE(fees.picked.firstName, QStringLiteral("Asha"));
    QCOMPARE(fees.picked.className, QStringLiteral("I"));
    QCOMPARE(fees.picked.categoryName, QStringLiteral("General"));
    // The student has no route, which is handed over as id 0.
    QCOMPARE(fees.picked.routeId, qint64(0));
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());   // the search closed
    QCOMPARE(g.shown().size(), 0);
}

void TestSearchPick::pickByEnterDoesNotMoveReceiverFocus()
{
    Msg::ScriptGuard g;
    s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    ReceiptStandIn fees(SearchForFeesReceipt);
    fees.show();
    // The receiver's focus is set before the search opens, so that any later move of it comes from
    // the pick.
    fees.box("txtRegnNo")->setFocus();
    StudentPick::openSearchFor(&fees, SearchForFeesReceipt);
    frmSearch *w = search(QStringLiteral("A"));
    w->lv1->setFocus();
    // The same Return that picks the row must not also act in the receiver, where it could move on
    // to the next box.
    QTest::keyClick(w->lv1, Qt::Key_Return);
    settle();
    QCOMPARE(fees.picks, 1);
    // focusWidget() of the window, not of the application: it remembers the focused child even
    // while another window is active.
    QTRY_COMPARE(fees.focusWidget(), fees.box("txtRegnNo"));
}

void TestSearchPick::pickWithoutTarget_data()
{
    // This code is written into App::CallerType after the search was opened, so it may disagree
    // with the window that asked.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("closeTarget");
    QTest::newRow("company picker code") << int(PickCompanyForBackup) << false;
    QTest::newRow("asking window closed since") << int(SearchForReceiptModify) << true;
    QTest::newRow("code of a window never opened") << int(SearchForMiscReceipt) << false;
}

void TestSearchPick::pickWithoutTarget()
{
    QFETCH(int, code);
    QFETCH(bool, closeTarget);
    Msg::ScriptGuard g;
    s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    auto *modify = new ReceiptStandIn(SearchForReceiptModify);
    // The search is opened for this window in all rows. What differs is whether the window or its
    // code is still valid when the pick is made.
    StudentPick::openSearchFor(modify, SearchForReceiptModify);
    if (closeTarget)
        delete modify;
    // In two rows the code no longer names the asking window, and the student must not be given to
    // it merely because it is there. In the third row the code fits but the window is gone.
    App::CallerType = DialogCallerCode(code);
    frmSearch *w = search(QStringLiteral("A"));
    // Counted so that a pick without a receiver is also caught if it opens a new receipt window to
    // have one.
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    QVERIFY(!w->pick());
    QVERIFY(Workspace::openInstance(QStringLiteral("frmSearch")));   // the search stays open
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);   // nothing was opened
    QCOMPARE(g.shown().size(), 0);
    // In the other row the window has been deleted already and must not be touched again.
    if (!closeTarget) {
        QCOMPARE(modify->picks, 0);
        delete modify;
    }
}

void TestSearchPick::deletedStudentDoesNothing()
{
    Msg::ScriptGuard g;
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    ReceiptStandIn fees(SearchForFeesReceipt);
    StudentPick::openSearchFor(&fees, SearchForFeesReceipt);
    frmSearch *w = search(QStringLiteral("A"));
    // The row stays in the list while its student is gone, so the pick has to look the student up
    // again and give up when nothing is found.
    Students::deleteStudent(s->db(), a);
    QVERIFY(!w->pick());
    QCOMPARE(fees.picks, 0);
    // 0 is what a receiver holds before any pick.
    QCOMPARE(fees.picked.studentId, qint64(0));
    QCOMPARE(g.shown().size(), 0);
}

void TestSearchPick::nullColumnsGiveEmptyBoxes()
{
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    // Two texts and one key are set to Null, because they are handed over differently: as an empty
    // text and as 0.
    s->db().exec(QStringLiteral("UPDATE Student SET FName = NULL, RouteName = NULL, CategoryID = NULL WHERE StudentID = ?"), {a});
    ReceiptStandIn fees(SearchForFeesReceipt);
    StudentPick::openSearchFor(&fees, SearchForFeesReceipt);
    frmSearch *w = search();
    emit w->cmdOK->clicked();   // empty boxes: everyone, a Null father included
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
    QCOMPARE(w->lv1->topLevelItem(0)->text(4), QString());
    QVERIFY(w->pick());
    QCOMPARE(fees.picked.studentId, a);
    QCOMPARE(fees.picked.fatherName, QString());
    QCOMPARE(fees.picked.routeName, QString());
    QCOMPARE(fees.picked.categoryId, qint64(0));
}

void TestSearchPick::pagesAndCounts()
{
    // The numbers are padded to three digits, so that the order by name is also the order by
    // number, from "Student 000" to "Student 099".
    for (int i = 0; i < 100; ++i)
        s->admit(QStringLiteral("Student %1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i));
    Workspace::openWindow(QStringLiteral("frmSearch"));
    frmSearch *w = search();
    QVERIFY(w->fraWindow->T_Results->text().isEmpty());
    w->txtSearch->setText(QStringLiteral("S"));
    // A page holds 18 rows. A hundred students make five full pages, 90 rows, and a sixth page
    // with 10.
    QCOMPARE(w->lv1->topLevelItemCount(), 18);
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("100"));
    QCOMPARE(w->fraWindow->T_Showing_Records->text(), QStringLiteral("1 - 18"));
    QCOMPARE(w->fraWindow->captions(), (QStringList{"1", "2", "3", "4", "5", "->>"}));
    // Link 5 is "->>", as the links count from 0. It leads to page 6, whose first row is 5 * 18 +
    // 1 = 91, the student numbered 090.
    w->fraWindow->clickLink(5);
    QCOMPARE(w->fraWindow->captions(), (QStringList{"<<-", "6"}));
    QCOMPARE(w->lv1->topLevelItemCount(), 10);
    QCOMPARE(w->lv1->topLevelItem(0)->text(1), QStringLiteral("Student 090"));
    QCOMPARE(w->fraWindow->T_Showing_Records->text(), QStringLiteral("91 - 100"));
    // Now link 0 is "<<-", which goes back to page 5 and not to page 1.
    w->fraWindow->clickLink(0);
    QCOMPARE(w->fraWindow->T_Showing_Records->text(), QStringLiteral("73 - 90"));
    // Every row, without links.
    w->chkEnableFastSearch->setChecked(false);
    // The switch is followed by a change of text because that runs the search again. The longer
    // prefix still fits all hundred students.
    w->txtSearch->setText(QStringLiteral("Stu"));
    QCOMPARE(w->lv1->topLevelItemCount(), 100);
    QVERIFY(w->fraWindow->isHidden());
}

void TestSearchPick::keysInTheSearchBoxes()
{
    s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    Workspace::openWindow(QStringLiteral("frmSearch"));
    frmSearch *w = search();
    w->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(w, TestSupport::kWindowWaitMs));
    w->txtSearch->setFocus();
    // Return in a search box moves on to the next box, and Down leads from a box into the list.
    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    settle();
    QTRY_COMPARE(QApplication::focusWidget(), w->txtSearch2);
    QTest::keyClick(w->txtSearch2, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), w->lv1);
    // A quote typed in a box is searched as typed.
    w->txtSearch3->setText(QStringLiteral("'"));
    QCOMPARE(w->lv1->topLevelItemCount(), 0);
    QCOMPARE(w->fraWindow->T_Results->text(), QStringLiteral("0"));
    // With no rows the text is a plain "0" and not a range such as "1 - 0", and no page links are
    // offered.
    QCOMPARE(w->fraWindow->T_Showing_Records->text(), QStringLiteral("0"));
    QVERIFY(w->fraWindow->captions().isEmpty());
}

// A window opened from another one gives the front back to it when it goes: the lookup list opened
// with F3 from the student window, and the search after a pick. Another window (the address book,
// opened first) does not take the front instead.
void TestSearchPick::closingComesBackToTheWindowThatAsked_data()
{
    QTest::addColumn<bool>("viaSearch");
    QTest::newRow("lookup list closed") << false;
    QTest::newRow("search after a pick") << true;
}

void TestSearchPick::closingComesBackToTheWindowThatAsked()
{
    QFETCH(bool, viaSearch);
    Msg::ScriptGuard g;
    s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    TestWorkspace workspace;
    QMdiArea &area = workspace.area;
    workspace.show();
    workspace.add(new QLineEdit)->setObjectName(QStringLiteral("addressBook"));
    auto *asking = new ReceiptStandIn(SearchForFeesReceipt);
    QMdiSubWindow *askingSub = workspace.add(asking);
    settle();
    QTRY_COMPARE(area.activeSubWindow(), askingSub);
    // Follows the opened window so that its deletion can be checked after closing.
    QPointer<QWidget> opened;
    if (viaSearch) {
        // The search is opened by the program and not by this test, so the workspace has to take
        // it in. The lookup list is added by hand instead.
        workspace.hostChildren();
        QTest::keyClick(asking->box("txtRegnNo"), Qt::Key_F4);
        opened = search(QStringLiteral("As"));
    } else {
        opened = frmLookupList::make(Masters::Kind::Class);
        workspace.add(opened);
    }
    settle();
    QVERIFY(opened);
    // The opened window has to be in front first; otherwise the asking window might simply never
    // have lost its place.
    QTRY_COMPARE(area.activeSubWindow() ? area.activeSubWindow()->widget() : nullptr, opened.data());
    if (viaSearch)
        QVERIFY(static_cast<frmSearch *>(opened.data())->pick());
    else
        emit static_cast<frmLookupList *>(opened.data())->cmdClose->clicked();
    settleClosing();
    QVERIFY(opened.isNull());
    // The address book and the asking window remain, so the closed window took its frame in the
    // area with it.
    QCOMPARE(area.subWindowList().size(), 2);
    QTRY_COMPARE(area.activeSubWindow(), askingSub);
    QCOMPARE(asking->picks, viaSearch ? 1 : 0);
    QCOMPARE(g.shown().size(), 0);
}

// The student handed over is the one of the row picked, whatever its cells show: the id column is
// overwritten with another student's id after the list is filled, in both ways of listing, and the
// pick is made each way the user can make it.
void TestSearchPick::pickTakesTheRowsStudent_data()
{
    QTest::addColumn<bool>("paged");
    QTest::addColumn<QString>("how");
    // Two ways of listing times three ways of picking give six rows.
    for (const bool paged : {true, false})
        for (const char *how : {"double-click", "Enter", "Space"})
            QTest::addRow("%s, %s", paged ? "paged" : "every row", how) << paged << QString::fromLatin1(how);
}

void TestSearchPick::pickTakesTheRowsStudent()
{
    QFETCH(bool, paged);
    QFETCH(QString, how);
    Msg::ScriptGuard g;
    const qint64 asha = s->admit(QStringLiteral("Asha"), QStringLiteral("A-1"));
    const qint64 bina = s->admit(QStringLiteral("Bina"), QStringLiteral("B-2"));
    const qint64 chetan = s->admit(QStringLiteral("Chetan"), QStringLiteral("C-3"));
    ReceiptStandIn fees(SearchForFeesReceipt);
    fees.show();
    StudentPick::openSearchFor(&fees, SearchForFeesReceipt);
    frmSearch *w = search();
    QVERIFY(w);
    // Set before OK is clicked, because the choice decides how the following search fills the
    // list.
    w->chkEnableFastSearch->setChecked(paged);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, TestSupport::kWindowWaitMs));
    emit w->cmdOK->clicked();
    QCOMPARE(w->lv1->topLevelItemCount(), 3);
    // The list keeps the student ids apart from the cell texts, in row order. This is what a pick
    // has to go by.
    QCOMPARE(w->resultIds(), (QVector<qint64>{asha, bina, chetan}));
    // Each row's id cell now names the next student.
    const qint64 shown[] = {bina, chetan, asha};
    // Shifts the ids by one: Asha's row shows Bina's id, Bina's shows Chetan's and Chetan's shows
    // Asha's. A pick that read the cell of Bina's row would hand over Chetan.
    for (int i = 0; i < 3; ++i)
        w->lv1->topLevelItem(i)->setText(0, QString::number(shown[i]));
    QTreeWidgetItem *row = w->lv1->topLevelItem(1);
    QCOMPARE(row->text(1), QStringLiteral("Bina"));
    w->lv1->setCurrentItem(row);
    w->lv1->setFocus();
    if (how == QLatin1String("double-click")) {
        // visualRect() gives coordinates of the viewport, which is why the mouse events go to
        // viewport(), while keys are sent to the list itself.
        const QPoint at = w->lv1->visualRect(w->lv1->model()->index(1, 1)).center();   // on the name
        // A single click comes first, as it does with a real mouse.
        QTest::mouseClick(w->lv1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->lv1->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::keyClick(w->lv1, how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Space);
    }
    settle();
    QCOMPARE(fees.picks, 1);
    QCOMPARE(fees.picked.studentId, bina);
    QCOMPARE(fees.picked.regnNo, QStringLiteral("B-2"));
    QCOMPARE(fees.picked.firstName, QStringLiteral("Bina"));
    QCOMPARE(g.shown().size(), 0);
}

// Widgets need a full QApplication, so this test takes the macro with a GUI, unlike the tests on
// plain functions.
QTEST_MAIN(TestSearchPick)
#include "tst_search_pick.moc"
