// The standard error box: its exact texts, icons and title, and the trapped-procedure rule.
#include "Database.h"
#include "WindowWait.h"
#include "FeeArithmeticTrapped.h"
#include "KeyboardReturn.h"
#include "Messages.h"
#include "WindowDriver.h"
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <functional>
#include <new>
#include <stdexcept>
#include <typeinfo>

class TestErrorBox : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void shownThroughTheMessageFunction_data();
    void shownThroughTheMessageFunction();
    void titles_data();
    void titles();
    void trappedEndsAndReportsOnce();
    void trappedTellsAnyOtherThrowInWords_data();
    void trappedTellsAnyOtherThrowInWords();
    void waitsAndRefusalsAreNoErrors_data();
    void waitsAndRefusalsAreNoErrors();
    void scriptAnswersQuestions();
    void untypedQuestionTakesNoKeyTypedAhead_data();
    void untypedQuestionTakesNoKeyTypedAhead();
    void feeArithmeticWrappersReportAndGiveZero();
    void keyboardStaysInTheWindow_data();
    void keyboardStaysInTheWindow();
};

static const QString kVendor = QStringLiteral("If you continuously experience such errors then please contact your Program vendor.");

void TestErrorBox::texts_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short") << qint64(3024) << "Could not find file." << int(ErrorForm::Short)
                           << "Error No. : 3024\rCould not find file.";
    QTest::newRow("vendor") << qint64(3024) << "Could not find file." << int(ErrorForm::Vendor)
                            << "Error No. : 3024\rCould not find file.\r\r" + kVendor;
    QTest::newRow("vendor trailing blank") << qint64(94) << "Invalid use of Null" << int(ErrorForm::VendorTrailing)
                                           << "Error No. : 94\rInvalid use of Null\r\r" + kVendor + " ";
    QTest::newRow("vendor information") << qint64(13) << "Type mismatch" << int(ErrorForm::VendorInformation)
                                        << "Error No. : 13\rType mismatch\r\r" + kVendor;
    QTest::newRow("short information") << qint64(481) << "Invalid picture" << int(ErrorForm::ShortInformation)
                                       << "Error No. : 481\rInvalid picture";
    QTest::newRow("empty description, short") << qint64(5) << "" << int(ErrorForm::Short) << "Error No. : 5\r";
    QTest::newRow("empty description, vendor") << qint64(5) << "" << int(ErrorForm::Vendor) << "Error No. : 5\r\r\r" + kVendor;
    QTest::newRow("negative number") << qint64(-2147467259) << "Unspecified error" << int(ErrorForm::Short)
                                     << "Error No. : -2147467259\rUnspecified error";
}

void TestErrorBox::texts()
{
    QFETCH(qint64, number);
    QFETCH(QString, description);
    QFETCH(int, form);
    QFETCH(QString, expected);
    QCOMPARE(standardErrorText(number, description, ErrorForm(form)), expected);
    QVERIFY(!expected.contains('\n'));
}

void TestErrorBox::shownThroughTheMessageFunction_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("icon");
    QTest::newRow("short") << int(ErrorForm::Short) << int(Msg::Icon::None);
    QTest::newRow("vendor") << int(ErrorForm::Vendor) << int(Msg::Icon::None);
    QTest::newRow("trailing") << int(ErrorForm::VendorTrailing) << int(Msg::Icon::None);
    QTest::newRow("vendor info") << int(ErrorForm::VendorInformation) << int(Msg::Icon::Information);
    QTest::newRow("short info") << int(ErrorForm::ShortInformation) << int(Msg::Icon::Information);
}

void TestErrorBox::shownThroughTheMessageFunction()
{
    QFETCH(int, form);
    QFETCH(int, icon);
    Msg::ScriptGuard boxes;
    StandardErrorMessage(DbError(19, QStringLiteral("UNIQUE constraint failed")), ErrorForm(form));
    QCOMPARE(boxes.shown().size(), 1);
    const Msg::Box b = boxes.last();
    QCOMPARE(int(b.icon), icon);
    QCOMPARE(b.title, QStringLiteral("Orchardine"));
    QCOMPARE(b.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(b.text.startsWith(QStringLiteral("Error No. : 19\rUNIQUE constraint failed")));
}

// A box without a title of its own shows the program's title; a box given an empty title shows an
// empty title bar, in every shortcut of the message function.
void TestErrorBox::titles_data()
{
    QTest::addColumn<bool>("ownTitle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none of its own") << false << QString() << QStringLiteral("Orchardine");
    QTest::newRow("empty") << true << QString() << QString();
    QTest::newRow("empty, not null") << true << QStringLiteral("") << QString();
    QTest::newRow("a text") << true << QStringLiteral("Can not delete") << QStringLiteral("Can not delete");
}

void TestErrorBox::titles()
{
    QFETCH(bool, ownTitle);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    const Msg::Title t = ownTitle ? Msg::Title(title) : Msg::kProgramTitle;
    Msg::ScriptGuard boxes;
    Msg::box(QStringLiteral("a"), t, Msg::Icon::Information);
    Msg::info(QStringLiteral("b"), t);
    Msg::plain(QStringLiteral("c"), t);
    Msg::askYesNo(QStringLiteral("d"), t);
    QCOMPARE(boxes.shown().size(), 4);
    for (const Msg::Box &b : boxes.shown())
        QCOMPARE(b.title, shown);
    if (!ownTitle) {
        boxes.clear();
        Msg::box(QStringLiteral("e"));
        QCOMPARE(boxes.last().title, shown);
    }
}

void TestErrorBox::trappedEndsAndReportsOnce()
{
    Msg::ScriptGuard boxes;
    int steps = 0;
    const bool ran = trapped(ErrorForm::Short, [&] {
        ++steps;
        throw DbError(3022, QStringLiteral("duplicate"));
        ++steps;
    });
    QVERIFY(!ran);
    QCOMPARE(steps, 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Error No. : 3022\rduplicate"));

    QVERIFY(trapped(ErrorForm::Short, [&] { ++steps; }));
    QCOMPARE(boxes.shown().size(), 1);
}

// Whatever a window's step throws ends the step with one box, and the program goes on. What is no error of the
// engine (memory ran out, a standard exception, a throw of any other type) is told in words, never by the name of
// what was thrown nor as an error for the program's vendor; an error of the engine keeps its numbered box.
void TestErrorBox::trappedTellsAnyOtherThrowInWords_data()
{
    struct NotAnException {};
    QTest::addColumn<std::function<void()>>("fail");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("icon");
    const QString notDone = QStringLiteral("What you asked for could not be finished: ");
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                   << notDone + "there was not enough memory for it.\rTry again." << int(Msg::Icon::Critical);
    QTest::newRow("a runtime error") << std::function<void()>([] { throw std::runtime_error("the disk was taken away."); })
                                     << notDone + "it failed on its way (the disk was taken away).\rTry again." << int(Msg::Icon::Critical);
    QTest::newRow("a standard exception that says only its name") << std::function<void()>([] { throw std::bad_cast(); })
                                                                  << notDone + "it failed on its way.\rTry again." << int(Msg::Icon::Critical);
    QTest::newRow("a number thrown") << std::function<void()>([] { throw 42; })
                                     << notDone + "it failed on its way.\rTry again." << int(Msg::Icon::Critical);
    QTest::newRow("a throw of no exception class") << std::function<void()>([] { throw NotAnException(); })
                                                   << notDone + "it failed on its way.\rTry again." << int(Msg::Icon::Critical);
    QTest::newRow("an error of the engine") << std::function<void()>([] { throw DbError(3022, QStringLiteral("duplicate")); })
                                            << "Error No. : 3022\rduplicate\r\r" + kVendor << int(Msg::Icon::None);
}

void TestErrorBox::trappedTellsAnyOtherThrowInWords()
{
    QFETCH(std::function<void()>, fail);
    QFETCH(QString, told);
    QFETCH(int, icon);
    Msg::ScriptGuard boxes;
    bool after = false;
    QVERIFY(!trapped(ErrorForm::Vendor, [&] {
        fail();
        after = true;
    }));
    QVERIFY(!after);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, told);
    QCOMPARE(int(boxes.last().icon), icon);
    QCOMPARE(boxes.last().title, QStringLiteral("Orchardine"));
}

// A step that waits for something still busy, or a rule's refusal, is no error: in every form of the error
// box it is told in its own words with the information icon, without "Error No." and a number.
void TestErrorBox::waitsAndRefusalsAreNoErrors_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("short") << int(ErrorForm::Short);
    QTest::newRow("vendor") << int(ErrorForm::Vendor);
    QTest::newRow("short info") << int(ErrorForm::ShortInformation);
}

void TestErrorBox::waitsAndRefusalsAreNoErrors()
{
    QFETCH(int, form);
    Msg::ScriptGuard boxes;
    const QString wait = QStringLiteral("The check has not ended yet, so nothing was saved. Save it again in a moment.");
    QVERIFY(!trapped(ErrorForm(form), [&] { throw DbWait(3050, wait); }));
    QVERIFY(!trapped(ErrorForm(form), [&] { throw Refused(QStringLiteral("The template is missing.")); }));
    QVERIFY(!trapped(ErrorForm(form), [&] { throw Refused(Refusal{QStringLiteral("Pick one."), QString(), Refusal::Title::Own, QStringLiteral("Pick")}); }));
    QCOMPARE(boxes.shown().size(), 3);
    QCOMPARE(boxes.shown()[0].text, wait);
    QCOMPARE(boxes.shown()[1].text, QStringLiteral("The template is missing."));
    QCOMPARE(boxes.shown()[2].text, QStringLiteral("Pick one."));
    QCOMPARE(boxes.shown()[2].title, QStringLiteral("Pick"));
    for (const Msg::Box &b : boxes.shown())
        QCOMPARE(b.icon, Msg::Icon::Information);
    QCOMPARE(boxes.shown()[0].title, QStringLiteral("Orchardine"));
}

void TestErrorBox::scriptAnswersQuestions()
{
    Msg::ScriptGuard boxes;
    boxes.answer(QMessageBox::No);
    QVERIFY(!Msg::askYesNo(QStringLiteral("Are you sure?"), QStringLiteral("Delete")));
    QVERIFY(Msg::askYesNo(QStringLiteral("Again?")));   // no answer queued: the first button (Yes)
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.shown()[0].title, QStringLiteral("Delete"));
    QCOMPARE(int(boxes.shown()[0].icon), int(Msg::Icon::Question));
    QCOMPARE(boxes.shown()[1].title, QStringLiteral("Orchardine"));
}

// A question whose answer changes the school: keys typed for the window behind it (before it showed, and in
// the moment after) are dropped, whatever they are; the clerk's own Return then answers with the default,
// the answer that changes nothing.
void TestErrorBox::untypedQuestionTakesNoKeyTypedAhead_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Y, the letter of Yes") << int(Qt::Key_Y);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestErrorBox::untypedQuestionTakesNoKeyTypedAhead()
{
    QFETCH(int, key);
    const int moment = Msg::setTypeAheadMs(60000);
    bool stillUp = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key(key));
        QTest::keyClick(focus, Qt::Key_Y, Qt::AltModifier);
        QCoreApplication::processEvents();
        stillUp = box->isVisible();
        // The moment has passed: the clerk's own Return.
        Msg::setTypeAheadMs(0);
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    const QMessageBox::StandardButton answer =
        Msg::askUntyped(QStringLiteral("Refresh the database now?"), QStringLiteral("Refresh Database"), Msg::Icon::Question,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    Msg::setTypeAheadMs(moment);
    QVERIFY(stillUp);
    QCOMPARE(answer, QMessageBox::No);
}

// The trapping forms the windows call: a failed query shows the short error box once and gives 0.
void TestErrorBox::feeArithmeticWrappersReportAndGiveZero()
{
    Database closed(QStringLiteral("never-opened"));
    {
        Msg::ScriptGuard boxes;
        QCOMPARE(Trapped::GetStudentOldBalance(1, closed), 0.0);
        QCOMPARE(Trapped::GetStudentTotalReceipts(1, closed), 0.0);
        QCOMPARE(Trapped::GetStudentYearlyReceivable(1, closed), 0.0);
        QCOMPARE(Trapped::GetStudentItemsBalance(1, QDate(2024, 5, 1), closed), 0.0);
        QCOMPARE(boxes.shown().size(), 4);
        for (const Msg::Box &b : boxes.shown())
            QCOMPARE(b.text, QStringLiteral("Error No. : 3420\rObject invalid or no longer set."));
    }
    {
        Msg::ScriptGuard boxes;
        QCOMPARE(Trapped::GetStudentItemsBalance(1, QDate(), closed), 0.0);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Error No. : 13\rType mismatch"));
    }
}

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"

void TestErrorBox::keyboardStaysInTheWindow_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing done") << "" << "name";
    // A saved entry locks its boxes: the toolkit takes the focus off the locked box, to nowhere.
    QTest::newRow("entry locked") << "lock" << "search";
    QTest::newRow("another window opened") << "open" << "other";
}

// Once a box is answered, and once its caller has done with the answer, the keyboard is on a control
// of the window that raised it: the one that had it, else the first that can take it; a window the
// caller opened keeps it. The box takes the focus while it is up, as on a display without a window
// manager, where the program itself makes its window the active one again.
void TestErrorBox::keyboardStaysInTheWindow()
{
    QFETCH(QString, after);
    QFETCH(QString, focus);
    KeyboardReturn::install();
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    auto *entry = new QGroupBox(&form);
    auto *name = new QLineEdit(entry);
    name->setObjectName(QStringLiteral("name"));
    auto *search = new QLineEdit(&form);
    search->setObjectName(QStringLiteral("search"));
    search->move(0, 60);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::kWindowWaitMs));
    name->setFocus();
    QPointer<QWidget> other;
    {
        Msg::ScriptGuard g;
        WindowDriver::boxesTakeTheFocus(g);
        Msg::info(QStringLiteral("New Position has been Added."));
        if (after == QLatin1String("lock")) {
            entry->setEnabled(false);
        } else if (after == QLatin1String("open")) {
            other = new QLineEdit;
            other->setObjectName(QStringLiteral("other"));
            other->setAttribute(Qt::WA_DeleteOnClose);
            other->show();
            other->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(other, TestSupport::kWindowWaitMs));
            other->setFocus();
        }
        QCOMPARE(g.shown().size(), 1);
    }
    QTRY_COMPARE(WindowDriver::focusName(), focus);
    if (other)
        other->close();
    WindowDriver::settleClosing();
}
