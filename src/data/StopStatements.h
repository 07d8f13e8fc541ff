#pragma once
// A stop of a task reaching the statements of its connection.
#include "LockWait.h"

#include <functional>

class Database;
struct sqlite3;

// While it lives, the statements of `db` end soon after `stopped` says true: the statement under way fails
// (DbError 9, "interrupted"), whatever it is reading, and a wait for another program's lock ends (busy). For
// the long reads of a task that the clerk may stop; `db` is the task's own connection, used on one thread.
class StopStatements {
public:
    StopStatements(Database &db, std::function<bool()> stopped);
    ~StopStatements();
    StopStatements(const StopStatements &) = delete;
    StopStatements &operator=(const StopStatements &) = delete;

private:
    sqlite3 *m_engine;
    LockPatience m_patience;
};

