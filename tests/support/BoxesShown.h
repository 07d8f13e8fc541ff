#pragma once
// Counts the program's progress box being shown, anywhere in the program, for as long as it lives.
#include <QApplication>
#include <QEvent>

struct BoxesShown : QObject {
    int count = 0;
    BoxesShown() { qApp->installEventFilter(this); }
    ~BoxesShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("progressWindow"))
            ++count;
        return false;
    }
};
