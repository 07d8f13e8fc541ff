#pragma once
// At the program's start: a write past the largest file the system lets the program write (a limit set with
// `ulimit -f`) fails as a write to a full disk does, each writer saying so plainly (a print, the check's copy
// of the school, a page file, a PDF, a backup), instead of the system's signal ending the program unseen.
#include <csignal>

namespace App {
inline void takeFileSizeLimitAsFullDisk() { std::signal(SIGXFSZ, SIG_IGN); }
} // namespace App
