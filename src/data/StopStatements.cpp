#include "StopStatements.h"
#include "Database.h"

#include <sqlite3.h>

StopStatements::StopStatements(Database &db, std::function<bool()> stopped) : m_engine(db.engine()), m_patience{std::move(stopped)}
{
    if (!m_engine)
        return;
    // Asked every thousand steps of the engine: a fraction of a millisecond apart.
    sqlite3_progress_handler(m_engine, 1000, [](void *self) { return static_cast<StopStatements *>(self)->m_patience.stopped() ? 1 : 0; }, this);
    waitForLocksInSteps(m_engine, &m_patience);
}

StopStatements::~StopStatements()
{
    if (!m_engine)
        return;
    sqlite3_progress_handler(m_engine, 0, nullptr, nullptr);
    waitForLocksInSteps(m_engine);
}
