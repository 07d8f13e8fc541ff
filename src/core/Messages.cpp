#include "Messages.h"
#include "Compaction.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "FormKit.h"
#include "KeyTrace.h"
#include "LongTask.h"
#include "TaskControl.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <utility>

namespace Msg {

namespace {
Script *g_script = nullptr;

QMessageBox::Icon qtIcon(Icon i)
{
    switch (i) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons b)
{
    for (auto c : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        if (b & c)
            return c;
    return QMessageBox::Ok;
}
} // namespace

QString programTitle() { return QStringLiteral("Orchardine"); }

namespace {
int g_typeAheadMs = 500;

// Drops the keys that reach `box` (or a button of it) before it showed and in the moment after.
class TypeAheadGuard : public QObject {
public:
    explicit TypeAheadGuard(QMessageBox *box) : m_box(box) { qApp->installEventFilter(this); }
    ~TypeAheadGuard() override { qApp->removeEventFilter(this); }
    TypeAheadGuard(const TypeAheadGuard &) = delete;
    TypeAheadGuard &operator=(const TypeAheadGuard &) = delete;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_box && e->type() == QEvent::Show && !m_shown.isValid())
            m_shown.start();
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || (w != m_box && !m_box->isAncestorOf(w)))
            return false;
        if (m_shown.isValid() && m_shown.elapsed() >= g_typeAheadMs)
            return false;
        if (KeyTrace::on() && e->type() != QEvent::ShortcutOverride && e->type() != QEvent::Shortcut)
            KeyTrace::key("dropped", *static_cast<QKeyEvent *>(e), w,
                          QLatin1String(m_shown.isValid() ? "typed in the box's first moment: not meant for it" : "typed before the box showed"));
        e->accept();
        return true;
    }

private:
    QMessageBox *m_box;
    QElapsedTimer m_shown;
};
} // namespace

int typeAheadMs() { return g_typeAheadMs; }
int setTypeAheadMs(int ms) { return std::exchange(g_typeAheadMs, ms); }

void installScript(Script *s) { g_script = s; }
Script *script() { return g_script; }

namespace {
// A control the keyboard can be given: shown, enabled and taking the focus.
bool canTakeKeys(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The keyboard stays in the window a box was raised over: once the box is answered, and again once
// its caller has done with the answer (a saved entry clears and locks its boxes), the control that had
// the focus has it again, or, when that one can take it no longer, the window's first control that can.
// A window the caller opened or brought forward meanwhile keeps the keyboard.
class KeyboardStays {
public:
    KeyboardStays()
    {
        QWidget *had = QApplication::focusWidget();
        if (!had && QApplication::activeWindow())
            had = QApplication::activeWindow()->focusWidget();
        m_form = Form::formOf(had);
        // An open list's control stands for the list.
        while (had && had->isWindow() && had->windowType() == Qt::Popup)
            had = had->parentWidget();
        m_had = had;
    }
    ~KeyboardStays()
    {
        if (!m_form)
            return;
        giveBack(m_form, m_had);
        TypedKeys::later(m_form, [form = m_form, had = m_had] { giveBack(form, had); }, "the keyboard back after a message box");
    }
    KeyboardStays(const KeyboardStays &) = delete;
    KeyboardStays &operator=(const KeyboardStays &) = delete;

private:
    static void giveBack(const QPointer<QWidget> &form, const QPointer<QWidget> &had)
    {
        if (!form || !form->isVisible() || QCoreApplication::closingDown())
            return;
        // Another box up takes the keys itself.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != form->window())
            return;
        QWidget *top = form->window();
        // Another window of the program made the active one meanwhile keeps the keyboard.
        if (QWidget *active = QApplication::activeWindow(); active && active != top && active->windowType() != Qt::Popup)
            return;
        QWidget *now = top->focusWidget();
        if (now && Form::formOf(now) == form && now->isEnabled())
            return;
        // A child window of the workspace opened or brought forward meanwhile.
        if (now && Form::formOf(now) != top && Form::formOf(now) != form)
            return;
        // The control the clerk was in takes the keyboard back as it was left (a figure half typed stays, not selected).
        if (had && form->isAncestorOf(had) && canTakeKeys(had)) {
            if (KeyTrace::on())
                KeyTrace::note("keyboard-given-back", had, QStringLiteral("after a message box: the control the clerk was in"));
            Form::giveKeyboardBack(had);
            return;
        }
        for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (form->isAncestorOf(w) && canTakeKeys(w)) {
                if (KeyTrace::on())
                    KeyTrace::note("keyboard-given-back", w, QStringLiteral("after a message box: the first control that takes it"));
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
    }

    QPointer<QWidget> m_form;
    QPointer<QWidget> m_had;
};

QMessageBox::StandardButton showBox(const QString &text, const Title &title, Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, bool untyped)
{
    Box b{text, title.value_or(programTitle()), icon, buttons, defaultButton};
    const KeyboardStays keyboard;
    if (g_script) {
        g_script->shown.push_back(b);
        if (!g_script->answers.isEmpty())
            return g_script->answers.takeFirst();
        if (g_script->handler)
            return g_script->handler(b);
        return defaultButton != QMessageBox::NoButton ? defaultButton : firstButton(buttons);
    }
    // The stored text separates lines with a carriage return alone; the box shows them as lines.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The desktop puts the program's name on a window without a title: a blank keeps the bar empty.
    QMessageBox mb(qtIcon(icon), b.title.isEmpty() ? QStringLiteral(" ") : b.title, shown, buttons,
                   QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(defaultButton);
    std::optional<TypeAheadGuard> guard;
    if (untyped) {
        // Esc answers with the safe button too.
        mb.setEscapeButton(defaultButton);
        guard.emplace(&mb);
    }
    return QMessageBox::StandardButton(mb.exec());
}
} // namespace

QMessageBox::StandardButton box(const QString &text, const Title &title, Icon icon,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showBox(text, title, icon, buttons, defaultButton, false);
}

QMessageBox::StandardButton askUntyped(const QString &text, const Title &title, Icon icon, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton safe)
{
    return showBox(text, title, icon, buttons, safe, true);
}

void info(const QString &text, const Title &title) { box(text, title, Icon::Information); }
void plain(const QString &text, const Title &title) { box(text, title, Icon::None); }

bool askYesNo(const QString &text, const Title &title, Icon icon)
{
    return box(text, title, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace Msg

namespace {
const char *kVendor = "If you continuously experience such errors then please contact your Program vendor.";
}

QString standardErrorText(qint64 number, const QString &description, ErrorForm form)
{
    QString s = QStringLiteral("Error No. : ") + QString::number(number) + QLatin1Char('\r') + description;
    switch (form) {
    case ErrorForm::Short:
    case ErrorForm::ShortInformation:
        return s;
    case ErrorForm::Vendor:
    case ErrorForm::VendorInformation:
        return s + QStringLiteral("\r\r") + QLatin1String(kVendor);
    case ErrorForm::VendorTrailing:
        return s + QStringLiteral("\r\r") + QLatin1String(kVendor) + QLatin1Char(' ');
    }
    return s;
}

void StandardErrorMessage(qint64 number, const QString &description, ErrorForm form)
{
    const bool infoIcon = form == ErrorForm::VendorInformation || form == ErrorForm::ShortInformation;
    Msg::box(standardErrorText(number, description, form), Msg::kProgramTitle,
             infoIcon ? Msg::Icon::Information : Msg::Icon::None, QMessageBox::Ok);
}

namespace {
// `e` as it is told: a failure that only its school's file read to its end tells apart (damage, or pages the system
// did not give) has the file read first, as a task with the program's one progress box, the window answering
// meanwhile. Nothing when the clerk stopped the reading of an opening (it says nothing more, as a stopped check of
// the opening does); `e` itself, its words as known so far, when the reading was stopped otherwise or cannot be
// made here (within another task, or off the window's thread).
std::optional<DbError> toldAfterReading(const DbError &e)
{
    const DbError::ToRead read = *e.toRead();
    if (LongTask::running() || !qobject_cast<QApplication *>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return e;
    const auto told = std::make_shared<Handed<DbError>>();
    bool ended = false;
    try {
        ended = LongTask::run(nullptr, read.opening ? QStringLiteral("Opening the School") : QStringLiteral("Reading the School"),
                              QStringLiteral("Reading the school's database to its end, to tell why it could not be read..."),
                              [e, told](TaskControl &task) {
                                  // A failing disk may never answer a read: a stop leaves the reading there.
                                  task.mayBeLeft();
                                  const MayNotAnswer waiting;
                                  if (std::optional<DbError> t = DatabaseCheck::toldOnceRead(e, task.progressFunction()))
                                      told->set(*t);
                              });
    } catch (...) {
        return e;
    }
    if (std::optional<DbError> t = told->take(); ended && t)
        return t;
    if (read.opening)
        return std::nullopt;
    return e;
}
} // namespace

void StandardErrorMessage(const std::exception &e, ErrorForm form)
{
    // A wait, a refusal or a failure told whole in the program's own words is no error: its words alone,
    // without a number.
    const auto *db = dynamic_cast<const DbError *>(&e);
    if (db && db->toRead()) {
        const std::optional<DbError> told = toldAfterReading(*db);
        if (told && !told->toRead())
            StandardErrorMessage(*told, form);
        else if (told)
            StandardErrorMessage(told->number(), told->text(), form);
        return;
    }
    if (db && (dynamic_cast<const DbWait *>(db) || db->isToldWhole()))
        Msg::box(db->text(), Msg::kProgramTitle, Msg::Icon::Information);
    else if (auto *refused = dynamic_cast<const Refused *>(&e))
        Msg::box(refused->message(),
                 refused->refusal().title == Refusal::Title::Own ? Msg::Title(refused->refusal().ownTitle) : Msg::kProgramTitle,
                 Msg::Icon::Information);
    else if (db)
        StandardErrorMessage(db->number(), db->text(), form);
    else
        StandardErrorMessage(5, QString::fromUtf8(e.what()), form);
}

QString notDoneText(const QString &notDone, const std::exception_ptr &thrown)
{
    return notDone + QStringLiteral(": ") + failedText(thrown) + QStringLiteral(".\rTry again.");
}

void tellNotDone(const QString &notDone)
{
    Msg::box(notDoneText(notDone, std::current_exception()), Msg::kProgramTitle, Msg::Icon::Critical);
}

QString notFinishedWords() { return QStringLiteral("What you asked for could not be finished"); }

void tellThrown(ErrorForm form, const QString &notDone)
{
    try {
        throw;
    } catch (const DbError &e) {
        StandardErrorMessage(e, form);
    } catch (const Refused &e) {
        StandardErrorMessage(e, form);
    } catch (...) {
        tellNotDone(notDone);
    }
}

bool trapped(ErrorForm form, const QString &notDone, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        tellThrown(form, notDone);
    }
    return false;
}

bool trapped(ErrorForm form, const std::function<void()> &work) { return trapped(form, notFinishedWords(), work); }
