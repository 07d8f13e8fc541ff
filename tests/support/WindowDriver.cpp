#include "WindowDriver.h"
#include "WindowWait.h"
#include "TypedKeys.h"
#include "Workspace.h"
#include "WindowSystemEvents.h"

#include <QAbstractItemView>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <optional>
#include <utility>

namespace WindowDriver {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Keys typed ahead go on one a turn, each after the steps the one before left (a box opened by one of them
    // takes the rest in its own loop, which this does not wait for).
    for (int i = 0; i < 1000 && TypedKeys::pending() && !QApplication::activeModalWidget(); ++i)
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

namespace {

// The keys a script names, besides single characters.
Qt::Key namedKey(const QString &name)
{
    static const QList<std::pair<QString, Qt::Key>> names = [] {
        QList<std::pair<QString, Qt::Key>> n = {
            {QStringLiteral("Return"), Qt::Key_Return},   {QStringLiteral("Enter"), Qt::Key_Enter},
            {QStringLiteral("Tab"), Qt::Key_Tab},         {QStringLiteral("Backtab"), Qt::Key_Backtab},
            {QStringLiteral("Space"), Qt::Key_Space},     {QStringLiteral("Escape"), Qt::Key_Escape},
            {QStringLiteral("Backspace"), Qt::Key_Backspace}, {QStringLiteral("Delete"), Qt::Key_Delete},
            {QStringLiteral("Insert"), Qt::Key_Insert},   {QStringLiteral("Home"), Qt::Key_Home},
            {QStringLiteral("End"), Qt::Key_End},         {QStringLiteral("Up"), Qt::Key_Up},
            {QStringLiteral("Down"), Qt::Key_Down},       {QStringLiteral("Left"), Qt::Key_Left},
            {QStringLiteral("Right"), Qt::Key_Right},     {QStringLiteral("PageUp"), Qt::Key_PageUp},
            {QStringLiteral("PageDown"), Qt::Key_PageDown}};
        for (int f = 1; f <= 12; ++f)
            n.append({QStringLiteral("F%1").arg(f), Qt::Key(Qt::Key_F1 + f - 1)});
        return n;
    }();
    for (const auto &[n, k] : names)
        if (n == name)
            return k;
    return Qt::Key_unknown;
}

// A character as type() types it: the key of an ASCII character, none for another.
Stroke character(QChar c)
{
    if (c.unicode() < 128)
        return {QTest::asciiToKey(char(c.unicode())), Qt::NoModifier, QString(c)};
    return {Qt::Key_unknown, Qt::NoModifier, QString(c)};
}

// A key with modifiers ("Alt+S", "Shift+Tab", "F5"), with the text QTest gives it; nothing when `word` is
// not one.
std::optional<Stroke> combination(const QString &word)
{
    const QStringList parts = word.split(QLatin1Char('+'));
    Qt::KeyboardModifiers m;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == QLatin1String("Ctrl"))
            m |= Qt::ControlModifier;
        else if (parts[i] == QLatin1String("Alt"))
            m |= Qt::AltModifier;
        else if (parts[i] == QLatin1String("Shift"))
            m |= Qt::ShiftModifier;
        else if (parts[i] == QLatin1String("Meta"))
            m |= Qt::MetaModifier;
        else
            return std::nullopt;
    }
    const QString &last = parts.last();
    Qt::Key k = namedKey(last);
    if (k == Qt::Key_unknown && last.size() == 1 && last[0].unicode() < 128 && parts.size() > 1)
        k = QTest::asciiToKey(last[0].toLower().toLatin1());
    if (k == Qt::Key_unknown)
        return std::nullopt;
    const char c = QTest::keyToAscii(k);
    return Stroke{k, m, c ? QString(QChar::fromLatin1(c)) : QString()};
}

} // namespace

QList<Stroke> strokes(const QString &script)
{
    QList<Stroke> out;
    qsizetype i = 0;
    while (i < script.size()) {
        if (script[i].isSpace()) {
            ++i;
            continue;
        }
        if (script[i] == QLatin1Char('"')) {
            const qsizetype close = script.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) {
                QTest::qFail(qPrintable(QStringLiteral("no closing quote in the keys \"%1\"").arg(script)), __FILE__,
                             __LINE__);
                return {};
            }
            for (QChar c : script.mid(i + 1, close - i - 1))
                out.append(character(c));
            i = close + 1;
            continue;
        }
        qsizetype end = i;
        while (end < script.size() && !script[end].isSpace())
            ++end;
        QString word = script.mid(i, end - i);
        i = end;
        int times = 1;
        const qsizetype star = word.lastIndexOf(QLatin1Char('*'));
        if (star > 0) {
            bool ok = false;
            times = word.mid(star + 1).toInt(&ok);
            if (!ok || times < 1) {
                QTest::qFail(qPrintable(QStringLiteral("a bad count in \"%1\"").arg(word)), __FILE__, __LINE__);
                return {};
            }
            word.truncate(star);
        }
        QList<Stroke> one;
        if (word.size() > 1 && word.contains(QLatin1Char('+')) && !combination(word)) {
            QTest::qFail(qPrintable(QStringLiteral("no key \"%1\"").arg(word)), __FILE__, __LINE__);
            return {};
        }
        if (std::optional<Stroke> k = word.size() > 1 ? combination(word) : std::nullopt)
            one.append(*k);
        else
            for (QChar c : word)
                one.append(character(c));
        for (int t = 0; t < times; ++t)
            out.append(one);
    }
    return out;
}

namespace {

// A step between the window system and the program: it sees each of the window system's events before the steps
// installed before it (the program's own among them) and passes on those it does not keep. In place while it lives.
class WindowSystemStep : public QWindowSystemEventHandler {
public:
    WindowSystemStep() : m_next((TypedKeys::install(), QWindowSystemInterfacePrivate::eventHandler))
    {
        // (The program's own step is in place first, this one in front of it.)
        QWindowSystemInterfacePrivate::eventHandler = this;
    }
    ~WindowSystemStep() override
    {
        if (QWindowSystemInterfacePrivate::eventHandler == this)
            QWindowSystemInterfacePrivate::eventHandler = m_next;
    }

protected:
    bool pass(QWindowSystemInterfacePrivate::WindowSystemEvent *e)
    {
        return m_next ? m_next->sendEvent(e) : QWindowSystemEventHandler::sendEvent(e);
    }

private:
    QWindowSystemEventHandler *m_next;
};

// As on a desktop, a window that pops up (a menu, the open list of a list box) takes the keys without
// becoming the active window. The offscreen platform says it became active, and that word can come after
// keys queued before it: it would make the popup, closed by those keys meanwhile, the active window and
// leave the keys after it with no window. Such words are not passed on.
class NoActivePopups : public WindowSystemStep {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *e) override
    {
        if (auto *given = WindowSystemEvents::keyboardGiven(e)) {
            QWindow *w = WindowSystemEvents::windowOf(given);
            if (w && w->type() == Qt::Popup)
                return true;
        }
        return pass(e);
    }
};

} // namespace

struct LateKeyboard::Step : WindowSystemStep {
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *e) override
    {
        auto *a = WindowSystemEvents::keyboardGiven(e);
        if (!a)
            return pass(e);
        kept.append({WindowSystemEvents::windowOf(a), a->reason});
        return true;
    }
    QList<std::pair<QPointer<QWindow>, Qt::FocusReason>> kept;
};

LateKeyboard::LateKeyboard() : m_step(std::make_unique<Step>()) {}

LateKeyboard::~LateKeyboard() = default;

int LateKeyboard::kept() const { return int(m_step->kept.size()); }

void LateKeyboard::giveNow()
{
    const auto kept = std::exchange(m_step->kept, {});
    for (const auto &[window, reason] : kept)
        if (window)
            WindowSystemEvents::giveKeyboard<QWindowSystemInterface::SynchronousDelivery>(window, reason);
}

void typeAhead(const QList<Stroke> &keys)
{
    static NoActivePopups *noActivePopups = new NoActivePopups;
    Q_UNUSED(noActivePopups);
    // Keys that come together come as a held key does: the same key pressed again right after its release reaches
    // the program marked as a repeat (its release and the next press), as X marks two presses of one moment.
    const auto same = [](const Stroke &a, const Stroke &b) { return a.key == b.key && a.modifiers == b.modifiers; };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Stroke &s = keys[i];
        const bool pressRepeats = i > 0 && same(keys[i - 1], s);
        const bool releaseRepeats = i + 1 < keys.size() && same(keys[i + 1], s);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(nullptr, QEvent::KeyPress, s.key,
                                                                                               s.modifiers, s.text, pressRepeats);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(nullptr, QEvent::KeyRelease, s.key,
                                                                                               s.modifiers, s.text, releaseRepeats);
    }
    // All of them in one go, as the event loop hands on what the window system has queued: work that a key
    // queues (a later turn's Tab) runs after the last of them.
    QWindowSystemInterface::flushWindowSystemEvents();
    settle();
}

void queueKeys(const QList<Stroke> &keys)
{
    for (const Stroke &s : keys)
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(nullptr, t, s.key,
                                                                                                   s.modifiers, s.text);
}

void queueClick(const QPoint &global, int clicks)
{
    // The window system hands over the screen's own pixels (twice the program's on a display scaled twice).
    QWindow *under = QGuiApplication::topLevelAt(global);
    const QPointF local = under ? QHighDpi::toNativeLocalPosition(under->mapFromGlobal(QPointF(global)), under) : QPointF(global);
    const QPointF native = under ? QHighDpi::toNativeGlobalPosition(QPointF(global), under) : QPointF(global);
    for (int i = 0; i < clicks; ++i) {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            under, local, native, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            under, local, native, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    }
}

void handOverQueued()
{
    QWindowSystemInterface::flushWindowSystemEvents();
    settle();
}

void typeSlowly(const QList<Stroke> &keys)
{
    for (const Stroke &s : keys) {
        typeAhead({s});
        settleClosing();
    }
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

QString nameOf(QObject *o)
{
    for (QObject *p = o; p; p = p->parent())
        if (qobject_cast<QComboBox *>(p))
            return p->objectName();
    while (o && o->objectName().isEmpty() && o->parent())
        o = o->parent();
    return o ? o->objectName() : QString();
}

QString focusName() { return nameOf(QApplication::focusWidget()); }

QString focusAt()
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("(nothing)");
    QString window;
    for (QWidget *p = f; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget()); sub && sub->widget() == p) {
            window = p->objectName();
            break;
        }
    if (window.isEmpty())
        window = f->window()->objectName();
    return window + QLatin1Char('/') + nameOf(f);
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
    if (!QTest::qWaitForWindowActive(made, TestSupport::kWindowWaitMs))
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
            if (!QTest::qWaitForWindowActive(&box, TestSupport::kWindowWaitMs))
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
