#pragma once
// Registers the windows that core, the company maintenance part and the main window's own part
// supply (users, positions, school information, options, resetting the session dates, the repair
// of empty fields) and makes MdiMain the main window that a sign-in opens. The composition
// root calls it and then registers the windows of the other parts of the program.
#include "WindowRegistry.h"

namespace ShellWindows {
void registerAll();
// The windows alone, handed to `reg`.
void registerWindows(const Workspace::Registrar &reg);
} // namespace ShellWindows
