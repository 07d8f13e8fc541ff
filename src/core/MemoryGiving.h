#pragma once
// Tests watch the program's giving back of memory (App::giveMemoryBack, AppState.h): `give` runs in place of
// handing the memory back, on the thread that gives it (nullptr: the memory is handed back).
#include <functional>

namespace App {
void setMemoryGiving(std::function<void()> give);
}
