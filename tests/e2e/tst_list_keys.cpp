// The lists of the program driven by keys in the main window, as the office drives them: OK, Tab into the
// list, the arrow keys. After each key the row shown selected is the current row, and Return opens that
// very row: never a receipt, a voucher or a ledger other than the one the clerk sees marked. A click on a
// row and then the keys again keep it so. And the day book's Summary starts by its key wherever the
// keyboard is in the window.
#include "HostedWindows.h"
#include "WindowWait.h"
#include "MdiMain.h"
#include "ReportHandOff.h"
#include "ReportWindowFrame.h"
#include "WindowDriver.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace WindowDriver;

namespace {
// Stands in for the window a row opens: it keeps the record it was asked to show.
class OpenedRecord : public QWidget, public RecordWindow {
public:
    static inline qint64 lastId = 0;
    static inline int opened = 0;
    void openRecord(const RecordRequest &request) override
    {
        lastId = request.id;
        ++opened;
        close();
    }
};

void standIn(const QString &key)
{
    Workspace::registerWindow({key, key, Workspace::Reuse::NewEachTime, [] {
                                   auto *w = new OpenedRecord;
                                   w->setAttribute(Qt::WA_DeleteOnClose);
                                   return static_cast<QWidget *>(w);
                               }});
}

// What the list says of its marked row: the selected rows, the current row and its column.
struct Marked {
    QList<int> selected;
    int current = -1;
    bool currentShown = false;
};
Marked marked(const QTreeView *list)
{
    Marked m;
    for (const QModelIndex &i : list->selectionModel()->selectedRows())
        m.selected << i.row();
    m.current = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    m.currentShown = list->currentIndex().isValid() && !list->isColumnHidden(list->currentIndex().column());
    return m;
}
} // namespace

class TestListKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoCompany> school;
    QPointer<MdiMain> main;
    int viewers = 0;

private slots:
    void initTestCase()
    {
        school = std::make_unique<DemoCompany>(60, 7);
        Workspace::clearWindows();
        registerProgramWindows();
        for (const char *key : {"frmFeesTransactionModify", "frmMiscFeesReceipt", "frmStudentLedger"})
            standIn(QString::fromLatin1(key));
        Reports::setViewerOpener([this] { ++viewers; });
        main = new MdiMain;
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, TestSupport::kWindowWaitMs));
        settleClosing();
    }
    void cleanupTestCase()
    {
        Reports::setViewerOpener({});
        closeEveryWindow();
        delete main.data();
        settleClosing();
        Workspace::clearWindows();
        school.reset();
    }
    void theMarkedRowIsTheRowThatOpens_data();
    void theMarkedRowIsTheRowThatOpens();
    void summaryStartsByItsKey_data();
    void summaryStartsByItsKey();
};

void TestListKeys::theMarkedRowIsTheRowThatOpens_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("request");   // -1: opened plainly, else a RecordRequest::Kind
    QTest::addColumn<bool>("opens");    // Return opens a window on the row's record

    QTest::newRow("receipt book") << "frmReceiptBook" << -1 << true;
    QTest::newRow("fees register") << "frmFeesRegister" << -1 << true;
    QTest::newRow("fees day book") << "frmFeesDayBook" << -1 << true;
    QTest::newRow("payment register") << "frmPaymentRegister" << int(RecordRequest::Kind::PaymentRegister) << false;
    QTest::newRow("receipt register") << "frmPaymentRegister" << int(RecordRequest::Kind::ReceiptRegister) << false;
    QTest::newRow("student balances") << "frmStudentBalances" << -1 << true;
}

void TestListKeys::theMarkedRowIsTheRowThatOpens()
{
    QFETCH(QString, window);
    QFETCH(int, request);
    QFETCH(bool, opens);
    Msg::ScriptGuard boxes;
    QPointer<QWidget> w = request < 0 ? Workspace::openWindow(window)
                                      : Workspace::openWindow(window, {RecordRequest::Kind(request), 0});
    QVERIFY(w);
    settle();
    // The whole year, so that the list has rows to walk.
    if (auto *from = w->findChild<QDateEdit *>(QStringLiteral("dtpFromDate")))
        from->setDate(QDate(2000, 1, 1));
    if (auto *to = w->findChild<QDateEdit *>(QStringLiteral("dtpToDate")))
        to->setDate(QDate(2100, 1, 1));
    auto *lv1 = w->findChild<QTreeView *>(QStringLiteral("lv1"));
    QVERIFY(lv1);

    // OK by the keyboard, then Tab into the list.
    QWidget *ok = w->findChild<QWidget *>(QStringLiteral("cmdOK"));
    QVERIFY(ok);
    ok->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focusName(), QStringLiteral("cmdOK"));
    key(Qt::Key_Return);
    QVERIFY2(lv1->model()->rowCount() >= 5, qPrintable(QString::number(lv1->model()->rowCount())));
    QCOMPARE(texts(boxes), QStringList());
    key(Qt::Key_Tab);
    QTRY_COMPARE(focusName(), QStringLiteral("lv1"));

    const auto checkMarked = [&](int row, const char *step) {
        const Marked m = marked(lv1);
        QVERIFY2(m.current == row, step);
        QVERIFY2(m.selected == QList<int>{m.current}, step);
        QVERIFY2(m.currentShown, step);
    };
    checkMarked(0, "the list reached by Tab");
    for (int row = 1; row <= 3; ++row) {
        key(Qt::Key_Down);
        checkMarked(row, "after Down");
    }
    key(Qt::Key_Up);
    checkMarked(2, "after Up");

    // A click on a row, then the keys again.
    int shownColumn = 0;
    while (lv1->isColumnHidden(shownColumn))
        ++shownColumn;
    const QRect r = lv1->visualRect(lv1->model()->index(1, shownColumn));
    QVERIFY2(lv1->viewport()->rect().contains(r.center()), qPrintable(QStringLiteral("%1,%2").arg(r.center().x()).arg(r.center().y())));
    QTest::mouseClick(lv1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    settle();
    checkMarked(1, "after a click");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    checkMarked(3, "after a click and Down twice");

    // Return acts on the row shown selected.
    const qint64 shown = ReportWindowFrame::rowId(lv1, marked(lv1).selected.value(0, -1)).toLongLong();
    QVERIFY(shown > 0);
    QCOMPARE(ReportWindowFrame::currentRecord(lv1), shown);
    const int openedBefore = OpenedRecord::opened;
    OpenedRecord::lastId = 0;
    lv1->setFocus();
    QTRY_COMPARE(focusName(), QStringLiteral("lv1"));
    key(Qt::Key_Return);
    if (opens) {
        QTRY_COMPARE(OpenedRecord::opened, openedBefore + 1);
        QCOMPARE(OpenedRecord::lastId, shown);
    }
    QCOMPARE(texts(boxes), QStringList());
    if (w)
        w->close();
    settleClosing();
}

void TestListKeys::summaryStartsByItsKey_data()
{
    QTest::addColumn<QString>("place");   // where the keyboard is when Alt+S is pressed; empty: where OK's task left it
    QTest::addColumn<bool>("plain");      // the plain day book listed (the summary offered), else with student detail
    for (const bool plain : {true, false})
        for (const char *place : {"", "cmdOK", "lv1", "txtSearch", "dtpFromDate", "chkStudentDetails"})
            QTest::addRow("%s, %s", plain ? "plain" : "student detail", *place ? place : "where OK left it")
                << QString::fromLatin1(place) << plain;
}

void TestListKeys::summaryStartsByItsKey()
{
    // Alt+S in the day book, in the main window: wherever the keyboard is, the summary of the plain list shown
    // starts, and nothing else (each press is told apart: the report asked for is forgotten before it). With
    // student detail listed the summary is not offered, and Alt+S starts nothing.
    QFETCH(QString, place);
    QFETCH(bool, plain);
    Msg::ScriptGuard boxes;
    QPointer<QWidget> w = Workspace::openWindow(QStringLiteral("frmFeesDayBook"));
    QVERIFY(w);
    settle();
    auto *details = w->findChild<QCheckBox *>(QStringLiteral("chkStudentDetails"));
    QVERIFY(details);
    details->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focusName(), QStringLiteral("chkStudentDetails"));
    if (details->isChecked() == plain)
        key(Qt::Key_Space);
    QCOMPARE(details->isChecked(), !plain);
    key(Qt::Key_O, Qt::AltModifier);
    auto *lv1 = w->findChild<QTreeView *>(QStringLiteral("lv1"));
    QTRY_VERIFY(lv1->model()->rowCount() > 1);
    if (!place.isEmpty()) {
        QWidget *at = w->findChild<QWidget *>(place);
        QVERIFY(at);
        at->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusName(), place);
    } else {
        QVERIFY2(w->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));
    }
    App::ReportCode = NoReport;
    const int before = viewers;
    key(Qt::Key_S, Qt::AltModifier);
    if (plain) {
        QTRY_COMPARE(viewers, before + 1);
        QCOMPARE(App::ReportCode, rptFeesSummary);
    } else {
        settleClosing();
        QCOMPARE(viewers, before);
        QCOMPARE(App::ReportCode, NoReport);
    }
    QCOMPARE(texts(boxes), QStringList());
    if (w)
        w->close();
    settleClosing();
}

QTEST_MAIN(TestListKeys)
#include "tst_list_keys.moc"
