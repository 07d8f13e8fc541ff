/*
 * Shows one text and three Y/N settings from the Options row and writes them back together. The
 * constructor builds the controls, sets the tab order and then loads the row; the Update button
 * saves, while Close and Escape leave without writing. Loading and saving must agree on the column
 * of each control and on the letters "Y" and "N", so a change to one side needs the same change to
 * the other.
 */
#include "frmOptions.h"
#include "AppState.h"
#include "Database.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "SettingsWindow.h"
#include "FormKit.h"
#include "mgButton.h"
#include "TypedKeys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using SettingsWindow::designFont;

namespace {
// Writes the exact capital "Y" that showOptions tests for; any other spelling would load as
// unticked.
QString yn(const QCheckBox *c) { return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); }
} // namespace

// Group boxes are the parents of the controls, so the positions given for the controls count from
// their group's corner and not from the window's.
frmOptions::frmOptions(QWidget *parent) : QWidget(parent)
{
    SettingsWindow::setUp(this, "frmOptions", QStringLiteral("OPTIONS"), 8880, 5760);

    auto *headFrame = new QGroupBox(this);
    headFrame->setObjectName(QStringLiteral("Frame1"));
    headFrame->setGeometry(twRect(120, 60, 8640, 840));
    auto *heading = new QLabel(QStringLiteral("OPTIONS"), headFrame);
    heading->setObjectName(QStringLiteral("Label4"));
    heading->setFont(designFont("Verdana", 18, true));
    // The design's value has red in its low byte: 000080 there is 800000 here, a dark red.
    heading->setStyleSheet(QStringLiteral("color: #800000;"));   // &H00000080
    heading->setGeometry(twRect(240, 150, 6000, 600));

    auto *options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("Frame2"));
    options->setGeometry(twRect(120, 960, 8640, 2640));
    const QFont checkFont = designFont("Trebuchet MS", 9.75, true);
    chkGroupAnnualCharges = new QCheckBox(QStringLiteral("Group One Time Charges"), options);
    chkGroupAnnualCharges->setObjectName(QStringLiteral("chkGroupAnnualCharges"));
    chkGroupAnnualCharges->setFont(checkFont);
    chkGroupAnnualCharges->setGeometry(twRect(840, 600, 3600, 360));
    auto *label = Form::label(options, QStringLiteral("Label1"), QStringLiteral("One Time Charges Printing Head"), 5145, 360, 3360, 240);
    txtOT6 = Form::box(options, QStringLiteral("txtOT6"), 4560, 570, 3495, 450);
    txtOT6->setAlignment(Qt::AlignCenter);
    txtOT6->setFont(designFont("Trebuchet MS", 12, true));
    txtOT6->setStyleSheet(QStringLiteral("color: #000080;"));   // &H00800000
    installKeyFilter(txtOT6, KeyFilterKind::SqlSafe);
    chkPrint = new QCheckBox(QStringLiteral("Print Fees Receipt Directly To Printer (Don't Show Preview)"), options);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));
    chkPrint->setFont(checkFont);
    chkPrint->setGeometry(twRect(840, 1320, 7560, 360));
    chkLockReceipt = new QCheckBox(QStringLiteral("Lock Receipt No. in Fees Transaction (User can not change)"), options);
    chkLockReceipt->setObjectName(QStringLiteral("chkLockReceipt"));
    chkLockReceipt->setFont(checkFont);
    chkLockReceipt->setGeometry(twRect(840, 1920, 7560, 360));

    auto *buttons = new QGroupBox(this);
    buttons->setObjectName(QStringLiteral("Frame3"));
    buttons->setGeometry(twRect(120, 3660, 8640, 1800));
    // Only the left edge differs between the buttons. The first covers 5640 to 6975 and the second
    // 7080 to 8415, which leaves a gap of 105 and stays inside the frame's 8640.
    auto make = [&](const char *name, const QString &caption, ShellArtwork::Motif m, const QColor &c, int left) {
        mgButton *b = SettingsWindow::iconButton(buttons, name, caption, m, c, designFont("Trebuchet MS", 9.75, true),
                                                 twRect(left, 240, 1335, 1275));
        b->setPictureAlign(2);
        return b;
    };
    cmdUpdate = make("cmdUpdate", QStringLiteral("&Update"), ShellArtwork::Motif::Save, QColor(40, 140, 72), 5640);
    cmdClose = make("cmdClose", QStringLiteral("&Close"), ShellArtwork::Motif::Close, QColor(190, 50, 50), 7080);
    cmdClose->setCancel(true);
    connect(cmdUpdate, &mgButton::clicked, this, &frmOptions::update);
    connect(cmdClose, &mgButton::clicked, this, &QWidget::close);

    // The chain begins at the buttons and then goes through the options, unlike the layout, where
    // the options stand above the buttons.
    setTabOrder(cmdUpdate, cmdClose);
    setTabOrder(cmdClose, chkGroupAnnualCharges);
    setTabOrder(chkGroupAnnualCharges, txtOT6);
    setTabOrder(txtOT6, chkPrint);
    setTabOrder(chkPrint, chkLockReceipt);
    installEnterAsTab(this);
    // The capture copies the button pointer, so the function does not need to reach the window
    // through this. Update is also the first stop in the tab order set above.
    TypedKeys::later(cmdUpdate, [b = cmdUpdate] { b->setFocus(); });

    // Loading.
    txtOT6->clear();
    // When the company database is not available, the heading stays empty and the boxes keep their
    // initial unticked state.
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        showOptions();
    });
}

// Refreshes the four controls from the table. A missing or Null flag converts to an empty string,
// which is not "Y", so its box is unticked and not left as it was.
void frmOptions::showOptions()
{
    const Row row = SettingsWindow::readRow(QStringLiteral("Options"));
    txtOT6->setText(row.text(QStringLiteral("OT6")));
    // Exactly "Y" ticks a box (a lower-case "y" does not).
    chkGroupAnnualCharges->setChecked(row.value(QStringLiteral("OT8")).toString() == QLatin1String("Y"));
    chkPrint->setChecked(row.value(QStringLiteral("OT9")).toString() == QLatin1String("Y"));
    chkLockReceipt->setChecked(row.value(QStringLiteral("OT10")).toString() == QLatin1String("Y"));
}

// Saves the four columns in one call, whether or not they were changed. The heading is not checked
// first, so it may be stored empty.
void frmOptions::update()
{
    trapped(ErrorForm::Vendor, [&] {
        SettingsWindow::writeRow(QStringLiteral("Options"), {{QStringLiteral("OT6"), txtOT6->text()},
                                                             {QStringLiteral("OT8"), yn(chkGroupAnnualCharges)},
                                                             {QStringLiteral("OT9"), yn(chkPrint)},
                                                             {QStringLiteral("OT10"), yn(chkLockReceipt)}});
        Msg::box(QStringLiteral("Options updated"), QString(), Msg::Icon::Information);
    });
}

// Qt passes a key up to this window when the focused control does not take it. Escape then closes
// the window and discards unsaved changes; other keys go to the base class so that their normal
// handling goes on.
void frmOptions::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
