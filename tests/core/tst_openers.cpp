// The record openers: rights, the request each window is opened on and the program-wide state
// they leave, one instance per receipt window (re-pointed on a second open), a new student window
// per call, one ledger window moved from student to student.
#include "AppState.h"
#include "RecordOpeners.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Stands in for a receipt window: takes the receipt it is opened on, may hold an entry.
class FakeReceipt : public QWidget, public EntryWindow, public RecordWindow {
public:
    FakeReceipt() { ++made; }
    bool hasEntryInProgress() const override { return dirty; }
    void openRecord(const RecordRequest &r) override
    {
        voucher = r.id;
        kinds << int(r.kind);
    }
    qint64 voucher = 0;
    QList<int> kinds;
    bool dirty = false;
    static inline int made = 0;
};

class FakeStudent : public QWidget, public RecordWindow {
public:
    void openRecord(const RecordRequest &r) override
    {
        student = r.id;
        kind = int(r.kind);
    }
    qint64 student = 0;
    int kind = -1;
};

class TestOpeners : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiptGoesToItsWindow_data();
    void receiptGoesToItsWindow();
    void secondOpenRepointsTheWindow();
    void viewRightAndMissingReceipt();
    void studentWindows();
    void studentLedger();
    void windowsNotThereYet();
    void commandWindowReceivesTheReceipt();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

void TestOpeners::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    m_prog->openCompany();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    Database &db = App::CompanyDatabase();
    db.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, ReceiptNo, OT1) VALUES (1, 1, NULL), (2, 2, 'Misc'), (3, 3, 'misc'), (40000, 4, '')"));
    db.exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName, FName, ClassName) VALUES (5, 'A-5', 'Asha', 'Ravi', 'II'), "
                           "(40001, NULL, 'Noor', NULL, NULL)"));
    FakeReceipt::made = 0;
    using Workspace::Reuse;
    Workspace::registerWindow({"frmFeesTransactionModify", "The receipt modification window", Reuse::Single, [] { return new FakeReceipt; }});
    Workspace::registerWindow({"frmMiscFeesReceipt", "The miscellaneous receipt window", Reuse::Single, [] { return new FakeReceipt; }});
    Workspace::registerWindow({"frmStudent", "The student window", Reuse::NewForEachRecord, [] { return new FakeStudent; }});
    Workspace::registerWindow({"frmStudentLedger", "The student ledger", Reuse::Single, [] { return new FakeStudent; }});
}

void TestOpeners::cleanup()
{
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    Workspace::clearWindows();
    m_prog.reset();
}

void TestOpeners::receiptGoesToItsWindow_data()
{
    QTest::addColumn<qint64>("voucher");
    QTest::addColumn<QString>("window");
    QTest::newRow("ordinary, OT1 Null") << qint64(1) << "frmFeesTransactionModify";
    QTest::newRow("miscellaneous") << qint64(2) << "frmMiscFeesReceipt";
    QTest::newRow("misc in other case is ordinary") << qint64(3) << "frmFeesTransactionModify";
    QTest::newRow("id beyond 16 bits") << qint64(40000) << "frmFeesTransactionModify";
}

void TestOpeners::receiptGoesToItsWindow()
{
    QFETCH(qint64, voucher);
    QFETCH(QString, window);
    Msg::ScriptGuard boxes;
    OpenVoucherForModify(voucher);
    auto *w = dynamic_cast<FakeReceipt *>(Workspace::openInstance(window));
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->voucher, voucher);
    QCOMPARE(w->kinds, QList<int>{int(RecordRequest::Kind::Receipt)});
    QCOMPARE(FakeReceipt::made, 1);   // only the window of its kind
    QVERIFY(boxes.shown().isEmpty());
}

void TestOpeners::secondOpenRepointsTheWindow()
{
    Msg::ScriptGuard boxes;
    OpenVoucherForModify(1);
    auto *w = dynamic_cast<FakeReceipt *>(Workspace::openInstance("frmFeesTransactionModify"));
    OpenVoucherForModify(3);
    QCOMPARE(FakeReceipt::made, 1);
    QCOMPARE(w->voucher, qint64(3));
    QVERIFY(boxes.shown().isEmpty());
    // Unsaved changes: asked first; No keeps the receipt on screen.
    w->dirty = true;
    boxes.answer(QMessageBox::No);
    OpenVoucherForModify(40000);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Question));
    QCOMPARE(w->voucher, qint64(3));
    OpenVoucherForModify(40000);   // Yes
    QCOMPARE(w->voucher, qint64(40000));
    // Once closed, the next open makes the window anew.
    delete w;
    OpenVoucherForModify(1);
    QCOMPARE(FakeReceipt::made, 2);
}

void TestOpeners::viewRightAndMissingReceipt()
{
    Msg::ScriptGuard boxes;
    App::CompanyDatabase().exec(QStringLiteral(
        "INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES ('Clerk','Fees','Y','Y','Y','N','Y')"));
    App::CurrentUserPosition = QStringLiteral("Clerk");
    OpenVoucherForModify(1);
    QVERIFY(!Workspace::openInstance("frmFeesTransactionModify"));
    App::CurrentUserPosition = QStringLiteral("Head");   // no rows at all: allowed
    OpenVoucherForModify(99);
    QVERIFY(!Workspace::openInstance("frmFeesTransactionModify"));
    OpenVoucherForModify(1);
    QVERIFY(Workspace::openInstance("frmFeesTransactionModify"));
    QVERIFY(boxes.shown().isEmpty());
}

void TestOpeners::studentWindows()
{
    Msg::ScriptGuard boxes;
    OpenStudentForEdit(5);
    OpenStudentForEdit(40001);
    OpenStudentForEdit(77);   // no such student: nothing
    QList<FakeStudent *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = dynamic_cast<FakeStudent *>(w))
            open << s;
    QCOMPARE(open.size(), 2);
    QList<qint64> ids;
    for (FakeStudent *s : open) {
        ids << s->student;
        QCOMPARE(s->kind, int(RecordRequest::Kind::Student));
    }
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<qint64>({5, 40001}));
    QVERIFY(boxes.shown().isEmpty());
}

void TestOpeners::studentLedger()
{
    Msg::ScriptGuard boxes;
    OpenStudentLedger(5);
    auto *w = dynamic_cast<FakeStudent *>(Workspace::openInstance("frmStudentLedger"));
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->kind, int(RecordRequest::Kind::Ledger));
    QCOMPARE(w->student, qint64(5));
    // The same window is moved to the next student.
    OpenStudentLedger(40001);
    QCOMPARE(Workspace::openInstance("frmStudentLedger"), w);
    QCOMPARE(w->student, qint64(40001));
    QVERIFY(boxes.shown().isEmpty());
    // A student that does not exist: the box, and the window stays on its student.
    OpenStudentLedger(12);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Error No. : 3021\rNo current record."));
    QCOMPARE(w->student, qint64(40001));
}

void TestOpeners::windowsNotThereYet()
{
    Workspace::clearWindows();
    Msg::ScriptGuard boxes;
    OpenVoucherForModify(2);
    OpenStudentForEdit(5);
    OpenStudentLedger(5);
    QCOMPARE(boxes.shown().size(), 3);
    for (const Msg::Box &b : boxes.shown())
        QVERIFY(b.text.contains("not part of this version"));
}

// The miscellaneous receipt window that a command opened is the one a stored miscellaneous
// receipt opens in: it receives the receipt and is not hosted twice.
void TestOpeners::commandWindowReceivesTheReceipt()
{
    Msg::ScriptGuard boxes;
    int hosted = 0;
    Workspace::setChildHost([&](QWidget *w) {
        ++hosted;
        w->show();
    });
    auto *byCommand = dynamic_cast<FakeReceipt *>(Workspace::openWindow("frmMiscFeesReceipt"));
    QVERIFY(byCommand);
    QCOMPARE(hosted, 1);
    OpenVoucherForModify(2);
    QCOMPARE(hosted, 1);
    QCOMPARE(byCommand->voucher, qint64(2));
    QCOMPARE(Workspace::openInstance("frmMiscFeesReceipt"), byCommand);
    OpenVoucherForModify(1);   // an ordinary receipt: a new window, hosted once
    QCOMPARE(hosted, 2);
    QCOMPARE(FakeReceipt::made, 2);
    Workspace::setChildHost(nullptr);
    QVERIFY(boxes.shown().isEmpty());
}

QTEST_MAIN(TestOpeners)
#include "tst_openers.moc"
