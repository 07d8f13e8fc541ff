/*
 * Moves an entry window between idle, adding and editing, and runs the window's own steps at each
 * change. addOrSave and closeOrCancel choose by the current mode, and every change goes through
 * setMode, which stores the mode before it calls show.
 */
#include "EntrySteps.h"
#include "Messages.h"
#include "mgButton.h"

void EntrySteps::setMode(EntryMode mode)
{
    m_mode = mode;
    if (m_steps.show)
        m_steps.show(mode);
}

void EntrySteps::addOrSave()
{
    if (m_mode != EntryMode::Adding) {
        // Add can also be pressed while editing, so the old mode is kept: a begin that refuses, or
        // is not set, brings back Editing and not Idle.
        const EntryMode before = m_mode;
        setMode(EntryMode::Adding);
        if (!m_steps.begin || !m_steps.begin())
            setMode(before);
        return;
    }
    // A save that returns false leaves the mode alone: still Adding, or whatever the step set
    // itself.
    if (m_steps.save && m_steps.save())
        setMode(EntryMode::Idle);
}

void EntrySteps::closeOrCancel(const QString &title)
{
    if (m_mode == EntryMode::Idle) {
        if (m_steps.close)
            m_steps.close();
        return;
    }
    if (!askCancelTransaction(title))
        return;
    // Idle is set first, so cancel already sees it and may set another mode that lasts.
    setMode(EntryMode::Idle);
    if (m_steps.cancel)
        m_steps.cancel();
}

bool EntrySteps::refusedWhileAdding() const
{
    if (m_mode != EntryMode::Adding)
        return false;
    Msg::box(QStringLiteral("Save your transaction first"), Msg::kProgramTitle, Msg::Icon::Information);
    return true;
}

bool EntrySteps::askCancelTransaction(const QString &title)
{
    return Msg::box(QStringLiteral("Do you want to Cancel Transaction?"), title, Msg::Icon::Question,
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString EntrySteps::addCaption(EntryMode mode)
{
    return mode == EntryMode::Adding ? QStringLiteral("&Save") : QStringLiteral("&Add");
}

void EntrySteps::showCommands(EntryMode mode, mgButton *add, mgButton *update, mgButton *remove, mgButton *close)
{
    add->setCaption(addCaption(mode));
    add->setEnabled(mode != EntryMode::Editing);
    update->setEnabled(mode != EntryMode::Adding);
    remove->setEnabled(mode != EntryMode::Adding);
    close->setCaption(closeCaption(mode));
}

QString EntrySteps::closeCaption(EntryMode mode)
{
    return mode == EntryMode::Idle ? QStringLiteral("&Close") : QStringLiteral("&Cancel");
}
