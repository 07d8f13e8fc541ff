#include "StopStatements.h"
#include "Database.h"

#include <sqlite3.h>

StopStatements::StopStatements(Database &db, std::function<bool()> stopped) : m_engine(db.engine()), m_stopped(std::move(stopped))
{
    // Asked every thousand steps of the engine: a fraction of a millisecond apart.
    if (m_engine)
        sqlite3_progress_handler(m_engine, 1000, [](void *self) { return static_cast<StopStatements *>(self)->m_stopped() ? 1 : 0; }, this);
}

StopStatements::~StopStatements()
{
    if (m_engine)
        sqlite3_progress_handler(m_engine, 0, nullptr, nullptr);
}
