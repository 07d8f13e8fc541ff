#include "InputHelpers.h"
#include "SearchTrapped.h"
#include "AppState.h"
#include "FormKit.h"
#include "KeyboardComesBack.h"
#include "LivePointer.h"
#include "LongTask.h"
#include "Messages.h"
#include "Numbers.h"
#include "RecordLookups.h"
#include "TypedKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <utility>
#include <QTimer>
#include <QFocusEvent>
#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QtWidgets/private/qabstractitemview_p.h>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

void SqlSafeKeyFilter(int &KeyAscii)
{
    if (KeyAscii == 93 || KeyAscii == 39 || KeyAscii == 35 || KeyAscii == 91)
        KeyAscii = 0;
}

void NumericKeyFilter(int &KeyAscii, const QString &current)
{
    if (KeyAscii == 8 || (KeyAscii >= 48 && KeyAscii <= 57))
        return;
    if (KeyAscii == 46 && !current.contains(QLatin1Char('.')))
        return;
    KeyAscii = 0;
}

void PhoneKeyFilter(int &KeyAscii)
{
    if (KeyAscii == 8 || KeyAscii == 44 || KeyAscii == 45 || KeyAscii == 46 || (KeyAscii >= 48 && KeyAscii <= 57))
        return;
    KeyAscii = 0;
}

namespace {

bool isNavigation(const QKeyEvent *ke)
{
    switch (ke->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Home:
    case Qt::Key_End: case Qt::Key_Delete: case Qt::Key_PageUp: case Qt::Key_PageDown:
        return true;
    default:
        return ke->text().isEmpty();
    }
}

// A text as a box of `kind` takes it when it is pasted or dropped: `kept` is what goes in (nothing
// when refused, with `refusal` saying why). Line breaks and tabs of the clipboard become blanks (a
// copied cell ends in one); then the same rules as for typing apply. Boxes whose swallowed keys
// only leave out a mark (names, phone numbers) keep the pasted text without the characters typing
// would swallow. Boxes whose every character counts (numbers, dates) take the text whole or not at
// all: leaving out a minus sign, an exponent or a grouping comma would make another number.
struct Admitted {
    QString kept;
    QString refusal;
};

QString shortened(const QString &text)
{
    return Numbers::quoted(text);
}

// The digits an amount text has before its point, leading zeros not counted.
int digitsBeforePoint(const QString &text)
{
    int n = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            break;
        if (c.isDigit() && (n > 0 || c != QLatin1Char('0')))
            ++n;
    }
    return n;
}
constexpr int kAmountDigits = 13;

// `rest` is the box's text without its selection; the text goes in at `at` of it.
Admitted admitted(KeyFilterKind kind, const QString &pasted, const QString &rest, qsizetype at, const QString &boxName)
{
    // The refusal names the box the text was pasted into, when it has a caption.
    const QString thisBox = boxName.isEmpty() ? QStringLiteral("this box") : QStringLiteral("the box \"%1\"").arg(boxName);
    QString t = pasted;
    while (!t.isEmpty() && (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'))))
        t.chop(1);
    for (QChar &c : t)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    const bool number = kind == KeyFilterKind::Numeric || kind == KeyFilterKind::Amount;
    if (number || kind == KeyFilterKind::DateEntry)
        t = t.trimmed();
    QString kept;
    for (QChar c : std::as_const(t)) {
        int k = c.unicode();
        switch (kind) {
        case KeyFilterKind::SqlSafe: SqlSafeKeyFilter(k); break;
        case KeyFilterKind::Phone: PhoneKeyFilter(k); break;
        case KeyFilterKind::Numeric:
        case KeyFilterKind::Amount: NumericKeyFilter(k, rest + kept); break;
        case KeyFilterKind::DateEntry: DateEntryKeyPress(k, nullptr); break;
        }
        if (k == 0) {
            if (number)
                return {QString(), QStringLiteral("\"%1\" is not pasted: %2 takes only digits and one decimal point.")
                                       .arg(shortened(t), thisBox)};
            if (kind == KeyFilterKind::DateEntry)
                return {QString(), QStringLiteral("\"%1\" is not pasted: %2 takes only digits, \"-\" and \"/\".").arg(shortened(t), thisBox)};
            continue;
        }
        kept += c;
    }
    if (kind == KeyFilterKind::Amount) {
        QString result = rest;
        result.insert(std::clamp<qsizetype>(at, 0, rest.size()), kept);
        if (digitsBeforePoint(result) > kAmountDigits)
            return {QString(), QStringLiteral("\"%1\" is not pasted: %2 takes an amount of at most %3 digits before the point.")
                                   .arg(shortened(t), thisBox)
                                   .arg(kAmountDigits)};
    }
    return {kept, QString()};
}

// The editing keys that Ctrl makes (select all, copy, cut, undo, redo): their text is a control
// character, which a box never takes as typed text, so the box may have them as they are.
bool isEditingKey(const QKeyEvent *ke)
{
    const QString t = ke->text();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c.isPrint())
            return false;
    return true;
}

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(QLineEdit *box, KeyFilterKind kind) : QObject(box), m_kind(kind) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *box = qobject_cast<QLineEdit *>(o);
        if (!box || m_passing)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress: break;
        case QEvent::ContextMenu: return contextMenu(box, static_cast<QContextMenuEvent *>(e));
        case QEvent::Drop: return drop(box, static_cast<QDropEvent *>(e));
        case QEvent::MouseButtonRelease: return middleClick(box, static_cast<QMouseEvent *>(e));
        default: return false;
        }
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->matches(QKeySequence::Paste)) {
            paste(box, QGuiApplication::clipboard()->text());
            return true;
        }
        if (m_kind == KeyFilterKind::DateEntry && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            int k = 13;
            return !DateEntryKeyPress(k, box);
        }
        if (isNavigation(ke) || isEditingKey(ke))
            return false;
        const QString t = ke->text();
        for (QChar c : t) {
            int k = c.unicode();
            switch (m_kind) {
            case KeyFilterKind::SqlSafe: SqlSafeKeyFilter(k); break;
            case KeyFilterKind::Phone: PhoneKeyFilter(k); break;
            case KeyFilterKind::Numeric: NumericKeyFilter(k, withoutSelection(box)); break;
            case KeyFilterKind::Amount: amountKey(k, box); break;
            case KeyFilterKind::DateEntry: DateEntryKeyPress(k, box); break;
            }
            if (k == 0)
                return true;
        }
        return false;
    }

private:
    static QString withoutSelection(const QLineEdit *box)
    {
        QString rest = box->text();
        if (box->hasSelectedText())
            rest.remove(box->selectionStart(), box->selectedText().size());
        return rest;
    }
    // Where typed or pasted text goes in the box's text without its selection.
    static qsizetype insertionPoint(const QLineEdit *box)
    {
        return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    }
    // A key typed into an amount box: the numeric filter, and no digit beyond the thirteenth before the point.
    static void amountKey(int &k, const QLineEdit *box)
    {
        const QString rest = withoutSelection(box);
        NumericKeyFilter(k, rest);
        if (k >= '0' && k <= '9') {
            QString result = rest;
            result.insert(insertionPoint(box), QChar(k));
            if (digitsBeforePoint(result) > kAmountDigits)
                k = 0;
        }
    }

    // Puts `text` in place of the selection (at the cursor) as the box's rules allow.
    void paste(QLineEdit *box, const QString &text)
    {
        if (box->isReadOnly() || text.isEmpty())
            return;
        const Admitted a = admitted(m_kind, text, withoutSelection(box), insertionPoint(box), searchBoxName(box));
        if (!a.refusal.isEmpty()) {
            Msg::box(a.refusal, Msg::kProgramTitle, Msg::Icon::Information);
            box->setFocus();
            return;
        }
        if (!a.kept.isEmpty() || box->hasSelectedText())
            box->insert(a.kept);
    }

    // The box's own menu, whose Paste goes through the same rules.
    bool contextMenu(QLineEdit *box, QContextMenuEvent *ce)
    {
        QMenu *menu = box->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste: its text ends in the paste key after a tab, in any language.
        const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste") || a->text().endsWith(pasteKey)) {
                a->setObjectName(QStringLiteral("edit-paste"));
                disconnect(a, &QAction::triggered, box, nullptr);
                connect(a, &QAction::triggered, box, [this, box] { paste(box, QGuiApplication::clipboard()->text()); });
            }
        menu->popup(ce->globalPos());
        return true;
    }

    // A text dragged into the box: the box takes what the rules keep, or nothing.
    bool drop(QLineEdit *box, QDropEvent *de)
    {
        // Text moved within the box keeps the characters it has.
        if (!de->mimeData() || !de->mimeData()->hasText() || box->isReadOnly() || de->source() == box)
            return false;
        const Admitted a = admitted(m_kind, de->mimeData()->text(), box->text(), box->cursorPositionAt(de->position().toPoint()),
                                    searchBoxName(box));
        if (!a.refusal.isEmpty()) {
            de->ignore();
            Msg::box(a.refusal, Msg::kProgramTitle, Msg::Icon::Information);
            return true;
        }
        if (a.kept == de->mimeData()->text())
            return false;
        QMimeData kept;
        kept.setText(a.kept);
        QDropEvent again(de->position(), de->possibleActions(), &kept, de->buttons(), de->modifiers());
        m_passing = true;
        QApplication::sendEvent(box, &again);
        m_passing = false;
        de->setDropAction(again.dropAction());
        de->setAccepted(again.isAccepted());
        return true;
    }

    // The middle button pastes the text selected anywhere on the desktop, where the system has one.
    bool middleClick(QLineEdit *box, QMouseEvent *me)
    {
        if (me->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() || box->isReadOnly())
            return false;
        box->deselect();
        paste(box, QGuiApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }

    KeyFilterKind m_kind;
    bool m_passing = false;
};

class EnterAsTab : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || qobject_cast<QAbstractButton *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return false;
        if (auto *cbo = qobject_cast<QComboBox *>(w); cbo && cbo->view() && cbo->view()->isVisible())
            return false;
        // Let the key reach the box first (the date boxes check their text on Enter). The keys typed after this one
        // wait for the move.
        TypedKeys::later(w, [w] {
            if (w->hasFocus()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(w, &tab);
            }
        });
        return false;
    }
};

bool isInput(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
           qobject_cast<QTextEdit *>(w) || qobject_cast<QDateEdit *>(w);
}

using Form::setBack;

class FocusColourer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            setBack(static_cast<QWidget *>(o), App::focusBackColour());
        else if (e->type() == QEvent::FocusOut)
            setBack(static_cast<QWidget *>(o), App::inputBackColour());
        return false;
    }
};

} // namespace

void installKeyFilter(QLineEdit *box, KeyFilterKind kind)
{
    box->installEventFilter(new KeyFilterObject(box, kind));
}

void installEnterAsTab(QWidget *window)
{
    auto *f = new EnterAsTab(window);
    for (QWidget *w : window->findChildren<QWidget *>())
        if (isInput(w) || qobject_cast<QLineEdit *>(w))
            w->installEventFilter(f);
}

void ColourInputControls(QWidget *frm)
{
    const QColor c = App::inputBackColour();
    for (QWidget *w : frm->findChildren<QWidget *>())
        if (isInput(w) && !qobject_cast<QDateEdit *>(w))
            setBack(w, c);
}

void installFocusColouring(QWidget *frm)
{
    auto *f = new FocusColourer(frm);
    const QColor c = App::inputBackColour();
    for (QWidget *w : frm->findChildren<QWidget *>())
        if (isInput(w)) {
            setBack(w, c);
            w->installEventFilter(f);
        }
}

bool EnsureCompanyDatabase()
{
    Database &db = App::CompanyDatabase();
    if (db.isOpen() && !App::CurrentCompanyFolder.isEmpty() &&
        QFileInfo(db.fileName()) == QFileInfo(App::companyDatabaseFile(App::CurrentCompanyFolder)))
        return true;
    return OpenCompanyDatabase();
}

static QDate voucherDate(QDateEdit *picker, bool last)
{
    QDate result = QDate::currentDate();
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        Database &db = App::CompanyDatabase();
        const QDate d = last ? RecordLookups::lastReceiptDate(db) : RecordLookups::firstReceiptDate(db);
        if (d.isValid())
            result = d;
        if (picker)
            picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    });
    return result;
}

QDate InitDatePickerToLastVoucherDate(QDateEdit *picker) { return voucherDate(picker, true); }
QDate InitDatePickerToFirstVoucherDate(QDateEdit *picker) { return voucherDate(picker, false); }

QString ProperCase(QString &text)
{
    text = text.toLower();
    if (text.isEmpty())
        return QString();
    QString r = text.left(1).toUpper();
    for (int i = 1; i < text.size(); ++i) {
        if (text[i - 1] == QLatin1Char(' '))
            r += text[i].toUpper();
        else
            r += text[i];
    }
    return r.trimmed();
}

bool DateEntryKeyPress(int &KeyAscii, QLineEdit *box)
{
    if (KeyAscii >= 'a' && KeyAscii <= 'z')
        KeyAscii -= 32;
    const bool keep = KeyAscii == 27 || KeyAscii == 8 || KeyAscii == 13 || KeyAscii == 45 || KeyAscii == 47 ||
                      (KeyAscii >= 48 && KeyAscii <= 57);
    if (!keep)
        KeyAscii = 0;
    if (KeyAscii == 13 && box && !box->text().isEmpty() && !parseTypedDate(box->text()).isValid()) {
        Msg::box(QStringLiteral("Date not valid!!!"), Msg::kProgramTitle, Msg::Icon::Information);
        box->setFocus();
        return false;
    }
    return true;
}

void FillCombo(QComboBox *cbo, const PickReader &read, bool addNone, const QString &noneText)
{
    try {
        if (!EnsureCompanyDatabase())
            return;
        const PickItems items = read(App::CompanyDatabase());
        cbo->clear();
        if (addNone)
            cbo->addItem(noneText.isEmpty() ? QStringLiteral("N.A.") : noneText, QVariant(qint64(0)));
        for (const PickItem &item : items)
            cbo->addItem(item.name, QVariant(item.id));
        // A list box of items only selects what the user or the window picks: Qt selects the first
        // item it is given, so take that back.
        cbo->setCurrentIndex(-1);
    } catch (const DbError &e) {
        Msg::box(QString::number(e.number()) + QLatin1Char('\r') + e.text());
    }
}

qint64 GetComboID(const QComboBox *cbo)
{
    if (!cbo || cbo->currentIndex() < 0)
        return 0;
    return cbo->itemData(cbo->currentIndex()).toLongLong();
}

int FindComboIndex(const QComboBox *cbo, qint64 id)
{
    if (!cbo)
        return -1;
    for (int i = cbo->count() - 1; i >= 0; --i)
        if (cbo->itemData(i).toLongLong() == id)
            return i;
    return -1;
}

void ComboDropDown(QComboBox *cbo)
{
    if (!cbo)
        return;
    if (cbo->currentIndex() < 0 && cbo->count() > 0)
        cbo->setCurrentIndex(0);
    if (cbo->isVisible())
        cbo->showPopup();
}

namespace {

// The letters typed into a list to find an item, searched as the clerk typed them. The toolkit's search (its list's
// own, also the one a box with its list shut does) joins a letter to those before it when it comes within
// QApplication::keyboardInputInterval() of the one before, timed by the clock as each is handled, for as long as the
// list lives: a letter typed into a list dropped anew would join those typed into it before, and letters held back
// and given back together (keys typed ahead of a step) would join however far apart the clerk typed them. Here a
// list dropped anew begins a search afresh, and a letter joins those before it when the clerk typed it within the
// interval of the one before, by the times the keys carry (a key that carries none is left to the clock). The
// toolkit's own search does the rest: only its clock is set, before the letter reaches it. (Its clock is a member of
// the list's private part, as Qt 6.4 and 6.8 have it: src/core/CMakeLists.txt builds with those only.)
class ListSearch {
public:
    // The list has dropped anew.
    void dropped() { m_afresh = true; }

    // Whether `ke` is a letter the toolkit searches a list for (printable text, no Ctrl, Alt or Meta).
    static bool searches(const QKeyEvent *ke)
    {
        const QString t = ke->text();
        if (t.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); });
    }

    // Before the toolkit searches `view` for the letter `ke`. (The undefined-behaviour checker's check of a class's
    // dynamic type is left out here: the toolkit does not export the type information of the list's private part.)
    __attribute__((no_sanitize("vptr"))) void before(QAbstractItemView *view, const QKeyEvent *ke)
    {
        const ulong at = ke->timestamp();
        const bool afresh = std::exchange(m_afresh, false);
        const ulong last = std::exchange(m_at, at);
        QElapsedTimer &clock = static_cast<QAbstractItemViewPrivate *>(QObjectPrivate::get(view))->keyboardInputTime;
        if (!afresh && (at == 0 || last == 0))
            return;
        if (!afresh && at >= last && at - last <= ulong(QApplication::keyboardInputInterval()))
            clock.start();        // joins: typed within the interval of the one before
        else
            clock.invalidate();   // begins afresh
    }

private:
    ulong m_at = 0;        // the time the last letter carried
    bool m_afresh = true;  // the list has dropped anew since
};

class DropDownOnFocus : public QObject {
public:
    explicit DropDownOnFocus(QComboBox *cbo) : QObject(cbo), m_cbo(cbo)
    {
        watchList();
        cbo->installEventFilter(this);
        KeyboardComesBack::followOpenList(cbo);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // (The list is not asked for here on other events: the combo box makes it anew from within them.)
        if (o == m_cbo && e->type() == QEvent::FocusIn) {
            watchList();
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
            const bool first = !m_hadFocus;
            m_hadFocus = true;
            // The keyboard coming back to the list drops nothing down (but the window's first keyboard, as it opens, does);
            // a list shut from outside opens again as the keyboard comes back (KeyboardComesBack).
            if (Form::keyboardCameBack(e) && (reason == Qt::PopupFocusReason || !first))
                return false;
            // Once the focus has settled (a click that gave it opens the list by itself). Never while a task of the
            // program runs (a list's reading started before the focus settled): the list would stand open over its
            // progress box and take the keys and clicks meant for it.
            // The keys typed meanwhile go into the list.
            TypedKeys::later(m_cbo, [c = m_cbo] {
                if (c->hasFocus() && !c->view()->isVisible() && !QApplication::activePopupWidget() && !LongTask::running())
                    ComboDropDown(c);
            });
            return false;
        }
        // A letter typed into the box with its list shut searches the list as well.
        if (o == m_cbo && e->type() == QEvent::KeyPress && !m_cbo->isEditable() && m_view.get()) {
            auto *ke = static_cast<QKeyEvent *>(e);
            if (ListSearch::searches(ke) && !TypedKeys::holds(o, e))
                m_search.before(m_view.get(), ke);
            return false;
        }
        // (The list's parts are compared as objects: a filter is also asked while one of them is being destroyed.)
        if (m_view.is(o) || m_popup.is(o)) {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
                // A click chooses a row or shuts the list: the clerk's own.
                m_shutByClerk = true;
                break;
            case QEvent::Show:
                if (m_view.is(o))
                    m_search.dropped();
                break;
            case QEvent::Hide:
                if (m_view.is(o)) {
                    // Shut from outside (a box coming up, the window made inactive, a busy step): the keyboard has left
                    // the list for a while.
                    if (!m_shutByClerk)
                        KeyboardComesBack::leaves(m_cbo, e);
                    m_shutByClerk = false;
                }
                break;
            default:
                break;
            }
        }
        // The keys typed into the open list, whichever of its parts the toolkit hands them to.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) &&
            (m_view.is(o) || m_viewport.is(o) || m_popup.is(o)))
            return listKey(o, static_cast<QKeyEvent *>(e));
        return false;
    }

    // The list is being shut by the clerk's own doing (a key of theirs the window takes).
    void shutByClerk() { m_shutByClerk = true; }

private:
    // The window may give the combo box another list view after this was installed.
    void watchList()
    {
        QAbstractItemView *v = m_cbo->view();
        if (m_view.is(v))
            return;
        m_view = v;
        m_viewport = v->viewport();
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // The list's own window, which takes a click outside it.
        QWidget *popup = v->window() != m_cbo->window() ? v->window() : nullptr;
        m_popup = popup;
        if (popup)
            popup->installEventFilter(this);
    }

    // A key typed into the open list, given to its part `at`. The list's own keys (the arrows, its letters) are
    // left to it; Return and Tab choose the highlighted row and go on to the box as from the closed list. The Alt
    // key's own press shuts the list choosing nothing, the box keeping what it held, as the access key or menu
    // shortcut the Alt key begins would (the open list would take Alt+S for itself): a row only highlighted is never
    // the clerk's choice. Whichever part of the list the Alt key reaches first, and as the override the toolkit asks
    // about before the press or as the press itself, it is answered once: by then the list is shut.
    bool listKey(const QObject *at, QKeyEvent *ke)
    {
        QAbstractItemView *view = m_view.get();
        if (!view)
            return false;
        const int key = ke->key();
        if (key == Qt::Key_Alt) {
            if (!view->isVisible())
                return false;
            m_shutByClerk = true;
            m_cbo->hidePopup();
            return ke->type() == QEvent::KeyPress;
        }
        // The other keys as the list's own press only (the toolkit may have shut the list on the override already:
        // Return still goes on to the box).
        if (ke->type() != QEvent::KeyPress || !m_view.is(at))
            return false;
        // The keys that shut the list are the clerk's own way out of it.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab || key == Qt::Key_F4 || (key == Qt::Key_Up && (ke->modifiers() & Qt::AltModifier)))
            m_shutByClerk = true;
        if (ListSearch::searches(ke)) {
            if (!TypedKeys::holds(m_view.get(), ke))
                m_search.before(view, ke);
            return false;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return false;
        const QModelIndex i = view->currentIndex();
        if (i.isValid())
            m_cbo->setCurrentIndex(i.row());
        m_cbo->hidePopup();
        QKeyEvent again(QEvent::KeyPress, key, ke->modifiers(), ke->text());
        QApplication::sendEvent(m_cbo, &again);
        return true;
    }

    QComboBox *m_cbo;
    LivePointer<QAbstractItemView> m_view;
    LivePointer<QWidget> m_viewport;
    LivePointer<QWidget> m_popup;
    bool m_hadFocus = false;
    bool m_shutByClerk = false;   // the list is being shut by the clerk (a key or a click of theirs)
    ListSearch m_search;
};

} // namespace

void installDropDownOnFocus(QComboBox *cbo)
{
    if (cbo)
        new DropDownOnFocus(cbo);
}

void shutListChoosingNothing(QComboBox *cbo)
{
    if (!cbo)
        return;
    for (QObject *c : cbo->children())
        if (auto *d = dynamic_cast<DropDownOnFocus *>(c))
            d->shutByClerk();
    cbo->hidePopup();
}

bool loadPicture(const QString &file, QLabel *img)
{
    if (!img || file.isEmpty())
        return false;
    QPixmap pm;
    if (!QFileInfo(file).isFile() || !pm.load(file))
        return false;
    if (img->hasScaledContents() || img->size().isEmpty())
        img->setPixmap(pm);
    else
        img->setPixmap(pm.scaled(img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void LoadStudentPhoto(qint64 studentId, QLabel *img)
{
    QString path;
    try {
        if (EnsureCompanyDatabase())
            path = RecordLookups::studentPhoto(App::CompanyDatabase(), studentId);
    } catch (const DbError &) {
        // A photo is never worth an error box.
    }
    if (path.isEmpty())
        path = QDir(App::ProgramFolder()).filePath(QStringLiteral("HAPPY.jpg"));
    loadPicture(path, img);
}

namespace {
class StripeDelegate : public QStyledItemDelegate {
public:
    StripeDelegate(const QColor &c, QObject *parent) : QStyledItemDelegate(parent), m_colour(c) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        QStyledItemDelegate::paint(p, opt, idx);
        if (idx.row() % 2 == 1) {
            p->save();
            p->setPen(m_colour);
            p->drawLine(opt.rect.topLeft(), opt.rect.topRight());
            p->restore();
        }
    }
    QColor m_colour;
};
} // namespace

void StripeListView(QAbstractItemView *list, const QColor &colour)
{
    if (!list)
        return;
    list->setItemDelegate(new StripeDelegate(colour, list));
    list->viewport()->update();
}

QString BrowseForFolder(QWidget *owner, const QString &title, int &flags)
{
    if (flags == 0)
        flags = 1;
    return QFileDialog::getExistingDirectory(owner, title);
}
