/*
 * Runs two maintenance windows that work on the current company's database. One shows the dates of
 * the financial year and writes back the two dates the user leaves in the pickers; the other
 * starts a repair of null values with one button. Both call OpenCompanyDatabase directly before
 * they write and give up if it fails, so the connection that App hands out belongs to the company
 * just opened. The success message appears only after trapped has returned true.
 */
#include "frmResetFinancialYear.h"
#include "AppState.h"
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "Maintenance.h"
#include "Messages.h"
#include "mgButton.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// --- Reset Session Dates ------------------------------------------------------------------------

frmResetFinancialYear::frmResetFinancialYear(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmResetFinancialYear"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Reset Session Dates"));
    setFixedSize(tw(6240), tw(2760));

    QLabel *h = Form::label(this, QStringLiteral("lblHeading"), QStringLiteral("Reset Date Range for the current session"), 120, 180,
                           6000, 375);
    h->setAlignment(Qt::AlignCenter);
    // The heading is enlarged relative to the window's font: 9 points become 11, or 13 pixels
    // become 16.
    QFont f = h->font();
    f.setBold(true);
    // The form's font may be sized in pixels, where the point size reads -1.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() + 2);
    else
        f.setPixelSize(f.pixelSize() + 3);
    h->setFont(f);
    h->setStyleSheet(QStringLiteral("color: #800000;"));
    Form::label(this, QStringLiteral("lblFrom"), QStringLiteral("From"), 480, 900, 600, 285);
    dtpStartDate = Form::datePicker(this, QStringLiteral("dtpStartDate"), 1080, 840, 1920, 390, Companies::kChooseDateTip);
    Form::label(this, QStringLiteral("lblTo"), QStringLiteral("To"), 3240, 900, 400, 285);
    dtpEndDate = Form::datePicker(this, QStringLiteral("dtpEndDate"), 3720, 840, 1920, 390, Companies::kChooseDateTip);
    cmdCreateCompany = Form::button(this, QStringLiteral("cmdCreateCompany"), QStringLiteral("C&hange"), 1800, 1680, 1980, 615);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 3960, 1680, 1980, 615);

    connect(cmdCreateCompany, &mgButton::clicked, this, [this] { cmdCreateCompany_Click(); });
    connect(cmdClose, &mgButton::clicked, this, [this] { close(); });
}

// Reads the stored dates into the pickers. If the company cannot be opened, the method returns
// early and the pickers keep the dates they had.
void frmResetFinancialYear::load()
{
    move(0, tw(12));
    if (!OpenCompanyDatabase())
        return;
    trapped(ErrorForm::Vendor, [&] {
        const Companies::FinancialYearDates d = Companies::readFinancialYear(App::CompanyDatabase());
        dtpStartDate->setDate(d.start);
        dtpEndDate->setDate(d.end);
    });
}

// Asks first, so a refusal touches neither the connection nor the data. The window stays open
// after a success, with the new dates still shown.
void frmResetFinancialYear::cmdCreateCompany_Click()
{
    if (!Msg::askYesNo(QStringLiteral("Are you sure to reset financial year of current company")))
        return;
    if (!OpenCompanyDatabase())
        return;
    // Start and end are handed over in one call, taken from the pickers at this moment and not
    // from the values that load read.
    if (!trapped(ErrorForm::Vendor,
                 [&] { Companies::resetFinancialYear(App::CompanyDatabase(), dtpStartDate->date(), dtpEndDate->date()); }))
        return;
    Msg::box(QStringLiteral("Financial Year has been reset successfully"), QString(), Msg::Icon::Information);
}

// --- Remove Null -------------------------------------------------------------------------------------------

frmRemoveNull::frmRemoveNull(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRemoveNull"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Remove Null"));
    resize(tw(3855), tw(2670));
    cmdRemoveNull = new QPushButton(QStringLiteral("Remove Null"), this);
    cmdRemoveNull->setObjectName(QStringLiteral("cmdRemoveNull"));
    cmdRemoveNull->setGeometry(twRect(1080, 900, 1815, 675));
    cmdRemoveNull->setAutoDefault(false);
    // The box is hidden, yet it is a working input: cmdRemoveNull_Click passes its text to
    // removeNulls on each run.
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->hide();
    connect(cmdRemoveNull, &QPushButton::clicked, this, [this] { cmdRemoveNull_Click(); });
}

void frmRemoveNull::cmdRemoveNull_Click()
{
    // A company that cannot be opened is never repaired through a connection left from before.
    if (!OpenCompanyDatabase())
        return;
    if (!trapped(ErrorForm::Vendor, [&] { Companies::removeNulls(App::CompanyDatabase(), Text1->text()); }))
        return;
    Msg::box(QStringLiteral("OK"));
}
