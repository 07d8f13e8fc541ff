// The record openers: rights, the hand-over through the program-wide state, one instance per
// receipt window (re-pointed on a second open), a new student window per call, the ledger boxes.
#include "AppState.h"
#include "RecordOpeners.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Stands in for a receipt window: reads the hand-over when it is made, as the real ones do.
class FakeReceipt : public QWidget, public RecordWindow {
public:
    FakeReceipt() : voucher(App::VoucherToModify), editFlagAtLoad(App::EditFlag) { ++made; }
    bool hasUnsavedChanges() const override { return dirty; }
    void openRecord(qint64 id) override { voucher = id; }
    qint64 voucher;
    int editFlagAtLoad;
    bool dirty = false;
    static inline int made = 0;
};

class FakeStudent : public QWidget {
public:
    FakeStudent() : student(App::StudentToEdit), editFlagAtLoad(App::EditFlag) {}
    qint64 student;
    int editFlagAtLoad;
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
    void factoryMayHandBackAnOpenWindow();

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
    RecordOpeners::registerWindow("frmFeesTransactionModify", [] { return new FakeReceipt; });
    RecordOpeners::registerWindow("frmMiscFeesReceipt", [] { return new FakeReceipt; });
    RecordOpeners::registerWindow("frmStudent", [] { return new FakeStudent; });
    RecordOpeners::registerWindow("frmStudentLedger", [] {
        auto *w = new QWidget;
        for (const char *n : {"txtStudentID", "txtRegnNo", "txtStudent1", "txtStudent2", "txtStudent3"})
            (new QLineEdit(w))->setObjectName(QLatin1String(n));
        return w;
    });
}

void TestOpeners::cleanup()
{
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    RecordOpeners::clear();
    m_prog.reset();
}

void TestOpeners::receiptGoesToItsWindow_data()
{
    QTest::addColumn<qint64>("voucher");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("editFlag");
    QTest::newRow("ordinary, OT1 Null") << qint64(1) << "frmFeesTransactionModify" << 0;
    QTest::newRow("miscellaneous") << qint64(2) << "frmMiscFeesReceipt" << 1;
    QTest::newRow("misc in other case is ordinary") << qint64(3) << "frmFeesTransactionModify" << 0;
    QTest::newRow("id beyond 16 bits") << qint64(40000) << "frmFeesTransactionModify" << 0;
}

void TestOpeners::receiptGoesToItsWindow()
{
    QFETCH(qint64, voucher);
    QFETCH(QString, window);
    QFETCH(int, editFlag);
    Msg::ScriptGuard boxes;
    OpenVoucherForModify(voucher);
    auto *w = dynamic_cast<FakeReceipt *>(RecordOpeners::openInstance(window));
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->voucher, voucher);
    QCOMPARE(w->editFlagAtLoad, editFlag);
    QCOMPARE(App::VoucherToModify, voucher);
    QCOMPARE(App::EditFlag, 0);   // spent at once
    QVERIFY(boxes.shown().isEmpty());
}

void TestOpeners::secondOpenRepointsTheWindow()
{
    Msg::ScriptGuard boxes;
    OpenVoucherForModify(1);
    auto *w = dynamic_cast<FakeReceipt *>(RecordOpeners::openInstance("frmFeesTransactionModify"));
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
    QCOMPARE(App::VoucherToModify, qint64(40000));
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
    QVERIFY(!RecordOpeners::openInstance("frmFeesTransactionModify"));
    App::CurrentUserPosition = QStringLiteral("Head");   // no rows at all: allowed
    OpenVoucherForModify(99);
    QVERIFY(!RecordOpeners::openInstance("frmFeesTransactionModify"));
    OpenVoucherForModify(1);
    QVERIFY(RecordOpeners::openInstance("frmFeesTransactionModify"));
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
        QCOMPARE(s->editFlagAtLoad, 1);
    }
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<qint64>({5, 40001}));
    QCOMPARE(App::EditFlag, 0);
    QVERIFY(boxes.shown().isEmpty());
}

void TestOpeners::studentLedger()
{
    Msg::ScriptGuard boxes;
    OpenStudentLedger(5);
    QWidget *w = RecordOpeners::openInstance("frmStudentLedger");
    QVERIFY(w && w->isVisible());
    auto text = [&](const char *n) { return w->findChild<QLineEdit *>(QLatin1String(n))->text(); };
    QCOMPARE(text("txtStudentID"), QStringLiteral("5"));
    QCOMPARE(text("txtRegnNo"), QStringLiteral("A-5"));
    QCOMPARE(text("txtStudent1"), QStringLiteral("Asha"));
    QCOMPARE(text("txtStudent2"), QStringLiteral("Ravi"));
    QCOMPARE(text("txtStudent3"), QStringLiteral("II"));
    // Empty fields are written as empty text; the same window shows the next student.
    OpenStudentLedger(40001);
    QCOMPARE(RecordOpeners::openInstance("frmStudentLedger"), w);
    QCOMPARE(text("txtStudentID"), QStringLiteral("40001"));
    QCOMPARE(text("txtRegnNo"), QString());
    QCOMPARE(text("txtStudent1"), QStringLiteral("Noor"));
    QVERIFY(boxes.shown().isEmpty());
    OpenStudentLedger(12);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Error No. : 3021\rNo current record."));
    QCOMPARE(text("txtStudentID"), QStringLiteral("40001"));
}

void TestOpeners::windowsNotThereYet()
{
    RecordOpeners::clear();
    Msg::ScriptGuard boxes;
    OpenVoucherForModify(2);
    OpenStudentForEdit(5);
    OpenStudentLedger(5);
    QCOMPARE(boxes.shown().size(), 3);
    for (const Msg::Box &b : boxes.shown())
        QVERIFY(b.text.contains("not part of this version"));
    QCOMPARE(App::EditFlag, 0);
}

// A window that a command opened first: the factory hands it back and it is not hosted twice.
void TestOpeners::factoryMayHandBackAnOpenWindow()
{
    Msg::ScriptGuard boxes;
    int hosted = 0;
    Workspace::setChildHost([&](QWidget *w) {
        ++hosted;
        w->show();
    });
    auto *byCommand = new FakeReceipt;
    byCommand->show();
    RecordOpeners::registerWindow("frmMiscFeesReceipt", [&]() -> QWidget * {
        byCommand->openRecord(App::VoucherToModify);
        return byCommand;
    });
    OpenVoucherForModify(2);
    QCOMPARE(hosted, 0);
    QCOMPARE(byCommand->voucher, qint64(2));
    QCOMPARE(RecordOpeners::openInstance("frmMiscFeesReceipt"), byCommand);
    OpenVoucherForModify(1);   // an ordinary receipt: a new window, hosted once
    QCOMPARE(hosted, 1);
    Workspace::setChildHost(nullptr);
}

QTEST_MAIN(TestOpeners)
#include "tst_openers.moc"
