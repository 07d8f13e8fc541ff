// Changing a stored fee receipt on a demo school holding 100,000 receipts: Update of a 12-line
// receipt (its rows deleted and written again in one transaction, with the checks) against a bare
// delete and insert of the same 13 rows in one transaction on the same file, in the same run; and
// opening a stored receipt in the modification window (boxes, months, grid built).
//
//   bench_receipt_modify [--benchmark_filter=...]
#include "BenchMain.h"
#include "ReceiptBenchSchool.h"
#include "Messages.h"
#include "ReceiptModify.h"
#include "frmFeesTransactionModify.h"

#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

using namespace Receipts;

namespace {

constexpr int kStudents = 5000;
constexpr int kReceipts = 100000;

struct School {
    QTemporaryDir dir;
    QString file;
    Database db{QStringLiteral("bench-modify")};
    ReceiptEntry entry;      // 12 lines: 3 heads x 4 months
    qint64 voucherId = 0;    // the receipt changed again and again
    QVector<qint64> typical; // stored fee receipts of the demo, opened in turn
    School()
    {
        file = BenchSchool::makeWithReceipts(dir, db, kStudents, kReceipts);

        // The receipt changed: one student, April to July, three heads.
        const qint64 studentId = db.scalar(QStringLiteral("SELECT MIN(StudentID) FROM Student WHERE OT1 = 'Active'")).toLongLong();
        entry = BenchSchool::fourMonthEntry(db, studentId);
        entry.receiptNo = QString::number(nextReceiptNo(db).value());
        const SaveResult saved = saveReceipt(db, entry);
        if (!saved.ok() || saved.lines != 12)
            qFatal("the receipt to change was not saved: %s", qPrintable(saved.text()));
        voucherId = saved.voucherId;

        for (const Row &r : db.query(QStringLiteral("SELECT VoucherID FROM FeesVoucher WHERE OT1 IS NULL OR OT1 <> 'Misc' "
                                                    "ORDER BY VoucherID LIMIT 2000")))
            typical.push_back(r.id(QStringLiteral("VoucherID")));
    }
};

School &school()
{
    static School s;
    return s;
}

void BM_UpdateReceipt12Lines(benchmark::State &state)
{
    School &s = school();
    for (auto _ : state) {
        const SaveResult r = updateReceipt(s.db, s.voucherId, s.entry);
        if (!r.ok() || r.lines != 12)
            state.SkipWithError(qPrintable(r.text()));
    }
}

// The same 13 rows deleted and inserted again with prepared statements in one transaction, nothing
// read and nothing checked.
void BM_BareDeleteInsert12Lines(benchmark::State &state)
{
    School &s = school();
    const Rows voucher = s.db.query(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {s.voucherId});
    const Rows lines = s.db.query(QStringLiteral("SELECT * FROM FeesTransaction WHERE VoucherID = ? ORDER BY rowid"), {s.voucherId});
    auto marks = [](int n) {
        QStringList q;
        for (int i = 0; i < n; ++i)
            q << QStringLiteral("?");
        return q.join(QLatin1Char(','));
    };
    QSqlDatabase h = s.db.handle();
    QSqlQuery dv(h), dt(h), v(h), t(h), begin(h), commit(h);
    dv.prepare(QStringLiteral("DELETE FROM FeesVoucher WHERE VoucherID = ?"));
    dt.prepare(QStringLiteral("DELETE FROM FeesTransaction WHERE VoucherID = ?"));
    v.prepare(QStringLiteral("INSERT INTO FeesVoucher VALUES (%1)").arg(marks(voucher.front().size())));
    t.prepare(QStringLiteral("INSERT INTO FeesTransaction VALUES (%1)").arg(marks(lines.front().size())));
    for (auto _ : state) {
        begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        dv.bindValue(0, s.voucherId);
        dv.exec();
        dt.bindValue(0, s.voucherId);
        dt.exec();
        for (int c = 0; c < voucher.front().size(); ++c)
            v.bindValue(c, voucher.front().value(c));
        if (!v.exec())
            state.SkipWithError("insert failed");
        for (const Row &l : lines) {
            for (int c = 0; c < l.size(); ++c)
                t.bindValue(c, l.value(c));
            t.exec();
        }
        commit.exec(QStringLiteral("COMMIT"));
    }
}

// Opening a stored receipt: the receipt, its months and its grid, without the window.
void BM_OpenStoredReceipt(benchmark::State &state)
{
    School &s = school();
    int i = 0;
    for (auto _ : state) {
        const qint64 v = s.typical[(i++ * 7919) % s.typical.size()];
        const auto st = loadStoredReceipt(s.db, v);
        const DueKey key{st->student.studentId, st->student.classId, st->student.categoryId, st->student.routeId};
        const DuesGrid g = buildStoredReceiptGrid(s.db, key, v, readNumber(st->oldBalance), receiptMonths(s.db, v));
        benchmark::DoNotOptimize(g.rows.size());
    }
}

// The modification window made on a stored receipt: boxes filled, months ticked, grid built.
void BM_WindowOpensReceipt(benchmark::State &state)
{
    School &s = school();
    App::CurrentCompanyFolder = QFileInfo(s.file).absolutePath();
    App::CompanyDatabase().open(s.file);
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    Msg::ScriptGuard quiet;
    int i = 0;
    for (auto _ : state) {
        frmFeesTransactionModify w;
        w.openRecord({RecordRequest::Kind::Receipt, s.typical[(i++ * 7919) % s.typical.size()]});
        if (w.lv1->topLevelItemCount() == 0 || w.txtVoucherID->text().isEmpty())
            state.SkipWithError("the receipt did not open");
        benchmark::DoNotOptimize(w.lv1->topLevelItemCount());
    }
    App::CompanyDatabase().close();
}

} // namespace

BENCHMARK(BM_UpdateReceipt12Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareDeleteInsert12Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_UpdateReceipt12Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_OpenStoredReceipt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowOpensReceipt)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.before = [] { school(); },
                       .ratios = {{"updating a 12-line receipt / bare delete and insert of its 13 rows",
                                   "BM_UpdateReceipt12Lines", "BM_BareDeleteInsert12Lines", Bench::atMost(1.5)},
                                  {"opening a stored receipt, modification window / the same work without the window",
                                   "BM_WindowOpensReceipt", "BM_OpenStoredReceipt", Bench::atMost(2)}}});
}
