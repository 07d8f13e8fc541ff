// The dues lists on the 5,000-student demo school: each list worked out student by student (the queries
// of the fee arithmetic for every student, month and fee head) against the whole-school list, with the
// rows compared; and the time to write the fees dues list of the whole year to a workbook.
//
// The balance fees list is no list worked out student by student: its anchor is a bare read of its own rows,
// the statements the list runs (as the engine ran them, their values written in), each prepared, stepped
// through and every value of every row read and dropped, without anything made of them. The list's rows are
// still compared with the per-student list's.
//
//   bench_dues_lists [--benchmark_filter=...]
// Counters: "rows" of the list, "identical" 1 when both ways give the same rows and totals; of the bare read,
// "statements" it runs and "rows" it reads. The ratios (one line each, after the runs) are the only ratios; each
// compares processor times: every way is one thread's work, which a machine shared with other programs
// stretches in wall time by whatever else runs on its core. Every way runs kRepetitions times, the repetitions
// of all the ways in a random order, and each ratio is that of the medians of its two ways' repetitions: a busy
// minute, which slows the few repetitions it falls on, decides no ratio either way.
#include "BenchMain.h"
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "dues/DuesExport.h"
#include "dues/DuesLists.h"
#include "dues/DuesPerStudent.h"
#include "export/SpreadsheetExport.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>

namespace {

constexpr int kStudents = 5000;
constexpr quint64 kSeed = 1;
constexpr int kRepetitions = 5;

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
std::map<std::string, Texts> g_reference;   // the per-student rows of each list, by its name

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
    Texts rows;
    for (auto _ : state)
        rows = fn(s.db, true);
    state.counters["rows"] = double(rows.size());
    g_reference[name] = rows;
}

void wholeSchool(benchmark::State &state, const std::string &name, ListFn fn)
{
    School &s = school();
    Texts rows;
    for (auto _ : state) {
        rows = fn(s.db, false);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows.size());
    auto ref = g_reference.find(name);
    if (ref == g_reference.end())   // run alone, or a list without a per-student run: worked out once to compare with
        ref = g_reference.emplace(name, fn(s.db, true)).first;
    if (ref->second != rows) {
        state.SkipWithError("the whole-school list differs from the per-student one");
        return;
    }
    state.counters["identical"] = 1;
}

// The statements run on a connection while it lives, as the engine ran them: their bound values written in.
class StatementLog {
public:
    explicit StatementLog(sqlite3 *engine) : m_engine(engine) { sqlite3_trace_v2(engine, SQLITE_TRACE_STMT, &StatementLog::begun, this); }
    ~StatementLog() { sqlite3_trace_v2(m_engine, 0, nullptr, nullptr); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;
    const QVector<QByteArray> &statements() const { return m_statements; }

private:
    static int begun(unsigned, void *log, void *statement, void *)
    {
        if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
            static_cast<StatementLog *>(log)->m_statements << QByteArray(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
    sqlite3 *m_engine;
    QVector<QByteArray> m_statements;
};

// Runs each statement on `engine` and reads every value of every row in the form the engine keeps it, keeping
// nothing; the rows read, or -1 when a statement fails.
qint64 readAndDrop(sqlite3 *engine, const QVector<QByteArray> &statements)
{
    qint64 rows = 0;
    for (const QByteArray &sql : statements) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return -1;
        const int columns = sqlite3_column_count(st);
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
                    break;
                case SQLITE_BLOB:
                    benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(st);
        if (step != SQLITE_DONE)
            return -1;
    }
    return rows;
}

// The anchor of a list: the statements it runs (recorded as it works once, untimed), their rows read and dropped.
void bareRead(benchmark::State &state, ListFn fn)
{
    School &s = school();
    sqlite3 *engine = s.db.engine();
    QVector<QByteArray> statements;
    {
        const StatementLog log(engine);
        fn(s.db, false);
        statements = log.statements();
    }
    qint64 rows = 0;
    for (auto _ : state)
        rows = readAndDrop(engine, statements);
    if (statements.isEmpty() || rows < 0) {
        state.SkipWithError(statements.isEmpty() ? "the list ran no statement" : "a statement of the list failed when run bare");
        return;
    }
    state.counters["statements"] = double(statements.size());
    state.counters["rows"] = double(rows);
}

#define DUES_LIST_BENCH(Name, fn)                                                                                           \
    void BM_##Name##_PerStudent(benchmark::State &s) { perStudent(s, #Name, fn); }                                          \
    void BM_##Name##_WholeSchool(benchmark::State &s) { wholeSchool(s, #Name, fn); }                                        \
    BENCHMARK(BM_##Name##_PerStudent)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);             \
    BENCHMARK(BM_##Name##_WholeSchool)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

DUES_LIST_BENCH(FeesDuesYear, fees)
DUES_LIST_BENCH(Defaulters, defaulters)
DUES_LIST_BENCH(DemandRegisterApril, demand)
DUES_LIST_BENCH(ReceivableLargestClass, receivableLargest)
DUES_LIST_BENCH(ReceivableEveryClass, receivable)

// The balance fees list against the bare read of its own rows (its rows compared with the per-student list's).
void BM_BalanceFees_WholeSchool(benchmark::State &s) { wholeSchool(s, "BalanceFees", balance); }
void BM_BalanceFees_BareRead(benchmark::State &s) { bareRead(s, balance); }
BENCHMARK(BM_BalanceFees_BareRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_BalanceFees_WholeSchool)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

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
                             "ReceivableEveryClass"})
        ratios.push_back({std::string(list) + ", student by student / whole school", std::string("BM_") + list + "_PerStudent",
                          std::string("BM_") + list + "_WholeSchool", Bench::atLeast(50), Bench::Clock::Processor, 0,
                          Bench::Of::Median});
    ratios.push_back({"BalanceFees, the list / a bare read of its own rows (its statements run, every value read and dropped)",
                      "BM_BalanceFees_WholeSchool", "BM_BalanceFees_BareRead", Bench::atMost(1.5), Bench::Clock::Processor, 0,
                      Bench::Of::Median});
    return Bench::run(argc, argv, Bench::Windows::No, {.ratios = ratios, .interleave = true});
}
