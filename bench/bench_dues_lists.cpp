// The dues lists on the 5,000-student demo school: each list worked out student by student (the queries
// of the fee arithmetic for every student, month and fee head) against the whole-school list, with the
// rows compared; and the time to write the fees dues list of the whole year to a workbook.
//
//   bench_dues_lists [--benchmark_filter=...]
// Counters: "rows" of the list, "identical" 1 when both ways give the same rows and totals, "speedup"
// the per-student time over the whole-school time.
#include "BenchMain.h"
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "dues/DuesExport.h"
#include "dues/DuesLists.h"
#include "dues/DuesPerStudent.h"
#include "export/SpreadsheetExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>

namespace {

constexpr int kStudents = 5000;
constexpr quint64 kSeed = 1;
using Clock = std::chrono::steady_clock;

struct School {
    QTemporaryDir dir;
    Database db{QStringLiteral("bench-dues-lists")};
    QVector<qint64> classes;
    QVector<qint64> categories;
    School()
    {
        db.open(DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, kSeed).file);
        for (const Row &r : db.query(QStringLiteral("SELECT ClassID FROM Class ORDER BY ClassName")))
            classes << r.id(QStringLiteral("ClassID"));
        for (const Row &r : db.query(QStringLiteral("SELECT CategoryID FROM Category ORDER BY CategoryName")))
            categories << r.id(QStringLiteral("CategoryID"));
    }
};

School &school()
{
    static School s;
    return s;
}

QVector<int> feeYear()
{
    QVector<int> m;
    for (int i = 0; i < 12; ++i)
        m << FeeMonths::feeYearOrder()[i];
    return m;
}

// The rows of every list, as texts, so that the two ways compare cell by cell.
using Texts = QVector<QStringList>;
struct Reference {
    Texts rows;
    double seconds = 0;
};
std::map<std::string, Reference> g_reference;

Texts fees(Database &db, bool perStudent)
{
    const Dues::FeesDuesFilter f{0, 0, 0, feeYear(), QString(), QString(), false};
    return (perStudent ? Dues::PerStudent::feesDuesList(db, f) : Dues::feesDuesList(db, f)).rows;
}

Texts defaulters(Database &db, bool perStudent)
{
    School &s = school();
    const QVector<int> months{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const auto rows = perStudent ? Dues::PerStudent::unpaidMonthRows(db, s.classes, months, true)
                                 : Dues::unpaidMonthRows(db, s.classes, months, true);
    return Dues::mergeDefaulterRows(db, rows, QString(), QString()).rows;
}

Texts demand(Database &db, bool perStudent)
{
    return (perStudent ? Dues::PerStudent::demandRegister(db, 4) : Dues::demandRegister(db, 4)).rows;
}

Texts receivable(Database &db, bool perStudent)
{
    Texts all;
    for (qint64 c : school().classes)
        for (qint64 k : school().categories)
            all += (perStudent ? Dues::PerStudent::feesReceivableList(db, c, k) : Dues::feesReceivableList(db, c, k)).rows;
    return all;
}

// One OK of the window: the class and category with the most students.
Texts receivableLargest(Database &db, bool perStudent)
{
    static const std::optional<Row> r = db.first(QStringLiteral(
        "SELECT ClassID, CategoryID, count(*) AS n FROM Student GROUP BY ClassID, CategoryID ORDER BY n DESC"));
    const qint64 c = r->id(QStringLiteral("ClassID")), k = r->id(QStringLiteral("CategoryID"));
    return (perStudent ? Dues::PerStudent::feesReceivableList(db, c, k) : Dues::feesReceivableList(db, c, k)).rows;
}

Texts balance(Database &db, bool perStudent)
{
    const Dues::BalanceSearch none;
    const Dues::BalanceList b = perStudent ? Dues::PerStudent::balanceFeesList(db, none) : Dues::balanceFeesList(db, none);
    Texts t = b.table.rows;
    t.push_back({b.totalText});
    return t;
}

using ListFn = Texts (*)(Database &, bool);

void perStudent(benchmark::State &state, const std::string &name, ListFn fn)
{
    School &s = school();
    Reference ref;
    for (auto _ : state) {
        const auto start = Clock::now();
        ref.rows = fn(s.db, true);
        ref.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    ref.seconds /= double(state.iterations());
    state.counters["rows"] = double(ref.rows.size());
    g_reference[name] = ref;
}

void wholeSchool(benchmark::State &state, const std::string &name, ListFn fn)
{
    School &s = school();
    Texts rows;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rows = fn(s.db, false);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(rows);
    }
    seconds /= double(state.iterations());
    state.counters["rows"] = double(rows.size());
    auto ref = g_reference.find(name);
    if (ref == g_reference.end()) {
        // Run alone: the per-student list once, to compare with.
        const auto start = Clock::now();
        ref = g_reference.emplace(name, Reference{fn(s.db, true), 0}).first;
        ref->second.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (ref->second.rows != rows) {
        state.SkipWithError("the whole-school list differs from the per-student one");
        return;
    }
    state.counters["identical"] = 1;
    state.counters["speedup"] = ref->second.seconds / seconds;
}

#define DUES_LIST_BENCH(Name, fn)                                                                                           \
    void BM_##Name##_PerStudent(benchmark::State &s) { perStudent(s, #Name, fn); }                                          \
    void BM_##Name##_WholeSchool(benchmark::State &s) { wholeSchool(s, #Name, fn); }                                        \
    BENCHMARK(BM_##Name##_PerStudent)->Unit(benchmark::kMillisecond)->Iterations(1);                                        \
    BENCHMARK(BM_##Name##_WholeSchool)->Unit(benchmark::kMillisecond);

DUES_LIST_BENCH(FeesDuesYear, fees)
DUES_LIST_BENCH(Defaulters, defaulters)
DUES_LIST_BENCH(DemandRegisterApril, demand)
DUES_LIST_BENCH(ReceivableLargestClass, receivableLargest)
DUES_LIST_BENCH(ReceivableEveryClass, receivable)
DUES_LIST_BENCH(BalanceFees, balance)

// The fees dues of the whole year for every student (old balance shown), written to a new workbook.
void BM_ExportFeesDuesYear(benchmark::State &state)
{
    School &s = school();
    QTemporaryDir out;
    SpreadsheetExport::setFolder(out.path());
    const Dues::ListTable list = Dues::feesDuesList(s.db, {0, 0, 0, feeYear(), QString(), QString(), true});
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString file = SpreadsheetExport::write(Dues::feesDuesSheet(list, QStringLiteral("<All Classes>"), {}), QStringLiteral("Fees Dues"));
        bytes = QFileInfo(file).size();
    }
    SpreadsheetExport::setFolder(QString());
    state.counters["rows"] = double(list.rows.size());
    QSet<QString> students;
    for (const QStringList &r : list.rows)
        students.insert(r.value(0));
    state.counters["students"] = double(students.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportFeesDuesYear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::vector<Bench::RunRatio> ratios;
    for (const char *list : {"FeesDuesYear", "Defaulters", "DemandRegisterApril", "ReceivableLargestClass",
                             "ReceivableEveryClass", "BalanceFees"})
        ratios.push_back({std::string(list) + ", student by student / whole school", std::string("BM_") + list + "_PerStudent",
                          std::string("BM_") + list + "_WholeSchool", Bench::atLeast(50)});
    return Bench::run(argc, argv, Bench::Windows::No, {.ratios = ratios});
}
