// Month dues of a whole school: the per-student procedure called for every student and month
// against the whole-school computation, on the 5,000-student demo school; and the time to make
// that school.
//
//   bench_dues [--benchmark_filter=...]
#include "BenchMain.h"
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "SchoolDues.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStudents = 5000;
constexpr quint64 kSeed = 1;

// The database file lives inside `dir`. Members are destroyed in reverse order of declaration, so
// `db` goes before the folder is removed; keep `dir` declared first.
struct School {
    QTemporaryDir dir;
    QString file;
    Database db{QStringLiteral("bench-dues")};
    std::vector<qint64> ids;
    School()
    {
        file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, kSeed).file;
        db.open(file);
        for (const Row &r : db.query(QStringLiteral("SELECT DISTINCT StudentID FROM Student ORDER BY StudentID")))
            ids.push_back(r.id(QStringLiteral("StudentID")));
    }
};

// Built on the first call, which each caller makes before its timed loop, so making the school is
// not counted in the dues timings. A run filtered to the generator alone never builds it.
School &school()
{
    static School s;
    return s;
}

// What the per-student run found, for the comparison.
std::vector<double> g_perStudent;

void BM_GenerateDemoSchool(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh folder for each pass; its creation and removal fall inside the timed loop.
        QTemporaryDir dir;
        const DemoSchool::Summary s = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, kSeed);
        state.counters["receipts"] = s.receipts;
        state.counters["lines"] = s.lines;
    }
}

void BM_MonthDues_PerStudent(benchmark::State &state)
{
    School &s = school();
    // Twelve slots per student: month m of the student at index i sits at i * 12 + (m - 1), so i =
    // 2 and April give slot 27.
    std::vector<double> dues(s.ids.size() * 12);
    for (auto _ : state) {
        for (size_t i = 0; i < s.ids.size(); ++i)
            for (int m = 1; m <= 12; ++m)
                dues[i * 12 + (m - 1)] = GetStudentMonthDue(s.ids[i], m, s.db);
        benchmark::DoNotOptimize(dues.data());
    }
    // Kept for the whole-school run, which reads it by the same slot formula and the same order of
    // `ids`.
    g_perStudent = dues;
    state.counters["calls"] = double(dues.size());
}

void BM_MonthDues_WholeSchool(benchmark::State &state)
{
    School &s = school();
    SchoolDues::Result result;
    for (auto _ : state) {
        result = SchoolDues::compute(s.db, SchoolDues::MonthDues);
        benchmark::DoNotOptimize(result);
    }
    // Students outside, months inside: appending in this order puts each value in the slot the
    // comparison below looks up. This happens after the timed loop, so it adds nothing to the
    // measured time.
    if (g_perStudent.empty()) {
        // Run alone: work out the per-student answers once to compare with.
        for (qint64 id : s.ids)
            for (int m = 1; m <= 12; ++m)
                g_perStudent.push_back(GetStudentMonthDue(id, m, s.db));
    }
    size_t differences = 0;
    // The doubles are compared exactly, without tolerance, so a sum that differs only in its last
    // bit through another order of adding counts as a difference.
    for (size_t i = 0; i < s.ids.size(); ++i)
        for (int m = 1; m <= 12; ++m)
            if (result.monthDue(s.ids[i], m) != g_perStudent[i * 12 + (m - 1)])
                ++differences;
    if (differences > 0) {
        state.SkipWithError("the whole-school dues differ from the per-student ones");
        return;
    }
    state.counters["identical"] = 1;
}

void BM_Dues_WholeSchoolEverything(benchmark::State &state)
{
    School &s = school();
    for (auto _ : state) {
        SchoolDues::Result r = SchoolDues::compute(s.db, SchoolDues::Everything);
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

BENCHMARK(BM_GenerateDemoSchool)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MonthDues_PerStudent)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MonthDues_WholeSchool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dues_WholeSchoolEverything)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The slower way is the numerator, so the bound is a lower one: 6000 ms against 100 ms gives
    // 60 and meets it. The two names repeat the registered functions as text, so a renamed
    // benchmark must be renamed here as well.
    return Bench::run(argc, argv, Bench::Windows::No,
                      {.ratios = {{"month dues of the whole school, per student / whole-school computation",
                                   "BM_MonthDues_PerStudent", "BM_MonthDues_WholeSchool", Bench::atLeast(50)}}});
}
