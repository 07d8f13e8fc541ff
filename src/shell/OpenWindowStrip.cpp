#include "OpenWindowStrip.h"
#include "ShellArtwork.h"
#include "Workspace.h"
#include "mgButton.h"
#include "mgFlatBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <cmath>

namespace {
QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

void setBack(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
} // namespace

OpenWindowStrip::OpenWindowStrip(QMdiArea *area, QWidget *parent) : QWidget(parent), m_area(area)
{
    setObjectName(QStringLiteral("OpenWindowStrip"));
    setFixedHeight(HeightTwips / 15);
    mgFlatBar1 = new mgFlatBar(this);
    mgFlatBar1->setObjectName(QStringLiteral("mgFlatBar1"));
    bgTabBack = new QWidget(mgFlatBar1);
    bgTabBack->setObjectName(QStringLiteral("bgTabBack"));
    setBack(bgTabBack, QColor(0xC0, 0xC0, 0xC0));
    bgTab = new QWidget(bgTabBack);
    bgTab->setObjectName(QStringLiteral("bgTab"));
    setBack(bgTab, QColor(237, 243, 243));

    // Button 0 as designed: "Home", centred, style 5, bold, the program's icon.
    auto *b = new mgButton(bgTab);
    b->setObjectName(QStringLiteral("cmdOpenForms_0"));
    b->setCaption(QStringLiteral("Home"));
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    b->setFont(f);
    b->setCaptionAlign(2);
    // A caption wider than its button is shortened with "…"; the whole caption shows on hover.
    b->setCaptionOneLine(true);
    b->setButtonStyle(5);
    b->setHoverBackColor(FaceColour);
    b->setGradientColor(FaceColour);
    b->setGradientMode(3);
    b->setPicture(mgPicture::fromIcon(ShellArtwork::mainIcon(), QSize(32, 32)));
    b->setGeometry(0, 0, OpenFormsButtonWidth / 15, 360 / 15);
    connect(b, &mgButton::clicked, this, [this] { click(0); });
    m_buttons.push_back(b);
    m_windows.push_back(nullptr);

    if (m_area) {
        connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
            if (w)
                registerChild(w);
            else
                scheduleRebuild();
        });
    }
    showProgramButton();
}

QMdiSubWindow *OpenWindowStrip::subWindowOf(QWidget *w) const
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *s = qobject_cast<QMdiSubWindow *>(p))
            return s;
    return nullptr;
}

mgButton *OpenWindowStrip::makeButton()
{
    // A new element starts hidden with the settings button 0 holds now.
    mgButton *zero = m_buttons.first();
    auto *b = new mgButton(bgTab);
    b->setObjectName(QStringLiteral("cmdOpenForms_%1").arg(m_buttons.size()));
    b->setFont(zero->font());
    b->setCaption(zero->caption());
    b->setCaptionOneLine(zero->captionOneLine());
    b->setCaptionAlign(zero->captionAlign());
    b->setButtonStyle(zero->buttonStyle());
    b->setBackColor(zero->backColor());
    b->setHoverBackColor(zero->hoverBackColor());
    b->setGradientColor(zero->gradientColor());
    b->setGradientMode(zero->gradientMode());
    b->setPicture(zero->picture());
    b->hide();
    const int index = int(m_buttons.size());
    connect(b, &mgButton::clicked, this, [this, index] { click(index); });
    m_buttons.push_back(b);
    m_windows.push_back(nullptr);
    return b;
}

int OpenWindowStrip::buttonWidthTwips(double barTwips, int count, int maxTwips)
{
    if (count <= 0)
        return maxTwips;
    const float share = float(barTwips) / float(count);
    const double w = share >= float(maxTwips) ? double(maxTwips) : double(share);
    return int(std::nearbyint(w));
}

void OpenWindowStrip::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // After a window has gone: the workspace no longer lists it once control returns.
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
        if (m_area && m_area->activeSubWindow())
            highlight(indexOf(m_area->activeSubWindow()));
    });
}

void OpenWindowStrip::rebuild()
{
    QList<QMdiSubWindow *> windows;
    if (m_area)
        for (QMdiSubWindow *w : m_area->subWindowList(QMdiArea::CreationOrder)) {
            // Each new window gets its own subscriptions, so a closing window rebuilds, and so does a
            // window shown after it was activated (the workspace activates a window that had the focus
            // put into it while it was made as it adds it, before it shows).
            if (w && !w->property("orchStripWatched").toBool()) {
                w->setProperty("orchStripWatched", true);
                connect(w, &QObject::destroyed, this, [this] { scheduleRebuild(); });
                w->installEventFilter(this);
            }
            if (w && w->widget() && !w->isHidden())
                windows.push_back(w);
        }
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        if (i >= m_buttons.size())
            makeButton();
        mgButton *b = m_buttons[i];
        const QString caption = Workspace::headerCaption(windows[i]->widget());
        b->setCaption(caption);
        b->setToolTip(caption);
        b->show();
        m_windows[i] = windows[i];
    }
    // Buttons beyond the open windows go; button 0 stays.
    while (m_buttons.size() > std::max(1, n)) {
        mgButton *b = m_buttons.takeLast();
        m_windows.removeLast();
        b->hide();
        b->deleteLater();
    }
    if (n == 0) {
        m_windows[0] = nullptr;
        showProgramButton();
        keyboardHome();
        return;
    }
    place();
}

void OpenWindowStrip::keyboardHome()
{
    // The last child window has gone: the keyboard was in it and is now in no control of the program window (or in
    // the bare workspace), where Tab, Return and the arrows reach nothing. It goes where it is after sign-in, to the
    // strip's first button. A control of the program window that has it keeps it.
    QWidget *top = window();
    QWidget *had = top ? top->focusWidget() : nullptr;
    if (!top || (had && had->isVisible() && had != m_area && !(m_area && m_area->isAncestorOf(had))))
        return;
    mgButton *b = m_buttons.first();
    if (b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus)
        b->setFocus(Qt::OtherFocusReason);
}

void OpenWindowStrip::place()
{
    bgTabBack->setGeometry(0, 0, width(), HeightTwips / 15);
    bgTab->setGeometry(0, 0, width(), 360 / 15);
    int count = 0;
    for (mgButton *b : m_buttons)
        if (!b->isHidden())
            ++count;
    if (count == 0)
        return;
    const int w = buttonWidthTwips(double(bgTab->width()) * 15.0, count, OpenFormsButtonWidth);
    long long x = 0;
    for (mgButton *b : m_buttons) {
        if (b->isHidden())
            continue;
        // Pixel edges from the twip edges, so neighbouring buttons always touch.
        const int left = int(std::lround(x / 15.0));
        const int right = int(std::lround((x + w) / 15.0));
        b->setGeometry(left, 0, right - left, 360 / 15);
        x += w;
    }
}

void OpenWindowStrip::highlight(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    mgButton *b = m_buttons[index];
    b->setButtonStyle(4);
    QMdiSubWindow *active = m_area ? m_area->activeSubWindow() : nullptr;
    if (!active)
        return;
    // The icon its frame shows: the window's own, or the program's for a window without one.
    QWidget *inner = active->widget();
    const QIcon icon = inner && inner->testAttribute(Qt::WA_SetWindowIcon) ? inner->windowIcon() : active->windowIcon();
    b->setPicture(icon.isNull() ? mgPicture() : mgPicture::fromIcon(icon, QSize(16, 16)));
    b->setBackColor(ActiveColour);
    b->setCaptionAlign(0);
    b->setFontStyle(2);
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == index)
            continue;
        mgButton *o = m_buttons[i];
        o->setFontStyle(0);
        o->setBackColor(FaceColour);
        o->setCaptionAlign(0);
        o->setButtonStyle(5);   // its picture stays as it was
    }
}

void OpenWindowStrip::registerChild(QWidget *window)
{
    rebuild();
    if (QMdiSubWindow *s = subWindowOf(window))
        highlight(indexOf(s));
}

QMdiSubWindow *OpenWindowStrip::windowOf(int i) const { return i >= 0 && i < m_windows.size() ? m_windows[i].data() : nullptr; }

int OpenWindowStrip::indexOf(const QMdiSubWindow *w) const
{
    for (int i = 0; i < m_windows.size(); ++i)
        if (w && m_windows[i].data() == w)
            return i;
    return -1;
}

void OpenWindowStrip::click(int index)
{
    QMdiSubWindow *w = windowOf(index);
    if (w && m_area && m_area->activeSubWindow() != w) {
        if (w->isMinimized())
            w->showNormal();
        m_area->setActiveSubWindow(w);   // its activation rebuilds the strip
        index = indexOf(w);
    }
    highlight(index);
}

void OpenWindowStrip::showProgramButton()
{
    mgButton *b = m_buttons.first();
    b->setButtonStyle(4);
    b->setPicture(mgPicture::fromIcon(ShellArtwork::mainIcon(), QSize(16, 16)));
    b->setBackColor(FaceColour);
    b->setCaptionAlign(0);
    b->setFontStyle(2);
    b->setCaption(programName());
    b->setToolTip(programName());
    b->show();
    place();
}

bool OpenWindowStrip::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Show && !e->spontaneous() && indexOf(qobject_cast<QMdiSubWindow *>(watched)) < 0) {
        rebuild();
        if (m_area && m_area->activeSubWindow())
            highlight(indexOf(m_area->activeSubWindow()));
    }
    return QWidget::eventFilter(watched, e);
}

void OpenWindowStrip::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    mgFlatBar1->setGeometry(rect());
    place();
}
