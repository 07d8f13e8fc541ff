/*
 * Builds the common top of the windows that work on one picked company, using the form kit, and
 * asks the user for a folder. A folder request goes to the chooser kept by setFolderChooser, or to
 * BrowseForFolder while none is stored.
 */
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "InputHelpers.h"

#include <QLineEdit>

namespace Companies {

PickedCompany pickedCompany(QWidget *parent, const QString &headingText)
{
    Form::heading(parent, QStringLiteral("lblHeading"), headingText, 120, 120, 6000, 450, Form::Heading::Maroon);
    // The struct has no default values, so each pointer has to be set before it is returned.
    PickedCompany p;
    p.cmdSelectCompany = Form::button(parent, QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), 120, 660, 2160, 495);
    Form::label(parent, QStringLiteral("lblCompanyName"), QStringLiteral("Company Name"), 120, 1320, 2160, 285);
    p.txtCompanyName = Form::box(parent, QStringLiteral("txtCompanyName"), 2280, 1260, 5400, 390, true);
    Form::label(parent, QStringLiteral("lblCompany"), QStringLiteral("Current Path"), 120, 1800, 2160, 285);
    p.txtCompany = Form::box(parent, QStringLiteral("txtCompany"), 2280, 1740, 5400, 390, true);
    // Beyond the visible area.
    p.txtCompanyID = Form::box(parent, QStringLiteral("txtCompanyID"), 8400, 1740, 1200, 390, true, 10);
    return p;
}

namespace {
FolderChooser &chooser()
{
    static FolderChooser c;
    return c;
}
} // namespace

// Replaces the chooser for all later calls; an empty function restores BrowseForFolder.
void setFolderChooser(FolderChooser c) { chooser() = std::move(c); }

QString chooseFolder(QWidget *owner, const QString &title)
{
    if (chooser())
        return chooser()(owner, title);
    int flags = 0;
    return BrowseForFolder(owner, title, flags);
}

} // namespace Companies
