#include "SearchTrapped.h"
#include "SearchClause.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <limits>
#include <optional>

namespace {

const char *const kNoteName = "lblSearchNote";

QLabel *noteOf(const QWidget *window, bool make)
{
    auto *note = window->findChild<QLabel *>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
    if (!note && make) {
        note = new QLabel(unfinishedSearchText(), const_cast<QWidget *>(window));
        note->setObjectName(QLatin1String(kNoteName));
        note->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: #800000; border: 1px solid #A0A0A0; padding: 1px 4px; }"));
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        note->adjustSize();
        note->hide();
    }
    return note;
}

void showNote(QWidget *window, QLineEdit *box)
{
    QLabel *note = noteOf(window, true);
    QPoint at = box->mapTo(window, QPoint(0, box->height()));
    at.setX(std::max(0, std::min(at.x(), window->width() - note->width())));
    if (at.y() + note->height() > window->height())
        at.setY(std::max(0, box->mapTo(window, QPoint(0, 0)).y() - note->height()));
    note->move(at);
    note->raise();
    note->show();
}

void hideNote(const QWidget *window)
{
    if (QLabel *note = noteOf(window, false))
        note->hide();
}

// A caption as the clerk reads it: no accelerator mark, no trailing colon.
QString plainCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString unfinishedSearchText() { return QStringLiteral("Unfinished pattern: close the \"[\" with \"]\"."); }

QLabel *unfinishedSearchNote(const QWidget *window)
{
    QLabel *note = window ? noteOf(window, false) : nullptr;
    return note && note->isVisibleTo(const_cast<QWidget *>(window)) ? note : nullptr;
}

QString searchBoxName(const QLineEdit *box)
{
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    for (const QLabel *l : box->window()->findChildren<QLabel *>())
        if (l->buddy() == box)
            return plainCaption(l->text());
    const QWidget *parent = box->parentWidget();
    if (!parent)
        return QString();
    // The nearest caption on the box's line to its left, or above it over the box's own width.
    const QRect b = box->geometry();
    QString best;
    int bestDistance = std::numeric_limits<int>::max();
    const auto consider = [&](const QWidget *w, const QString &caption) {
        if (caption.isEmpty() || w == box)
            return;
        const QRect r = w->geometry();
        int distance = -1;
        const bool sameLine = r.top() < b.bottom() && r.bottom() > b.top();
        const bool overBox = r.left() < b.right() && r.right() > b.left();
        if (sameLine && r.right() <= b.left() + 2)
            distance = b.left() - r.right();
        else if (overBox && r.bottom() <= b.top() + 2)
            distance = b.top() - r.bottom();
        if (distance >= 0 && distance < bestDistance) {
            bestDistance = distance;
            best = caption;
        }
    };
    for (const QObject *o : parent->children()) {
        if (const auto *l = qobject_cast<const QLabel *>(o))
            consider(l, plainCaption(l->text()));
        else if (const auto *c = qobject_cast<const QComboBox *>(o))
            consider(c, c->currentText().trimmed());
    }
    return best;
}

bool searchTrapped(QWidget *window, std::initializer_list<QLineEdit *> boxes, ErrorForm form, const std::function<void()> &work)
{
    // The box last refused and its text: a window that searches again with the same text (as the
    // focus comes back to the box after the refusal) is not told again.
    static QPointer<QLineEdit> refusedBox;
    static QString refusedText;
    const auto refuse = [&](QLineEdit *box, const QString &message) {
        if (box && box == refusedBox && box->text() == refusedText)
            return false;
        refusedBox = box;
        refusedText = box ? box->text() : QString();
        Msg::box(message, Msg::titleOf(Refusal{message}, window ? window->windowTitle() : QString()), Msg::Icon::Information);
        if (box)
            box->setFocus();
        return false;
    };
    // Characters that are no text (bytes of no valid UTF-8) are said first: no "]" can make them a search.
    for (QLineEdit *b : boxes)
        if (SearchClause::holdsBrokenText(b->text())) {
            if (window)
                hideNote(window);
            return refuse(b, SearchClause::brokenTextMessage(searchBoxName(b)));
        }
    // A pattern still being written: the search waits for the rest, with a note at the box.
    for (QLineEdit *b : boxes) {
        if (SearchClause::unfinished(b->text())) {
            showNote(window ? window : b->window(), b);
            return false;
        }
    }
    if (window)
        hideNote(window);

    std::optional<SearchRefused> refused;
    const bool done = trapped(form, [&] {
        try {
            work();
        } catch (const SearchRefused &e) {
            refused = e;
        }
    });
    if (!refused) {
        if (done)
            refusedBox = nullptr;
        return done;
    }
    // The first box whose text no search can take, and why.
    QLineEdit *box = nullptr;
    QString message = refused->message();
    for (QLineEdit *b : boxes) {
        const QString why = SearchClause::refusal(b->text(), searchBoxName(b));
        if (!why.isEmpty()) {
            box = b;
            message = why;
            break;
        }
    }
    return refuse(box, message);
}
