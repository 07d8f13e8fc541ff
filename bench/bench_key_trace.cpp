// A key typed with the key trace on, in a window of 2,000 text boxes shown, against the same key with the trace off.
// With the trace on, the program writes a line where it takes the key from the window system and one where it
// delivers it to its box (and the same for its release), each first asking whether the key is to be written hidden
// (a password's); that question is answered from the key's own control and window, so it costs the same whatever
// the windows hold.
//
// The key is a letter typed into a box of the window and then Backspace (the box keeps its text), each from the
// keyboard as the window system hands it over, through the program's own key handling (KeyboardReturn, TypedKeys),
// each followed by the window's turn (its repaint). The window is made by the benchmark: no school is read.
// BM_Key/traced:0/boxes:2000 is the trace off (the anchor), traced:1 the trace on, to a file of a temporary folder.
// BM_KeyHidden is the question alone, asked three ways (for the box, for its window, for no control named), in the
// window of 2,000 boxes against one of 20 (its anchor): it must not grow with the controls shown. Each runs
// kRepetitions times in a random order; the ratios compare their medians.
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

// A window of `boxes` text boxes in rows of 50, shown and active, the keyboard in one of them.
struct WindowOfBoxes {
    QWidget window;
    QLineEdit *typedInto = nullptr;

    explicit WindowOfBoxes(int boxes)
    {
        window.setObjectName(QStringLiteral("frmBoxes"));
        constexpr int perRow = 50, w = 30, h = 18;
        for (int i = 0; i < boxes; ++i) {
            auto *box = new QLineEdit(&window);
            box->setObjectName(QStringLiteral("txt%1").arg(i));
            box->setGeometry((i % perRow) * w, (i / perRow) * h, w, h);
            box->setText(QStringLiteral("%1").arg(i));
        }
        window.resize(perRow * w, (boxes + perRow - 1) / perRow * h);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        typedInto = window.findChild<QLineEdit *>(QStringLiteral("txt%1").arg(boxes / 2));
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
    WindowOfBoxes w(int(state.range(1)));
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
    state.SetLabel(QStringLiteral("trace %1, %2 boxes").arg(QLatin1String(traced ? "on" : "off")).arg(state.range(1)).toStdString());
}
BENCHMARK(BM_Key)->ArgNames({"traced", "boxes"})->Args({0, 2000})->Args({1, 2000})->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(1.0);

// The question alone, as each line of a key asks it: whether a key for the box with the keyboard, for its window (a
// key taken from the window system, or readdressed), or for no control named (a key held) is written hidden.
void BM_KeyHidden(benchmark::State &state)
{
    WindowOfBoxes w(int(state.range(0)));
    const QObject *window = w.window.windowHandle();
    if (!w.typedInto->hasFocus() || !window) {
        state.SkipWithError("the box did not get the keyboard");
        return;
    }
    for (auto _ : state) {
        bool hidden = KeyTrace::keyHidden(w.typedInto);
        hidden |= KeyTrace::keyHidden(window);
        hidden |= KeyTrace::keyHidden(nullptr);
        benchmark::DoNotOptimize(hidden);
        if (hidden) {
            state.SkipWithError("a plain box's key is hidden");
            break;
        }
    }
    state.SetLabel(QStringLiteral("%1 boxes").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_KeyHidden)->ArgName("boxes")->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    // The trace's own lines (four a key, each written whole to the file at once) cost what they cost; whether the
    // key is to be hidden must cost nothing that grows with the controls shown.
    const Bench::RunRatio traced{.what = "a key in a window of 2,000 boxes, the trace on / the trace off",
                                 .over = "BM_Key/traced:1/boxes:2000",
                                 .under = "BM_Key/traced:0/boxes:2000",
                                 .goal = Bench::atMost(2),
                                 .of = Bench::Of::Median};
    const Bench::RunRatio boxes{.what = "whether a key is hidden, in a window of 2,000 boxes / of 20 boxes",
                                .over = "BM_KeyHidden/boxes:2000",
                                .under = "BM_KeyHidden/boxes:20",
                                .goal = Bench::atMost(1.25),
                                .of = Bench::Of::Median};
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.before = [] { KeyboardReturn::install(); }, .ratios = {traced, boxes}, .interleave = true});
}
