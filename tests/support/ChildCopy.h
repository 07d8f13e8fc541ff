#pragma once
// Another copy of the program, for tests of what copies leave in the temporary folder: this test program
// started again with `argument`, with `temp` as its temporary folder. It says the files it makes on its output,
// a line each; it is killed when the object goes.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>

class ChildCopy {
public:
    ChildCopy(const QString &temp, const QString &argument)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        m_p.setProcessEnvironment(env);
        m_p.start(QCoreApplication::applicationFilePath(), {argument});
    }
    ~ChildCopy() { kill(); }
    ChildCopy(const ChildCopy &) = delete;
    ChildCopy &operator=(const ChildCopy &) = delete;
    // The next file it says it made (empty when it failed or ended).
    QString nextFile()
    {
        while (!m_p.canReadLine() && m_p.waitForReadyRead(60000)) {
        }
        return QString::fromLocal8Bit(m_p.readLine()).trimmed();
    }
    void kill()
    {
        m_p.kill();
        m_p.waitForFinished(10000);
    }
    QByteArray errors() { return m_p.readAllStandardError(); }

private:
    QProcess m_p;
};

// The permission bits of `path` itself (of a link, not of what it points to); -1 when there is nothing there.
inline mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}
