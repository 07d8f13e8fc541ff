// From the press of OK in a report window to the progress box or the first rows of its list, and how the window's
// thread answers meanwhile, at a large school: the Fees Register (as it opens, twenty receipts a page, and with
// fast search off: every receipt of the year in the list), the Receipt Book and the Fees Day Book (with the
// students' details, as the window opens, and plain), each for the whole fee year; the Defaulters List (every
// class, every month ticked) and the Yearly Fees Receivable (the class and category with the most students); and
// the first opening of the home screen (its refresh as it is first shown). The windows are the program's own, a
// new one for each press.
//
// A timer firing every 5 ms while the window's thread answers, and the probe of the thread's own clocks
// (Bench::AnswerWatch), tell when the box was first on the screen, when the list first held rows, the longest
// time without an answer, the longest stretch of the thread's processor time and its longest wait on another
// thread. Counters: box_s (-1: no box), rows_s, from the press to the first rows seen; ready_s, from the press to
// the list filled; answer_ms, cpu_ms, wait_ms (the press's own end included); rows, the rows listed. The anchor
// of each ("_OnTheWindowsThread"): the same list read by the window's rules as a plain call on the window's
// thread, as OK read it before it was a task (the window then held its thread at least that long). The rows the
// window lists are compared with the anchor's, text by text (a window that pages shows the anchor's first rows);
// a list that differs fails its run. Ratios: the box or the first rows within 0.5 s, the window's goals
// (Bench::printAnswerGoals), and the longest time without an answer against half the anchor.
//
//   QT_QPA_PLATFORM=offscreen bench_list_keys            (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_list_keys   (that school instead; it is written to: a copy)
//   taskset -c 0,1 bench_list_keys                        (on two cores, as a small office PC)
//   ORCH_BENCH_SPINNER=1 bench_list_keys                  (beside twice as many busy threads as cores)
#include "BenchMain.h"
#include "LargeSchool.h"
#include "WindowAnswers.h"
#include "AppState.h"
#include "collection/frmFeesRegister.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmReceiptBook.h"
#include "collection/FeesRegister.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"
#include "dues/DuesLists.h"
#include "dues/DuesWindows.h"
#include "InputHelpers.h"
#include "home/DayTotals.h"
#include "home/HomeFigures.h"
#include "home/frmHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// What a window is set to before OK: the whole year in its dates, and what its entry below chooses.
using Prepare = std::function<void(QWidget *window, const LargeSchool::Year &year)>;

// What is pressed: OK, unless the entry says otherwise.
using Press = std::function<void(QWidget *window)>;

// A row's texts as one number, to compare a list with its anchor's without keeping both.
quint64 rowKey(const QStringList &cells) { return qHash(cells.join(QChar(0x1f)), 0x5eedULL); }

// The rows each window listed and its anchor read, by the window's name.
std::map<std::string, std::vector<quint64>> &listedRows()
{
    static std::map<std::string, std::vector<quint64>> rows;
    return rows;
}
std::map<std::string, std::vector<quint64>> &anchorRows()
{
    static std::map<std::string, std::vector<quint64>> rows;
    return rows;
}

// The texts of every row of `list`, as its model gives them (the columns of the list, the hidden ones too).
std::vector<quint64> shownRows(const QAbstractItemView *list)
{
    std::vector<quint64> keys;
    const QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data(Qt::DisplayRole).toString();
        keys.push_back(rowKey(cells));
    }
    return keys;
}

// Makes the window, prepares it, presses OK (or what `press` does) and measures.
void measure(benchmark::State &state, const std::string &name, const std::function<QWidget *()> &make, const Prepare &prepare,
             const Press &press)
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    double boxS = -1, rowsS = -1, readyS = 0;
    Bench::Answers answers;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QWidget> window(make());
        prepare(window.get(), s);
        if (!press)
            window->show();   // a press of its own shows the window itself
        auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("lv1"));
        QCoreApplication::processEvents();
        state.ResumeTiming();

        Bench::AnswerWatch watch([list] { return list->model()->rowCount() > 0; });
        if (press)
            press(window.get());
        else
            Bench::click(window.get(), "cmdOK");
        watch.noteEnd();
        watch.look();
        readyS = watch.elapsedMs() / 1000.0;
        boxS = watch.boxMs() < 0 ? -1 : watch.boxMs() / 1000.0;
        rowsS = watch.seenMs() < 0 ? -1 : watch.seenMs() / 1000.0;
        answers.add(watch);
        rows = list->model()->rowCount();
        state.PauseTiming();
        listedRows()[name] = shownRows(list);
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (rows == 0)
        state.SkipWithError("OK listed nothing");
    state.counters["box_s"] = boxS;
    state.counters["rows_s"] = rowsS;
    state.counters["ready_s"] = readyS;
    answers.put(state);
    state.counters["rows"] = rows;
}

// The whole year in the window's dates, `untick` (when given) cleared first.
Prepare wholeYear(const char *untick = nullptr)
{
    return [untick](QWidget *window, const LargeSchool::Year &y) {
        window->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(y.from);
        window->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(y.to);
        if (untick)
            window->findChild<QCheckBox *>(QString::fromLatin1(untick))->setChecked(false);
    };
}

// Every row of a check list ticked.
void tickAll(QWidget *window, const char *list)
{
    auto *l = window->findChild<QTreeWidget *>(QString::fromLatin1(list));
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        l->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// The ids of every class, and every month.
QVector<qint64> everyClass(Database &db)
{
    QVector<qint64> ids;
    for (const Row &r : db.query(QStringLiteral("SELECT ClassID FROM Class ORDER BY ClassName")))
        ids << r.id(QStringLiteral("ClassID"));
    return ids;
}
const QVector<int> kEveryMonth{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The class and category with the most active students.
std::pair<qint64, qint64> largestClassAndCategory(Database &db)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT ClassID, CategoryID FROM Student WHERE OT1 <> 'Discontinued' "
                                                         "GROUP BY ClassID, CategoryID ORDER BY count(*) DESC LIMIT 1"));
    return r ? std::pair{r->id(QStringLiteral("ClassID")), r->id(QStringLiteral("CategoryID"))} : std::pair<qint64, qint64>{0, 0};
}

// The rows a list's rules return, as the texts of their columns.
using Listed = QVector<QStringList>;
template <class Rows, class Texts>
Listed textsOf(const Rows &rows, const Texts &texts)
{
    Listed out;
    out.reserve(rows.size());
    for (const auto &r : rows)
        out << texts(r);
    return out;
}
Listed textsOf(const QVector<Registers::ListRow> &rows)
{
    return textsOf(rows, [](const Registers::ListRow &r) { return r.cells; });
}

// The windows pressed, each with what is chosen before OK (the whole year, as the window opens, unless said), and
// the reading of its list by its rules as a call on this thread: how long the window held its thread for it when
// OK read the list there (the anchor, "_OnTheWindowsThread"), and the rows it read. A window that pages
// (`pages`) lists the first of them.
struct Pressed {
    const char *name;
    std::function<QWidget *()> make;
    Prepare prepare;
    std::function<Listed(Database &db, const QDate &from, const QDate &to)> read;
    Press press = {};
    bool pages = false;
    bool compared = true;
};
Registers::ReceiptFilter year(const QDate &from, const QDate &to) { return {from, to, {}, {}, {}, {}, {}}; }
const std::vector<Pressed> &pressed()
{
    using namespace Registers;
    const auto receipts = [](Database &db, const QDate &from, const QDate &to) {
        FeesRegister::Filter f;
        f.from = from;
        f.to = to;
        return textsOf(FeesRegister::listReceipts(db, f), FeesRegister::rowTexts);
    };
    static const std::vector<Pressed> p = {
        {"BM_FeesRegister", [] { return new frmFeesRegister; }, wholeYear(), receipts, {}, true},
        {"BM_FeesRegisterAll", [] { return new frmFeesRegister; }, wholeYear("chkEnableFastSearch"), receipts},
        {"BM_ReceiptBook", [] { return new frmReceiptBook; }, wholeYear(),
         [](Database &db, const QDate &from, const QDate &to) { return textsOf(queryReceiptBook(db, year(from, to)).list.rows); }},
        {"BM_DayBookStudents", [] { return new frmFeesDayBook; }, wholeYear(),
         [](Database &db, const QDate &from, const QDate &to) {
             return textsOf(queryDayBook(db, year(from, to), DayBookLayout::StudentDetails).list.rows);
         }},
        {"BM_DayBookPlain", [] { return new frmFeesDayBook; }, wholeYear("chkStudentDetails"),
         [](Database &db, const QDate &from, const QDate &to) { return textsOf(queryDayBook(db, year(from, to), DayBookLayout::Plain).list.rows); }},
        {"BM_DefaultersList", [] { return new frmDefaultersList; },
         [](QWidget *window, const LargeSchool::Year &) {
             tickAll(window, "lv3");
             tickAll(window, "lv2");
         },
         [](Database &db, const QDate &, const QDate &) {
             return Dues::mergeDefaulterRows(db, Dues::unpaidMonthRows(db, everyClass(db), kEveryMonth, false), QString(), QString()).rows;
         }},
        {"BM_FeesReceivable", [] { return new frmFeesReceivable; },
         [](QWidget *window, const LargeSchool::Year &) {
             const auto [classId, categoryId] = largestClassAndCategory(App::CompanyDatabase());
             auto *classes = window->findChild<QComboBox *>(QStringLiteral("cboClassName"));
             auto *categories = window->findChild<QComboBox *>(QStringLiteral("cboCategoryName"));
             classes->setCurrentIndex(FindComboIndex(classes, classId));
             categories->setCurrentIndex(FindComboIndex(categories, categoryId));
         },
         [](Database &db, const QDate &, const QDate &) {
             const auto [classId, categoryId] = largestClassAndCategory(db);
             return Dues::feesReceivableList(db, classId, categoryId).rows;
         }},
        // The home screen as it is first shown: the refresh of its first activation reads every part of its
        // figures whole. The anchor:
        // those parts and the roll read on this thread, as its first opening did.
        // Its lists are summaries of what the anchor reads, not its rows: they are not compared here.
        {"BM_HomeFirstOpening", [] { return new frmHome; }, [](QWidget *, const LargeSchool::Year &) {},
         [](Database &db, const QDate &, const QDate &) {
             qsizetype n = Home::classStrength(db).size() + Home::routeStrength(db).size();
             using Part = Home::DayTotals::Part;
             for (Part p : {Part::Summary, Part::Classes, Part::FeeHeads, Part::Months})
                 n += Home::DayTotals::readWhole(db, p).size();
             return Listed(n);
         },
         [](QWidget *window) {
             // Shown and made active, as the main window first shows it: its refresh runs on that activation.
             auto *home = static_cast<frmHome *>(window);
             home->show();
             home->activateWindow();
             QElapsedTimer waited;
             waited.start();
             Bench::waitUntil([&] { return home->refreshes() > 0 || waited.elapsed() >= 60000; });
         },
         false, false},
    };
    return p;
}

const bool g_registered = [] {
    for (const Pressed &p : pressed()) {
        benchmark::RegisterBenchmark(p.name, [&p](benchmark::State &state) { measure(state, p.name, p.make, p.prepare, p.press); })
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark((std::string(p.name) + "_OnTheWindowsThread").c_str(), [&p](benchmark::State &state) {
            const LargeSchool::Year &y = LargeSchool::openYear();
            Listed rows;
            for (auto _ : state)
                rows = p.read(App::CompanyDatabase(), y.from, y.to);
            state.counters["rows"] = double(rows.size());
            std::vector<quint64> &keys = anchorRows()[p.name];
            keys.clear();
            for (const QStringList &r : rows)
                keys.push_back(rowKey(r));
        })->Unit(benchmark::kSecond)->Iterations(1);
    }
    return true;
}();

// Whether the window listed the anchor's rows (a window that pages, the first of them); empty when it did, else
// what differs. Nothing to say when either was left out by a filter.
std::string rowsDiffer(const Pressed &p)
{
    const auto listed = listedRows().find(p.name);
    const auto anchor = anchorRows().find(p.name);
    if (!p.compared || listed == listedRows().end() || anchor == anchorRows().end())
        return {};
    const std::vector<quint64> &shown = listed->second, &read = anchor->second;
    if (p.pages ? shown.size() > read.size() || (shown.empty() && !read.empty()) : shown.size() != read.size())
        return std::to_string(shown.size()) + " rows listed, the anchor read " + std::to_string(read.size());
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != read[i])
            return "row " + std::to_string(i + 1) + " of the list is not the anchor's";
    return {};
}

int goals()
{
    int code = 0;
    for (const Pressed &p : pressed()) {
        const char *name = p.name;
        if (!Bench::results().find(name))
            continue;   // left out by a filter
        const std::string n(name + 3);
        // The clerk sees that the press was taken: the box, or the list itself when it came first.
        const double box = Bench::results().counter(name, "box_s"), rows = Bench::results().counter(name, "rows_s");
        double first = box >= 0 && (rows < 0 || box < rows) ? box : rows;
        Bench::printRatio(n + ": box or first rows / 0.5 s", first < 0 ? -1 : first * 1000, 500, "ms", Bench::atMost(1));
        Bench::printAnswerGoals(n + ": OK", name);
        // What the window held its thread for when OK read the list there, against the longest it holds it now:
        // at most half of it. (A tenth, once asked here, is no goal for a short list: a read of 100 ms against
        // the probe's own 5 ms steps and the filling of the list.)
        const std::string anchor = std::string(name) + "_OnTheWindowsThread";
        if (Bench::results().find(anchor))
            Bench::printRatio(n + ": longest not answering / the list read on the window's thread", Bench::results().counter(name, "answer_ms"),
                              Bench::results().seconds(anchor) * 1000, "ms", Bench::atMost(0.5));
        if (const std::string wrong = rowsDiffer(p); !wrong.empty()) {
            std::printf("FAILED: %s: the list is not its anchor's: %s\n", name, wrong.c_str());
            code = 1;
        }
    }
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { LargeSchool::openYear(); }, .after = goals});
}
