// A report that needs a choice says which one is missing when Print is pressed without it, in a box
// titled with the window's caption, and puts the focus on the list to choose from: no empty workbook
// written, no report that does nothing. Once chosen, Print works without a word.
#include "HostedWindows.h"
#include "ReportHandOff.h"
#include "WindowDriver.h"
#include "export/SpreadsheetExport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace WindowDriver;

namespace {
void closePopups()
{
    while (QWidget *p = QApplication::activePopupWidget())
        p->close();
    settle();
}
} // namespace

class TestMissingChoice : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoCompany> school;
    std::unique_ptr<HostedWindows> windows;
    QTemporaryDir exports;
    int viewerShown = 0;

    int workbooks() const { return int(QDir(exports.path()).entryList(QDir::Files).size()); }

private slots:
    void initTestCase()
    {
        school = std::make_unique<DemoCompany>(40, 5);
        SpreadsheetExport::setFolder(exports.path());
        SpreadsheetExport::setOpener([](const QString &) { return true; });
        Reports::setViewerOpener([this] { ++viewerShown; });
        windows = std::make_unique<HostedWindows>();
    }
    void cleanupTestCase()
    {
        windows.reset();
        SpreadsheetExport::setOpener({});
        SpreadsheetExport::setFolder(QString());
        Reports::setViewerOpener({});
        school.reset();
    }
    void printNamesTheMissingChoice_data();
    void printNamesTheMissingChoice();
};

void TestMissingChoice::printNamesTheMissingChoice_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("chosen");   // lists chosen before Print
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("list");         // the list that then has the focus
    QTest::addColumn<QStringList>("all");      // every list to choose from

    const QStringList receivable{"cboClassName", "cboCategoryName"};
    QTest::newRow("yearly receivable, nothing chosen")
        << "frmFeesReceivable" << QStringList() << "Please select a Class." << "cboClassName" << receivable;
    QTest::newRow("yearly receivable, class only")
        << "frmFeesReceivable" << QStringList{"cboClassName"} << "Please select a Category." << "cboCategoryName" << receivable;
    QTest::newRow("category details, nothing chosen")
        << "frmFeesCategoryWiseDetails" << QStringList() << "Please select a Category." << "cboCategoryName"
        << QStringList{"cboCategoryName"};
}

void TestMissingChoice::printNamesTheMissingChoice()
{
    QFETCH(QString, window);
    QFETCH(QStringList, chosen);
    QFETCH(QString, message);
    QFETCH(QString, list);
    QFETCH(QStringList, all);
    Msg::ScriptGuard g;
    QPointer<QWidget> w = Workspace::openWindow(window);
    QVERIFY(w);
    settle();
    const auto combo = [&](const QString &name) { return w->findChild<QComboBox *>(name); };
    for (const QString &name : all) {
        QVERIFY(combo(name));
        combo(name)->setCurrentIndex(chosen.contains(name) ? 0 : -1);
    }
    closePopups();   // a list dropped open as the window came up
    g.clear();
    const int workbooksBefore = workbooks(), viewerBefore = viewerShown;
    press(w, "cmdPrint");
    settle();
    QCOMPARE(texts(g), QStringList{message});
    QCOMPARE(g.last().title, w->windowTitle());
    QTRY_COMPARE(focusName(), list);
    QCOMPARE(workbooks(), workbooksBefore);
    QCOMPARE(viewerShown, viewerBefore);

    // Everything chosen: listed and printed without a word.
    for (const QString &name : all)
        combo(name)->setCurrentIndex(0);
    closePopups();
    g.clear();
    press(w, "cmdOK");
    settle();
    press(w, "cmdPrint");
    settle();
    QCOMPARE(texts(g), QStringList());
    QCOMPARE(workbooks() + viewerShown, workbooksBefore + viewerBefore + 1);
    w->close();
    settleClosing();
}

QTEST_MAIN(TestMissingChoice)
#include "tst_missing_choice.moc"
