#pragma once
// The program's own start, once its application object is made and before its first window, in its order. The
// Qt it runs on is checked first: the key handler (TypedKeys), which reads a part of Qt that changes from one minor
// version to the next, is put in place only on the Qt the program was built with.
namespace ProgramStart {

// On a Qt of another minor version than the one the program was built with: says so (QtVersionCheck), does
// nothing more and returns false; the program ends. Otherwise sets the program's colours, prepares its folder
// (the company list's database), routes the grid's messages to the program's boxes, puts the key handler and the
// keyboard's return to the window beneath a closed one in place (KeyboardReturn), and returns true.
bool prepare();

} // namespace ProgramStart
