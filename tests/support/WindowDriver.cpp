#include "WindowDriver.h"
#include "Workspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace WindowDriver {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void settleClosing()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
}

void closeEveryWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    settleClosing();
    Workspace::setEndProgram({});
    Workspace::clearWindows();
}

QWidget *keyTarget()
{
    QWidget *f = QApplication::focusWidget();
    if (QWidget *p = QApplication::activePopupWidget()) {
        // The open list of the control with the focus (its parent) takes the keys; a list left open
        // behind a box given the focus since does not.
        QWidget *owner = p->parentWidget();
        if (!f || p->isAncestorOf(f) || (owner && (owner == f || owner->isAncestorOf(f)))) {
            if (auto *v = p->findChild<QAbstractItemView *>())
                return v;
            return p;
        }
    }
    return f;
}

void key(Qt::Key k, Qt::KeyboardModifiers m)
{
    QWidget *f = keyTarget();
    QVERIFY(f);
    QTest::keyClick(f, k, m);
    settle();
}

void press(Qt::Key k, Qt::KeyboardModifiers m)
{
    QWidget *to = keyTarget();
    if (!to)
        to = QApplication::activeWindow();
    QVERIFY2(to, "no window takes the keys");
    QTest::keyClick(to, k, m);
    settleClosing();
}

void tabTo(const QString &name, int most, bool back)
{
    for (int i = 0; i < most && focusName() != name; ++i)
        press(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_COMPARE(focusName(), name);
}

void type(const QString &text)
{
    for (QChar c : text) {
        QWidget *to = keyTarget();
        if (c.unicode() < 128) {
            QTest::keyClick(to, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &release);
        }
    }
    settle();
}

void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle();
}

void press(QWidget *button)
{
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY2(!button->window()->isVisible() || button->isVisible(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void press(QWidget *window, const char *name)
{
    QWidget *b = window->findChild<QWidget *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    press(b);
}

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    for (QWidget *p = f; p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p))
            return p->objectName();
    while (f && f->objectName().isEmpty() && f->parentWidget())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

void clickTick(QTreeWidget *list, QTreeWidgetItem *item)
{
    const QRect r = list->visualItemRect(item);
    const int x = r.left() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 +
                  list->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, r.center().y()));
    settle();
}

void whenUp(const QString &name, std::function<void(QWidget *)> act, std::function<bool(QWidget *)> ready)
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    // A watch that its test (or row) left unanswered acts on no later test's dialog.
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name || !w->isVisible() || (ready && !ready(w)))
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

QWidget *showActive(QWidget *made, const QString &name)
{
    if (!made)
        qFatal("no window %s", qPrintable(name));
    made->setAttribute(Qt::WA_DeleteOnClose);
    made->show();
    made->activateWindow();
    if (!QTest::qWaitForWindowActive(made))
        qWarning("window %s not active", qPrintable(name));
    return made;
}

void boxesTakeTheFocus(Msg::ScriptGuard &g, std::function<QMessageBox::StandardButton(const Msg::Box &)> answer)
{
    g.s.handler = [answer](const Msg::Box &b) {
        QMessageBox::StandardButton result = QMessageBox::Ok;
        {
            QWidget box;
            box.setObjectName(QStringLiteral("scriptedBox"));
            box.setWindowModality(Qt::ApplicationModal);
            box.resize(240, 90);
            box.show();
            box.activateWindow();
            if (!QTest::qWaitForWindowActive(&box))
                qWarning("the box did not become active");
            if (answer)
                result = answer(b);
            else
                for (QMessageBox::StandardButton first : {QMessageBox::Ok, QMessageBox::Yes})
                    if (b.buttons & first) {
                        result = first;
                        break;
                    }
        }
        // Closed as on a display without a window manager: nothing but the program itself makes the
        // window under it active again.
        settle();
        return result;
    };
}

QStringList texts(const Msg::ScriptGuard &g)
{
    QStringList t;
    for (const Msg::Box &b : g.shown())
        t << b.text;
    return t;
}

} // namespace WindowDriver
