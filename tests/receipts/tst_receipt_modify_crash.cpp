// Changed and deleted receipts survive a program killed at any moment: this program, started again
// as a child, changes, deletes and saves receipts in a loop and is killed with SIGKILL at random
// moments, again and again. Before each write the child says what the receipt will be ("B"), and
// after its commit that it is ("C"). After every kill the receipt in flight is either as it was or
// as it was to become; at the end the database is sound, every receipt matches what was committed,
// no receipt number is used twice, no line is without its receipt and no receipt without lines,
// and every receipt's lines add up to its totals.
//
// A short run in the normal suite; ORCH_SLOW_TESTS=1 runs 220 kills (about a minute).
#include "CrashChild.h"
#include "CrashHarness.h"
#include "FeeArithmetic.h"
#include "ReceiptFixture.h"
#include "ReceiptModify.h"

#include <QApplication>
#include <QTest>

using namespace Receipts;

namespace {

// What a receipt is, as far as the test follows it: absent, or its number, lines and total.
struct State {
    bool present = false;
    qint64 receiptNo = 0;
    int lines = 0;
    qint64 total = 0;   // paise
    bool operator==(const State &o) const
    {
        return present == o.present && (!present || (receiptNo == o.receiptNo && lines == o.lines && total == o.total));
    }
    QString text() const
    {
        return present ? QStringLiteral("receipt %1, %2 lines, total %3").arg(receiptNo).arg(lines).arg(total) : QStringLiteral("absent");
    }
};

State stateOf(Database &db, qint64 voucherId)
{
    State s;
    const auto r = db.first(QStringLiteral("SELECT ReceiptNo, TotalFees, (SELECT COUNT(*) FROM FeesTransaction t WHERE t.VoucherID = v.VoucherID) "
                                           "AS n FROM FeesVoucher v WHERE VoucherID = ?"),
                            {voucherId});
    if (!r)
        return s;
    s.present = true;
    s.receiptNo = r->id(QStringLiteral("ReceiptNo"));
    s.lines = int(r->id(QStringLiteral("n")));
    s.total = Money::paise(r->amount(QStringLiteral("TotalFees")));
    return s;
}

template <typename... Args>
void say(const char *fmt, Args... args)
{
    CrashChild::say(fmt, static_cast<long long>(args)...);
}

// A fee receipt entry of `student` for `months`, every row of the grid paid.
ReceiptEntry entryOf(const Student &st, const DuesGrid &grid, const QString &receiptNo, const QString &oldBalance, QRandomGenerator &rng)
{
    ReceiptEntry e;
    e.student = st;
    e.date = QDate(2024, 4, 1).addDays(int(rng.bounded(360)));
    e.receiptNo = receiptNo;
    e.tickedMonths = grid.months;
    e.grid = grid;
    e.oldBalance = oldBalance;
    e.lateFees = rng.bounded(4) == 0 ? QStringLiteral("25") : QString();
    e.concessionAmt = plain(e.grid.tickedConcession());
    const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(readNumber(oldBalance)))), e.lateFees, e.concessionAmt);
    e.netFees = c.netFees;
    e.receiptAmt = plain(std::max(0.0, readNumber(c.netFees) - double(rng.bounded(3)) * 100.0));
    return e;
}

// The child: changes, deletes and saves fee receipts until it is killed.
int runChild(Database &db, QRandomGenerator &rng)
{
    for (;;) {
        const int op = int(rng.bounded(10));
        const Rows receipts = db.query(QStringLiteral("SELECT VoucherID FROM FeesVoucher ORDER BY VoucherID"));
        if (op < 2 && !receipts.isEmpty()) {
            const qint64 v = receipts[int(rng.bounded(int(receipts.size())))].id(QStringLiteral("VoucherID"));
            say("B %lld 0 0 0\n", v);
            const bool gone = deleteReceipt(db, v);
            say(gone ? "C %lld\n" : "R %lld\n", v);
        } else if (op < 7 && !receipts.isEmpty()) {
            const qint64 v = receipts[int(rng.bounded(int(receipts.size())))].id(QStringLiteral("VoucherID"));
            const auto stored = loadStoredReceipt(db, v);
            if (!stored)
                continue;
            const Student &st = stored->student;
            const DueKey key{st.studentId, st.classId, st.categoryId, st.routeId};
            // Its months, one more due month, or one fewer.
            QVector<int> months = receiptMonths(db, v);
            const QVector<int> due = DueContext::load(db, key, v).dueMonths();
            if (rng.bounded(2) == 0 && months.size() > 1)
                months.removeLast();
            else
                for (int m : due)
                    if (!months.contains(m)) {
                        months.push_back(m);
                        break;
                    }
            DuesGrid grid = buildStoredReceiptGrid(db, key, v, readNumber(stored->oldBalance), months);
            for (GridRow &r : grid.rows)
                r.ticked = true;
            int lines = 0;
            for (const GridRow &r : grid.rows)
                lines += r.ticked ? int(grid.months.size()) : 0;
            if (lines == 0)
                continue;
            const ReceiptEntry e = entryOf(st, grid, stored->receiptNo, stored->oldBalance, rng);
            const qint64 total = Money::paise(grid.gridTotal()) + Money::paise(readNumber(stored->oldBalance));
            say("B %lld %lld %lld %lld\n", v, qint64(readNumber(stored->receiptNo)), lines, total);
            const SaveResult r = updateReceipt(db, v, e);
            if (r.status == SaveResult::Failed)
                std::fprintf(stderr, "update failed: %s\n", qPrintable(r.text()));
            say(r.ok() ? "C %lld\n" : "R %lld\n", v);
        } else {
            const Rows students = db.query(QStringLiteral("SELECT StudentID FROM Student WHERE OT1 = 'Active'"));
            const auto st = StudentSummary::byId(db, students[int(rng.bounded(int(students.size())))].id(QStringLiteral("StudentID")));
            const DueKey key{st->studentId, st->classId, st->categoryId, st->routeId};
            const QVector<int> due = DueContext::load(db, key).dueMonths();
            if (due.isEmpty())
                continue;
            const DuesGrid grid = buildDuesGrid(db, key, due.mid(0, 1 + int(rng.bounded(2))));
            int lines = 0;
            for (const GridRow &r : grid.rows)
                lines += int(grid.months.size());
            if (lines == 0)
                continue;
            const qint64 v = nextVoucherId(db), no = nextReceiptNo(db).value();
            const ReceiptEntry e = entryOf(*st, grid, QString::number(no), fixed2(grid.oldBalance), rng);
            say("B %lld %lld %lld %lld\n", v, no, lines, Money::paise(grid.gridTotal()) + Money::paise(grid.oldBalance));
            const SaveResult r = saveReceipt(db, e);
            if (r.status == SaveResult::Failed)
                std::fprintf(stderr, "save failed: %s\n", qPrintable(r.text()));
            say(r.ok() ? "C %lld\n" : "R %lld\n", v);
        }
    }
}

} // namespace

class TestReceiptModifyCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileChanging();
};

void TestReceiptModifyCrash::killedWhileChanging()
{
    const int rounds = TestSupport::crashRounds(TestSupport::slowTestsOn() ? 220 : 12);
    ReceiptFixture::School school;
    Database &db = school.db();
    ReceiptFixture::addPupils(db, 100, 700);
    // Receipts to change from the first round on.
    for (qint64 id = 100; id < 160; ++id)
        QVERIFY(saveReceipt(db, ReceiptFixture::entryFor(db, id, {4, 5})).ok());
    QHash<qint64, State> expected;
    for (const Row &r : db.query(QStringLiteral("SELECT VoucherID FROM FeesVoucher")))
        expected.insert(r.id(QStringLiteral("VoucherID")), stateOf(db, r.id(QStringLiteral("VoucherID"))));
    const QString file = db.fileName();
    db.close();

    QRandomGenerator rng(20240601);
    int inFlight = 0, committed = 0;
    TestSupport::CrashLog log(file);
    for (int round = 0; round < rounds; ++round) {
        const TestSupport::KilledChild k = TestSupport::killAtRandomMoment(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), file, QString::number(round + 1)}, rng, 60,
            [](const QByteArray &soFar) {
                // The kill comes after the first write has ended: the rounds count commits on a busy machine too.
                for (const QList<QByteArray> &f : TestSupport::reportedLines(soFar))
                    if (f.size() == 2 && (f[0] == "C" || f[0] == "R"))
                        return true;
                return false;
            });
        QVERIFY2(k.fault.isEmpty(), qPrintable(k.fault));
        log.afterRound(k);

        // Replay what the child said: a begun write (B) and its commit (C) or refusal (R).
        qint64 pendingId = 0;
        State pending;
        bool open = false;
        for (const QList<QByteArray> &f : TestSupport::reportedLines(k.out)) {
            if (f.size() == 5 && f[0] == "B") {
                pendingId = f[1].toLongLong();
                pending.present = f[2].toLongLong() != 0;
                pending.receiptNo = f[2].toLongLong();
                pending.lines = f[3].toInt();
                pending.total = f[4].toLongLong();
                open = true;
            } else if (f.size() == 2 && (f[0] == "C" || f[0] == "R") && open && f[1].toLongLong() == pendingId) {
                if (f[0] == "C") {
                    expected[pendingId] = pending;
                    ++committed;
                }
                open = false;
            }
        }
        if (!open)
            continue;
        // The write the kill came into: the receipt is whole, before or after it.
        ++inFlight;
        db.open(file);
        const State now = stateOf(db, pendingId);
        const State before = expected.value(pendingId);
        QVERIFY2(now == before || now == pending,
                 qPrintable(QStringLiteral("receipt %1 is %2; it was %3 and was to become %4")
                                .arg(pendingId)
                                .arg(now.text(), before.text(), pending.text())));
        expected[pendingId] = now;
        db.close();
    }
    qInfo("%d rounds, %d writes committed, %d killed in flight", rounds, committed, inFlight);
    QVERIFY2(committed > rounds / 2, qPrintable(log.childErrors()));

    db.open(file);
    QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
    QCOMPARE(ReceiptFixture::feeReceiptFaults(db), QString());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher v WHERE NOT EXISTS "
                                      "(SELECT 1 FROM FeesTransaction t WHERE t.VoucherID = v.VoucherID)")).toInt(),
             0);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const State now = stateOf(db, it.key());
        QVERIFY2(now == it.value(), qPrintable(QStringLiteral("receipt %1 is %2, committed as %3").arg(it.key()).arg(now.text(), it.value().text())));
    }
}

int main(int argc, char **argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return CrashChild::run(QString::fromLocal8Bit(argv[2]), quint32(QByteArray(argv[3]).toUInt()), runChild);
    }
    QApplication app(argc, argv);
    TestReceiptModifyCrash t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_receipt_modify_crash.moc"
