// The workbooks of the report windows on a demo school: the fees dues of the whole year (old balance
// shown), the defaulters of the whole year, the demand register of April, the yearly receivable of the
// largest class and category, and the day book of the year with its student detail. Each run lays the
// window's list out as a sheet and writes the workbook.
//
//   bench_workbooks [--benchmark_filter=...]
// Environment: ORCH_BENCH_STUDENTS the school's size (5,000 when not set); ORCH_BENCH_WORKBOOKS a folder
// that keeps the last workbook of each kind ("<kind>.xlsx"), to print them with a spreadsheet program.
// Counters: "rows" and "columns" of the sheet, "pages_across" the pages it prints across, "char_px" the
// width of a character the columns were measured by, "bytes" of the workbook, "sheet_ms" the time to lay the
// list out as a sheet and "write_ms" the time to write the workbook.
#include "BenchMain.h"
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "dues/DuesExport.h"
#include "dues/DuesLists.h"
#include "registers/DayBook.h"
#include "registers/DayBookExport.h"
#include "export/SpreadsheetExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

struct School {
    QTemporaryDir dir;
    Database db{QStringLiteral("bench-workbooks")};
    QVector<int> feeYear;
    QVector<qint64> classes;
    qint64 largestClass = 0, largestCategory = 0;
    QString largestClassName;
    QDate first, last;
    School()
    {
        const int students = qEnvironmentVariableIntValue("ORCH_BENCH_STUDENTS") > 0 ? qEnvironmentVariableIntValue("ORCH_BENCH_STUDENTS")
                                                                                     : 5000;
        db.open(DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), students, 1).file);
        for (int i = 0; i < 12; ++i)
            feeYear << FeeMonths::feeYearOrder()[i];
        for (const Row &r : db.query(QStringLiteral("SELECT ClassID FROM Class ORDER BY ClassName")))
            classes << r.id(QStringLiteral("ClassID"));
        const Row largest = *db.first(QStringLiteral("SELECT s.ClassID, c.ClassName, s.CategoryID, count(*) AS n FROM Student s "
                                                     "JOIN Class c ON c.ClassID = s.ClassID GROUP BY s.ClassID, s.CategoryID "
                                                     "ORDER BY n DESC LIMIT 1"));
        largestClass = largest.id(QStringLiteral("ClassID"));
        largestCategory = largest.id(QStringLiteral("CategoryID"));
        largestClassName = largest.text(QStringLiteral("ClassName"));
        first = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
        last = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
    }
};

School &school()
{
    static School s;
    return s;
}

using SheetMaker = std::function<SpreadsheetExport::Sheet()>;

// Times laying the list out as a sheet and writing it; the list itself is made once, before.
void workbook(benchmark::State &state, const char *kind, const std::function<SheetMaker(School &)> &prepare)
{
    School &s = school();
    const SheetMaker make = prepare(s);
    QTemporaryDir out;
    SpreadsheetExport::setFolder(out.path());
    QString file;
    int rows = 0, columns = 0, across = 0;
    double layingOut = 0, writing = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const SpreadsheetExport::Sheet sheet = make();
        layingOut += double(clock.nsecsElapsed()) / 1e6;
        rows = sheet.lastRow();
        columns = sheet.printedColumns();
        across = SpreadsheetExport::pageBands(sheet).pagesAcross();
        if (!file.isEmpty())
            QFile::remove(file);
        clock.start();
        file = SpreadsheetExport::write(sheet, QString::fromLatin1(kind));
        writing += double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["sheet_ms"] = benchmark::Counter(layingOut, benchmark::Counter::kAvgIterations);
    state.counters["write_ms"] = benchmark::Counter(writing, benchmark::Counter::kAvgIterations);
    SpreadsheetExport::setFolder(QString());
    state.counters["rows"] = rows;
    state.counters["columns"] = columns;
    state.counters["pages_across"] = across;
    state.counters["char_px"] = SpreadsheetExport::characterPixels();
    state.counters["bytes"] = double(QFileInfo(file).size());
    const QString keep = qEnvironmentVariable("ORCH_BENCH_WORKBOOKS");
    if (!keep.isEmpty() && QDir().mkpath(keep)) {
        const QString kept = QDir(keep).filePath(QString::fromLatin1(kind) + QStringLiteral(".xlsx"));
        QFile::remove(kept);
        QFile::copy(file, kept);
    }
}

void BM_FeesDuesYear(benchmark::State &state)
{
    workbook(state, "Fees Dues", [](School &s) -> SheetMaker {
        auto list = std::make_shared<Dues::ListTable>(Dues::feesDuesList(s.db, {0, 0, 0, s.feeYear, QString(), QString(), true}));
        return [list] { return Dues::feesDuesSheet(*list, QStringLiteral("<All Classes>"), {}); };
    });
}

void BM_DefaultersYear(benchmark::State &state)
{
    workbook(state, "Defaulters List", [](School &s) -> SheetMaker {
        auto list = std::make_shared<Dues::ListTable>(
            Dues::mergeDefaulterRows(s.db, Dues::unpaidMonthRows(s.db, s.classes, s.feeYear, true), QString(), QString()));
        return [list] { return Dues::defaultersSheet(*list); };
    });
}

void BM_DemandRegisterApril(benchmark::State &state)
{
    workbook(state, "Demand Register", [](School &s) -> SheetMaker {
        auto list = std::make_shared<Dues::ListTable>(Dues::demandRegister(s.db, 4));
        return [list] { return Dues::demandRegisterSheet(*list, QStringLiteral("April")); };
    });
}

void BM_ReceivableLargest(benchmark::State &state)
{
    workbook(state, "Fees Receivable", [](School &s) -> SheetMaker {
        auto list = std::make_shared<Dues::ListTable>(Dues::feesReceivableList(s.db, s.largestClass, s.largestCategory));
        const QString name = s.largestClassName;
        return [list, name] { return Dues::receivableSheet(*list, name); };
    });
}

void BM_DayBookWithDetail(benchmark::State &state)
{
    workbook(state, "Fees Day Book", [](School &s) -> SheetMaker {
        const Registers::ReceiptFilter year{s.first, s.last, {}, {}, {}, {}, {}};
        auto book = std::make_shared<Registers::DayBook>(Registers::queryDayBook(s.db, year, Registers::DayBookLayout::StudentDetails));
        const QDate from = s.first, to = s.last;
        return [book, from, to] { return Registers::dayBookSheet(book->list, from, to); };
    });
}

BENCHMARK(BM_FeesDuesYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DefaultersYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DemandRegisterApril)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReceivableLargest)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DayBookWithDetail)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // With a screen (offscreen), as in the program: the columns are measured in the font this computer
    // prints the workbook's Calibri with.
    return Bench::run(argc, argv, Bench::Windows::Yes);
}
