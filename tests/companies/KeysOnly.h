#pragma once
// Driving the company list and the windows it opens with the keyboard alone, as on a display without
// a window manager: every key goes to the widget that has the focus (a test failure when no widget
// of the program has it), message boxes take the focus while they are up and give it to nobody when
// they close, and nothing but the program makes a window active. After each step the test says where
// the focus must be, as "window/control" ("frmCompanyMaster/lv1").
//
//     KeysOnly::Session keys;                 // boxes answered by their first button of OK and Yes
//     keys.key(Qt::Key_N, Qt::AltModifier);   // Create a New School
//     keys.at("frmCreateCompany/txtCompanyName");
//     keys.type("Green Valley");
//     keys.tabTo("frmCreateCompany/cmdAdd");
//     keys.key(Qt::Key_Space);                // the box "Company Created Successfully" comes and goes
//     keys.at("frmCompanyMaster/lv1");
#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace KeysOnly {

// The window the focus is in and the control that has it: "frmDeleteCompany/txtPassword";
// "(nothing)" when no widget of the program has the focus.
inline QString focusAt()
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("(nothing)");
    return f->window()->objectName() + QLatin1Char('/') + WindowDriver::focusName();
}

// The shown top-level window named `name`, or nullptr.
inline QWidget *shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

class Session {
public:
    // `answer` answers each box (by default its first button of OK and Yes); the texts of the boxes
    // shown are kept in order.
    explicit Session(std::function<QMessageBox::StandardButton(const Msg::Box &)> answer = {})
    {
        WindowDriver::boxesTakeTheFocus(guard, [answer](const Msg::Box &b) {
            if (answer)
                return answer(b);
            return b.buttons & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes;
        });
    }

    // A key to the widget with the focus (the open list of a combo box), then the program runs until
    // closed windows are gone.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *to = WindowDriver::keyTarget();
        QVERIFY2(to, qPrintable(QStringLiteral("no widget of the program has the keyboard for key %1").arg(int(k))));
        QTest::keyClick(to, k, m);
        WindowDriver::settleClosing();
    }
    // Text typed into the widget with the focus.
    void type(const QString &text)
    {
        QVERIFY2(WindowDriver::keyTarget(), "no widget of the program has the keyboard for typing");
        WindowDriver::type(text);
    }
    // The focus is at `where` ("window/control").
    void at(const QString &where) const { QCOMPARE(focusAt(), where); }
    // Tab (or Shift+Tab with `back`) until the focus is at `where`: a test failure after `most` keys.
    void tabTo(const QString &where, bool back = false, int most = 25)
    {
        for (int i = 0; i < most && focusAt() != where; ++i)
            key(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(focusAt(), where);
    }
    // In the list with the focus: Home, then Down until the row whose column `column` reads `text`.
    void downTo(const QString &text, int column = 0)
    {
        auto *list = qobject_cast<QTreeWidget *>(QApplication::focusWidget());
        QVERIFY2(list, qPrintable(focusAt()));
        key(Qt::Key_Home);
        for (int i = 0; i < list->topLevelItemCount() && list->currentItem() && list->currentItem()->text(column) != text; ++i)
            key(Qt::Key_Down);
        QVERIFY2(list->currentItem() && list->currentItem()->text(column) == text, qPrintable(text));
    }
    // The texts of the boxes shown since the last call.
    QStringList boxes()
    {
        const QStringList t = WindowDriver::texts(guard);
        guard.clear();
        return t;
    }

    Msg::ScriptGuard guard;
};

} // namespace KeysOnly
