// Repainting a window of 30 push buttons into an image: the time of one frame, to be held far
// below the 16 ms of a 60 Hz screen.
#include "BenchMain.h"
#include "mgButton.h"
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

struct Window {
    QWidget form;
    QList<mgButton *> buttons;
    QImage frame;

    explicit Window(bool withPictures)
    {
        form.resize(800, 400);
        QImage pic(16, 16, QImage::Format_RGB32);
        pic.fill(QColor(255, 0, 255));
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x)
                pic.setPixel(x, y, qRgb(20, 80, 160));
        const mgPicture picture = mgPicture::fromImage(pic);
        // Six rows of five: every face style, some check boxes, option groups and gradients.
        for (int i = 0; i < 30; ++i) {
            auto *b = new mgButton(QString("&Command %1").arg(i + 1), &form);
            b->setGeometry(10 + (i % 5) * 150, 10 + (i / 5) * 60, 140, i % 3 ? 30 : 48);
            b->setButtonStyle(i % 8);
            if (i % 7 == 3)
                b->setMode(mgButton::CheckBoxMode);
            if (i % 10 == 9) {
                b->setMode(mgButton::OptionMode);
                b->setValue(true);
            }
            if (i % 6 == 5) {
                b->setGradientColor(0x00804020);
                b->setGradientMode(i % 4 + 1);
            }
            if (withPictures) {
                b->setPicture(picture);
                b->setPictureAlign(i % 6);
            }
            buttons << b;
        }
        form.show();
        QCoreApplication::processEvents();
        frame = QImage(form.size(), QImage::Format_RGB32);
    }
};

// Every button paints its whole face again and the window is drawn into an image.
void BM_RepaintWindowOf30Buttons(benchmark::State &state)
{
    Window w(state.range(0) != 0);
    for (auto _ : state) {
        for (mgButton *b : w.buttons)
            b->refresh();
        w.form.render(&w.frame);
        benchmark::DoNotOptimize(w.frame.constBits());
    }
    state.SetLabel(state.range(0) ? "with pictures" : "captions only");
}
BENCHMARK(BM_RepaintWindowOf30Buttons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window drawn into an image from the buttons' canvases (an expose without state changes).
void BM_ExposeWindowOf30Buttons(benchmark::State &state)
{
    Window w(true);
    for (auto _ : state) {
        w.form.render(&w.frame);
        benchmark::DoNotOptimize(w.frame.constBits());
    }
}
BENCHMARK(BM_ExposeWindowOf30Buttons)->Unit(benchmark::kMillisecond);

// One button going through hover, press and release, as the pointer does.
void BM_HoverPressRelease(benchmark::State &state)
{
    Window w(true);
    mgButton *b = w.buttons[7];
    const QPointF c(20, 15);
    for (auto _ : state) {
        QMouseEvent move(QEvent::MouseMove, c, b->mapToGlobal(c), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &move);
        QMouseEvent press(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, c, b->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
    }
}
BENCHMARK(BM_HoverPressRelease)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    Bench::RunRatio frame{.what = "repainting a window of 30 buttons with pictures / one 60 Hz frame",
                          .over = "BM_RepaintWindowOf30Buttons/1", .goal = Bench::atMost(1), .underMs = Bench::kFrameMs};
    return Bench::run(argc, argv, Bench::Windows::Yes, {.ratios = {frame}});
}
