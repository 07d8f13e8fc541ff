#pragma once
// A gate every write of one connection passes first: a transaction begun for the file, or a writing
// statement run on its own (not a transaction of the print tables alone). The gate returns to let the
// write go, or raises DbError to refuse it, before any lock is taken. The check of a school made after
// sign-in keeps the clerk's saves waiting for its verdict this way. One gate a connection; it stays
// across the connection's open() and close() and goes with the connection.
#include <functional>

class Database;

// Sets the gate of `db`, replacing any other; `owner` names who set it.
void setWriteGate(Database &db, const void *owner, std::function<void()> gate);
// Removes the gate of `db` when it is the one `owner` set.
void clearWriteGate(Database &db, const void *owner);
