// Saves, saves again and deletes payment and receipt vouchers in a loop and reports each commit
// (see CMakeLists.txt of this folder).
#include "CombinedVoucher.h"
#include "CrashChild.h"

using namespace CombinedVoucher;

namespace {

// Replaces the voucher's lines with 1 to 30 new ones of 1 to 500000 paise each. `students` must
// not be empty, and a student may come up on more than one line.
void randomLines(Voucher &v, const QVector<StudentLine> &students, QRandomGenerator &rng)
{
    v.lines.clear();
    const int n = 1 + int(rng.bounded(30));
    for (int i = 0; i < n; ++i) {
        StudentLine l = students[int(rng.bounded(int(students.size())))];
        l.amountPaise = 1 + rng.bounded(500000);
        l.remarks = QStringLiteral("line %1").arg(i);
        v.lines.push_back(l);
    }
}

// Prints one line per event: the word and the voucher's id, and with `v` also its line count and
// total in paise.
void report(const char *what, qint64 id, const Voucher *v = nullptr)
{
    if (v)
        CrashChild::say("%s %lld %d %lld\n", what, static_cast<long long>(id), int(v->lines.size()),
                        static_cast<long long>(v->totalPaise()));
    else
        CrashChild::say("%s %lld\n", what, static_cast<long long>(id));
}

} // namespace

// Runs until a DbError or the end of the process; with no student to put on a line it gives up at
// once. Of 20 draws, 0 to 3 delete a voucher, 4 to 8 save one again and 9 to 19 make a new one.
int loop(Database &db, QRandomGenerator &rng)
{
    QVector<StudentLine> students;
    for (const Row &r : db.query(QStringLiteral("SELECT RegnNo FROM Student WHERE OT1 = 'Active' ORDER BY StudentID"))) {
        StudentLine l;
        if (lookupStudent(db, r.text(QStringLiteral("RegnNo")), &l) == LookupResult::Found)
            students.push_back(l);
    }
    if (students.isEmpty())
        return 1;
    for (;;) {
        try {
            const int op = int(rng.bounded(20));
            // Picks one of the 40 lowest voucher ids. The offset may lie past the last voucher;
            // the tests for `stored > 0` then send the round to the branch that makes a new one.
            const qint64 stored = db.scalar(QStringLiteral("SELECT VoucherID FROM Voucher WHERE TransactionType IN "
                                                           "('Payment', 'Receipt') ORDER BY VoucherID LIMIT 1 OFFSET ?"),
                                            {qint64(rng.bounded(40))})
                                      .toLongLong();
            if (op < 4 && stored > 0) {
                // "A" goes out before the change and "D" or "S" only after the call has returned,
                // so an "A" with nothing after it marks a voucher whose change may or may not have
                // been stored.
                report("A", stored);
                remove(db, stored);
                report("D", stored);
            } else if (op < 9 && stored > 0) {
                auto v = load(db, stored);
                if (!v)
                    continue;
                randomLines(*v, students, rng);
                v->longNarration = QStringLiteral("saved again");
                report("A", stored);
                save(db, *v);
                report("S", stored, &*v);
            } else {
                Voucher v;
                v.tranType = rng.bounded(2) ? QStringLiteral("Payment") : QStringLiteral("Receipt");
                v.date = QDate(2024, 4, 1).addDays(int(rng.bounded(360)));
                v.longNarration = QStringLiteral("crash round");
                randomLines(v, students, rng);
                const qint64 id = save(db, v, true).id;
                // A new voucher has no "A" line, as its id is known only once save returns.
                report("S", id, &v);
            }
        } catch (const DbError &e) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.text()));
            return 1;
        }
    }
}

int main(int argc, char **argv)
{
    return CrashChild::main(argc, argv, "orchardine-combined-crash-child", loop);
}
