// The collection reports on the demo school of 5,000 students and a year of receipts:
//   - the fees register over the whole year: the window's listing (fast search, the first page of
//     twenty, and every receipt at once) against a bare query of the same rows read to the end;
//   - a page change of the register (no query);
//   - the fees card of one student (lookup, month grid and receipt list).
//
//   bench_collection [--benchmark_filter=...]
#include "BenchMain.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "Messages.h"
#include "collection/frmFeesCard.h"
#include "collection/frmFeesRegister.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// Both ends of the span count, because the bare query uses BETWEEN. It binds these dates as ISO
// text, which sorts in date order. The register windows and the fees card get the same two dates,
// so the ratios compare the same year.
const QDate kFrom(2024, 4, 1);
const QDate kTo(2025, 3, 31);

// Building a School also points the program at it: the current company folder and the shared
// company database are global, and the bare query reads through that same open connection. The
// files live in dir and are deleted with it, so the object has to last for the whole run.
struct School {
    QTemporaryDir dir;
    QString folder;
    int receipts = 0;
    // Registration numbers of at most 200 students, lowest StudentID first, each with at least one
    // fees voucher, so the card has receipts to list.
    QVector<QString> cardRegns;
    School()
    {
        folder = QDir(dir.path()).filePath(QStringLiteral("School"));
        receipts = DemoSchool::make(folder, 5000, 1).receipts;
        App::CurrentCompanyFolder = folder;
        App::CompanyDatabase().open(App::companyDatabaseFile(folder));
        for (const Row &r : App::CompanyDatabase().query(
                 QStringLiteral("SELECT RegnNo FROM Student WHERE StudentID IN (SELECT StudentID FROM FeesVoucher) "
                                "ORDER BY StudentID LIMIT 200")))
            cardRegns << r.text(QStringLiteral("RegnNo"));
    }
};

// The school is made on the first call and kept until the program exits. The before hook in main
// makes that call, so the later calls inside the benchmarks only return it.
School &school()
{
    static School s;
    return s;
}

// The caller owns the window. Its fields are found by object name, and findChild gives null for a
// name that no longer exists, so renaming a widget breaks this function at run time, not at
// compile time.
frmFeesRegister *registerWindow(bool fast)
{
    auto *w = new frmFeesRegister;
    w->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(kFrom);
    w->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(kTo);
    w->findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(fast);
    return w;
}

void BM_RegisterListingFastSearch(benchmark::State &state)
{
    school();
    std::unique_ptr<frmFeesRegister> w(registerWindow(true));
    for (auto _ : state)
        w->LoadRegister();
    // T_Results holds the count of all receipts found, not of the rows on the page; the page
    // change benchmark derives its number of pages from it.
    state.counters["receipts"] = w->findChild<QLabel *>(QStringLiteral("T_Results"))->text().toInt();
}

void BM_RegisterListingEveryRow(benchmark::State &state)
{
    school();
    std::unique_ptr<frmFeesRegister> w(registerWindow(false));
    for (auto _ : state)
        w->LoadRegister();
    // With fast search off the model should hold the whole year, so this count can be set beside
    // the bare query's own "rows".
    state.counters["rows"] = w->findChild<QTreeView *>(QStringLiteral("lv1"))->model()->rowCount();
}

// The same rows through a bare query, every value read.
void BM_RegisterBareQuery(benchmark::State &state)
{
    school();
    QSqlDatabase db = App::CompanyDatabase().handle();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        // Forward-only spares Qt from keeping rows it has already passed, and it has to be set
        // before the query is executed.
        q.setForwardOnly(true);
        // The two LIKE filters are bound to a lone %, which matches any text that is not null, so
        // the engine still does the work of filtering.
        q.prepare(QStringLiteral(
            "SELECT VoucherID, Date, ReceiptNo, RegnNo, RollNo, FirstName, LastName, ClassName, SectionName, CategoryName, "
            "RouteName, TotalFees, LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher "
            "WHERE (Date BETWEEN ? AND ?) AND FirstName LIKE ? ESCAPE '\\' AND RegnNo LIKE ? ESCAPE '\\' "
            "ORDER BY Date, ReceiptNo, VoucherID"));
        q.addBindValue(kFrom.toString(Qt::ISODate));
        q.addBindValue(kTo.toString(Qt::ISODate));
        q.addBindValue(QStringLiteral("%"));
        q.addBindValue(QStringLiteral("%"));
        q.exec();
        // Reset on each pass, so the counter shows the rows of one pass and not the sum of them
        // all.
        rows = 0;
        while (q.next()) {
            // 17 is the number of columns in the SELECT above; the two must change together.
            for (int i = 0; i < 17; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

void BM_RegisterPageChange(benchmark::State &state)
{
    school();
    std::unique_ptr<frmFeesRegister> w(registerWindow(true));
    w->LoadRegister();
    // Rounds up to whole pages of twenty: 45 receipts give (45 + 19) / 20 = 3 pages, 40 give 2. At
    // least one receipt is needed, since the modulo below divides by this number.
    const int pages = (w->findChild<QLabel *>(QStringLiteral("T_Results"))->text().toInt() + 19) / 20;
    int page = 0;
    for (auto _ : state) {
        // Jumps about the register instead of stepping to the next page: with 100 pages it goes
        // 37, 74, 11, 48. As 37 is prime, every page gets its turn unless the number of pages is a
        // multiple of 37.
        page = (page + 37) % pages;
        w->FillRegisterPage(page);
    }
}

void BM_FeesCardOneStudent(benchmark::State &state)
{
    School &s = school();
    frmFeesCard w;
    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(kFrom);
    w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(kTo);
    auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    int i = 0;
    for (auto _ : state) {
        // Each pass takes the next student and starts over after the last, so one card is not
        // simply shown again. The lookup comes before showCard, which draws the student found.
        regn->setText(s.cardRegns[i++ % s.cardRegns.size()]);
        w.findStudent();
        w.showCard();
    }
    state.counters["gridRows"] = w.findChild<QTreeWidget *>(QStringLiteral("lv1"))->topLevelItemCount();
}

} // namespace

// The bare query is registered twice, which puts one run of it directly before each of the two
// listings measured against it.
BENCHMARK(BM_RegisterBareQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RegisterListingFastSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RegisterBareQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RegisterListingEveryRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RegisterPageChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeesCardOneStudent)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The after hook holds a reference to this guard, so it must outlive Bench::run.
    Msg::ScriptGuard quiet;   // any box is recorded, never shown
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.before = [] { school(); },
                       .after = [&quiet] {
                           // A box is only noted on stderr, with the text of the last one; the
                           // hook returns 0 either way.
                           if (!quiet.shown().isEmpty())
                               fprintf(stderr, "A box was shown: %s\n", qPrintable(quiet.last().text));
                           return 0;
                       },
                       .ratios = {{"fees register listing, fast search / bare query of the year's rows",
                                   "BM_RegisterListingFastSearch", "BM_RegisterBareQuery", Bench::atMost(2)},
                                  {"fees register listing, every row / bare query of the year's rows",
                                   "BM_RegisterListingEveryRow", "BM_RegisterBareQuery", Bench::atMost(2)}}});
}
