// Opening a window is no save: while the check of the school made after sign-in still holds the saves back
// (the gate of the school's connection closed), the receipt window, the four dues windows and the windows of the
// student accounts open at once, with no box, and write nothing into the school's database. A receipt typed at
// once after the opening reaches the window key by key, in order. And the school's database carries every lookup index from the
// start, so that nothing is left for a window to make.
#include "BoxesShown.h"
#include "HostedWindows.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "Messages.h"
#include "NextNumber.h"
#include "Schema.h"
#include "WindowDriver.h"
#include "WriteGate.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <atomic>

using namespace WindowDriver;

namespace {
// The school's file as it stands: its size and the moment it was last written.
QString fileStamp(const QString &file)
{
    const QFileInfo fi(file);
    return QStringLiteral("%1 %2").arg(fi.size()).arg(fi.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

// The saves held back as by the check after sign-in: saves wait, and every save that comes to wait is counted
// and given up at once (as a clerk's Cancel would).
struct SavesHeld {
    int reached = 0;
    SavesHeld()
    {
        SaveState &saves = *App::CompanyDatabase().saves();
        saves.setWaiter([this](const std::function<void(const std::function<bool()> &)> &) {
            ++reached;
            return false;
        });
        saves.set(SaveState::Saves::Wait, 3050, QStringLiteral("The check of the school's database made after sign-in is under way."));
    }
    ~SavesHeld()
    {
        SaveState &saves = *App::CompanyDatabase().saves();
        saves.set(SaveState::Saves::Go);
        saves.setWaiter({});
    }
};
} // namespace

class TestWindowOpening : public QObject {
    Q_OBJECT
private slots:
    // The program gives the keyboard back to its window once a box is gone.
    void initTestCase() { KeyboardReturn::install(); }
    void init() { LongTask::setTiming(0, 1); }
    void aWindowOpensWithoutWriting_data();
    void aWindowOpensWithoutWriting();
    void aReceiptTypedAtOnceReachesTheWindowInOrder_data();
    void aReceiptTypedAtOnceReachesTheWindowInOrder();
};

void TestWindowOpening::aWindowOpensWithoutWriting_data()
{
    QTest::addColumn<QString>("window");
    // The window reads its list as a work as it opens: the work's box may show (at once in these tests).
    QTest::addColumn<bool>("readsAsAWork");
    QTest::newRow("Fees Receipt (F5)") << "frmFeesTransaction" << false;
    QTest::newRow("Fees Dues - Class Wise") << "frmFeesDues" << false;
    QTest::newRow("Defaulters List") << "frmDefaultersList" << false;
    QTest::newRow("Yearly Receivable") << "frmFeesReceivable" << false;
    QTest::newRow("Balance Fees Report") << "frmBalanceFeesReport" << false;
    QTest::newRow("Items") << "frmItems" << false;
    QTest::newRow("Materials Issue") << "frmSale1" << false;
    QTest::newRow("Student Balance Report") << "frmStudentBalances" << true;
}

void TestWindowOpening::aWindowOpensWithoutWriting()
{
    QFETCH(QString, window);
    QFETCH(bool, readsAsAWork);
    DemoCompany school(40, 7);
    // A school made by the program has every lookup index: nothing is left for a window to make.
    QCOMPARE(Schema::missingLookupIndexes(App::CompanyDatabase()), QStringList());
    HostedWindows windows;
    Msg::ScriptGuard boxes;
    BoxesShown progress;
    const QString file = App::CompanyDatabase().fileName();
    const QString before = fileStamp(file);
    const quint64 changesBefore = App::CompanyDatabase().changeCount();
    SavesHeld held;
    QPointer<QWidget> w = Workspace::openWindow(window);
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    settle();
    QCOMPARE(held.reached, 0);
    QCOMPARE(texts(boxes), QStringList());
    QVERIFY2(readsAsAWork || progress.count == 0, "a box came up as the window opened");
    QCOMPARE(App::CompanyDatabase().changeCount(), changesBefore);
    QCOMPARE(fileStamp(file), before);
}

void TestWindowOpening::aReceiptTypedAtOnceReachesTheWindowInOrder_data()
{
    QTest::addColumn<bool>("heldByAWork");   // typed while a work ran, so handed on in one batch once it ended
    QTest::newRow("typed as the window opens") << false;
    QTest::newRow("typed while a work ran") << true;
}

// F5 and then, as the clerk types on, Return (Add), Return past the date, Return past the receipt number, the
// admission number and Return: the student is found and the receipt number stays as proposed. Keys typed while
// a work ran reach the window together once it has ended; each Return has moved on before the next key comes.
void TestWindowOpening::aReceiptTypedAtOnceReachesTheWindowInOrder()
{
    QFETCH(bool, heldByAWork);
    DemoCompany school(40, 7);
    HostedWindows windows;
    Msg::ScriptGuard boxes;
    const Row student = *App::CompanyDatabase().first(
        QStringLiteral("SELECT StudentID, RegnNo FROM Student WHERE OT1 <> 'Discontinued' ORDER BY StudentID LIMIT 1"));
    SavesHeld held;
    QPointer<QWidget> w = Workspace::openWindow(QStringLiteral("frmFeesTransaction"));
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    const auto typeTheReceipt = [&] {
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return})
            key(k);
        type(student.text(QStringLiteral("RegnNo")));
        key(Qt::Key_Return);
    };
    if (heldByAWork) {
        std::atomic<bool> typed{false};
        whenUp(QStringLiteral("progressWindow"), [&](QWidget *) {
            typeTheReceipt();
            typed = true;
            typed.notify_all();
        });
        QVERIFY(LongTask::run(w, QStringLiteral("Test"), QStringLiteral("Working..."), [&typed](TaskControl &) { typed.wait(false); }));
    } else {
        BoxesShown progress;
        typeTheReceipt();
        QVERIFY2(progress.count == 0, "a box came up");
    }
    auto *receiptNo = w->findChild<QLineEdit *>(QStringLiteral("txtReceiptNo"));
    auto *regnNo = w->findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    QVERIFY(receiptNo && regnNo);
    const qint64 proposed =
        NextNumber::after({App::CompanyDatabase().scalar(QStringLiteral("SELECT Max(ReceiptNo) FROM FeesVoucher"))});
    QTRY_COMPARE(w->findChild<QLineEdit *>(QStringLiteral("txtStudentID"))->text(), student.text(QStringLiteral("StudentID")));
    QCOMPARE(regnNo->text(), student.text(QStringLiteral("RegnNo")));
    QCOMPARE(receiptNo->text(), QString::number(proposed));
    QCOMPARE(held.reached, 0);
}

QTEST_MAIN(TestWindowOpening)
#include "tst_window_opening.moc"
