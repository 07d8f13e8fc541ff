#include "KeyTrace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMutex>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace KeyTrace {
namespace detail {
bool g_on = false;
}

namespace {

struct Trace {
    QMutex lock;
    std::unique_ptr<QFile> file;   // under `lock`
    QElapsedTimer since;           // a monotonic clock, started with the trace
};
Trace &trace()
{
    // Never destroyed: a line may come as the program ends.
    static auto *const t = new Trace;
    return *t;
}

// Every move of the keyboard between controls, with its reason, for as long as the trace is written.
class FocusMoves : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::FocusIn || t == QEvent::FocusOut) && on() && watched->isWidgetType())
            note(t == QEvent::FocusIn ? "focus-in" : "focus-out", watched,
                 QString::fromLatin1(reasonName(static_cast<QFocusEvent *>(event)->reason())));
        else if ((t == QEvent::WindowActivate || t == QEvent::WindowDeactivate) && on() && watched->isWidgetType()
                 && static_cast<QWidget *>(watched)->isWindow())
            note(t == QEvent::WindowActivate ? "window-active" : "window-inactive", watched);
        return false;
    }
};

void watchFocus(bool watch)
{
    static QPointer<FocusMoves> watcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (watch && !watcher) {
        watcher = new FocusMoves;
        watcher->setParent(app);
        app->installEventFilter(watcher);
    } else if (!watch && watcher) {
        delete watcher.data();
    }
}

void write(const QString &line)
{
    Trace &t = trace();
    const QMutexLocker hold(&t.lock);
    if (!t.file)
        return;
    const QByteArray text = QStringLiteral("%1 ").arg(double(t.since.nsecsElapsed()) / 1e6, 11, 'f', 1).toUtf8() + line.toUtf8() + '\n';
    t.file->write(text);
    // Whole lines in the file at once: the trace of a program that then ends badly keeps them.
    t.file->flush();
}

QString typeName(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
        return QStringLiteral("press");
    case QEvent::KeyRelease:
        return QStringLiteral("release");
    case QEvent::ShortcutOverride:
        return QStringLiteral("override");
    default:
        return QString::number(int(type));
    }
}

QString modifierNames(Qt::KeyboardModifiers m)
{
    QStringList names;
    if (m & Qt::ControlModifier)
        names << QStringLiteral("Ctrl");
    if (m & Qt::AltModifier)
        names << QStringLiteral("Alt");
    if (m & Qt::ShiftModifier)
        names << QStringLiteral("Shift");
    if (m & Qt::MetaModifier)
        names << QStringLiteral("Meta");
    if (m & Qt::KeypadModifier)
        names << QStringLiteral("Keypad");
    return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char('+'));
}

// The text a key types, its unprintable characters as escapes (Return "\r", Escape "\x1b").
QString printable(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.isPrint())
            out += c;
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString keyName(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return QStringLiteral("Ctrl");
    case Qt::Key_Alt:
        return QStringLiteral("Alt");
    case Qt::Key_Shift:
        return QStringLiteral("Shift");
    case Qt::Key_Meta:
        return QStringLiteral("Meta");
    default:
        break;
    }
    const QString n = QKeySequence(key).toString();
    return n.isEmpty() ? QStringLiteral("0x%1").arg(key, 0, 16) : n;
}

// Starts the trace when the program starts, from ORCH_KEY_TRACE.
void startFromEnvironment()
{
    const QString file = qEnvironmentVariable("ORCH_KEY_TRACE");
    if (!file.isEmpty() && !traceTo(file))
        qWarning("ORCH_KEY_TRACE: the key trace cannot be written to %s", qPrintable(file));
}
Q_COREAPP_STARTUP_FUNCTION(startFromEnvironment)
} // namespace

bool traceTo(const QString &file)
{
    Trace &t = trace();
    {
        const QMutexLocker hold(&t.lock);
        detail::g_on = false;
        t.file.reset();
        if (!file.isEmpty()) {
            auto f = std::make_unique<QFile>(file);
            if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
                return false;
            t.file = std::move(f);
            t.since.start();
            detail::g_on = true;
        }
    }
    watchFocus(on());
    if (on())
        note("trace-begins", nullptr,
             QStringLiteral("process %1, Qt %2, platform %3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QString::fromLatin1(qVersion()), QGuiApplication::platformName()));
    return on();
}

QString nameOf(const QObject *o)
{
    if (!o)
        return QStringLiteral("-");
    QString n = o->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(o->metaObject()->className());
    if (auto *w = qobject_cast<const QWidget *>(o); w && !w->isWindow() && w->window())
        n = nameOf(w->window()) + QLatin1Char('/') + n + QLatin1Char(':') + QString::fromLatin1(o->metaObject()->className());
    if (auto *w = qobject_cast<const QWindow *>(o); w && !w->title().isEmpty())
        n += QLatin1String(" \"") + w->title() + QLatin1String("\"");
    return n;
}

const char *reasonName(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
        return "Mouse";
    case Qt::TabFocusReason:
        return "Tab";
    case Qt::BacktabFocusReason:
        return "Backtab";
    case Qt::ActiveWindowFocusReason:
        return "ActiveWindow";
    case Qt::PopupFocusReason:
        return "Popup";
    case Qt::ShortcutFocusReason:
        return "Shortcut";
    case Qt::MenuBarFocusReason:
        return "MenuBar";
    case Qt::OtherFocusReason:
        return "Other";
    default:
        return "NoReason";
    }
}

void key(const char *place, const QKeyEvent &e, const QObject *at, const QString &why)
{
    // The modifiers as typed (for Ctrl, Alt or Shift itself the state before the key).
    key(place, e.type(), e.key(), e.QInputEvent::modifiers(), e.text(), at, why);
}

void key(const char *place, QEvent::Type type, int k, Qt::KeyboardModifiers modifiers, const QString &text, const QObject *at,
         const QString &why)
{
    if (!on())
        return;
    QString line = QStringLiteral("%1 %2 %3 \"%4\" mods=%5 at=%6")
                       .arg(QLatin1String(place), typeName(type), keyName(k), printable(text), modifierNames(modifiers), nameOf(at));
    if (!why.isEmpty())
        line += QStringLiteral(" | ") + why;
    write(line);
}

void note(const char *place, const QObject *at, const QString &what)
{
    if (!on())
        return;
    QString line = QLatin1String(place) + QStringLiteral(" at=") + nameOf(at);
    if (!what.isEmpty())
        line += QStringLiteral(" | ") + what;
    write(line);
}

} // namespace KeyTrace
