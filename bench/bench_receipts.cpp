// Saving a fee receipt of 12 month-by-head lines on a demo school holding 100,000 receipts, against
// a bare insert of the same 13 rows in one transaction on the same file, in the same run; and
// opening a student in the receipt window (the months due, the old balance and the grid).
//
//   bench_receipts [--benchmark_filter=...]
#include "BenchMain.h"
#include "ReceiptBenchSchool.h"
#include "FeeArithmetic.h"
#include "Messages.h"
#include "ReceiptLogic.h"
#include "frmFeesTransaction.h"

#include <QTreeWidget>
#include <QLineEdit>

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Receipts;

namespace {

constexpr int kStudents = 5000;
constexpr int kReceipts = 100000;

struct School {
    QTemporaryDir dir;
    QString file;
    Database db{QStringLiteral("bench-receipts")};
    QVector<qint64> students;
    ReceiptEntry entry;      // 12 lines: 3 heads x 4 months
    qint64 nextNo = 0;
    // A stored receipt and line whose values the bare insert writes again and again.
    std::optional<Row> bareVoucher, bareLine;
    // The students opened: every active one but those the save benchmarks pile receipts on, whose
    // thousands of receipts no real student has.
    QVector<qint64> openable;
    QVector<QString> openableRegns;
    School()
    {
        file = BenchSchool::makeWithReceipts(dir, db, kStudents, kReceipts);
        for (const Row &r : db.query(QStringLiteral("SELECT StudentID FROM Student WHERE OT1 = 'Active' ORDER BY StudentID")))
            students.push_back(r.id(QStringLiteral("StudentID")));

        // The receipt saved again and again.
        entry = BenchSchool::fourMonthEntry(db, students.front());
        nextNo = nextReceiptNo(db).value();

        bareVoucher = db.first(QStringLiteral("SELECT * FROM FeesVoucher WHERE OT1 IS NULL LIMIT 1"));
        bareLine = db.first(QStringLiteral("SELECT * FROM FeesTransaction WHERE Month IS NOT NULL LIMIT 1"));
        const QSet<qint64> busy{entry.student.studentId, bareVoucher->id(QStringLiteral("StudentID")),
                                bareLine->id(QStringLiteral("StudentID"))};
        for (const Row &r : db.query(QStringLiteral("SELECT StudentID, RegnNo FROM Student WHERE OT1 = 'Active' ORDER BY StudentID")))
            if (!busy.contains(r.id(QStringLiteral("StudentID")))) {
                openable.push_back(r.id(QStringLiteral("StudentID")));
                openableRegns.push_back(r.text(QStringLiteral("RegnNo")));
            }
    }
};

School &school()
{
    static School s;
    return s;
}

void BM_SaveReceipt12Lines(benchmark::State &state)
{
    School &s = school();
    for (auto _ : state) {
        s.entry.receiptNo = QString::number(s.nextNo++);
        const SaveResult r = saveReceipt(s.db, s.entry);
        if (!r.ok() || r.lines != 12)
            state.SkipWithError(qPrintable(r.text()));
    }
    state.counters["receipts"] = double(s.db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")).toLongLong());
}

// The same 13 rows written with two prepared statements in one transaction, nothing read.
void BM_BareInsert12Lines(benchmark::State &state)
{
    School &s = school();
    const QStringList vcols = s.db.columns(QStringLiteral("FeesVoucher"));
    const QStringList tcols = s.db.columns(QStringLiteral("FeesTransaction"));
    auto marks = [](int n) {
        QStringList q;
        for (int i = 0; i < n; ++i)
            q << QStringLiteral("?");
        return q.join(QLatin1Char(','));
    };
    QSqlDatabase h = s.db.handle();
    QSqlQuery v(h), t(h), begin(h), commit(h);
    v.prepare(QStringLiteral("INSERT INTO FeesVoucher VALUES (%1)").arg(marks(int(vcols.size()))));
    t.prepare(QStringLiteral("INSERT INTO FeesTransaction VALUES (%1)").arg(marks(int(tcols.size()))));
    // The values of a stored receipt and line, under new ids and numbers.
    const Row &vr = *s.bareVoucher;
    const Row &tr = *s.bareLine;
    const int noCol = int(vcols.indexOf(QStringLiteral("ReceiptNo")));
    const int tNoCol = int(tcols.indexOf(QStringLiteral("ReceiptNo")));
    qint64 id = 50000000;
    for (auto _ : state) {
        ++id;
        begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (int c = 0; c < vcols.size(); ++c)
            v.bindValue(c, c == 0 || c == noCol ? QVariant(id) : vr.value(c));
        if (!v.exec())
            state.SkipWithError("insert failed");
        for (int line = 0; line < 12; ++line) {
            for (int c = 0; c < tcols.size(); ++c)
                t.bindValue(c, c == 0 || c == tNoCol ? QVariant(id) : tr.value(c));
            t.exec();
        }
        commit.exec(QStringLiteral("COMMIT"));
    }
}

// Opening a student: the months still due, the old balance and the grid of all due months.
void BM_OpenStudent(benchmark::State &state)
{
    School &s = school();
    int i = 0;
    for (auto _ : state) {
        const qint64 id = s.openable[(i++ * 7919) % s.openable.size()];
        const auto st = StudentSummary::byId(s.db, id);
        const DueKey key{st->studentId, st->classId, st->categoryId, st->routeId};
        const DueContext ctx = DueContext::load(s.db, key);
        const QVector<int> due = ctx.dueMonths();
        const DuesGrid g = buildDuesGrid(ctx, GetStudentOldBalance(id, s.db), due.isEmpty() ? FeeMonths::feeYear() : due);
        benchmark::DoNotOptimize(g.rows.size());
    }
}

// The same in the receipt window: the admission number looked up (student, photo, months due),
// every due month ticked and OK pressed (old balance, grid, totals).
void BM_WindowLookupAndGrid(benchmark::State &state)
{
    School &s = school();
    App::CurrentCompanyFolder = QFileInfo(s.file).absolutePath();
    App::CompanyDatabase().open(s.file);
    Msg::ScriptGuard quiet;
    frmFeesTransaction w;
    w.cmdAdd_Click();
    const QVector<QString> &regns = s.openableRegns;
    int i = 0;
    for (auto _ : state) {
        w.txtRegnNo->setText(regns[(i++ * 7919) % regns.size()]);
        w.LookupStudent();
        for (int k = 0; k < w.lv2->topLevelItemCount(); ++k)
            w.lv2->topLevelItem(k)->setCheckState(0, Qt::Checked);
        w.cmdOK_Click();
        benchmark::DoNotOptimize(w.lv1->topLevelItemCount());
    }
    App::CompanyDatabase().close();
}

} // namespace

BENCHMARK(BM_SaveReceipt12Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareInsert12Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SaveReceipt12Lines)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_OpenStudent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowLookupAndGrid)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.before = [] { school(); },
                       .ratios = {{"saving a 12-line receipt / bare insert of its 13 rows", "BM_SaveReceipt12Lines",
                                   "BM_BareInsert12Lines", Bench::atMost(1.5)},
                                  {"opening a student, receipt window / the same work without the window",
                                   "BM_WindowLookupAndGrid", "BM_OpenStudent", Bench::atMost(2)}}});
}
