#include "FormKit.h"
#include "KeyboardComesBack.h"
#include "TypedKeys.h"
#include "AppState.h"
#include "Artwork.h"
#include "Messages.h"
#include "TypedDate.h"
#include "ZereZive.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

// --- The date box ----------------------------------------------------------------------------

// The date box as it was left: where the typing began and the keys typed since, for the date shown as the keyboard
// went (the date the toolkit settles a half-typed part to).
class DateBox::TypedPart : public KeyboardComesBack::Kind {
public:
    explicit TypedPart(DateBox *box) : m_box(box) {}
    bool keep(const QEvent *how) override
    {
        if (how->type() != QEvent::FocusOut)
            return false;
        // Nothing typed: the keyboard comes back to the part and the caret it left.
        if (m_box->m_typed.isEmpty())
            m_box->m_begun = m_box->here();
        return true;
    }
    bool unchanged() const override { return m_box->m_left.isValid() && m_box->m_left == m_box->date(); }
    void giveBack() override { m_box->resumeTyping(); }
    void drop() override { m_box->startTyping(); }

private:
    DateBox *m_box;
};

DateBox::DateBox(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    setCalendarPopup(true);
    calendarWidget()->installEventFilter(this);
    // A click into the text reaches the text, not the box (before the rule for the keyboard coming back, which gives a
    // box left by a detour back as it was before the click acts).
    lineEdit()->installEventFilter(this);
    // A day chosen on the calendar is a new date: nothing typed before it is resumed.
    connect(calendarWidget(), &QCalendarWidget::activated, this, [this] { startTyping(); });
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] { startTyping(); });
    // So is a date the window sets (a record loaded), the box having the keyboard or not.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_ownChange)
            startTyping();
    });
    KeyboardComesBack::follow(this, std::make_unique<TypedPart>(this));
}

// The focus leaves the box while it is being destroyed, once its own members are gone: what it was left as is not
// read then.
DateBox::~DateBox() { KeyboardComesBack::forget(this); }

bool DateBox::eventFilter(QObject *o, QEvent *e)
{
    // The open calendar would take Alt+S for itself.
    if (o == calendarWidget() && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Alt) {
        QCalendarWidget *calendar = calendarWidget();
        setDate(calendar->selectedDate());
        calendar->window()->hide();
        return true;
    }
    if (o == lineEdit() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick))
        pressed(static_cast<QMouseEvent *>(e));
    return QDateEdit::eventFilter(o, e);
}

void DateBox::pressed(const QMouseEvent *e)
{
    // What was typed before is done with, as a date box takes a click.
    startTyping();
    if (e->button() != Qt::LeftButton)
        return;
    // The typing goes on in the part clicked: once the toolkit has placed the caret (and made the part it is in the
    // current one), the part is selected, so that the digits typed next replace it. The keys typed meanwhile wait.
    TypedKeys::later(this, [box = QPointer<DateBox>(this)] {
        if (!box)
            return;
        const QWidget *focus = box->window()->focusWidget();
        if (focus == box || focus == box->lineEdit())
            box->setSelectedSection(box->currentSection());
    }, "the part of a date box clicked");
}

DateBox::Place DateBox::here() const
{
    Place p;
    p.date = date();
    p.section = currentSectionIndex();
    const QLineEdit *text = lineEdit();
    p.cursor = text->cursorPosition();
    if (text->hasSelectedText()) {
        p.selectionStart = text->selectionStart();
        p.selectionLength = text->selectedText().size();
    }
    return p;
}

void DateBox::startTyping()
{
    m_typed.clear();
    m_partDone = false;
    m_left = QDate();
}

void DateBox::resumeTyping()
{
    // The box is put back where the typing began and the keys typed since are given to it again, in order:
    // it stands exactly as it did before the keyboard went, a part half typed included, which the toolkit's
    // own focus handling would have settled to the date shown and left unselected.
    const QString typed = std::exchange(m_typed, QString());
    const Place from = m_begun;
    const QDate before = date();
    m_partDone = false;
    m_left = QDate();
    const QScopedValueRollback own(m_ownChange, true);
    {
        const QSignalBlocker quiet(this);
        setDate(from.date);
        setCurrentSectionIndex(from.section);
        QLineEdit *text = lineEdit();
        if (from.selectionStart >= 0) {
            // The toolkit selects a part from its end back to its start, the caret at its start.
            if (from.cursor == from.selectionStart)
                text->setSelection(from.selectionStart + from.selectionLength, -from.selectionLength);
            else
                text->setSelection(from.selectionStart, from.selectionLength);
        } else {
            text->setCursorPosition(from.cursor);
        }
        for (const QChar c : typed) {
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c == QLatin1Char('/') ? Qt::Key_Slash : Qt::Key_Minus;
            QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            keyPressEvent(&k);
        }
    }
    if (date() != before) {
        emit dateTimeChanged(dateTime());
        emit dateChanged(date());
    }
}

void DateBox::focusInEvent(QFocusEvent *e)
{
    // Put back as it was left, or begun afresh, by the rule for the keyboard coming back (KeyboardComesBack) before
    // this.
    const QScopedValueRollback own(m_ownChange, true);
    QDateEdit::focusInEvent(e);
}

void DateBox::focusOutEvent(QFocusEvent *e)
{
    // The toolkit settles a part half typed to the date shown: the box's own, no date set by the window.
    const QScopedValueRollback own(m_ownChange, true);
    QDateEdit::focusOutEvent(e);
    m_left = date();
}

void DateBox::mousePressEvent(QMouseEvent *e)
{
    startTyping();
    QDateEdit::mousePressEvent(e);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab leaves the box instead of stepping through its parts.
    return QWidget::focusNextPrevChild(next);
}

void DateBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QDateEdit::keyPressEvent(e);   // takes what was typed
        startTyping();
        if (hasFocus())
            QWidget::focusNextPrevChild(true);
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        // A modifier pressed on its way to a shortcut (Ctrl+M opening another window, say) is no edit of the
        // date: what was typed stays typed.
        QDateEdit::keyPressEvent(e);
        return;
    default:
        break;
    }
    const QString t = e->text();
    const bool digit = t.size() == 1 && t[0].isDigit();
    const bool separator = t == QLatin1String("-") || t == QLatin1String("/");
    if (!digit && !separator) {
        startTyping();
        QDateEdit::keyPressEvent(e);
        return;
    }
    if (m_typed.isEmpty())
        m_begun = here();
    m_typed += t;
    const QScopedValueRollback own(m_ownChange, true);
    if (separator) {
        // A separator steps on to the next part, unless the part was complete and the box has moved
        // on already.
        if (!m_partDone && currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        m_partDone = false;
        e->accept();
    } else {
        const int part = currentSectionIndex();
        QDateEdit::keyPressEvent(e);
        m_partDone = digit && currentSectionIndex() != part;
    }
    // A whole date typed is taken as it stands, whatever the parts made of it on the way.
    const QDate whole = parseWholeTypedDate(m_typed);
    if (whole.isValid() && whole != date())
        setDate(whole);
}

namespace Form {

// --- The window ------------------------------------------------------------------------------

QFont windowFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(8.25);
    return f;
}

void applyWindowFont(QWidget *window) { window->setFont(windowFont()); }

namespace {
class CentreOnShow : public QObject {
public:
    CentreOnShow(QWidget *w, int raise) : QObject(w), m_w(w), m_raise(raise) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            // After the host has placed the window.
            QMetaObject::invokeMethod(this, [this] { centre(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void centre()
    {
        QWidget *frame = m_w->window();
        QRect area;
        for (QWidget *p = m_w->parentWidget(); p; p = p->parentWidget())
            if (auto *s = qobject_cast<QMdiSubWindow *>(p)) {
                frame = s;
                if (s->mdiArea())
                    area = s->mdiArea()->viewport()->rect();
                break;
            }
        if (area.isNull() && frame->screen())
            area = frame->screen()->availableGeometry();
        if (!area.isNull()) {
            const int left = area.left() + std::max(0, (area.width() - frame->width()) / 2);
            const int top = area.top() + std::max(0, (area.height() - frame->height() - tw(m_raise)) / 2);
            frame->move(left, top);
        }
        deleteLater();
    }
    QWidget *m_w;
    int m_raise;
};
} // namespace

void centreWhenShown(QWidget *w, int raiseTwips) { new CentreOnShow(w, raiseTwips); }

// --- Labels ----------------------------------------------------------------------------------

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    return l;
}

QLabel *hint(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    QLabel *l = label(parent, QString(), text, left, top, width, height);
    l->setStyleSheet(QStringLiteral("color: #0000C0;"));
    return l;
}

QLabel *heading(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height,
                Heading look, int points)
{
    QLabel *l = label(parent, name, text, left, top, width, height);
    switch (look) {
    case Heading::Red:
        l->setFont(QFont(QStringLiteral("Liberation Sans"), points > 0 ? points : 14, QFont::Bold));
        l->setStyleSheet(QStringLiteral("color: #C00000;"));
        break;
    case Heading::NarrowBlue: {
        QFont f(QStringLiteral("Liberation Sans Narrow"));
        f.setPointSize(points > 0 ? points : 18);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #1F3C88;"));
        break;
    }
    case Heading::Maroon:
        l->setFont(QFont(QStringLiteral("DejaVu Sans"), points > 0 ? points : 14, QFont::Bold));
        l->setStyleSheet(QStringLiteral("color: #800000;"));
        break;
    }
    return l;
}

// --- Boxes -----------------------------------------------------------------------------------

QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height, bool locked, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(twRect(left, top, width, height));
    if (locked)
        e->setReadOnly(true);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit *displayBox(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    QLineEdit *b = box(parent, name, left, top, width, height, true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit *hiddenBox(QWidget *parent, const QString &name)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    return b;
}

namespace {
// True for a focus event of `type` given as the window (or a list over it) takes or gives back the keyboard,
// not as a key or a click moves it.
bool byTheWindow(const QEvent *e, QEvent::Type type)
{
    if (!e || e->type() != type)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(e)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

bool keyboardCameBack(const QEvent *focusIn) { return byTheWindow(focusIn, QEvent::FocusIn); }

bool keyboardGoesForAWhile(const QWidget *control, const QEvent *focusOut)
{
    if (!focusOut || focusOut->type() != QEvent::FocusOut)
        return false;
    if (byTheWindow(focusOut, QEvent::FocusOut))
        return true;
    // The workspace takes the keyboard out of a child window once it is no longer the one in front.
    for (const QWidget *p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<const QMdiSubWindow *>(p))
            return !(sub->windowState() & Qt::WindowActive);
    return false;
}

void giveKeyboardBack(QWidget *control)
{
    // The reason the toolkit gives a window's control the keyboard back with.
    if (control)
        control->setFocus(Qt::ActiveWindowFocusReason);
}

void selectAllOnFocus(QLineEdit *box, const QEvent *focusIn)
{
    if (keyboardCameBack(focusIn))
        return;
    const Qt::FocusReason reason =
        focusIn && focusIn->type() == QEvent::FocusIn ? static_cast<const QFocusEvent *>(focusIn)->reason() : Qt::OtherFocusReason;
    switch (reason) {
    case Qt::MouseFocusReason:
        // The click places the cursor after this; select once it is done (keys typed meanwhile wait for it).
        TypedKeys::later(box, [box = QPointer<QLineEdit>(box)] {
            if (box && box->hasFocus())
                box->selectAll();
        });
        return;
    default:
        box->selectAll();
    }
}

QDateEdit *datePicker(QWidget *parent, const QString &name, const QString &tip)
{
    auto *d = new DateBox(parent);
    d->setObjectName(name);
    if (!tip.isEmpty())
        d->setToolTip(tip);
    return d;
}

QDateEdit *datePicker(QWidget *parent, const QString &name, int left, int top, int width, int height, const QString &tip)
{
    QDateEdit *d = datePicker(parent, name, tip);
    d->setGeometry(twRect(left, top, width, height));
    return d;
}

// --- Frames and lists ------------------------------------------------------------------------

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height)
{
    auto *f = new QGroupBox(caption, parent);
    if (!name.isEmpty())
        f->setObjectName(name);
    f->setGeometry(twRect(left, top, width, height));
    return f;
}

namespace {

// The room a heading has in its column: the section less the style's margins on both sides.
int headingRoom(const QHeaderView *header, int section)
{
    return header->sectionSize(section) - 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// Draws each heading shortened with "…" when it is wider than its place.
class FittingHeadingStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        if (element == CE_HeaderLabel) {
            if (const auto *h = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
                QStyleOptionHeader o(*h);
                int room = o.rect.width();
                if (!o.icon.isNull())
                    room -= pixelMetric(PM_SmallIconSize, option, widget) + pixelMetric(PM_HeaderMargin, option, widget);
                o.text = o.fontMetrics.elidedText(o.text, Qt::ElideRight, std::max(0, room));
                QProxyStyle::drawControl(element, &o, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Resting the mouse on a shortened heading shows its whole text.
class HeadingTips : public QObject {
public:
    explicit HeadingTips(QHeaderView *header) : QObject(header), m_header(header) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        auto *he = static_cast<QHelpEvent *>(e);
        const int section = m_header->logicalIndexAt(he->pos());
        const QString text = section < 0 ? QString() : m_header->model()->headerData(section, m_header->orientation()).toString();
        if (section >= 0 && shownHeading(m_header, section) != text)
            QToolTip::showText(he->globalPos(), text, m_header->viewport());
        else
            QToolTip::hideText();
        return true;
    }

private:
    QHeaderView *m_header;
};

} // namespace

QString shownHeading(const QHeaderView *header, int section)
{
    const QString text = header->model()->headerData(section, header->orientation()).toString();
    return header->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, headingRoom(header, section)));
}

namespace {
class FigureFit : public QObject {
public:
    explicit FigureFit(QLineEdit *box) : QObject(box), m_box(box)
    {
        connect(box, &QLineEdit::textChanged, this, [this] { fit(); });
        box->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FocusOut:
            fit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fit()
    {
        if (m_fitting)
            return;
        m_fitting = true;
        if (m_size <= 0)
            m_size = QFontInfo(m_box->font()).pointSizeF();   // the box's own size, set once the window's font is
        // The room for the text: the box less its frame and the line edit's own margins.
        QStyleOptionFrame opt;
        opt.initFrom(m_box);
        opt.lineWidth = m_box->hasFrame() ? m_box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_box) : 0;
        const QRect inner = m_box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, m_box);
        const QMargins tm = m_box->textMargins();
        const int room = inner.width() - tm.left() - tm.right() - 4;   // the line edit keeps 2 pixels each side
        const QString text = m_box->text();
        QFont f = m_box->font();
        double size = m_size;
        f.setPointSizeF(size);
        while (size > 6 && QFontMetrics(f).horizontalAdvance(text) > room) {
            size -= 0.5;
            f.setPointSizeF(size);
        }
        if (f.pointSizeF() != m_box->font().pointSizeF())
            m_box->setFont(f);
        // Not being typed in, a figure that is still too wide shows from its first digit.
        if (!m_box->hasFocus() && QFontMetrics(f).horizontalAdvance(text) > room)
            m_box->setCursorPosition(0);
        m_fitting = false;
    }

    QLineEdit *m_box;
    double m_size = -1;
    bool m_fitting = false;
};
} // namespace

// Gives `w` the behaviour `Behaviour` (an object it owns) once, however often it is asked for.
template <class Behaviour, class W>
void installOnce(W *w, const char *flag)
{
    if (!w || w->property(flag).toBool())
        return;
    w->setProperty(flag, true);
    new Behaviour(w);
}

void fitFigures(QLineEdit *box) { installOnce<FigureFit>(box, "orchFitFigures"); }

namespace {
// Moves the current place of a list out of a hidden column to the first shown column of its row. The
// toolkit moves a current place in a hidden column by the keys without selecting where it lands, so
// the selection would stay on the row where it was while the keys (and Return) went on.
class RowCursor : public QObject {
public:
    explicit RowCursor(QTreeView *list) : QObject(list), m_list(list)
    {
        list->installEventFilter(this);
        watch();
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A key or the focus may find the current place in a column hidden since it was set there.
        if (o == m_list && (e->type() == QEvent::KeyPress || e->type() == QEvent::FocusIn)) {
            watch();
            toShownColumn();
        }
        return false;
    }

private:
    void watch()
    {
        QItemSelectionModel *model = m_list->selectionModel();
        if (!model || model == m_watched)
            return;
        m_watched = model;
        connect(model, &QItemSelectionModel::currentChanged, this, [this] { toShownColumn(); });
    }
    void toShownColumn()
    {
        QItemSelectionModel *model = m_list->selectionModel();
        const QModelIndex current = m_list->currentIndex();
        if (!model || !current.isValid() || !m_list->isColumnHidden(current.column()))
            return;
        const QHeaderView *header = m_list->header();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!m_list->isColumnHidden(column)) {
                // The selection stays as it is: the row was selected when the current place came to it.
                model->setCurrentIndex(current.sibling(current.row(), column), QItemSelectionModel::NoUpdate);
                return;
            }
        }
    }

    QTreeView *m_list;
    QPointer<QItemSelectionModel> m_watched;
};
} // namespace

void keepRowCursor(QTreeView *list) { installOnce<RowCursor>(list, "orchRowCursor"); }

void fitHeadings(QTreeView *list)
{
    QHeaderView *header = list->header();
    if (header->property("orchFitHeadings").toBool())
        return;
    header->setProperty("orchFitHeadings", true);
    auto *style = new FittingHeadingStyle;
    style->setParent(header);
    header->setStyle(style);
    header->viewport()->installEventFilter(new HeadingTips(header));
}

QTreeWidget *reportList(QWidget *parent, const QString &name, const QStringList &columns, const QVector<int> &widths,
                        int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(int(columns.size()));
    l->setHeaderLabels(columns);
    l->header()->setStretchLastSection(false);
    fitHeadings(l);
    keepRowCursor(l);
    for (int i = 0; i < columns.size() && i < widths.size(); ++i) {
        if (widths[i] == 0)
            l->setColumnHidden(i, true);
        else
            l->setColumnWidth(i, tw(widths[i]));
    }
    return l;
}

void styleRecordGrid(ZereZive *g)
{
    g->SetBackColorSel(12937777);
    g->SetForeColorSel(16777215);
    g->SetGridColor(16367254);
    g->SetFocusRectColor(9895934);
    g->SetThemeCustomColorFrom(16572875);
    g->SetThemeCustomColorTo(14722429);
    g->SetAppearance(0);
    g->SetColumnHeaderSmall(true);
    g->SetTotalsLineShow(false);
    g->SetShowRowNumbers(false);
    g->SetShowRowNumbersVary(false);
    g->SetAllowColumnResizing(true);
    g->SetAllowColumnSort(true);
}

void styleMasterGrid(ZereZive *g)
{
    styleRecordGrid(g);
    g->SetAllowColumnSwap(true);
    g->SetFocusRowHighlightKeepTextForecolor(false);
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSizeF(8.25);
    g->SetFont(f);
    g->SetFontHeader(f);
}

// --- Buttons ---------------------------------------------------------------------------------

CommandButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                      int height)
{
    auto *b = new CommandButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(twRect(left, top, width, height));
    return b;
}

CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height, ClosePicture picture)
{
    CommandButton *b = button(parent, QStringLiteral("cmdClose"), QString(), left, top, width, height);
    const int side = std::max(8, std::min(tw(width), tw(height)) - 8);
    b->setPicture(mgPicture::fromImage(Artwork::closeButton(QSize(side, side)).toImage()));
    if (picture == ClosePicture::Fitted)
        b->setPictureSize(std::clamp(side / 8 - 2, 0, 4));
    b->setToolTip(QStringLiteral("Close"));
    return b;
}

// --- Colours ---------------------------------------------------------------------------------

QColor displayGrey() { return QColor(0xE0, 0xE0, 0xE0); }

void setBack(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

void setInputColour(QWidget *w) { setBack(w, App::inputBackColour()); }
void setFocusColour(QWidget *w) { setBack(w, App::focusBackColour()); }

// --- Entry ----------------------------------------------------------------------------------

void sendTab(QWidget *w)
{
    if (!w)
        return;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
}

} // namespace Form

namespace Form {

QWidget *formOf(QWidget *w)
{
    // An open list (a window of its own) stands for the list box it belongs to.
    while (w && w->isWindow() && w->windowType() == Qt::Popup && w->parentWidget())
        w = w->parentWidget();
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget()); sub && sub->widget() == p)
            return p;
        if (p->isWindow())
            return p;
    }
    return nullptr;
}

} // namespace Form

namespace {
class LeaveCheck : public QObject {
public:
    LeaveCheck(QWidget *box, std::function<bool()> taken, std::initializer_list<QWidget *> commands)
        : QObject(box), m_box(box), m_taken(std::move(taken))
    {
        for (QWidget *c : commands)
            m_commands.push_back(c);
        box->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_box || e->type() != QEvent::FocusOut || m_checking)
            return false;
        // Only the clerk leaves the box: Tab, Shift+Tab (Enter moves on as Tab), a click or an access key.
        // A box or list over the window, or another window, takes the focus for a while only, and the
        // window giving the focus to a control itself (a save or a refusal telling where to go on) is
        // no leaving either.
        switch (static_cast<QFocusEvent *>(e)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            break;
        default:
            return false;
        }
        // Neither does the clerk leave the box while a message box is up (a save telling what it did).
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_box->window())
            return false;
        QWidget *to = QApplication::focusWidget();
        if (!to || Form::formOf(to) != Form::formOf(m_box) || !m_box->isEnabled() || !m_box->isVisible())
            return false;
        for (const QPointer<QWidget> &c : m_commands)
            if (c && (c == to || c->isAncestorOf(to)))
                return false;
        // At once, as the box is left: a check left for later would meet the next command's boxes.
        m_checking = true;
        const bool taken = m_taken();
        m_checking = false;
        if (!taken)
            TypedKeys::later(m_box, [b = m_box] {
                if (!b->isEnabled() || !b->isVisible())
                    return;
                b->setFocus(Qt::OtherFocusReason);
                if (auto *line = qobject_cast<QLineEdit *>(b))
                    line->selectAll();
            });
        return false;
    }

private:
    QWidget *m_box;
    std::function<bool()> m_taken;
    QVector<QPointer<QWidget>> m_commands;
    bool m_checking = false;
};
} // namespace

namespace Form {
void checkOnLeaving(QWidget *box, std::function<bool()> taken, std::initializer_list<QWidget *> commands)
{
    new LeaveCheck(box, std::move(taken), commands);
}
} // namespace Form
