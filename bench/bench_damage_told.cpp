// How soon the clerk is told of damage in a school's indexes after signing in, as the program runs:
// a demo school of 5,000 or 20,000 students with one leaf page of the index of receipt numbers damaged
// (the quick check of sign-in passes it), the sign-in window's Return, the real main window with its
// home screen, and the thorough check after sign-in until its "Refresh Database" box is asked (answered
// "No", so the file stays as it is).
//   BM_DamageTold/N/T counters: main_ms (the Return to the main window shown), told_ms (the Return to the
//                     box), after_main_ms (the main window shown to the box). T: the milliseconds between the
//                     sign-in window showing and the Return (0: at once; 1500: a clerk typing the password).
// At the end: the time from the main window to the box against its goal (1 s at 5,000 students, 3 s at
// 20,000); the exit code is 1 when no box came, or another box than the refresh's.
//
//   bench_damage_told [--benchmark_filter=...]
// ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders "s5000" and "s20000" hold demo schools
// made by orchardine-demo; they are copied, never changed. Built from an older tree, the same file measures
// the program as it was (it uses only what both have).
#include "BenchMain.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "Messages.h"
#include "ProgramWindows.h"
#include "SignInBench.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmLogin.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QThread>

namespace {

bool g_wrong = false;

void BM_DamageTold(benchmark::State &state)
{
    const int students = int(state.range(0));
    const int typing = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const SignInBench::School school(students);
        TestSupport::damageIndexLeaf(school.file, QStringLiteral("ix_FeesVoucher_ReceiptNo"));

        QElapsedTimer clock;
        qint64 toldAt = -1;
        QString title;
        Msg::ScriptGuard boxes;
        boxes.s.handler = [&](const Msg::Box &b) {
            if (toldAt < 0) {
                toldAt = clock.elapsed();
                title = b.title;
            }
            return QMessageBox::No;
        };
        frmLogin *login = SignInBench::typedSignInOrSkip(state, typing, g_wrong);
        if (!login)
            return;
        state.ResumeTiming();

        clock.start();
        login->signIn();
        const qint64 mainAt = clock.elapsed();
        while (toldAt < 0 && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }

        state.PauseTiming();
        SignInBench::closeAll();
        if (toldAt < 0 || title != QLatin1String("Refresh Database")) {
            g_wrong = true;
            state.SkipWithError(toldAt < 0 ? "no box within two minutes" : qPrintable("another box: " + title));
            return;
        }
        state.counters["main_ms"] = double(mainAt);
        state.counters["told_ms"] = double(toldAt);
        state.counters["after_main_ms"] = double(toldAt - mainAt);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DamageTold)->Apply(SignInBench::sizesAndTyping);

int after()
{
    const Bench::Results &r = Bench::results();
    const std::pair<const char *, double> goals[] = {{"5000", 1000}, {"20000", 3000}};
    for (const char *typing : {"0", "1500"})
        for (const auto &[size, goal] : goals) {
            const std::string run = std::string("BM_DamageTold/") + size + "/" + typing;
            if (!r.find(run))
                continue;   // left out by a filter
            const double told = r.counter(run, "after_main_ms");
            Bench::printRatio(std::string("main window to the damage box / its goal, ") + size + " students, Return " + typing +
                                  " ms after the sign-in window",
                              told, goal, "ms", Bench::atMost(1));
        }
    if (g_wrong)
        std::printf("no refresh box came after sign-in to a school with a damaged index\n");
    return g_wrong ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.after = after});
}
