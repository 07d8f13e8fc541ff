#pragma once
// Every window of the program, registered by name with the main window's command table and the
// record openers: the composition root calls it once at start-up, and tests that drive the whole
// program call it too, so both see the same program.
#include "WindowRegistry.h"

void registerProgramWindows();

// The windows of the main window's commands (every part's but the company list's), handed to
// `reg`: registerProgramWindows() hands them to the window register.
void registerCommandWindows(const Workspace::Registrar &reg);
// The description `key` is registered with by registerCommandWindows(), whether or not it is
// registered now; empty for a name it does not register.
QString commandWindowDescription(const QString &key);
