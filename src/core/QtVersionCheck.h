#pragma once
// The program hands typed keys on through a part of Qt that is not Qt's public interface (TypedKeys.cpp) and
// changes from one minor version of Qt to the next without notice. A program built with one Qt and started on a
// library of another minor version (the system's Qt upgraded under it) could lose typed keys or worse, unsaid; it
// refuses to start there instead and says what to do: build it again with that Qt.
#include <QString>

namespace QtVersionCheck {

// Empty when a program built with Qt `built` may run on Qt `running` (the same major and minor version; another
// patch release keeps the layouts); otherwise the words that say why it does not start and what to do.
QString refusal(const QString &built, const QString &running);

// At start, before any window: true when the Qt the program runs on is one it may run on; otherwise says so (on
// the standard error and in a box) and returns false, and the program ends.
bool allowsStart();

// For tests: the version allowsStart() takes as the running Qt's (empty: the running Qt's own, qVersion()).
void setRunningForTests(const QString &version);

} // namespace QtVersionCheck
