// The student search and the address book on the 5,000-student demo school: one refresh after a
// typed letter (the query, the page of 18 rows, the counts and page links), against a bare prefix
// query that reads the same rows, in the same run. The letters alternate so every step refreshes.
//
// The ratios come from the two taken by turns ("..._ByTurns"): each letter's bare query, then the
// window's refresh for the same letter, each timed by the processor time of this thread. Taken apart,
// half a second each at different moments of a busy machine, the two met different loads and caches, and
// their ratio moved from run to run by more than the goal's margin (1.26x to 2.22x with nothing
// changed); by turns they meet the machine alike.
#include "BenchMain.h"
#include "AppState.h"
#include "Database.h"
#include "DemoSchool.h"
#include "PageLinkBar.h"
#include "Schema.h"
#include "StudentLists.h"
#include "frmAddressBook.h"
#include "frmSearch.h"
#include "ZereZive.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

struct School {
    QTemporaryDir home;
    QString folder;
    School()
    {
        App::setProgramFolder(home.path());
        {
            Database db(QStringLiteral("bench-companies"));
            db.create(App::companiesDatabaseFile());
            Schema::createCompaniesDatabase(db);
        }
        folder = QDir(home.path()).filePath(QStringLiteral("Data 1"));
        DemoSchool::make(folder, 5000, 1);
        App::CurrentCompanyFolder = folder;
        App::CompanyDatabase().open(App::companyDatabaseFile(folder));
        App::SetProgramColours();
    }
};

School &school()
{
    static School s;
    return s;
}

const QString kLetters[] = {QStringLiteral("A"), QStringLiteral("S")};
// The columns the address book reads.
const QString kAddressColumns = QStringLiteral("StudentID, RegnNo, FirstName, FName, MName, ClassName, SectionName, DOB, "
                                               "Phone1, RouteName, CategoryName, CasteName, HouseName, FMobile, MMobile, ON1");

// The anchor: the rows a letter selects, read column by column, with nothing else done: by the
// plain prefix test LIKE 'A%', or by the search boxes' test with the look-up's pattern characters.
enum class Test { Like, Pattern };
void barePrefix(benchmark::State &state, const QString &columns, Test test = Test::Like)
{
    school();
    Database &db = App::CompanyDatabase();
    const QString where = test == Test::Like ? QStringLiteral("FirstName LIKE ? ESCAPE '\\'")
                                             : QStringLiteral("lower(FirstName) GLOB lower(?)");
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const QString &letter = kLetters[i++ % 2];
        QSqlQuery q = db.cursor(QStringLiteral("SELECT %1 FROM Student WHERE %2").arg(columns, where),
                                {test == Test::Like ? letter + QLatin1Char('%') : likePrefix(letter)});
        const int n = q.record().count();
        while (q.next()) {
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["rows_avg"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

// The rows a letter selects read by the bare prefix test, column by column (the first column the student's id);
// returns their ids.
QVector<qint64> readBare(Database &db, const QString &columns, const QString &letter)
{
    QSqlQuery q = db.cursor(QStringLiteral("SELECT %1 FROM Student WHERE FirstName LIKE ? ESCAPE '\\'").arg(columns), {letter + QLatin1Char('%')});
    const int n = q.record().count();
    QVector<qint64> ids;
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ids << q.value(0).toLongLong();
    }
    return ids;
}

double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The bare query and the window's refresh of each letter by turns: counters anchor_ms and refresh_ms, the
// processor time of each per letter.
// The window must find the very students the bare query finds (in its own order).
void byTurns(benchmark::State &state, const QString &columns, const std::function<QVector<qint64>(const QString &)> &refresh)
{
    school();
    Database &db = App::CompanyDatabase();
    int i = 0;
    double anchor = 0, window = 0;
    for (auto _ : state) {
        const QString &letter = kLetters[i++ % 2];
        const double t0 = threadSeconds();
        QVector<qint64> bare = readBare(db, columns, letter);
        const double t1 = threadSeconds();
        QVector<qint64> shown = refresh(letter);
        const double t2 = threadSeconds();
        anchor += t1 - t0;
        window += t2 - t1;
        std::sort(bare.begin(), bare.end());
        std::sort(shown.begin(), shown.end());
        if (bare != shown) {
            state.SkipWithError("the window found other students than the bare query");
            return;
        }
    }
    state.counters["anchor_ms"] = anchor * 1000 / double(state.iterations());
    state.counters["refresh_ms"] = window * 1000 / double(state.iterations());
}

void BM_StudentSearch_ByTurns(benchmark::State &state)
{
    school();
    frmSearch w;
    byTurns(state, QStringLiteral("StudentID, FirstName, ClassName, RegnNo, FName, City1"), [&w](const QString &letter) {
        w.txtSearch->setText(letter);
        return w.resultIds();
    });
}
BENCHMARK(BM_StudentSearch_ByTurns)->Unit(benchmark::kMillisecond);

void BM_AddressBook_ByTurns(benchmark::State &state)
{
    school();
    frmAddressBook w;
    byTurns(state, kAddressColumns, [&w](const QString &letter) {
        w.txtSearch1->setText(letter);   // "Student Name"
        return w.resultIds();
    });
}
BENCHMARK(BM_AddressBook_ByTurns)->Unit(benchmark::kMillisecond);

int byTurnsGoals()
{
    for (const auto &[run, what] : {std::pair{"BM_StudentSearch_ByTurns", "student search refresh / bare prefix query of its rows, by turns"},
                                    std::pair{"BM_AddressBook_ByTurns", "address book refresh / bare prefix query of its rows, by turns"}}) {
        if (!Bench::results().find(run))
            continue;   // left out by a filter
        Bench::printRatio(std::string(what) + " (processor time)", Bench::results().counter(run, "refresh_ms"),
                          Bench::results().counter(run, "anchor_ms"), "ms", Bench::atMost(2));
    }
    return 0;
}

void BM_BarePrefixQuery_SearchColumns(benchmark::State &state)
{
    barePrefix(state, QStringLiteral("StudentID, FirstName, ClassName, RegnNo, FName, City1"));
}
BENCHMARK(BM_BarePrefixQuery_SearchColumns)->Unit(benchmark::kMillisecond);

void BM_BarePatternQuery_SearchColumns(benchmark::State &state)
{
    barePrefix(state, QStringLiteral("StudentID, FirstName, ClassName, RegnNo, FName, City1"), Test::Pattern);
}
BENCHMARK(BM_BarePatternQuery_SearchColumns)->Unit(benchmark::kMillisecond);

void BM_StudentSearch_TypedLetter(benchmark::State &state)
{
    school();
    frmSearch w;
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        w.txtSearch->setText(kLetters[i++ % 2]);
        rows += w.resultIds().size();
    }
    state.counters["rows_avg"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    state.counters["rows_shown"] = double(w.lv1->topLevelItemCount());
}
BENCHMARK(BM_StudentSearch_TypedLetter)->Unit(benchmark::kMillisecond);

void BM_BarePrefixQuery_AddressColumns(benchmark::State &state)
{
    barePrefix(state, kAddressColumns);
}
BENCHMARK(BM_BarePrefixQuery_AddressColumns)->Unit(benchmark::kMillisecond);

void BM_BarePatternQuery_AddressColumns(benchmark::State &state)
{
    barePrefix(state, kAddressColumns, Test::Pattern);
}
BENCHMARK(BM_BarePatternQuery_AddressColumns)->Unit(benchmark::kMillisecond);

void BM_AddressBook_TypedLetter(benchmark::State &state)
{
    school();
    frmAddressBook w;
    int i = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        w.txtSearch1->setText(kLetters[i++ % 2]);   // "Student Name"
        rows += w.resultIds().size();
    }
    state.counters["rows_avg"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    state.counters["rows_shown"] = double(w.lv1->Rows());
}
BENCHMARK(BM_AddressBook_TypedLetter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The goal holds each window's refresh to at most twice the bare prefix query of the rows it shows
    // (LIKE 'A%'); the pattern test of the look-up's characters is part of what the window's time pays for.
    // The runs apart are shown for what each costs; the ratios are those of the runs by turns.
    return Bench::run(argc, argv, Bench::Windows::Yes, {.after = byTurnsGoals});
}
