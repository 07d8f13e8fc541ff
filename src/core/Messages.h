#pragma once
// Every message box of the program goes through Msg::box, so tests can answer boxes from a
// script and read their texts, icons and titles.
#include "Refusal.h"

#include <QMessageBox>
#include <QString>
#include <QVector>
#include <functional>
#include <exception>
#include <optional>

class DbError;

namespace Msg {

enum class Icon { None, Information, Question, Warning, Critical };

struct Box {
    QString text;
    QString title;
    Icon icon = Icon::None;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button Return presses; NoButton when the box leaves it to the toolkit (the first of Ok, Yes).
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The program's title: the title bar of a box that is given no title of its own.
QString programTitle();

// The title of a box: a text of its own, shown as it is (an empty text leaves the title bar empty),
// or none of its own (`kProgramTitle`, the default), which shows the program's title.
using Title = std::optional<QString>;
inline constexpr std::nullopt_t kProgramTitle = std::nullopt;
// The title of a refusal's box, shown by a window whose caption is `windowCaption`.
inline Title titleOf(const Refusal &r, const QString &windowCaption)
{
    switch (r.title) {
    case Refusal::Title::Own:
        return r.ownTitle;
    case Refusal::Title::Window:
        return windowCaption;
    case Refusal::Title::Program:
        break;
    }
    return kProgramTitle;
}

// Shows a modal box and returns the button pressed.
QMessageBox::StandardButton box(const QString &text, const Title &title = kProgramTitle, Icon icon = Icon::None,
                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A question whose answer changes the school (a refresh, say). Its default button is `safe`, the answer
// that changes nothing, and it takes no key the clerk typed for the window behind it: keys pressed before
// it showed, and in the moment after (typeAheadMs), are dropped, so a Return meant for a receipt never
// answers it. A scripted box is answered as box() answers it.
QMessageBox::StandardButton askUntyped(const QString &text, const Title &title, Icon icon, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton safe);
// The moment after a question of askUntyped showed in which it takes no key, in milliseconds (500 unless
// changed); setTypeAheadMs returns the one it replaces (for tests).
int typeAheadMs();
int setTypeAheadMs(int ms);

// Shortcuts.
void info(const QString &text, const Title &title = kProgramTitle);
void plain(const QString &text, const Title &title = kProgramTitle);
bool askYesNo(const QString &text, const Title &title = kProgramTitle, Icon icon = Icon::Question);

// --- Scripting, for tests -------------------------------------------------------------
// While a script is installed no box is shown: each box is recorded and answered by the
// next queued answer (or by the handler, or by its default button: the first of Ok, Yes).
struct Script {
    QVector<Box> shown;
    QVector<QMessageBox::StandardButton> answers;
    std::function<QMessageBox::StandardButton(const Box &)> handler;
};
void installScript(Script *script);   // nullptr removes it
Script *script();

// Installs a script for the lifetime of the object.
class ScriptGuard {
public:
    ScriptGuard() { installScript(&s); }
    ~ScriptGuard() { installScript(nullptr); }
    Script s;
    const QVector<Box> &shown() const { return s.shown; }
    void answer(QMessageBox::StandardButton b) { s.answers.push_back(b); }
    Box last() const { return s.shown.isEmpty() ? Box() : s.shown.back(); }
    void clear() { s.shown.clear(); }
};

} // namespace Msg

// --- The standard error report ------------------------------------------------------------
enum class ErrorForm {
    Short,              // "Error No. : " n CR description
    Vendor,             // short, CR CR, the vendor sentence
    VendorTrailing,     // as Vendor with one blank after the full stop
    VendorInformation,  // the vendor text with the information icon
    ShortInformation,   // the short text with the information icon; the caller goes on
};

QString standardErrorText(qint64 number, const QString &description, ErrorForm form);
void StandardErrorMessage(qint64 number, const QString &description, ErrorForm form);
// Reports the exception being handled (DbError keeps the engine's number and text).
void StandardErrorMessage(const std::exception &e, ErrorForm form);

// Within the handling of a throw that is no error of the engine and no refusal (memory ran out, or anything else
// thrown): what the clerk is told of it, in words and never by the name of what was thrown: `notDone`, what was not
// done ("The sign-in could not be finished"), then why ("there was not enough memory for it", "it failed on its way
// (...)"), and to try again. tellNotDone shows it with the critical icon and the program's title.
QString notDoneText(const QString &notDone, const std::exception_ptr &thrown);
void tellNotDone(const QString &notDone);

// What a step that says no more of what it does tells of a throw that is no error: "What you asked for could not
// be finished".
QString notFinishedWords();

// Within a catch of a step of a window on the window's thread (a load, a command, a key's work): tells the throw
// being handled, whatever it is. An error of the engine, a wait or a refusal is told by StandardErrorMessage in
// `form`; anything else (memory ran out, any other throw) by tellNotDone(`notDone`).
void tellThrown(ErrorForm form, const QString &notDone = notFinishedWords());

// Runs `work`, a step of a window on the window's thread, as a trapped procedure: whatever it throws is told once
// by tellThrown, and the procedure ends; nothing thrown goes further. Returns true when `work` ran to its end.
bool trapped(ErrorForm form, const QString &notDone, const std::function<void()> &work);
bool trapped(ErrorForm form, const std::function<void()> &work);
