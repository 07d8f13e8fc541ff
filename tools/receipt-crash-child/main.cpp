// Saves fee receipts and miscellaneous receipts into a company database in a loop, through the same
// save functions the receipt windows use, and prints each receipt number after its commit.
#include "AppState.h"
#include "CrashChild.h"
#include "FeeArithmetic.h"
#include "MiscReceipt.h"
#include "ReceiptLogic.h"

using namespace Receipts;

namespace {

// Each round picks a student at random and saves one receipt: a miscellaneous one in about 1 round
// of 10, otherwise one for fees. The loop goes on after a save that did not succeed; without
// active students it returns 1 at once.
int loop(Database &db, QRandomGenerator &rng)
{
    QVector<qint64> students;
    for (const Row &r : db.query(QStringLiteral("SELECT StudentID FROM Student WHERE OT1 = 'Active' ORDER BY StudentID")))
        students.push_back(r.id(QStringLiteral("StudentID")));
    if (students.isEmpty())
        return 1;
    for (;;) {
        const auto s = StudentSummary::byId(db, students[int(rng.bounded(int(students.size())))]);
        if (!s)
            continue;
        SaveResult r;
        if (rng.bounded(10) == 0) {
            MiscEntry m;
            m.student = *s;
            m.date = QDate(2024, 4, 1).addDays(int(rng.bounded(360)));
            m.receiptNo = QString::number(nextReceiptNo(db).value());
            const int n = 1 + int(rng.bounded(3));
            for (int i = 0; i < n; ++i)
                m.lines.push_back({qint64(1 + rng.bounded(3)), QStringLiteral("Item"), qint64(rng.bounded(100000))});
            // The old balance must be set before the totals are worked out, since it is one of
            // their inputs.
            m.oldBalance = fixed2(miscOldBalance(db, s->studentId));
            const MiscTotals t = recalculateMiscTotals(m.lines, m.oldBalance, QString(), QString());
            m.concessionAmt = t.concessionAmt;
            m.netFees = t.netFees;
            // Pays up to 49.99 less than the net fees but never below zero: net fees of 30.00 less
            // 49.99 give 0.00.
            m.receiptAmt = fixed2(std::max(0.0, readNumber(t.netFees) - double(rng.bounded(5000)) / 100.0));
            r = saveMiscReceipt(db, m);
        } else {
            const DueKey key{s->studentId, s->classId, s->categoryId, s->routeId};
            const DueContext ctx = DueContext::load(db, key);
            const QVector<int> due = ctx.dueMonths();
            // A student with nothing due is passed over and the next round draws again.
            if (due.isEmpty())
                continue;
            // Takes the first one to three months of the due list; mid() stops at the end of the
            // list, so a draw of 3 with two months due gives two.
            const QVector<int> months = due.mid(0, 1 + int(rng.bounded(3)));
            ReceiptEntry e;
            e.student = *s;
            e.date = QDate(2024, 4, 1).addDays(int(rng.bounded(360)));
            e.receiptNo = QString::number(nextReceiptNo(db).value());
            e.tickedMonths = months;
            e.grid = buildDuesGrid(ctx, GetStudentOldBalance(s->studentId, db), months);
            // Taken from the grid, so that the entry and the net fees below use the same old
            // balance.
            e.oldBalance = fixed2(e.grid.oldBalance);
            e.lateFees = rng.bounded(4) == 0 ? QStringLiteral("25") : QString();
            e.concessionAmt = plain(e.grid.tickedConcession());
            // The two amounts are added as whole paise to keep binary fractions out of the sum:
            // 1500.10 and 200.20 become 150010 + 20020 = 170030, which is 1700.30. Late fees and
            // concession must already be set here.
            const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(e.grid.oldBalance))), e.lateFees,
                                        e.concessionAmt);
            e.netFees = c.netFees;
            // Leaves 0, 100 or 200 unpaid, with zero as the floor, so net fees of 150 less 200
            // give a receipt of 0.
            e.receiptAmt = plain(std::max(0.0, readNumber(c.netFees) - double(rng.bounded(3)) * 100.0));
            r = saveReceipt(db, e);
        }
        // The number printed is the one the save returned, not the one proposed in the entry. A
        // result that is neither ok nor Failed is dropped without output.
        if (r.ok())
            CrashChild::say("%lld %d\n", static_cast<long long>(r.receiptNo), r.lines);
        else if (r.status == SaveResult::Failed)
            std::fprintf(stderr, "save failed: %s\n", qPrintable(r.text()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    return CrashChild::main(argc, argv, "orchardine-receipt-crash-child", loop);
}
