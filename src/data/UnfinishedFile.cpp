#include "UnfinishedFile.h"

#include <QFile>

#include <map>
#include <mutex>

namespace {
struct Unfinished {
    std::mutex lock;
    quint64 last = 0;                      // under lock
    std::map<quint64, QString> byWork;     // under lock
};
// Never destroyed: a work may still write after a quick exit has begun.
Unfinished &unfinished()
{
    static Unfinished *const u = new Unfinished;
    return *u;
}
} // namespace

UnfinishedFile::UnfinishedFile(QString path) : m_path(std::move(path))
{
    Unfinished &u = unfinished();
    const std::lock_guard<std::mutex> hold(u.lock);
    m_id = ++u.last;
    u.byWork.emplace(m_id, m_path);
}

UnfinishedFile::~UnfinishedFile()
{
    Unfinished &u = unfinished();
    const std::lock_guard<std::mutex> hold(u.lock);
    u.byWork.erase(m_id);
}

void UnfinishedFile::removeAll()
{
    // A work that renames its file meanwhile has either done so (nothing of that name is left to remove) or finds
    // it gone and fails, as the program ends.
    Unfinished &u = unfinished();
    const std::lock_guard<std::mutex> hold(u.lock);
    for (const auto &[id, path] : u.byWork)
        QFile::remove(path);
}
