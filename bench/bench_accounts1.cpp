// Saving a material voucher of 20 item lines on credit on a demo school holding 10,000 material
// vouchers, against a bare insert of the same 22 rows (voucher, 20 lines, account line) in one
// transaction on the same file, in the same run; saving a stored voucher of 20 lines again.
//
//   bench_accounts1 [--benchmark_filter=...]
#include "BenchMain.h"
#include "AccountRules.h"
#include "DemoSchool.h"
#include "MaterialVoucher.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Accounts;

namespace {

constexpr int kVouchers = 10000;

struct School {
    // Declared ahead of db because members are destroyed in reverse order: the connection goes
    // first, and only then is the folder with its file removed.
    QTemporaryDir dir;
    QString file;
    Database db{QStringLiteral("bench-accounts")};
    MaterialVoucher voucher;   // 20 lines on credit
    qint64 shown = 0;          // a stored voucher of 20 lines, saved again
    School()
    {
        file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), 5000, 1).file;
        db.open(file);
        // Up to 10,000 material vouchers: the demo's session copied forward under new keys and numbers.
        auto shifted = [&](const QString &table, qint64 by) {
            // Builds the SELECT list of a copy: VoucherID and VchNo become sums such as "VoucherID
            // + 3000", the other columns are taken unchanged under quotes.
            QStringList cols = db.columns(table);
            for (QString &c : cols)
                c = (c == QLatin1String("VoucherID") || c == QLatin1String("VchNo")) ? QStringLiteral("%1 + %2").arg(c).arg(by)
                                                                                     : QLatin1Char('"') + c + QLatin1Char('"');
            return cols.join(QStringLiteral(", "));
        };
        Transaction tx(db);
        const qint64 have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher")).toLongLong();
        // Each round adds one shifted copy of the first rows. With have = 3000, k = 1 and k = 2
        // add the keys 3001 to 6000 and 6001 to 9000, and k = 3 takes only the 1000 still wanted.
        // This relies on the demo's keys running from 1 to have without gaps. Copies get keys
        // above have, so the WHERE never picks them up again.
        for (qint64 count = have, k = 1; count < kVouchers; ++k) {
            const qint64 take = std::min<qint64>(have, kVouchers - count);
            for (const char *t : {"Voucher", "Transaction", "Tran"})
                db.exec(QStringLiteral("INSERT INTO \"%1\" SELECT %2 FROM \"%1\" WHERE VoucherID <= ?")
                            .arg(QLatin1String(t), shifted(QLatin1String(t), k * have)),
                        {take});
            count += take;
        }
        tx.commit();

        voucher.student = *StudentSummary::byRegnNo(db, db.scalar(QStringLiteral("SELECT RegnNo FROM Student WHERE OT1 = 'Active' LIMIT 1"))
                                                        .toString());
        voucher.date = QDate(2025, 3, 30);
        voucher.terms = kCredit;
        voucher.narration = QStringLiteral("Session kit");
        // Items 1 to 12 must exist, since the result is dereferenced. The quantities go 1, 2, 3 in
        // turn: line i = 13 is item 2 with quantity 2.
        for (int i = 0; i < 20; ++i) {
            const auto item = readItem(db, 1 + i % 12);
            voucher.lines.push_back(MaterialLine{item->id, item->name, double(1 + i % 3), Money::paiseHalfEven(item->salePrice),
                                                 lineAmountPaise(double(1 + i % 3), item->salePrice)});
        }
        // A copy is saved, so voucher itself is not touched here and BM_SaveMaterial20Lines can
        // use it as a new one.
        MaterialVoucher again = voucher;
        shown = saveMaterialVoucher(db, again, Numbering::Automatic).voucherId;
    }
};

School &school()
{
    // Built at the first call and shared by all the benchmarks here, so the rows one of them adds
    // are still there for the next.
    static School s;
    return s;
}

void BM_SaveMaterial20Lines(benchmark::State &state)
{
    School &s = school();
    for (auto _ : state) {
        const MaterialSaved r = saveMaterialVoucher(s.db, s.voucher, Numbering::Automatic);
        benchmark::DoNotOptimize(r.voucherId);
    }
    // Counted after the loop, so the query is not in the measured time.
    state.counters["vouchers"] = double(s.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher")).toLongLong());
}

// The same 22 rows written with three prepared statements in one transaction, nothing read.
void BM_BareInsert20Lines(benchmark::State &state)
{
    School &s = school();
    const VoucherRows rows = materialRows(s.voucher);
    // Placeholder 0 is the key and field i stands at i + 1, the order bind relies on. The item
    // statement is prepared from the first line alone, so all the lines must have the same fields
    // in the same order.
    auto prepare = [&](QSqlQuery &q, const QString &table, const Fields &f) {
        QStringList cols{QStringLiteral("\"VoucherID\"")}, marks{QStringLiteral("?")};
        for (const auto &p : f) {
            cols << QLatin1Char('"') + p.first + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')));
    };
    // All five queries share this one connection, which puts the inserts inside the transaction
    // that begin opens and commit closes.
    QSqlDatabase h = s.db.handle();
    QSqlQuery v(h), t(h), r(h), begin(h), commit(h);
    prepare(v, QStringLiteral("Voucher"), rows.header);
    prepare(t, QStringLiteral("Transaction"), rows.items.front());
    prepare(r, QStringLiteral("Tran"), rows.accountLines.front());
    auto bind = [](QSqlQuery &q, qint64 id, const Fields &f) {
        q.bindValue(0, id);
        for (int i = 0; i < f.size(); ++i)
            q.bindValue(i + 1, f[i].second);
        return q.exec();
    };
    qint64 id = 50000000;
    for (auto _ : state) {
        ++id;
        // IMMEDIATE takes the write lock at once instead of at the first insert.
        begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        bool ok = bind(v, id, rows.header);
        // bind stands to the left of &&, so the remaining rows are still written after a failure
        // and ok keeps the failure.
        for (const Fields &f : rows.items)
            ok = bind(t, id, f) && ok;
        ok = bind(r, id, rows.accountLines.front()) && ok;
        commit.exec(QStringLiteral("COMMIT"));
        if (!ok)
            state.SkipWithError("insert failed");
    }
}

void BM_SaveAgain20Lines(benchmark::State &state)
{
    School &s = school();
    // Works on its own copy: setting the key on the shared voucher would turn the new saves of
    // BM_SaveMaterial20Lines into saves of the stored one.
    MaterialVoucher v = s.voucher;
    v.voucherId = s.shown;
    for (auto _ : state)
        saveMaterialVoucher(s.db, v, Numbering::Automatic);
}

} // namespace

BENCHMARK(BM_SaveMaterial20Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareInsert20Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
// Registered a second time, so the save is measured both before and after the bare insert.
BENCHMARK(BM_SaveMaterial20Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SaveAgain20Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // The ratios find the benchmarks by name, so renaming a function means changing the strings
    // too. With a limit of 1.5, a bare insert of 400 us allows a save of 600 us.
    return Bench::run(argc, argv, Bench::Windows::No,
                      {.before = [] { school(); },
                       .ratios = {{"saving a 20-line material voucher / bare insert of its 22 rows", "BM_SaveMaterial20Lines",
                                   "BM_BareInsert20Lines", Bench::atMost(1.5)},
                                  {"saving a stored 20-line voucher again / bare insert of its 22 rows",
                                   "BM_SaveAgain20Lines", "BM_BareInsert20Lines", Bench::atMost(1.5)}}});
}
