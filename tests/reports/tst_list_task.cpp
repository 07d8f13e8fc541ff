// OK in a report window reads its list as one task: on a thread and a connection of the task's own, the program's
// one progress box showing, Escape stopping it at any moment (a query under way included) with the list the
// window showed kept; a failure of the read is told on the window's thread as before.
#include "AppState.h"
#include "Database.h"
#include "LongTask.h"
#include "Messages.h"
#include "RegistersFixture.h"
#include "ReportHandOff.h"
#include "ReportWindowFrame.h"
#include "ProgressStopper.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "collection/frmFeesRegister.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmFeesSummaryDateWise.h"
#include "registers/frmReceiptBook.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using RegistersFixture::d;

namespace {

const QString kReading = QStringLiteral("Reading the list...");

// The frame's reading, as a window on it calls it.
class ListWindow : public ReportWindowFrame {
public:
    ListWindow() : ReportWindowFrame(QStringLiteral("frmTestList"), QStringLiteral("TEST LIST")) {}
    using ReportWindowFrame::readRows;
};

QVector<QStringList> texts(QWidget *w)
{
    return ReportWindowFrame::listTexts(w->findChild<QTreeView *>(QStringLiteral("lv1")));
}

void setPeriod(QWidget *w, const QDate &from, const QDate &to)
{
    w->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(from);
    w->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(to);
}

using Maker = std::function<QWidget *()>;

} // namespace

Q_DECLARE_METATYPE(Maker)

class TestListTask : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsOffTheWindowsThreadOnItsOwnConnection();
    void aStopEndsAQueryUnderWay_data();
    void aStopEndsAQueryUnderWay();
    void aFailureIsThrownOnTheWindowsThread();
    void okKeepsTheListWhenStopped_data();
    void okKeepsTheListWhenStopped();
    void aStoppedReadingLetsTheWindowClose();
};

void TestListTask::init()
{
    Workspace::clearWindows();
    Reports::setViewerOpener([] {});
    LongTask::setTiming(0, 0);   // the box at once
}

void TestListTask::cleanup()
{
    LongTask::setTiming(250, 100);
    Reports::setViewerOpener({});
    Workspace::clearWindows();
}

void TestListTask::readsOffTheWindowsThreadOnItsOwnConnection()
{
    auto school = RegistersFixture::makeSchool();
    ListWindow w;
    w.show();
    const QString file = App::CompanyDatabase().fileName();
    Database *windows = &App::CompanyDatabase();
    const auto read = w.readRows([windows](Database &db) {
        return std::make_tuple(QThread::currentThread() != qApp->thread(), &db != windows, db.fileName(),
                               db.scalar(QStringLiteral("SELECT count(*) FROM FeesVoucher")).toInt());
    });
    QVERIFY(read);
    QVERIFY2(std::get<0>(*read), "the read ran on the window's thread");
    QVERIFY2(std::get<1>(*read), "the read used the window's connection");
    QCOMPARE(std::get<2>(*read), file);
    QCOMPARE(std::get<3>(*read), 5);
}

void TestListTask::aStopEndsAQueryUnderWay_data()
{
    QTest::addColumn<int>("how");
    for (const auto how : {ProgressStopper::How::Cancel, ProgressStopper::How::Escape, ProgressStopper::How::Close})
        QTest::newRow(ProgressStopper::name(how)) << int(how);
}

void TestListTask::aStopEndsAQueryUnderWay()
{
    QFETCH(int, how);
    auto school = RegistersFixture::makeSchool();
    ListWindow w;
    w.show();
    ProgressStopper stop(kReading, ProgressStopper::How(how));
    // A query that never ends on its own: only the stop can end it.
    const std::optional<qint64> read = w.readRows([](Database &db) {
        return db.scalar(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c")).toLongLong();
    });
    QVERIFY(stop.stoppedAt >= 0);
    QVERIFY(!read);
    QVERIFY(!LongTask::running());
    // The school's own connection reads on.
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM FeesVoucher")).toInt(), 5);
}

void TestListTask::aFailureIsThrownOnTheWindowsThread()
{
    auto school = RegistersFixture::makeSchool();
    ListWindow w;
    w.show();
    try {
        w.readRows([](Database &db) { return db.scalar(QStringLiteral("SELECT x FROM NoSuchTable")).toInt(); });
        QFAIL("the read should have failed");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("NoSuchTable")), qPrintable(e.text()));
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!(top->objectName() == QLatin1String("progressWindow") && top->isVisible()));
}

void TestListTask::okKeepsTheListWhenStopped_data()
{
    QTest::addColumn<Maker>("make");
    QTest::newRow("receipt book") << Maker([] { return new frmReceiptBook; });
    QTest::newRow("fees day book, student detail") << Maker([] { return new frmFeesDayBook; });
    QTest::newRow("fees register, every receipt") << Maker([] {
        auto *w = new frmFeesRegister;
        w->findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(false);
        return w;
    });
    QTest::newRow("fees summary, date wise") << Maker([] { return new frmFeesSummaryDateWise; });
}

void TestListTask::okKeepsTheListWhenStopped()
{
    QFETCH(Maker, make);
    auto school = RegistersFixture::makeSchool();
    std::unique_ptr<QWidget> w(make());
    w->show();
    setPeriod(w.get(), d(2024, 3, 1), d(2024, 5, 31));
    WindowDriver::press(w.get(), "cmdOK");
    const QVector<QStringList> whole = texts(w.get());
    QVERIFY(!whole.isEmpty());

    // Another program holds the school while OK reads a period without receipts: the box shows, Escape stops the
    // read, and the list is the one shown before.
    setPeriod(w.get(), d(2023, 1, 1), d(2023, 1, 31));
    Database other(QStringLiteral("test-other"));
    other.open(App::CompanyDatabase().fileName());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        Msg::ScriptGuard boxes;
        ProgressStopper escape(kReading, ProgressStopper::How::Escape);
        escape.afterwards = [&other] { other.exec(QStringLiteral("ROLLBACK")); };
        WindowDriver::press(w.get(), "cmdOK");
        QVERIFY(escape.stoppedAt >= 0);
        QVERIFY2(boxes.shown().isEmpty(), "a stop is told nothing");
    }
    QCOMPARE(texts(w.get()), whole);

    // Not stopped, that period is listed.
    WindowDriver::press(w.get(), "cmdOK");
    QVERIFY(texts(w.get()) != whole);
}

// Another program holds the school while OK reads: Escape gives the window back at once, though the reading
// still waits for the lock, and the clerk closes the window straight away. The reading ends on its own once the
// lock goes, reaching nothing of the window.
void TestListTask::aStoppedReadingLetsTheWindowClose()
{
    auto school = RegistersFixture::makeSchool();
    QPointer<QWidget> w = new frmReceiptBook;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    Database other(QStringLiteral("test-other"));
    other.open(App::CompanyDatabase().fileName());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        Msg::ScriptGuard boxes;
        ProgressStopper escape(kReading, ProgressStopper::How::Escape);
        // From the stop on, the clerk tries to close the window until it goes.
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (escape.stoppedAt >= 0 && w)
                w->close();
        });
        closer.start();
        WindowDriver::press(w, "cmdOK");
        QVERIFY(escape.stoppedAt >= 0);
        QVERIFY(!LongTask::running());
        QTRY_VERIFY2(!w, "the window did not close");
        QVERIFY2(boxes.shown().isEmpty(), "a stop is told nothing");
    }
    other.exec(QStringLiteral("ROLLBACK"));
    QTRY_COMPARE(LongTask::leftRunning(), 0);
}

QTEST_MAIN(TestListTask)
#include "tst_list_task.moc"
