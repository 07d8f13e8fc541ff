#pragma once
// How long a test waits at most for a window to be shown or made the active one. The wait ends as soon as the
// window is there; the bound only keeps a broken test from hanging, and is wide enough for a busy machine that
// builds its font cache as the first window shows.
namespace TestSupport {
constexpr int kWindowWaitMs = 60000;
}
