#include "StudentWidgets.h"
#include "Artwork.h"
#include "Twips.h"
#include "ZereZive.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace StudentWidgets {

CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height)
{
    auto *b = makeCommandButton(QStringLiteral("cmdClose"), QString(), parent, left, top, width, height);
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
    f.setPointSizeF(8.25);
    return f;
}

void sendTab(QWidget *w)
{
    if (!w)
        return;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
}

} // namespace StudentWidgets
