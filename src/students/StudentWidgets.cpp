/*
 * Builds and styles small controls, places windows, and offers two helpers for asking about a
 * cancel and for sending Tab. Positions and sizes come in twips and are turned into pixels by tw()
 * and twRect(). Most of the functions finish their work at once; centring instead leaves an object
 * attached to the window that waits for its first showing.
 */
#include "StudentWidgets.h"
#include "Artwork.h"
#include "Messages.h"
#include "Twips.h"
#include "ZereZive.h"

#include <QApplication>
#include <QKeyEvent>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QPointer>

namespace StudentWidgets {

CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height)
{
    auto *b = makeCommandButton(QStringLiteral("cmdClose"), QString(), parent, left, top, width, height);
    // The picture is a square 8 pixels smaller than the shorter side, but at least 8: a 40 by 30
    // button gets 22, a 40 by 12 button gets 8.
    const int side = std::max(8, std::min(tw(width), tw(height)) - 8);
    b->setPicture(mgPicture::fromImage(Artwork::closeButton(QSize(side, side)).toImage()));
    b->setToolTip(QStringLiteral("Close"));
    return b;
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

QLabel *header(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height, int points)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setFont(QFont(QStringLiteral("Liberation Sans"), points, QFont::Bold));
    l->setStyleSheet(QStringLiteral("color: #C00000;"));
    return l;
}

QFont windowFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    // Set separately because the QFont constructor takes whole point sizes.
    f.setPointSizeF(8.25);
    return f;
}



namespace {
// Owned by the window it watches, so it goes when the window goes, and a queued call still waiting
// is then dropped.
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
    // Inside a workspace the sub-window frame is moved, in the viewport's coordinates; otherwise
    // the top-level window is moved on its screen. In an area 1000 by 700, a frame of 600 by 500
    // raised by 40 pixels lands at 200, 80. A frame larger than the area starts at its top left
    // corner.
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
        // Done once: later showings leave the window where the user put it.
        deleteLater();
    }
    QWidget *m_w;
    int m_raise;
};
} // namespace

void centreWhenShown(QWidget *w, int raiseTwips) { new CentreOnShow(w, raiseTwips); }

bool confirmCancelTransaction()
{
    return Msg::box(QStringLiteral("Do you want to Cancel Transaction?"), QString(), Msg::Icon::Question,
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void sendTab(QWidget *w)
{
    if (!w)
        return;
    // May live on the stack because sendEvent() delivers it before returning.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
}

} // namespace StudentWidgets
