#pragma once
// The form kit: how every window of the program places its controls. Positions and sizes are
// given in twips (1/1440 inch) and placed at twips / 15 pixels; the builders make a control, give
// it its name and place it.
#include "mgButton.h"

#include <QColor>
#include <QDateEdit>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QHeaderView;
class QTreeView;
class QTreeWidget;
class QWidget;
class ZereZive;

// Positions given in twips are placed at twips / 15 pixels.
constexpr int tw(int twips) { return twips / 15; }
inline QRect twRect(int left, int top, int width, int height) { return QRect(tw(left), tw(top), tw(width), tw(height)); }

// The command buttons of the windows: the program's own owner-drawn button.
using CommandButton = mgButton;

// The date box of the program: shows and takes dates as dd-MM-yyyy, with a calendar pop-up. A whole
// date typed into it, with or without separators ("13-12-2026", "13/12/2026", "13122026"), gives that
// date; a separator typed right after a part was completed by its last digit is not a second step to
// the next part; Tab and Enter leave the box for the next field, Shift+Tab for the one before. Alt
// shuts its open calendar, taking the day shown chosen as Return does, so the window's access keys work
// from the box as from any other control.
// The keyboard only coming back to the box (KeyboardComesBack) finds it as it was left: the digits typed so far,
// their part and the caret, so that the rest typed afterwards completes the same date. Given the keyboard as a new
// step (a key, a click, the window naming it), with its date set meanwhile or a click into it, the box starts
// afresh; a date the window sets ends what was typed before it, the box having the keyboard or not.
// A press of the mouse on the box, its text included, ends what was typed before it (kept across a detour too): the
// part clicked (day, month or year) is selected once the click has placed the caret, and the digits typed next
// replace it.
class DateBox : public QDateEdit {
public:
    explicit DateBox(QWidget *parent = nullptr);
    ~DateBox() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Where a stretch of typing began: the date shown, the part and the caret or selection in the text.
    struct Place {
        QDate date;
        int section = 0;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    // What the box was left as, for the keyboard coming back.
    class TypedPart;
    Place here() const;
    void startTyping();
    void pressed(const QMouseEvent *e);
    void resumeTyping();
    QString m_typed;          // the digits and separators typed since the box got the focus
    bool m_partDone = false;  // the last digit completed a part and moved on to the next
    Place m_begun;            // where the typing of m_typed began (or where the keyboard left, none typed)
    QDate m_left;             // the date shown as the keyboard went away; invalid once something else was begun
    bool m_ownChange = false; // the date changes by the box's own typing or focus handling, not by the window
};

namespace Form {

// --- The window ------------------------------------------------------------------------------
// The font of the windows' controls: 8-point MS Sans Serif, metric-compatible Liberation Sans at
// 8.25 points (11 pixels on a 96 dpi screen).
QFont windowFont();
void applyWindowFont(QWidget *window);
// Centres `w` the first time it is shown: across its workspace (or the screen), and `raiseTwips`
// higher than the middle.
void centreWhenShown(QWidget *w, int raiseTwips);

// --- Labels ----------------------------------------------------------------------------------
QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height);
// A hint label in the blue of hints.
QLabel *hint(QWidget *parent, const QString &text, int left, int top, int width, int height);
// The looks of a window's heading label.
enum class Heading {
    Red,          // bold Liberation Sans in dark red (#C00000), 14 points unless told otherwise
    NarrowBlue,   // bold Liberation Sans Narrow, 18 points, in dark blue (#1F3C88)
    Maroon,       // bold DejaVu Sans, 14 points, in maroon (#800000)
};
// A heading label; `points` 0 keeps the look's own size.
QLabel *heading(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height,
                Heading look = Heading::Red, int points = 0);

// --- Boxes -----------------------------------------------------------------------------------
// A text box; `locked` boxes are read-only. `maxLength` 0 leaves the length open.
QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height, bool locked = false,
               int maxLength = 0);
// A display box: read-only, skipped by Tab.
QLineEdit *displayBox(QWidget *parent, const QString &name, int left, int top, int width, int height);
// A box kept out of sight, carrying an id or a copied name.
QLineEdit *hiddenBox(QWidget *parent, const QString &name);
// A box selects its whole text as it takes the keyboard, so that the keys typed next replace it: given the
// keyboard by a key (Tab, Enter moving on, an access key) or by the window itself, at once, in the handling of that
// key, before the next key; given it by a click, once the click has placed its cursor. The keyboard coming back to
// the box it was in (its window given the keyboard again, a list or menu closed) selects nothing: what the clerk
// was typing there stays as it was. `focusIn` is the box's focus event.
void selectAllOnFocus(QLineEdit *box, const QEvent *focusIn);
// Whether the focus event `focusIn` is the keyboard only coming back to its control: its window given the
// keyboard again (by the display, as a child window of the workspace comes forward, after a box), a list or
// menu closed. A control takes such a keyboard as it was left: a box selects nothing, a list drops down no
// more. Every other focus is the keyboard moved there: a key (Tab, Shift+Tab, an access key, Enter moving
// on), a click or the window's own step.
bool keyboardCameBack(const QEvent *focusIn);
// Whether the focus event `focusOut` of `control` is the keyboard only going away for a while: to a list or menu
// of its own, to a box or another window of the program, to another child window of the workspace (its own window
// no longer the one in front). The clerk has not left the control; the keyboard comes back to it as it was.
bool keyboardGoesForAWhile(const QWidget *control, const QEvent *focusOut);
// Gives `control` the keyboard back as it was left (keyboardCameBack() says so to it): the control the clerk
// was in, given back after a box, a busy step or with its window coming forward. A control the window names
// for the clerk's next step is given the keyboard with setFocus() instead.
void giveKeyboardBack(QWidget *control);
// An amount box shows its whole figure: a figure wider than the box is set smaller (never below 6
// points), and what still does not fit shows from its first digit while the box is not being typed in.
void fitFigures(QLineEdit *box);
// The date box of the program (DateBox below), placed; `tip` its tool tip.
QDateEdit *datePicker(QWidget *parent, const QString &name, int left, int top, int width, int height,
                      const QString &tip = QString());
// The same, not placed (for a window that lays its boxes out itself).
QDateEdit *datePicker(QWidget *parent, const QString &name, const QString &tip = QString());

// --- Frames and lists ------------------------------------------------------------------------
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height);
// A report list (one line per row) with the given columns; widths in twips, 0 hides a column.
QTreeWidget *reportList(QWidget *parent, const QString &name, const QStringList &columns, const QVector<int> &widths,
                        int left, int top, int width, int height);
// The column headings of `list` as an office expects them: a heading wider than its column is
// shortened with "…" at its end, and resting the mouse on it shows the whole text. Report lists and
// the form kit's lists have it from the start.
void fitHeadings(QTreeView *list);
// The text a heading of `header` shows in its column: whole, or shortened with "…" (for tests).
QString shownHeading(const QHeaderView *header, int section);
// The row the keys move to in `list` is the row shown selected: its current place never rests in a
// hidden column (a row's hidden id), where the toolkit would move the current row by the keys and
// leave the selection behind. Report lists and the form kit's lists have it from the start; so has
// every other list of the program.
void keepRowCursor(QTreeView *list);
// The record grids' design settings (selection colours, grid lines, flat look, sortable columns).
void styleRecordGrid(ZereZive *grid);
// The master grids (fee heads, routes): the record grids' settings, columns that can be swapped,
// and the grid font.
void styleMasterGrid(ZereZive *grid);

// --- Buttons ---------------------------------------------------------------------------------
CommandButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                      int height);
// The size of the close picture: the button's small picture (16 pixels), or the largest picture
// that fits the button (16 to 48 pixels in steps of 8).
enum class ClosePicture { Small, Fitted };
// The caption-less "cmdClose" button with the close picture and the tip "Close".
CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height,
                           ClosePicture picture = ClosePicture::Small);

// --- Colours ---------------------------------------------------------------------------------
// The grey of the display boxes (14737632, &HE0E0E0).
QColor displayGrey();
// Gives `w` the back colour `c` (the base colour of its boxes).
void setBack(QWidget *w, const QColor &c);
// Gives `w` the input colour or the focus colour.
void setInputColour(QWidget *w);
void setFocusColour(QWidget *w);

// --- Entry ----------------------------------------------------------------------------------
// Sends the Tab key to `w`, so the focus moves to the next control.
void sendTab(QWidget *w);
// The working window `w` belongs to: the child window of the workspace that holds it, else its own
// window. An open drop-down list belongs to the window of its list box.
QWidget *formOf(QWidget *w);
// Checks what `box` holds as the clerk leaves it for another control of its window: `taken` says
// whether it may stay, having told the clerk why not; refused, the focus comes back to the box.
// Only the clerk leaves a box (Tab, Shift+Tab, Enter as Tab, a click, an access key); leaving for one
// of `commands` (Save checks the box itself, Close drops the entry), for a list or a box that opens
// over the window, for a message box (a save's own box among them) or for another window runs no
// check, nor does the window moving the focus itself or a box that was disabled or hidden: a refusal
// shows once, and never for an entry just saved.
void checkOnLeaving(QWidget *box, std::function<bool()> taken, std::initializer_list<QWidget *> commands);

} // namespace Form
