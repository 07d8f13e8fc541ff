/*
 * Runs three windows that work on companies and their register: one deletes a company, one stores
 * the data folder, one points a company at another path. The delete and map windows name
 * themselves as picker target in load, receive the chosen company through receiveCompanyPick, and
 * later act on the folder text left in txtCompany. Deleting and remapping ask for a Yes first. The
 * database work runs inside trapped, and when a final command gets false from it, the method ends
 * before its success message and close, so the window stays open with its entries.
 */
#include "frmDeleteCompany.h"
#include "AppState.h"
#include "CompanyFiles.h"
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "KeyTrace.h"
#include "Messages.h"
#include "mgButton.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// --- Delete Company ------------------------------------------------------------------------------

frmDeleteCompany::frmDeleteCompany(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDeleteCompany"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Delete Company"));
    setFixedSize(tw(7200), tw(5520));

    Form::heading(this, QStringLiteral("lblHeading"), QStringLiteral("Select Company To Delete"), 120, 120, 5400, 450, Form::Heading::Maroon);
    cmdSelectCompany = Form::button(this, QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select Company"), 120, 660, 2160, 495);
    txtCompany = Form::box(this, QStringLiteral("txtCompany"), 2400, 690, 4680, 390, true);
    // The frame starts at 7800 in a window fixed at 7200 wide, so it lies beyond the right edge
    // and cannot be resized into view. Its box still receives the id of the pick.
    QGroupBox *fraID = Form::frame(this, QStringLiteral("fraCompanyID"), QStringLiteral("Company ID"), 7800, 600, 1800, 855);
    txtCompanyID = Form::box(fraID, QStringLiteral("txtCompanyID"), 120, 300, 1560, 390, true, 10);

    QLabel *w1 = Form::label(this, QStringLiteral("lblWarning1"), QStringLiteral("1. Be Sure to select the Company properly"), 120, 1380,
                            6960, 285);
    QLabel *w2 = Form::label(this, QStringLiteral("lblWarning2"),
                            QStringLiteral("2. Company Once Deleted will not be recovered      back"), 120, 1740, 6960, 285);
    QLabel *w3 = Form::label(this, QStringLiteral("lblWarning3"),
                            QStringLiteral("3. Your Software Vendor will not be responsible      for any kind of data or information "
                                           "loss due          to Company Deletion"),
                            120, 2100, 6960, 855);
    w3->setWordWrap(true);
    for (QLabel *l : {w1, w2, w3})
        l->setStyleSheet(QStringLiteral("color: #C00000;"));

    Form::label(this, QStringLiteral("lblPassword"), QStringLiteral("Enter \"vuj\" in this box to reconfirm deletion"), 120, 3120,
               6960, 285);
    txtPassword = Form::box(this, QStringLiteral("txtPassword"), 120, 3420, 3000, 390);
    txtPassword->setEchoMode(QLineEdit::Password);
    KeyTrace::markSecret(txtPassword);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), 2760, 4560, 2040, 615);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 5040, 4560, 2040, 615);

    // The purpose and the receiver must match those given to setTarget in load, since the answer
    // arrives in this window's receiveCompanyPick.
    connect(cmdSelectCompany, &mgButton::clicked, this, [this] { CompanyPicker::ask(PickCompanyForDelete, this); });
    connect(cmdDelete, &mgButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &mgButton::clicked, this, [this] { close(); });
}

// The focus is set outside the trapped block, so the select button gets it even when opening the
// register fails.
void frmDeleteCompany::load()
{
    trapped(ErrorForm::Vendor, [&] {
        move(0, 0);
        CompanyPicker::setTarget(PickCompanyForDelete, this);
        OpenCompaniesDatabase();
    });
    cmdSelectCompany->setFocus();
}

// A new pick overwrites the one before. The folder, not the display name, goes into txtCompany
// because cmdDelete_Click passes that text on as the company to delete.
void frmDeleteCompany::receiveCompanyPick(const CompanyPick &pick)
{
    txtCompany->setText(pick.folder);
    // A pick may come without a register id, and the box then reads 0; an id of 12 reads 12.
    txtCompanyID->setText(pick.registerId ? QString::number(*pick.registerId) : QStringLiteral("0"));
    // Next: the word that confirms the deletion.
    txtPassword->setFocus();
}

// Three gates stand before the deletion: the typed word, a picked company and a Yes. Each one
// returns early and leaves the entries in place, so the user can correct one thing and press
// Delete again.
void frmDeleteCompany::cmdDelete_Click()
{
    // The comparison is exact, with no trimming or case folding: "Vuj", or the word with a space
    // after it, is refused.
    if (txtPassword->text() != QLatin1String("vuj")) {
        Msg::box(QStringLiteral("Please Enter [vuj] to confirm delete"), QStringLiteral("Can not delete"), Msg::Icon::Information);
        txtPassword->setFocus();
        return;
    }
    // In this window only receiveCompanyPick fills the box, so empty text means that no pick has
    // arrived yet.
    if (txtCompany->text().isEmpty()) {
        Msg::box(QStringLiteral("No company has been selected to delete"));
        cmdSelectCompany->setFocus();
        return;
    }
    // Every answer other than Yes counts as a refusal.
    if (Msg::box(QStringLiteral("Are you sure to delete the company\r\rThis Action will be irreversible"),
                 QStringLiteral("Confirm Delete"), Msg::Icon::Critical, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The folder text alone identifies the company here; the id box is not consulted.
    if (!trapped(ErrorForm::Vendor, [&] { Companies::deleteCompany(txtCompany->text()); }))
        return;
    Msg::box(QStringLiteral("Company has been deleted successfully"), Msg::kProgramTitle, Msg::Icon::Information);
    close();
}

// --- Database Path -----------------------------------------------------------------------------------

frmChangeDatabasePath::frmChangeDatabasePath(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmChangeDatabasePath"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Database Path"));
    setFixedSize(tw(7800), tw(2520));

    Form::label(this, QStringLiteral("lblPath"), QStringLiteral("Current Database Path"), 120, 180, 4200, 285);
    txtPath = Form::box(this, QStringLiteral("txtPath"), 120, 480, 7560, 390, true);
    txtPath->setStyleSheet(QStringLiteral("QLineEdit { background-color: #E0E0E0; }"));
    cmdChange = Form::button(this, QStringLiteral("cmdChange"), QStringLiteral("&Change"), 1320, 1320, 1980, 615);
    cmdSave = Form::button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 3480, 1320, 1980, 615);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 5640, 1320, 1980, 615);

    connect(cmdChange, &mgButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdSave, &mgButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &mgButton::clicked, this, [this] { close(); });
}

// Opens the register and shows the folder stored in it, so the box starts from the saved value and
// not from an earlier unsaved choice, unless the reading fails.
void frmChangeDatabasePath::load()
{
    trapped(ErrorForm::Short, [&] {
        move(0, 0);
        Database &reg = App::CompaniesDatabase();
        reg.open(App::companiesDatabaseFile());
        txtPath->setText(Companies::readDataFolder(reg));
        // With the cursor at the start, a path longer than the box shows its beginning and not its
        // end.
        txtPath->setCursorPosition(0);
    });
    cmdChange->setFocus();
}

// Changes only the text in the box. Nothing is stored until cmdSave_Click runs, which is why the
// focus moves on to Save after a choice.
void frmChangeDatabasePath::cmdChange_Click()
{
    trapped(ErrorForm::Short, [&] {
        // A cancelled chooser keeps the folder shown.
        const QString chosen = Companies::chooseFolder(this, QStringLiteral("Please Select a Folder"));
        if (!chosen.isEmpty()) {
            // Qt's folder paths use forward slashes; on Windows "D:/Data" is shown, and later
            // saved, as "D:\Data".
            txtPath->setText(QDir::toNativeSeparators(chosen));
            txtPath->setCursorPosition(0);
            cmdSave->setFocus();
        }
    });
}

void frmChangeDatabasePath::cmdSave_Click()
{
    if (!trapped(ErrorForm::Short, [&] {
            Database &reg = App::CompaniesDatabase();
            // The register is opened here again, so saving does not depend on load having
            // succeeded.
            reg.open(App::companiesDatabaseFile());
            Companies::saveDataFolder(reg, txtPath->text());
        }))
        return;
    Msg::box(QStringLiteral("Database Path Successfully Changed"));
    close();
}

// --- Map Company Path -------------------------------------------------------------------------------------

frmMapCompanyPath::frmMapCompanyPath(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMapCompanyPath"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Map Company Path"));
    setFixedSize(tw(7800), tw(4440));

    // pickedCompany builds the select button and the three boxes together. The pointers are copied
    // into the members before the connect calls below, which need cmdSelectCompany to be set.
    const Companies::PickedCompany picked = Companies::pickedCompany(this, QStringLiteral("Select Company To Map its Path"));
    cmdSelectCompany = picked.cmdSelectCompany;
    txtCompanyName = picked.txtCompanyName;
    txtCompany = picked.txtCompany;
    txtCompanyID = picked.txtCompanyID;
    Form::label(this, QStringLiteral("lblPath"), QStringLiteral("Select New Path to Map"), 120, 2340, 5400, 285);
    txtPath = Form::box(this, QStringLiteral("txtPath"), 120, 2640, 5640, 390);
    cmdBrowse = Form::button(this, QStringLiteral("cmdBrowse"), QStringLiteral("Browse Path"), 5880, 2610, 1800, 450);
    cmdMapPath = Form::button(this, QStringLiteral("cmdMapPath"), QStringLiteral("Map Path"), 3600, 3480, 1980, 615);
    Command1 = Form::button(this, QStringLiteral("Command1"), QStringLiteral("E&xit"), 5700, 3480, 1980, 615);

    connect(cmdSelectCompany, &mgButton::clicked, this, [this] { CompanyPicker::ask(PickCompanyForMapPath, this); });
    connect(cmdBrowse, &mgButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdMapPath, &mgButton::clicked, this, [this] { cmdMapPath_Click(); });
    connect(Command1, &mgButton::clicked, this, [this] { close(); });
}

// Needs no trapped block because it does no database work; cmdMapPath_Click opens the register
// itself when it is needed.
void frmMapCompanyPath::load()
{
    move(0, 0);
    CompanyPicker::setTarget(PickCompanyForMapPath, this);
    cmdSelectCompany->setFocus();
}

// Fills the name for the confirmation text and the folder for the mapping. The folder has to stay
// exactly as picked, because mapCompanyPath is given it as the company's current path.
void frmMapCompanyPath::receiveCompanyPick(const CompanyPick &pick)
{
    txtCompanyID->setText(pick.registerId ? QString::number(*pick.registerId) : QStringLiteral("0"));
    txtCompanyName->setText(pick.name);
    txtCompany->setText(pick.folder);
    // Next: the new path.
    txtPath->setFocus();
}

// A cancelled chooser returns empty text, and the path already in the box is then kept.
void frmMapCompanyPath::cmdBrowse_Click()
{
    trapped(ErrorForm::Short, [&] {
        const QString chosen = Companies::chooseFolder(this, QStringLiteral("Please select a folder"));
        if (!chosen.isEmpty())
            txtPath->setText(QDir::toNativeSeparators(chosen));
    });
}

// Replaces the company's path in the register after a confirmation that shows the old and the new
// path side by side.
void frmMapCompanyPath::cmdMapPath_Click()
{
    if (txtCompany->text().isEmpty()) {
        Msg::box(QStringLiteral("No company has been selected to map database path"));
        cmdSelectCompany->setFocus();
        return;
    }
    const QString text = QStringLiteral("Are you sure to Change Database of company\r\rCompany : ") + txtCompanyName->text()
                         + QStringLiteral("\rCurrent Location: ") + txtCompany->text()
                         + QStringLiteral("\rMapped (New) Database Path : ") + txtPath->text()
                         + QStringLiteral("\r\rIncorrect mapping may result in some kind of software mismanagement,\rSo be careful "
                                          "to map the correct path");
    if (Msg::box(text, QStringLiteral("Confirm Path"), Msg::Icon::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Declared outside the lambda because the result is read after trapped returns; the lambda
    // fills it by reference.
    int changed = 0;
    if (!trapped(ErrorForm::Vendor, [&] {
            Database &reg = App::CompaniesDatabase();
            reg.open(App::companiesDatabaseFile());
            changed = Companies::mapCompanyPath(reg, txtCompany->text(), txtPath->text());
        }))
        return;
    // Zero means that the call went through but no register entry was changed. The window stays
    // open here, so another company can be picked.
    if (changed == 0) {
        Msg::box(QStringLiteral("This company is not in the company register, so no path has been mapped"), Msg::kProgramTitle,
                 Msg::Icon::Information);
        return;
    }
    Msg::box(QStringLiteral("Company has been mapped successfully"));
    close();
}
