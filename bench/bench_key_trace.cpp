// A key typed with the key trace on, in a window of 2,000 text boxes shown, against the same key with the trace off.
// With the trace on, the program writes a line where it takes the key from the window system and one where it
// delivers it to its box (and the same for its release), each first asking whether the key is to be written hidden
// (a password's); that question is answered from the key's own control and window, so it costs the same whatever
// the windows hold.
//
// The key is a letter typed into a box of the window and then Backspace (the box keeps its text), each from the
// keyboard as the window system hands it over, through the program's own key handling (KeyboardReturn, TypedKeys),
// each followed by the window's turn (its repaint). The window is made by the benchmark: no school is read.
// BM_Key/0 is the trace off (the anchor), BM_Key/1 the trace on, to a file of a temporary folder. Both run
// kRepetitions times in a random order; the ratio compares their medians.
//
//   QT_QPA_PLATFORM=offscreen bench_key_trace
//   taskset -c 0,1 bench_key_trace           (on two cores, as a small office PC)
#include "BenchMain.h"
#include "KeyTrace.h"
#include "KeyboardReturn.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

constexpr int kRepetitions = 5;
constexpr int kBoxes = 2000;

// A window of kBoxes text boxes in rows of 50, shown and active, the keyboard in one of them.
struct WindowOfBoxes {
    QWidget window;
    QLineEdit *typedInto = nullptr;

    WindowOfBoxes()
    {
        window.setObjectName(QStringLiteral("frmBoxes"));
        constexpr int perRow = 50, w = 30, h = 18;
        for (int i = 0; i < kBoxes; ++i) {
            auto *box = new QLineEdit(&window);
            box->setObjectName(QStringLiteral("txt%1").arg(i));
            box->setGeometry((i % perRow) * w, (i / perRow) * h, w, h);
            box->setText(QStringLiteral("%1").arg(i));
        }
        window.resize(perRow * w, (kBoxes / perRow) * h);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        typedInto = window.findChild<QLineEdit *>(QStringLiteral("txt%1").arg(kBoxes / 2));
        typedInto->setFocus();
        QCoreApplication::processEvents();
    }
};

// One key from the keyboard (its press and release), as the window system hands it over (to the window that has the
// keyboard), and the window's turn after it.
void typeKey(Qt::Key key, const QString &text)
{
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(nullptr, t, key, Qt::NoModifier, text);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

void BM_Key(benchmark::State &state)
{
    const bool traced = state.range(0) != 0;
    WindowOfBoxes w;
    if (!w.typedInto->hasFocus()) {
        state.SkipWithError("the box did not get the keyboard");
        return;
    }
    QTemporaryDir folder;
    if (traced && !KeyTrace::traceTo(folder.filePath(QStringLiteral("keys.trace")))) {
        state.SkipWithError("no trace");
        return;
    }
    const QString before = w.typedInto->text();
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            typeKey(Qt::Key_A, QStringLiteral("a"));
        else
            typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
        letter = !letter;
    }
    const bool stillTraced = KeyTrace::on();
    KeyTrace::traceTo({});
    if (!letter)
        typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
    if (w.typedInto->text() != before)
        state.SkipWithError("the keys did not reach the box");
    else if (traced && !stillTraced)
        state.SkipWithError("the trace stopped before the end (its file full)");
    state.SetLabel(traced ? "trace on" : "trace off");
}
BENCHMARK(BM_Key)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    const Bench::RunRatio traced{.what = "a key in a window of 2,000 boxes, the trace on / the trace off",
                                 .over = "BM_Key/1",
                                 .under = "BM_Key/0",
                                 .goal = Bench::atMost(1.25),
                                 .of = Bench::Of::Median};
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.before = [] { KeyboardReturn::install(); }, .ratios = {traced}, .interleave = true});
}
