#pragma once
// The company maintenance windows that the company list opens before anyone signs in. They are
// built with the companies part of the program, which registers a factory for each; until then a
// button says plainly that its window is not there yet.
#include <functional>

class QWidget;

enum class CompanyWindow { CreateCompany, ChangeDatabasePath, ChangeSession, DeleteCompany, Backup, Restore, MapCompanyPath };

namespace CompanyWindows {
using Factory = std::function<QWidget *()>;
void registerWindow(CompanyWindow which, Factory factory);
// Shows the window modeless as a top-level window of its own (one instance each; an open one is
// brought to the front).
void show(CompanyWindow which);
// The open instance, or nullptr.
QWidget *openInstance(CompanyWindow which);
void clear();
} // namespace CompanyWindows
