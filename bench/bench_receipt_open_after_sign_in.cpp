// How long F5 takes to give a ready Fees Receipt window in the first moments after sign-in, while the thorough
// check of the school made after sign-in still holds the saves: a whole demo school of 5,000 or 20,000
// students, the sign-in window's Return at once after it opened, the real main window, and F5 pressed on it at
// once; the window is ready when it is shown with the keyboard on its Add button. Each size runs twice in the
// same run: as the program opens the window, and (the anchor) with the write the window's opening used to
// make on the school's connection (the statements that make the receipt indexes, which pass the save's wait)
// made just before it, as the opening made it.
//   BM_ReceiptOpenAfterSignIn/N/W counters: open_ms (F5 to the window ready), boxes (progress or message boxes
//                                  shown on the way), check_running (1 when the check had not ended by the time
//                                  the window was ready). W is 0 for the opening as it is, 1 for the anchor.
// At the end: the opening's time against its goal (500 ms) and against the anchor, and the boxes (goal 0), at
// each size; the exit code is 1 when a goal was missed or the window did not open within a minute.
//
//   bench_receipt_open_after_sign_in [--benchmark_filter=...]
// ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders "s5000" and "s20000" hold demo schools made
// by orchardine-demo; they are copied, never changed.
#include "BenchMain.h"
#include "Compaction.h"
#include "KeyboardReturn.h"
#include "Messages.h"
#include "SignInBench.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

bool g_wrong = false;

// Counts the boxes shown over the program: the progress box and any other dialog.
struct BoxWatch : QObject {
    int shown = 0;
    BoxWatch() { qApp->installEventFilter(this); }
    ~BoxWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && qobject_cast<QDialog *>(o))
            ++shown;
        return false;
    }
};

// The receipt window, once it is shown with the keyboard on its Add button.
QWidget *readyReceiptWindow()
{
    QWidget *f = QApplication::focusWidget();
    if (!f || f->objectName() != QLatin1String("cmdAdd"))
        return nullptr;
    for (QWidget *p = f; p; p = p->parentWidget())
        if (p->objectName() == QLatin1String("frmFeesTransaction"))
            return p->isVisible() ? p : nullptr;
    return nullptr;
}

void BM_ReceiptOpenAfterSignIn(benchmark::State &state)
{
    const bool anchor = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        const SignInBench::School school(int(state.range(0)));
        Msg::ScriptGuard answers;
        frmLogin *login = SignInBench::typedSignInOrSkip(state, 0, g_wrong);
        if (!login)
            return;
        // The program gives the keyboard back to its window once a box is gone.
        KeyboardReturn::install();
        login->signIn();
        QMainWindow *main = Workspace::mainWindow();
        auto *check = main ? main->findChild<SchoolCheck *>() : nullptr;
        if (!main) {
            g_wrong = true;
            state.SkipWithError("no main window");
            return;
        }
        main->activateWindow();
        QCoreApplication::processEvents();
        BoxWatch boxes;
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        if (anchor) {
            // What the window's opening wrote before it showed.
            for (const char *sql : {"CREATE INDEX IF NOT EXISTS ix_FeesVoucher_ReceiptNo ON FeesVoucher (ReceiptNo)",
                                    "CREATE INDEX IF NOT EXISTS ix_FeesVoucher_Date ON FeesVoucher (Date)"}) {
                try {
                    App::CompanyDatabase().exec(QString::fromLatin1(sql));
                } catch (const DbError &) {
                }
            }
            // The keyboard back in the main window once the box of the save's wait is gone.
            while (QApplication::activeWindow() != main && clock.elapsed() < 60000) {
                main->activateWindow();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
        QTest::keyClick(main, Qt::Key_F5);
        QWidget *ready = readyReceiptWindow();
        while (!ready && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ready = readyReceiptWindow();
        }
        const double openMs = double(clock.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        const bool checkRunning = check && !check->isDone();
        const int shown = boxes.shown + int(answers.shown().size());
        for (const auto &box : answers.shown())
            std::printf("a box came: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
        SignInBench::closeAll();
        if (!ready) {
            g_wrong = true;
            state.SkipWithError("the receipt window was not ready within a minute");
            return;
        }
        state.counters["open_ms"] = openMs;
        state.counters["boxes"] = shown;
        state.counters["check_running"] = checkRunning ? 1 : 0;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReceiptOpenAfterSignIn)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int after()
{
    const Bench::Results &r = Bench::results();
    for (const char *size : {"5000", "20000"}) {
        const std::string now = std::string("BM_ReceiptOpenAfterSignIn/") + size + "/0";
        const std::string before = std::string("BM_ReceiptOpenAfterSignIn/") + size + "/1";
        if (!r.find(now))
            continue;   // left out by a filter
        const std::string where = std::string(size) + " students, F5 at once after sign-in";
        Bench::printRatio("F5 to a ready receipt window / its goal (500 ms), " + where, r.counter(now, "open_ms"), 500, "ms",
                          Bench::atMost(1));
        Bench::printRatio("boxes shown on the way / none, " + where, r.counter(now, "boxes"), 1, "boxes", Bench::atMost(0));
        if (r.find(before))
            Bench::printRatio("F5 as the window opens now / with the write its opening made, " + where, r.counter(now, "open_ms"),
                              r.counter(before, "open_ms"), "ms", Bench::atMost(1));
    }
    return g_wrong ? (std::printf("the receipt window did not open, or the school was refused\n"), 1) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.after = after});
}
