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
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// The boxes marked as taking a secret (markSecret()), on the window's thread only; those gone are let go at the next
// mark. A handful at most are alive at once: a window's password box.
std::vector<QPointer<QWidget>> &secretBoxes()
{
    static std::vector<QPointer<QWidget>> boxes;
    return boxes;
}

// True when `w` is a box that takes a secret: marked so, or one that hides what is typed into it.
bool isSecret(const QWidget *w)
{
    if (!w)
        return false;
    if (const auto *box = qobject_cast<const QLineEdit *>(w); box && box->echoMode() != QLineEdit::Normal)
        return true;
    for (const QPointer<QWidget> &marked : secretBoxes())
        if (marked == w)
            return true;
    return false;
}

// The control a key for `at` is for: `at` itself, the control that has the keyboard in the window `at`, or (no `at`)
// the one that has it in the program.
const QWidget *controlOf(const QObject *at)
{
    if (!at)
        return QApplication::focusWidget();
    if (at->isWidgetType())
        return static_cast<const QWidget *>(at);
    if (const auto *window = qobject_cast<const QWindow *>(at)) {
        // A window of controls answers with its control that has the keyboard, or itself.
        const QObject *focus = window->focusObject();
        return focus && focus->isWidgetType() ? static_cast<const QWidget *>(focus) : nullptr;
    }
    return nullptr;
}

// The outermost window `w` belongs to: a list's popup belongs to the window of its list, a working window to the main
// window it is shown in, a window to the one it was opened over.
const QWidget *outermost(const QWidget *w)
{
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

// True when a key at `at` may be typed into a box that takes a secret: written without its text or name. Decided from
// the key's own control and window, whatever else the program shows, and errs on the side of hiding: the control the
// key is for, the control that has the keyboard in its window and the one that has it in the program, a marked box
// shown in the key's window or in the window that has the keyboard (a key typed ahead is held at the control before
// the box and reaches the box later: a sign-in hides every key while it is up), a window being opened (the control
// the key will reach is not there yet), another thread than the window's (no widget is looked at).
bool mayBeSecret(const QObject *at)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return true;
    if (TypedKeys::windowBeingOpened())
        return true;
    const QWidget *control = controlOf(at);
    const QWidget *focus = QApplication::focusWidget();
    if (isSecret(control) || isSecret(focus) || (control && isSecret(control->window()->focusWidget())))
        return true;
    if (secretBoxes().empty())
        return false;
    const QWidget *keysWindow = outermost(control);
    const QWidget *focusWindow = outermost(focus);
    for (const QPointer<QWidget> &box : secretBoxes()) {
        if (!box || !box->isVisible())
            continue;
        const QWidget *boxWindow = outermost(box);
        if (boxWindow == keysWindow || boxWindow == focusWindow)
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

// The file `name` opened to append to, readable and writable by its owner only: -1 (and `why`, one line) when it
// cannot be opened, is a symbolic link, is not a regular file, belongs to another user, has another name (a hard link)
// or has reached `limit`; such a file is left as it was. Opened without waiting (a named pipe nobody reads would stop
// the program in its open) and never through a link (one put where the trace goes would have it written, and made
// private, wherever it points: a file of another user's, when the program runs as root), then looked at as opened (a
// name changed meanwhile changes nothing).
int openTraceFile(const QString &name, qint64 limit, qint64 *size, QString *why)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    const auto refuse = [&](const QString &reason, int opened) {
        if (opened >= 0)
            ::close(opened);
        if (why)
            *why = reason;
        return -1;
    };
    if (fd < 0) {
        // A named pipe nobody reads is refused by the system here (no reader), as a device may be; a link, whether
        // it leads anywhere or not, by the flag.
        struct stat st {};
        const int err = errno;
        if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(QStringLiteral("%1 is a symbolic link: the trace is not written through a link").arg(name), -1);
        if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return refuse(QStringLiteral("%1 is not a regular file (a named pipe, a folder or a device)").arg(name), -1);
        return refuse(QStringLiteral("%1 cannot be opened: %2").arg(name, QString::fromLocal8Bit(std::strerror(err))), -1);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(QStringLiteral("%1 cannot be looked at: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))), fd);
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("%1 is not a regular file (a named pipe, a folder or a device)").arg(name), fd);
    // Before anything changes it: a file of another user is theirs (root may open it, and must leave it as it is).
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("%1 belongs to another user (user id %2): the trace is written only to a file of the user running "
                                     "the program (user id %3)")
                          .arg(name)
                          .arg(st.st_uid)
                          .arg(::geteuid()),
                      fd);
    // A second name of a file made elsewhere (a hard link put where the trace goes) is not the trace's own file.
    if (st.st_nlink > 1)
        return refuse(QStringLiteral("%1 has %2 names (hard links): the trace is written only to a file of its own").arg(name).arg(st.st_nlink), fd);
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

void markSecret(QWidget *box)
{
    if (!box)
        return;
    std::vector<QPointer<QWidget>> &boxes = secretBoxes();
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const QPointer<QWidget> &b) { return b.isNull(); }), boxes.end());
    if (std::find(boxes.begin(), boxes.end(), box) == boxes.end())
        boxes.emplace_back(box);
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
    // A key that may be typed into a box that hides it: neither its text nor its name (a letter's name is the letter).
    QString line = mayBeSecret(at) ? QStringLiteral("%1 %2 (hidden) at=%3").arg(QLatin1String(place), typeName(type), nameOf(at))
                                   : QStringLiteral("%1 %2 %3 \"%4\" mods=%5 at=%6")
                                         .arg(QLatin1String(place), typeName(type), keyName(k), printable(text), modifierNames(modifiers), nameOf(at));
    if (!why.isEmpty())
        line += QStringLiteral(" | ") + why;
    write(line);
}

namespace {
// A line of the mouse's: what it did (a button's press, a wheel's turn), where on the screen, with which keys held, at
// what, and why.
void pointerLine(const char *place, const QString &what, const QPointF &global, Qt::KeyboardModifiers modifiers,
                 const QObject *at, const QString &why)
{
    QString line = QStringLiteral("%1 %2 screen=%3,%4 mods=%5 at=%6")
                       .arg(QLatin1String(place), what)
                       .arg(qRound(global.x()))
                       .arg(qRound(global.y()))
                       .arg(modifierNames(modifiers), nameOf(at));
    if (!why.isEmpty())
        line += QStringLiteral(" | ") + why;
    write(line);
}
} // namespace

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
    pointerLine(place, kind + QLatin1Char(' ') + buttonName, global, modifiers, at, why);
}

void wheel(const char *place, const QPointF &global, const QPoint &angleDelta, Qt::KeyboardModifiers modifiers, const QObject *at,
           const QString &why)
{
    if (!on())
        return;
    // Up and left are positive, as the toolkit gives them; a turn both ways (a touchpad's) names both.
    QStringList ways;
    if (angleDelta.y() != 0)
        ways << QLatin1String(angleDelta.y() > 0 ? "up" : "down");
    if (angleDelta.x() != 0)
        ways << QLatin1String(angleDelta.x() > 0 ? "left" : "right");
    pointerLine(place,
                QStringLiteral("wheel %1 angle=%2,%3")
                    .arg(ways.isEmpty() ? QStringLiteral("-") : ways.join(QLatin1Char('+')))
                    .arg(angleDelta.x())
                    .arg(angleDelta.y()),
                global, modifiers, at, why);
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
