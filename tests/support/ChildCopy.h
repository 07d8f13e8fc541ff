#pragma once
// Another copy of the program, for tests of what copies leave in the temporary folder: this test program
// started again with `argument` (and `more` after it), with `temp` as its temporary folder. It says the files
// it makes (or what it has to say) on its output, a line each; it is killed when the object goes.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <sys/stat.h>

class ChildCopy {
public:
    ChildCopy(const QString &temp, const QString &argument, const QStringList &more = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        m_p.setProcessEnvironment(env);
        m_p.start(QCoreApplication::applicationFilePath(), QStringList{argument} + more);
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
    // Its process, to send it a signal; its input, to answer what it waits for.
    qint64 processId() const { return m_p.processId(); }
    void answer(const QByteArray &line) { m_p.write(line); }
    // Waits for it to end by itself (at most a minute): its exit code, or -1 when it did not end so.
    int ended()
    {
        if (!m_p.waitForFinished(60000) || m_p.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_p.exitCode();
    }
    // What it said that was not read yet.
    QByteArray rest() { return m_p.readAllStandardOutput(); }
    bool killedBySignal() const { return m_p.state() == QProcess::NotRunning && m_p.exitStatus() == QProcess::CrashExit; }

private:
    QProcess m_p;
};

// The permission bits of `path` itself (of a link, not of what it points to); -1 when there is nothing there.
inline mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}
