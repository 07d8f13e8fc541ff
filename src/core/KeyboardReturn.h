#pragma once
// The keyboard comes back to the program when one of its windows closes. On a desktop the window
// manager makes the window beneath a closed box or window the active one; on a display without one
// (a kiosk-style office PC, some remote sessions) nothing does, and the keys go nowhere. Once
// installed, a window of the program that hides (a message box, the company picker, a company
// window, the sign-in) gives the keyboard to the window of the program that was active before it,
// when no shown window of the program has it by then. That window's focus goes back to the control
// that had it (or was given it meanwhile). Every box and drop-down typed into has the selection it was left with
// given back as the keyboard comes back to it (KeyboardComesBack::followSelection).
namespace KeyboardReturn {

// Installs the watch on the application once; later calls do nothing.
void install();

} // namespace KeyboardReturn
