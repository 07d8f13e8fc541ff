/*
 * Builds the child widgets of the company windows and asks the user for a folder. The builders
 * share one pattern: create the widget under its parent, name it, then place it through twRect;
 * heading, closeButton and pickedCompany build on the simpler ones. The parent owns the widgets,
 * so the returned pointers must not outlive it. chooseFolder uses the one stored chooser, or
 * BrowseForFolder while none is set.
 */
#include "CompanyWindowKit.h"
#include "Artwork.h"
#include "InputHelpers.h"
#include "Twips.h"
#include "mgButton.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace Kit {

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    return l;
}

QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height, bool locked, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(twRect(left, top, width, height));
    // Read-only stops typing only; the program can still fill the box with setText.
    e->setReadOnly(locked);
    // A limit of 0 is skipped because QLineEdit would take it literally and accept no text at all.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

mgButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height)
{
    auto *b = new mgButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(twRect(left, top, width, height));
    return b;
}

mgButton *closeButton(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *b = button(parent, name, QString(), left, top, width, height);
    // The shorter side decides, less 8 pixels, so the square picture leaves a margin. A button of
    // 45 by 60 pixels gives side 37, and 37 / 8 - 2 = 2 picks the 32 pixel size.
    const int side = std::min(tw(width), tw(height)) - 8;
    b->setPicture(mgPicture::fromImage(Artwork::closeButton(QSize(side, side)).toImage()));
    // The largest picture that fits the button (16 to 48 pixels in steps of 8).
    b->setPictureSize(std::clamp(side / 8 - 2, 0, 4));
    b->setToolTip(QStringLiteral("Close"));
    return b;
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    g->setGeometry(twRect(left, top, width, height));
    return g;
}

QDateEdit *datePicker(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setGeometry(twRect(left, top, width, height));
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setCalendarPopup(true);
    d->setToolTip(QStringLiteral("Click to Choose Date"));
    return d;
}

QLabel *heading(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height)
{
    QLabel *l = label(parent, name, text, left, top, width, height);
    l->setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    l->setStyleSheet(QStringLiteral("color: #800000;"));
    return l;
}

// The rows end at 1740 + 390 = 2130 twips, so a window's own widgets belong below that. The object
// names are fixed, so a second call on the same parent would make lookups by name ambiguous.
PickedCompany pickedCompany(QWidget *parent, const QString &headingText)
{
    heading(parent, QStringLiteral("lblHeading"), headingText, 120, 120, 6000, 450);
    PickedCompany p;
    p.cmdSelectCompany = button(parent, QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), 120, 660, 2160, 495);
    label(parent, QStringLiteral("lblCompanyName"), QStringLiteral("Company Name"), 120, 1320, 2160, 285);
    p.txtCompanyName = box(parent, QStringLiteral("txtCompanyName"), 2280, 1260, 5400, 390, true);
    label(parent, QStringLiteral("lblCompany"), QStringLiteral("Current Path"), 120, 1800, 2160, 285);
    p.txtCompany = box(parent, QStringLiteral("txtCompany"), 2280, 1740, 5400, 390, true);
    // Beyond the visible area.
    p.txtCompanyID = box(parent, QStringLiteral("txtCompanyID"), 8400, 1740, 1200, 390, true, 10);
    return p;
}

} // namespace Kit

namespace Companies {

namespace {
FolderChooser &chooser()
{
    // Built on the first call and empty until a chooser is stored.
    static FolderChooser c;
    return c;
}
} // namespace

// Passing an empty function brings back BrowseForFolder.
void setFolderChooser(FolderChooser c) { chooser() = std::move(c); }

QString chooseFolder(QWidget *owner, const QString &title)
{
    if (chooser())
        return chooser()(owner, title);
    int flags = 0;
    return BrowseForFolder(owner, title, flags);
}

} // namespace Companies
