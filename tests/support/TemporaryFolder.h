#pragma once
// The temporary folder named by TMPDIR while a TemporaryFolder lives (what QDir::tempPath() and the program's
// private folder follow); the earlier value comes back with its end.
#include <QByteArray>
#include <QFile>
#include <QString>

class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString &path) : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(path)); }
    ~TemporaryFolder() { qputenv("TMPDIR", m_old); }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

private:
    QByteArray m_old;
};
