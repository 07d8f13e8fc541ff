// The student search and the address book on the 5,000-student demo school: one refresh after a
// typed letter (the query, the page of 18 rows, the counts and page links), against a bare prefix
// query that reads the same rows, in the same run. The letters alternate so every step refreshes.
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
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.ratios = {{"student search refresh / bare prefix query of its rows", "BM_StudentSearch_TypedLetter",
                                   "BM_BarePrefixQuery_SearchColumns", Bench::atMost(2)},
                                  {"address book refresh / bare prefix query of its rows", "BM_AddressBook_TypedLetter",
                                   "BM_BarePrefixQuery_AddressColumns", Bench::atMost(2)}}});
}
