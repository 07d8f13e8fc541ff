#pragma once
// Every window of the program, registered by name with the main window's command table and the
// record openers: the composition root calls it once at start-up, and tests that drive the whole
// program call it too, so both see the same program.
void registerProgramWindows();
