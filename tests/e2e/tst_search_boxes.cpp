// The search boxes of the program's windows that take long texts, driven as the office drives them:
// a text too long for any search (10,000 "#", each a set of digits in the pattern) pasted into a box
// is refused once, in plain words, titled with the window's caption, and the focus goes back to that
// box; the engine's error never shows.
#include "AppState.h"
#include "ProgramWindows.h"
#include "SchoolBuilder.h"
#include "SearchClause.h"
#include "TestWorkspace.h"
#include "WindowDriver.h"
#include "Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace WindowDriver;

class TestSearchBoxes : public QObject {
    Q_OBJECT
    std::unique_ptr<OpenSchool> school;
    std::unique_ptr<TestWorkspace> area;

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
        Workspace::clearWindows();
        registerProgramWindows();
        area = std::make_unique<TestWorkspace>();
        area->hostChildren();
        area->show();
    }
    void cleanupTestCase()
    {
        area.reset();
        Workspace::clearWindows();
        school.reset();
    }
    void tooLongTextIsRefusedInPlainWords_data();
    void tooLongTextIsRefusedInPlainWords();
};

void TestSearchBoxes::tooLongTextIsRefusedInPlainWords_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");

    const auto row = [](const char *window, const char *box) {
        QTest::addRow("%s %s", window, box) << QString::fromLatin1(window) << QString::fromLatin1(box);
    };
    row("frmSessionTransfer", "txtClassName");
    row("frmSessionTransfer", "txtSectionName1");
    row("frmFees", "txtSearch");
    row("frmRoute", "txtSearch1");
    row("frmFeesPlan", "txtSearch1");
    row("frmRoutePlan", "txtSearch4");
    row("frmClass", "txtSearch");
    row("frmCategory", "txtSearch");
    row("frmAddressBook", "txtSearch1");
    row("frmSearch", "txtSearch2");
}

void TestSearchBoxes::tooLongTextIsRefusedInPlainWords()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QVERIFY(Workspace::hasWindow(window));
    Msg::ScriptGuard g;
    QPointer<QWidget> w = Workspace::openWindow(window);
    QVERIFY(w);
    settle();
    auto *b = w->findChild<QLineEdit *>(box);
    QVERIFY(b);
    g.clear();
    // Pasted: the box changes once.
    b->setFocus();
    b->selectAll();
    b->insert(QString(10000, QLatin1Char('#')));
    settle();
    QCOMPARE(b->text().size(), 10000);
    QCOMPARE(texts(g).join(QStringLiteral(" | ")), SearchClause::tooLongMessage());
    QCOMPARE(g.last().title, w->windowTitle());
    QCOMPARE(focusName(), box);
    // The focus leaves the box and comes back, as it does when the box of the message closes: the
    // same text is not refused again.
    b->clearFocus();
    b->setFocus();
    settle();
    QCOMPARE(g.shown().size(), 1);
    w->close();
    settleClosing();
}

QTEST_MAIN(TestSearchBoxes)
#include "tst_search_boxes.moc"
