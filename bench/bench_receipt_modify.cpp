// Changing a stored fee receipt on a demo school holding 100,000 receipts: Update of a 12-line
// receipt (its rows deleted and written again in one transaction, with the checks) against a bare
// delete and insert of the same 13 rows in one transaction on the same file, in the same run; and
// opening a stored receipt in the modification window (boxes, months, grid built).
//
//   bench_receipt_modify [--benchmark_filter=...]
#include "BenchMain.h"
#include "DemoSchool.h"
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
        file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, 1).file;
        db.open(file);
        // Up to 100,000 receipts: the demo's session copied forward under new ids and numbers.
        const qint64 have = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")).toLongLong();
        const qint64 maxId = db.scalar(QStringLiteral("SELECT MAX(VoucherID) FROM FeesVoucher")).toLongLong();
        const qint64 maxNo = db.scalar(QStringLiteral("SELECT MAX(ReceiptNo) FROM FeesVoucher")).toLongLong();
        auto shifted = [](QStringList cols, qint64 id, qint64 no) {
            for (QString &c : cols) {
                if (c == QLatin1String("VoucherID"))
                    c = QStringLiteral("VoucherID + %1").arg(id);
                else if (c == QLatin1String("ReceiptNo"))
                    c = QStringLiteral("ReceiptNo + %1").arg(no);
                else
                    c = QLatin1Char('"') + c + QLatin1Char('"');
            }
            return cols.join(QStringLiteral(", "));
        };
        const QStringList vcols = db.columns(QStringLiteral("FeesVoucher"));
        const QStringList tcols = db.columns(QStringLiteral("FeesTransaction"));
        {
            Transaction tx(db);
            qint64 count = have;
            for (int k = 1; count < kReceipts; ++k) {
                const qint64 take = std::min<qint64>(have, kReceipts - count);
                const qint64 limitId = db.scalar(QStringLiteral("SELECT MAX(VoucherID) FROM (SELECT VoucherID FROM FeesVoucher "
                                                               "WHERE VoucherID <= ? ORDER BY VoucherID LIMIT ?)"),
                                                 {maxId, take})
                                           .toLongLong();
                db.exec(QStringLiteral("INSERT INTO FeesVoucher SELECT %1 FROM FeesVoucher WHERE VoucherID <= ?")
                            .arg(shifted(vcols, k * maxId, k * maxNo)),
                        {limitId});
                db.exec(QStringLiteral("INSERT INTO FeesTransaction SELECT %1 FROM FeesTransaction WHERE VoucherID <= ?")
                            .arg(shifted(tcols, k * maxId, k * maxNo)),
                        {limitId});
                count += take;
            }
            tx.commit();
        }
        ensureReceiptIndexes(db);

        // The receipt changed: one student, April to July, three heads.
        const qint64 studentId = db.scalar(QStringLiteral("SELECT MIN(StudentID) FROM Student WHERE OT1 = 'Active'")).toLongLong();
        entry.student = *StudentSummary::byId(db, studentId);
        entry.date = QDate(2025, 3, 30);
        entry.tickedMonths = {4, 5, 6, 7};
        entry.grid.built = true;
        entry.grid.key = DueKey{entry.student.studentId, entry.student.classId, entry.student.categoryId, entry.student.routeId};
        entry.grid.months = entry.tickedMonths;
        for (auto [id, name, value] : {std::tuple{1, "Tuition Fees", 615.0}, std::tuple{2, "Computer Fees", 246.0},
                                       std::tuple{0, "Transport Fees", 812.0}}) {
            GridRow row;
            row.name = QString::fromLatin1(name);
            row.feesId = id;
            row.transport = id == 0;
            for (int m = 0; m < 4; ++m)
                row.cells.push_back(value);
            row.total = value * 4;
            entry.grid.rows.push_back(row);
        }
        entry.oldBalance = QStringLiteral("0.00");
        entry.receiptAmt = plain(entry.grid.gridTotal());
        entry.receiptNo = QString::number(nextReceiptNo(db));
        const SaveResult saved = saveReceipt(db, entry);
        if (!saved.ok() || saved.lines != 12)
            qFatal("the receipt to change was not saved: %s", qPrintable(saved.message));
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
            state.SkipWithError(qPrintable(r.message));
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
        App::VoucherToModify = s.typical[(i++ * 7919) % s.typical.size()];
        frmFeesTransactionModify w;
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
    return Bench::run(argc, argv, Bench::Windows::Yes, {[] { school(); }});
}
