// Saves, saves again and deletes material vouchers in a loop and reports each commit (see
// CMakeLists.txt of this folder).
#include "AccountRules.h"
#include "CrashChild.h"
#include "MaterialVoucher.h"

using namespace Accounts;

namespace {

// Replaces the voucher's lines and terms and leaves its date, student and narration alone. It
// makes 1 to 20 lines with item 1 to 3, so an item can occur on several lines, and a quantity of 1
// to 5.
void randomLines(MaterialVoucher &v, QRandomGenerator &rng)
{
    v.lines.clear();
    const int n = 1 + int(rng.bounded(20));
    for (int i = 0; i < n; ++i) {
        const qint64 item = 1 + rng.bounded(3);
        const double qty = 1 + rng.bounded(5);
        // The price is drawn in paise, 100 to 50099, and converted to rupees for the amount
        // calculation, so 12550 goes in as 125.50.
        const qint64 price = 100 + rng.bounded(50000);
        v.lines.push_back(MaterialLine{item, QStringLiteral("Item %1").arg(item), qty, price, lineAmountPaise(qty, Money::rupees(price))});
    }
    v.terms = rng.bounded(2) ? kCredit : kCash;
}

// With a voucher the line also carries its line count, terms and total; without one it is just the
// letter and the ID. The callers print A before a stored voucher is touched, and D or S once the
// delete or save has returned.
void report(const char *what, qint64 id, const MaterialVoucher *v = nullptr)
{
    if (v)
        CrashChild::say("%s %lld %d %s %lld\n", what, static_cast<long long>(id), int(v->lines.size()), qPrintable(v->terms),
                        static_cast<long long>(v->totalPaise()));
    else
        CrashChild::say("%s %lld\n", what, static_cast<long long>(id));
}

} // namespace

// Runs until a database error or the end of the process. Of 20 draws, 0 to 3 delete, 4 to 8
// rewrite a stored voucher and 9 to 19 add a new one.
int loop(Database &db, QRandomGenerator &rng)
{
    QStringList regnNos;
    for (const Row &r : db.query(QStringLiteral("SELECT RegnNo FROM Student WHERE OT1 = 'Active' ORDER BY StudentID")))
        regnNos.push_back(r.text(QStringLiteral("RegnNo")));
    if (regnNos.isEmpty())
        return 1;
    for (;;) {
        try {
            const int op = int(rng.bounded(20));
            // Picks among the 40 material vouchers with the lowest IDs. With 10 stored, an offset
            // of 25 finds no row, stored is not above 0, and the round adds a voucher whatever op
            // says.
            const qint64 stored = db.scalar(QStringLiteral("SELECT VoucherID FROM Voucher WHERE TransactionType = 'Material' "
                                                           "ORDER BY VoucherID LIMIT 1 OFFSET ?"),
                                            {qint64(rng.bounded(40))})
                                      .toLongLong();
            if (op < 4 && stored > 0) {
                // The A line goes out before the delete, so an A with no D after it marks a delete
                // whose outcome was not reported.
                report("A", stored);
                deleteVoucher(db, stored);
                report("D", stored);
            } else if (op < 9 && stored > 0) {
                auto v = loadMaterialVoucher(db, stored);
                if (!v)
                    continue;
                randomLines(*v, rng);
                v->date = QDate(2024, 4, 1).addDays(int(rng.bounded(360)));
                report("A", stored);
                saveMaterialVoucher(db, *v, Numbering::Automatic);
                report("S", stored, &*v);
            } else {
                MaterialVoucher v;
                v.student = *StudentSummary::byRegnNo(db, regnNos[int(rng.bounded(int(regnNos.size())))]);
                v.date = QDate(2024, 4, 1).addDays(int(rng.bounded(360)));
                v.narration = QStringLiteral("crash round");
                randomLines(v, rng);
                const MaterialSaved s = saveMaterialVoucher(db, v, Numbering::Automatic);
                // A new voucher has no A line, because its ID is known only from the result of the
                // save.
                report("S", s.voucherId, &v);
            }
        } catch (const DbError &e) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.text()));
            return 1;
        }
    }
}

int main(int argc, char **argv)
{
    return CrashChild::main(argc, argv, "orchardine-material-crash-child", loop);
}
