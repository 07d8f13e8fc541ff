// The search boxes of the program's windows, driven as the office drives them. A text too long for
// any search (10,000 "#", each a set of digits in the pattern), or one holding what bytes of no valid
// UTF-8 became, pasted into a box is refused once, in plain words that name the box, titled with the
// window's caption, the focus goes back to that box and the window's lists keep what they showed. A pattern still being written (a "[" not yet closed) asks
// for nothing: the search waits with a note at the box until the "]" comes. The engine's error never shows.
#include "HostedWindows.h"
#include "SchoolBuilder.h"
#include "SearchClause.h"
#include "SearchTrapped.h"
#include "WindowDriver.h"
#include "ZereZive.h"

#include <QAbstractItemView>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace WindowDriver;

class TestSearchBoxes : public QObject {
    Q_OBJECT
    std::unique_ptr<OpenSchool> school;
    std::unique_ptr<HostedWindows> windows;

    // Opens `window` with its search box `box` empty; the test fails when either is missing.
    QLineEdit *openEmpty(QPointer<QWidget> &w, const QString &window, const QString &box)
    {
        if (!Workspace::hasWindow(window))
            return nullptr;
        w = Workspace::openWindow(window);
        if (!w)
            return nullptr;
        settle();
        auto *b = w->findChild<QLineEdit *>(box);
        if (b) {
            b->clear();
            settle();
        }
        return b;
    }

private slots:
    void initTestCase()
    {
        school = std::make_unique<OpenSchool>();
        school->build()
            .classes({{1, "I"}})
            .sections({{1, "A"}})
            .categories({{1, "General"}})
            .feeHead(1, QStringLiteral("Tuition"), QStringLiteral("Monthly"), SchoolBuilder::everyMonth())
            .route(1, QStringLiteral("Bus 1"), QStringLiteral("Monthly"), SchoolBuilder::everyMonth())
            .feePlan(Record().set("FeesPlanID", 1).set("FeesID", 1).set("FeesName", "Tuition").set("FeesValue", 1000).inClass(1, "I").category(1, "General"))
            .routePlan(Record().set("RoutePlanID", 1).route(1, "Bus 1").set("RouteValue", 300).inClass(1, "I").category(1, "General"))
            .student(Record().set("StudentID", 1).regn("A-1").name("Asha").inClass(1, "I").status("Active").set("ON1", 100));
        windows = std::make_unique<HostedWindows>();
    }
    void cleanupTestCase()
    {
        windows.reset();
        school.reset();
    }
    void tooLongTextIsRefusedInPlainWords_data();
    void tooLongTextIsRefusedInPlainWords();
    void unfinishedPatternWaitsWithANote_data();
    void unfinishedPatternWaitsWithANote();
    void aBoxWithAChooserIsNamedByWhatItSearches_data();
    void aBoxWithAChooserIsNamedByWhatItSearches();
};

void TestSearchBoxes::tooLongTextIsRefusedInPlainWords_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");   // what the box is called on the window

    const auto row = [](const char *window, const char *box, const char *name) {
        QTest::addRow("%s %s", window, box) << QString::fromLatin1(window) << QString::fromLatin1(box) << QString::fromLatin1(name);
    };
    row("frmSessionTransfer", "txtClassName", "From Class");
    row("frmSessionTransfer", "txtSectionName1", "To Section");
    row("frmFees", "txtSearch", "Fees Name");
    row("frmRoute", "txtSearch1", "Frequency");
    row("frmFeesPlan", "txtSearch1", "Class");
    row("frmRoutePlan", "txtSearch4", "Fees Value");
    row("frmClass", "txtSearch", "Find Class");
    row("frmCategory", "txtSearch", "Find Category");
    row("frmAddressBook", "txtSearch1", "Student Name");
    row("frmSearch", "txtSearch2", "Class");
}

void TestSearchBoxes::tooLongTextIsRefusedInPlainWords()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, name);
    Msg::ScriptGuard g;
    QPointer<QWidget> w;
    QLineEdit *b = openEmpty(w, window, box);
    QVERIFY(b);
    g.clear();
    // What the window's lists show before: a refused search leaves them as they were.
    const auto shown = [&w] {
        QStringList rows;
        for (const QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
            if (v->isVisibleTo(w) && v->model())
                rows << QStringLiteral("%1: %2").arg(v->objectName()).arg(v->model()->rowCount());
        for (const ZereZive *grid : w->findChildren<ZereZive *>())
            rows << QStringLiteral("%1: %2").arg(grid->objectName()).arg(grid->Rows());
        return rows;
    };
    // Pasted: the box changes once.
    b->setFocus();
    b->selectAll();
    settle();
    const QStringList before = shown();
    b->insert(QString(10000, QLatin1Char('#')));
    settle();
    QCOMPARE(b->text().size(), 10000);
    QCOMPARE(texts(g).join(QStringLiteral(" | ")), QStringLiteral("The text in \"%1\" is too long or complex for a search.").arg(name));
    QCOMPARE(g.last().title, w->windowTitle());
    QTRY_COMPARE(focusName(), box);
    QCOMPARE(shown(), before);
    // The focus leaves the box and comes back, as it does when the box of the message closes: the
    // same text is not refused again.
    b->clearFocus();
    b->setFocus();
    settle();
    QCOMPARE(g.shown().size(), 1);
    b->clear();
    settle();

    // Bytes pasted that were no valid UTF-8 (they arrive as "\uFFFD"): refused in words that say so.
    g.clear();
    const QStringList cleared = shown();
    b->setFocus();
    b->insert(QStringLiteral("Ra") + QChar(QChar::ReplacementCharacter) + QStringLiteral("[x"));
    settle();
    QCOMPARE(texts(g).join(QStringLiteral(" | ")), SearchClause::brokenTextMessage(name));
    QCOMPARE(shown(), cleared);
    QTRY_COMPARE(focusName(), box);
    b->clear();
    settle();
    w->close();
    settleClosing();
}

// Every search box of the program, with the button that runs its search where typing does not.
void TestSearchBoxes::unfinishedPatternWaitsWithANote_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");

    const auto row = [](const char *window, const char *box, const char *button = "") {
        QTest::addRow("%s %s", window, box) << QString::fromLatin1(window) << QString::fromLatin1(box) << QString::fromLatin1(button);
    };
    row("frmSearch", "txtSearch");
    row("frmSearch", "txtSearch3", "cmdOK");
    row("frmAddressBook", "txtSearch2");
    row("frmClass", "txtSearch");
    row("frmHouse", "txtSearch");
    row("frmActivity", "txtSearch");
    row("frmPosition", "txtSearch");
    row("frmSessionTransfer", "txtClassName");
    row("frmFees", "txtSearch");
    row("frmRoute", "txtSearch1");
    row("frmFeesPlan", "txtSearch2");
    row("frmRoutePlan", "txtSearch1");
    row("frmFeesConcession", "txtSearch", "cmdSearch");
    row("frmFeesRegister", "txtSearch1");
    row("frmClassReport", "txtSearch");
    row("frmFeesSummary", "txtSearch");
    row("frmFeesMonthlySummary", "txtSearch");
    row("frmFeesSummaryDateWise", "txtSearch");
    row("frmFeesHeadWiseConcession", "txtSearch2", "cmdOK");
    row("frmConcessionRegister", "txtSearch");
    row("frmReceiptBook", "txtSearch3", "cmdOK");
    row("frmFeesDayBook", "txtSearch", "cmdOK");
    row("frmBalanceFeesReport", "txtSearch3", "cmdOK");
    row("frmPaymentRegister", "txtStudent1", "cmdOK");
    row("frmSaleRegister", "txtRegnNo", "cmdOK");
    row("frmStudentBalances", "txtHouseName", "cmdOK");
}

void TestSearchBoxes::unfinishedPatternWaitsWithANote()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, button);
    Msg::ScriptGuard g;
    QPointer<QWidget> w;
    QLineEdit *b = openEmpty(w, window, box);
    QVERIFY(b);
    g.clear();
    const auto enter = [&](const QString &text) {
        b->setFocus();
        b->end(false);
        b->insert(text);
        if (!button.isEmpty())
            press(w, button.toLatin1().constData());
        settle();
    };
    enter(QStringLiteral("A["));
    QCOMPARE(texts(g).join(QStringLiteral(" | ")), QString());
    const QLabel *note = unfinishedSearchNote(w);
    QVERIFY(note);
    QCOMPARE(note->text(), unfinishedSearchText());
    // At the box: just below it (or above it at the window's foot), over the box's own width.
    const QRect at = QRect(b->mapTo(w, QPoint()), b->size());
    QVERIFY2(note->geometry().top() == at.bottom() + 1 || note->geometry().bottom() + 1 == at.top(), qPrintable(window));
    QVERIFY(note->geometry().left() < at.right());
    // Closed: the search runs and the note goes.
    enter(QStringLiteral("]"));
    QCOMPARE(b->text(), QStringLiteral("A[]"));
    QCOMPARE(texts(g).join(QStringLiteral(" | ")), QString());
    QVERIFY(!unfinishedSearchNote(w));
    w->close();
    settleClosing();
}

// A box whose column is chosen beside it is called what the clerk searches there, as the list heads that
// column, never by the stored column's name the chooser shows.
void TestSearchBoxes::aBoxWithAChooserIsNamedByWhatItSearches_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("name");
    QTest::newRow("subjects") << "frmActivity" << "txtSearch" << "cboSearch" << 0 << "Subject";
    QTest::newRow("activities") << "frmActivity" << "txtSearch" << "cboSearch" << 1 << "Activity";
}

void TestSearchBoxes::aBoxWithAChooserIsNamedByWhatItSearches()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, chooser);
    QFETCH(int, choice);
    QFETCH(QString, name);
    Msg::ScriptGuard g;
    QPointer<QWidget> w;
    QLineEdit *b = openEmpty(w, window, box);
    QVERIFY(b);
    auto *c = w->findChild<QComboBox *>(chooser);
    QVERIFY(c);
    c->setFocus();
    for (int i = 0; i < choice; ++i)
        QTest::keyClick(c, Qt::Key_Down);
    QCOMPARE(c->currentIndex(), choice);
    g.clear();
    b->setFocus();
    b->insert(QStringLiteral("Ra") + QChar(QChar::ReplacementCharacter));
    settle();
    QCOMPARE(texts(g).join(QStringLiteral(" | ")), SearchClause::brokenTextMessage(name));
    b->clear();
    settle();
    w->close();
    settleClosing();
}

QTEST_MAIN(TestSearchBoxes)
#include "tst_search_boxes.moc"
