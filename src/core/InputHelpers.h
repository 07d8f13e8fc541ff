#pragma once
// Small helpers that nearly every window uses: key filters of entry boxes, input colours,
// date-picker defaults, proper case, typed dates, lookup combo boxes, the student's photo,
// striped report lists and the folder chooser.
#include <QColor>
#include <QDate>
#include <QString>
#include <QVariantList>
#include "PickLists.h"
#include "TypedDate.h"

class QAbstractItemView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// --- Key filters: each takes the typed character code and sets it to 0 to swallow it ---------
// Swallows ] ' # [ (kept as an input rule; every value reaches SQL bound anyway).
void SqlSafeKeyFilter(int &KeyAscii);
// Keeps digits, the point and Backspace. `current` is the box's text without its selection:
// a second point is swallowed.
void NumericKeyFilter(int &KeyAscii, const QString &current = QString());
// Keeps digits, comma, hyphen, point and Backspace.
void PhoneKeyFilter(int &KeyAscii);

// Amount: the numeric filter, and at most 13 digits before the point (the largest amount a school keeps);
// a digit typed beyond them is swallowed, a text pasted that would make more is refused naming the box.
enum class KeyFilterKind { SqlSafe, Numeric, Phone, DateEntry, Amount };
// Applies a key filter to every character typed into `box` (Enter, Tab, Escape and the
// navigation keys pass, so the window can move between fields; so do the editing keys Ctrl+A,
// Ctrl+C, Ctrl+X, Ctrl+Z and the like). Text pasted (Ctrl+V, Shift+Insert, the box's menu, the
// middle button) or dropped into the box passes the same rules as typed text: a name or phone box
// keeps it without the characters typing would swallow; a number or date box, where every
// character counts, takes it whole or refuses it with a message (nothing pasted). Line breaks of
// the clipboard become blanks; a number or date box drops blanks around the text.
void installKeyFilter(QLineEdit *box, KeyFilterKind kind);

// Enter moves the focus to the next field of `window` (as Tab does), except on buttons.
void installEnterAsTab(QWidget *window);

// --- Colours of input controls -------------------------------------------------------
// Gives every text box and combo box of `frm` the input background colour.
void ColourInputControls(QWidget *frm);
// Makes the focused input white and the others the input colour, as the entry windows do.
void installFocusColouring(QWidget *frm);

// --- Date pickers ---------------------------------------------------------------------
// The latest (or earliest) receipt date, or today when there are no receipts; also sets the
// picker's display format "dd-MM-yyyy". The caller assigns the result to the picker.
QDate InitDatePickerToLastVoucherDate(QDateEdit *picker);
QDate InitDatePickerToFirstVoucherDate(QDateEdit *picker);

// --- Texts ----------------------------------------------------------------------------
// "BUS no 2" gives "Bus No 2"; `text` itself is left in lower case.
QString ProperCase(QString &text);
// parseTypedDate: TypedDate.h.
// Key handler of the date boxes: keeps digits, "-", "/", Backspace, Enter and Escape. On Enter with
// a text that is no date it says "Date not valid!!!" and returns false (the caller keeps the focus).
bool DateEntryKeyPress(int &KeyAscii, QLineEdit *box);

// --- Lookup combo boxes ------------------------------------------------------------------
// Fills `cbo` with the list `read` takes from the current company's database (PickLists), each
// item's id kept with its name. With `addNone` the first item is `noneText` (or "N.A.") with id 0.
// A failure shows "number CR description" and leaves the box as it was.
void FillCombo(QComboBox *cbo, const PickReader &read, bool addNone = false, const QString &noneText = QString());
// The selected item's id; 0 when nothing is selected.
qint64 GetComboID(const QComboBox *cbo);
// The index of the last item with id `id`, or -1 (nothing) when no item has it.
int FindComboIndex(const QComboBox *cbo, qint64 id);
// Opens the list; selects the first item when nothing is selected.
void ComboDropDown(QComboBox *cbo);
// The lookup lists that drop down when they get the focus: `ComboDropDown` each time `cbo` gets the
// focus from another field, by a click, or when its window first opens with the focus in it; not when
// the focus comes back to it from its own list or with its window. In the open list Return and Enter
// choose the highlighted entry, shut the list and then reach the list as a key of its own (so a
// window's "Enter moves on" applies); Tab and Shift+Tab choose it too and move on. An open list shut by
// anything but the clerk (a box coming up, the window made inactive, a busy step turning the list box off, a
// shortcut opening another window) opens again at the item the clerk had reached when the keyboard comes back, and
// stays shut when that item is gone (KeyboardComesBack).
void installDropDownOnFocus(QComboBox *cbo);

// --- Pictures -----------------------------------------------------------------------------
// Shows the student's picture in `img`: the file named by Student.Photo, or the program
// folder's "HAPPY.jpg" when there is none. A picture that cannot be loaded leaves `img` as it was.
void LoadStudentPhoto(qint64 studentId, QLabel *img);
// Loads a picture file into `img`; false (and `img` unchanged) when it cannot be loaded.
bool loadPicture(const QString &file, QLabel *img);

// --- Lists and folders ---------------------------------------------------------------------
// Gives a report list its striped look: a one-pixel line in `colour` at the top of every second row.
void StripeListView(QAbstractItemView *list, const QColor &colour = QColor(237, 243, 243));
// The folder chooser: the chosen folder, or an empty text when cancelled. `flags` 0 becomes 1.
QString BrowseForFolder(QWidget *owner, const QString &title, int &flags);

// Opens the current company's database unless it is already open on the current folder.
bool EnsureCompanyDatabase();
