#include "FeeEntryWindow.h"
#include "Messages.h"
#include "Workspace.h"
#include "TypedKeys.h"

#include <QLineEdit>
#include <QTimer>

const QString FeeEntryWindow::kAdd = QStringLiteral("&Add");
const QString FeeEntryWindow::kClose = QStringLiteral("&Close");

FeeEntryWindow::FeeEntryWindow(QWidget *parent) : QWidget(parent)
{
    // Registered in the strip when it becomes the active child window of the workspace, never when
    // the main window as a whole becomes active again while another child window is in front.
    Workspace::onActivation(this, [this] { Workspace::RegMDIChild(this); });
    // Each window's Save sets the mode it ends in itself (a saved entry may leave the window adding
    // the next one).
    m_entry.setSteps({[this](EntryMode m) {
                          cmdAdd->setCaption(EntrySteps::addCaption(m));
                          cmdClose->setCaption(EntrySteps::closeCaption(m));
                      },
                      [this] {
                          AddEntry();
                          return true;
                      },
                      [this] {
                          SaveEntry();
                          return false;
                      },
                      [this] { CancelEntry(); }, [this] { close(); }});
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

bool FeeEntryWindow::hasEntryInProgress() const { return m_entry.inProgress(); }

bool FeeEntryWindow::refusedWhileAdding() const { return m_entry.refusedWhileAdding(); }

void FeeEntryWindow::showId(QLineEdit *box, qint64 id)
{
    if (id == 0)
        box->clear();
    else
        box->setText(QString::number(id));
}

void FeeEntryWindow::cmdAdd_Click() { m_entry.addOrSave(); }

void FeeEntryWindow::cmdClose_Click()
{
    trapped(ErrorForm::Short, [&] { m_entry.closeOrCancel(); });
}

