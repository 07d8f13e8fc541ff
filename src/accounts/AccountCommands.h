#pragma once
// The student account windows of this part as the main window's commands open them: the item
// master frmItems and the material issue window frmSale1. The composition root registers them:
//     AccountCommands::registerWindows(&Workspace::registerWindow);
#include "WindowRegistry.h"

namespace AccountCommands {

using Registrar = Workspace::Registrar;
void registerWindows(const Registrar &reg);

// F3 in the material issue window: shows the item master (brought to the front when open).
void openItemMaster();

} // namespace AccountCommands
