#include "FeeEntryWindow.h"
#include "Messages.h"
#include "Workspace.h"

#include <QLineEdit>
#include <QTimer>

const QString FeeEntryWindow::kAdd = QStringLiteral("&Add");
const QString FeeEntryWindow::kSave = QStringLiteral("&Save");
const QString FeeEntryWindow::kClose = QStringLiteral("&Close");
const QString FeeEntryWindow::kCancel = QStringLiteral("&Cancel");

FeeEntryWindow::FeeEntryWindow(QWidget *parent) : QWidget(parent)
{
    // Registered in the strip when it becomes the active child window of the workspace, never when
    // the main window as a whole becomes active again while another child window is in front.
    Workspace::onActivation(this, [this] { Workspace::RegMDIChild(this); });
}

void FeeEntryWindow::makeCommands(int left, int top, int width)
{
    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), kAdd, left, top, width, 480);
    cmdUpdate = Form::button(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), left, top + 600, width, 480);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete"), left, top + 1200, width, 480);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), kClose, left, top + 1800, width, 480);
    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUpdate, &CommandButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
}

bool FeeEntryWindow::hasEntryInProgress() const { return cmdClose->caption() == kCancel; }

bool FeeEntryWindow::adding() const { return cmdAdd->caption() == kSave; }

bool FeeEntryWindow::refusedWhileAdding() const
{
    if (!adding())
        return false;
    Msg::box(QStringLiteral("Save your transaction first"), QString(), Msg::Icon::Information);
    return true;
}

void FeeEntryWindow::selectAllOnFocus(QLineEdit *box)
{
    QTimer::singleShot(0, box, [box] {
        if (box->hasFocus())
            box->selectAll();
    });
}

void FeeEntryWindow::cmdAdd_Click()
{
    if (cmdAdd->caption() == kAdd)
        AddEntry();
    else
        SaveEntry();
}

void FeeEntryWindow::cmdClose_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (cmdClose->caption() != kCancel) {
            close();
            return;
        }
        if (!Msg::askYesNo(QStringLiteral("Do you want to Cancel Transaction?"), QString()))
            return;
        CancelEntry();
    });
}

