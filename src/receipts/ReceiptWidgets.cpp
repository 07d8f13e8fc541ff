/*
 * Makes the small widgets of the receipt windows and sets colours and selection on boxes. Places
 * and sizes come in twips, and each widget is handed to its parent, which deletes it, so callers
 * keep plain pointers. Display and hidden boxes are read-only and take no focus, so their text is
 * set by code.
 */
#include "ReceiptWidgets.h"
#include "Artwork.h"
#include "Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace ReceiptWidgets {

QColor displayGrey() { return QColor(0xE0, 0xE0, 0xE0); }

void setBack(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height)
{
    auto *b = makeCommandButton(QStringLiteral("cmdClose"), QString(), parent, left, top, width, height);
    // The picture is a square 8 pixels smaller than the button's shorter side, but at least 8: a
    // 40 by 30 button gets 22, a 12 by 12 one gets 8.
    const int side = std::max(8, std::min(tw(width), tw(height)) - 8);
    b->setPicture(mgPicture::fromImage(Artwork::closeButton(QSize(side, side)).toImage()));
    b->setToolTip(QStringLiteral("Close"));
    return b;
}

QLabel *hint(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(twRect(left, top, width, height));
    l->setStyleSheet(QStringLiteral("color: #0000C0;"));
    return l;
}

QLineEdit *displayBox(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setGeometry(twRect(left, top, width, height));
    b->setReadOnly(true);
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

void selectAllSoon(QLineEdit *box)
{
    // The click that gave the focus would place the cursor after this; select once it is done.
    QTimer::singleShot(0, box, [p = QPointer<QLineEdit>(box)] {
        // The focus may have moved on before the timer fires, and a box already left must not be
        // marked.
        if (p && p->hasFocus())
            p->selectAll();
    });
}

} // namespace ReceiptWidgets
