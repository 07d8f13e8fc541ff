#pragma once
// Stops a long task through its progress window as a user does: once the window shows `caption` with
// its bar at least `fraction` of the way, its Cancel button is clicked, Escape pressed on it, or the
// window closed (what the window manager does on Alt+F4 or the title bar's close). It watches whenever
// the program answers during the task; `stoppedAt` is the bar's value then (-1 until it has acted).
// `afterwards`, when set, runs once right after (another program letting go of the school, say).
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

struct ProgressStopper {
    enum class How { Cancel, Escape, Close };
    QString caption;
    How how;
    double fraction;
    int stoppedAt = -1;
    std::function<void()> afterwards;
    QTimer timer;

    ProgressStopper(QString stepCaption, How way, double atFraction = 0) : caption(std::move(stepCaption)), how(way), fraction(atFraction)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start();
    }

    static const char *name(How how)
    {
        switch (how) {
        case How::Cancel:
            return "Cancel";
        case How::Escape:
            return "Escape";
        case How::Close:
            return "close";
        }
        return "";
    }

private:
    void look()
    {
        if (stoppedAt >= 0)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(w);
            if (!d || d->objectName() != QLatin1String("progressWindow") || !d->isVisible() || d->labelText() != caption)
                continue;
            if (fraction > 0 && (d->maximum() <= 0 || d->value() < fraction * d->maximum()))
                continue;
            stoppedAt = std::max(0, d->value());   // a step of unknown length shows no value (-1)
            switch (how) {
            case How::Cancel:
                if (QPushButton *b = d->findChild<QPushButton *>())
                    QTest::mouseClick(b, Qt::LeftButton);
                break;
            case How::Escape:
                QTest::keyClick(d, Qt::Key_Escape);
                break;
            case How::Close:
                d->close();
                break;
            }
            if (afterwards)
                afterwards();
            return;
        }
    }
};
