#include "KeyTrace.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMutex>
#include <QPointF>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KeyTrace {
namespace detail {
std::atomic<bool> g_on{false};
}

namespace {

struct Trace {
    QMutex lock;
    std::unique_ptr<QFile> file;   // under `lock`, as the two below
    qint64 size = 0;               // the file's size so far
    qint64 limit = kLimitBytes;    // the size at which the trace stops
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

// "64 MiB", or for a size below a MiB its bytes.
QString sizeText(qint64 bytes)
{
    return bytes >= (qint64(1) << 20) ? QStringLiteral("%1 MiB").arg(bytes >> 20) : QStringLiteral("%1 bytes").arg(bytes);
}

QByteArray stamped(const Trace &t, const QString &line)
{
    return QStringLiteral("%1 ").arg(double(t.since.nsecsElapsed()) / 1e6, 11, 'f', 1).toUtf8() + line.toUtf8() + '\n';
}

void write(const QString &line)
{
    Trace &t = trace();
    const QMutexLocker hold(&t.lock);
    if (!t.file)
        return;
    QByteArray text = stamped(t, line);
    // The last line that fits says the trace stops, and why; nothing is written after it.
    const QByteArray last = stamped(t, QStringLiteral("trace-stops at=- | the file has reached %1, the most a trace may take: "
                                                      "no more lines are written")
                                           .arg(sizeText(t.limit)));
    const bool full = t.size + text.size() + last.size() > t.limit;
    if (full)
        text = last;
    if (t.file->write(text) == text.size())
        t.size += text.size();
    // Whole lines in the file at once: the trace of a program that then ends badly keeps them.
    t.file->flush();
    if (full) {
        detail::g_on = false;
        t.file.reset();
    }
}

// True when `o` is a box that hides what is typed into it (a password box).
bool hidesTyping(const QObject *o)
{
    const auto *box = qobject_cast<const QLineEdit *>(o);
    return box && box->echoMode() != QLineEdit::Normal;
}

// True when a key at `at` may be typed into a box that hides it: written without its text or name. Errs on the side
// of hiding: the control the key is for (`at`, the control that has the keyboard in `at`'s window, the one that has
// it in the program), any shown window that holds such a box (a sign-in: every key while it is up), a window being
// opened (the control the key will reach is not there yet), another thread than the window's (no widget is looked at).
bool mayBeSecret(const QObject *at)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return true;
    if (hidesTyping(at) || hidesTyping(QApplication::focusWidget()))
        return true;
    if (const auto *w = qobject_cast<const QWidget *>(at); w && hidesTyping(w->window()->focusWidget()))
        return true;
    if (TypedKeys::windowBeingOpened())
        return true;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (const QLineEdit *box : top->findChildren<QLineEdit *>())
            if (hidesTyping(box) && box->isVisible())
                return true;
    }
    return false;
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
    QString why;
    if (!file.isEmpty() && !traceTo(file, &why))
        qWarning("ORCH_KEY_TRACE: no key trace is written: %s", qPrintable(why));
}

// The file `name` opened to append to, readable and writable by its owner only: -1 (and `why`) when it cannot be
// opened, is not a regular file, or has reached `limit`. Opened without waiting (a named pipe nobody reads would stop
// the program in its open), then looked at as opened (a name changed meanwhile changes nothing).
int openTraceFile(const QString &name, qint64 limit, qint64 *size, QString *why)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    const auto refuse = [&](const QString &reason, int opened) {
        if (opened >= 0)
            ::close(opened);
        if (why)
            *why = reason;
        return -1;
    };
    if (fd < 0) {
        // A named pipe nobody reads is refused by the system here (no reader), as a device may be.
        struct stat st {};
        const int err = errno;
        if (::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return refuse(QStringLiteral("%1 is not a regular file (a named pipe, a folder or a device)").arg(name), -1);
        return refuse(QStringLiteral("%1 cannot be opened: %2").arg(name, QString::fromLocal8Bit(std::strerror(err))), -1);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(QStringLiteral("%1 cannot be looked at: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))), fd);
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("%1 is not a regular file (a named pipe, a folder or a device)").arg(name), fd);
    // Room for more than the first line and the last.
    if (st.st_size + 1024 > limit)
        return refuse(QStringLiteral("%1 has reached %2, the most a trace may take: move it away to trace again").arg(name, sizeText(limit)), fd);
    // A file made before, readable by others, is made readable by its owner only.
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
        return refuse(QStringLiteral("%1 cannot be made readable by its owner only: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))),
                      fd);
    // Writes wait for the disk as any file's.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = st.st_size;
    return fd;
}
Q_COREAPP_STARTUP_FUNCTION(startFromEnvironment)
} // namespace

bool traceTo(const QString &file, QString *why, qint64 limitBytes)
{
    Trace &t = trace();
    {
        const QMutexLocker hold(&t.lock);
        detail::g_on = false;
        t.file.reset();
        if (!file.isEmpty()) {
            qint64 size = 0;
            const int fd = openTraceFile(file, limitBytes, &size, why);
            if (fd < 0)
                return false;
            auto f = std::make_unique<QFile>();
            if (!f->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                if (why)
                    *why = QStringLiteral("%1 cannot be opened: %2").arg(file, f->errorString());
                return false;
            }
            t.file = std::move(f);
            t.size = size;
            t.limit = limitBytes;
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

bool keyHidden(const QObject *at) { return mayBeSecret(at); }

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
    // A key that may be typed into a box that hides it: neither its text nor its name (a letter's name is the letter).
    QString line = mayBeSecret(at) ? QStringLiteral("%1 %2 (hidden) at=%3").arg(QLatin1String(place), typeName(type), nameOf(at))
                                   : QStringLiteral("%1 %2 %3 \"%4\" mods=%5 at=%6")
                                         .arg(QLatin1String(place), typeName(type), keyName(k), printable(text), modifierNames(modifiers), nameOf(at));
    if (!why.isEmpty())
        line += QStringLiteral(" | ") + why;
    write(line);
}

void mouse(const char *place, QEvent::Type type, Qt::MouseButton button, const QPointF &global, Qt::KeyboardModifiers modifiers,
           const QObject *at, const QString &why)
{
    if (!on())
        return;
    QString kind;
    switch (type) {
    case QEvent::MouseButtonPress:
        kind = QStringLiteral("mouse-press");
        break;
    case QEvent::MouseButtonRelease:
        kind = QStringLiteral("mouse-release");
        break;
    case QEvent::MouseButtonDblClick:
        kind = QStringLiteral("mouse-double-click");
        break;
    case QEvent::Wheel:
        kind = QStringLiteral("wheel");
        break;
    default:
        kind = QString::number(int(type));
        break;
    }
    QString buttonName;
    switch (button) {
    case Qt::LeftButton:
        buttonName = QStringLiteral("left");
        break;
    case Qt::RightButton:
        buttonName = QStringLiteral("right");
        break;
    case Qt::MiddleButton:
        buttonName = QStringLiteral("middle");
        break;
    case Qt::NoButton:
        buttonName = QStringLiteral("-");
        break;
    default:
        buttonName = QStringLiteral("0x%1").arg(uint(button), 0, 16);
        break;
    }
    QString line = QStringLiteral("%1 %2 %3 screen=%4,%5 mods=%6 at=%7")
                       .arg(QLatin1String(place), kind, buttonName)
                       .arg(qRound(global.x()))
                       .arg(qRound(global.y()))
                       .arg(modifierNames(modifiers), nameOf(at));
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
