/*
 * Runs a child program that writes to a database, kills it with SIGKILL while it writes and turns
 * what it printed into data that a test can check. killRepeatedly drives the rounds: each one
 * calls killAtRandomMoment, stops at a fault, and otherwise notes the result in the CrashLog and
 * hands the output to the caller's reader. ReportedChanges and reported parse such output in two
 * different line formats; missingFrom and integrityCheck then look at the database file that the
 * kills left behind.
 */
#include "CrashHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <signal.h>
#include <sys/types.h>

namespace TestSupport {

bool slowTestsOn()
{
    return qEnvironmentVariable("ORCH_SLOW_TESTS") == QLatin1String("1");
}

int crashRounds(int fallback)
{
    const int n = qEnvironmentVariableIntValue("ORCH_CRASH_ROUNDS");
    return n > 0 ? n : fallback;
}

QString childProgram(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/") + name);
}

QList<QList<QByteArray>> reportedLines(const QByteArray &out)
{
    QList<QList<QByteArray>> lines;
    for (const QByteArray &line : out.split('\n'))
        lines.push_back(line.trimmed().split(' '));
    return lines;
}

KilledChild killAtRandomMoment(const QString &program, const QStringList &args, QRandomGenerator &rng, int maxWaitMs,
                               const std::function<bool(const QByteArray &soFar)> &begun)
{
    KilledChild k;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return {QStringLiteral("the child did not start: %1").arg(p.errorString()), {}, {}};
    // Once the child is writing (its first report is out, or what `begun` waits for), it is killed at a random
    // moment, so a busy machine that starts the child slowly does not turn every kill into one before the
    // first write.
    QByteArray soFar;
    bool writing = false;
    // The wait gives false after 30 seconds without new output or when the child has ended; the
    // process state checked below tells the two apart. `begun` gets all the output so far, since
    // one read may stop in the middle of a line.
    while (!writing && p.waitForReadyRead(30000)) {
        soFar += p.readAllStandardOutput();
        writing = !soFar.isEmpty() && (!begun || begun(soFar));
    }
    if (!writing) {
        k.fault = p.state() == QProcess::Running ? QStringLiteral("the child wrote nothing")
                                                 : QStringLiteral("the child ended by itself (exit code %1) before the kill").arg(p.exitCode());
    } else {
        QTest::qWait(int(rng.bounded(maxWaitMs)));
        ::kill(pid_t(p.processId()), SIGKILL);
        // A process ended by a signal reports CrashExit. A normal exit here means that the child
        // finished before the signal reached it, so the round tested no crash.
        if (!p.waitForFinished(5000))
            k.fault = QStringLiteral("the child did not end after the kill");
        else if (p.exitStatus() != QProcess::CrashExit)
            k.fault = QStringLiteral("the child ended by itself (exit code %1) before the kill").arg(p.exitCode());
    }
    // A round with a fault may leave the child running, so it is ended here before its last output
    // is collected.
    if (!k.fault.isEmpty()) {
        p.kill();
        p.waitForFinished(5000);
    }
    k.out = soFar + p.readAllStandardOutput();
    k.err = p.readAllStandardError().trimmed();
    if (!k.fault.isEmpty() && !k.err.isEmpty())
        k.fault += QStringLiteral(": ") + QString::fromLocal8Bit(k.err);
    return k;
}

void CrashLog::afterRound(const KilledChild &k)
{
    if (!k.err.isEmpty() && m_errors.size() < 3)
        m_errors << QString::fromLocal8Bit(k.err);
    if (QFileInfo::exists(m_file + QStringLiteral("-journal")))
        ++m_killedMidWrite;
}

void ReportedChanges::read(const QByteArray &out, int savedFields)
{
    for (const QList<QByteArray> &f : reportedLines(out)) {
        // The empty piece after the last line break splits into one empty field and is passed over
        // here.
        if (f.size() < 2)
            continue;
        const qint64 id = f[1].toLongLong();
        if (f[0] == "A") {
            // The id stays uncertain until a later S or D line settles it. With savedFields 4, "A
            // 7" and then "S 7 x y" leaves 7 settled with the fields x and y; an S line with fewer
            // fields is passed over, and 7 stays uncertain.
            uncertain.insert(id);
        } else if (f[0] == "D") {
            last[id] = std::nullopt;
            uncertain.remove(id);
            ++changes;
        } else if (f[0] == "S" && f.size() == savedFields) {
            last[id] = f.mid(2);
            uncertain.remove(id);
            ++changes;
        }
    }
}

QString killRepeatedly(const QString &program, const QString &file, int rounds, QRandomGenerator &rng, int maxWaitMs, CrashLog &log,
                       const std::function<void(const QByteArray &out)> &read)
{
    for (int round = 0; round < rounds; ++round) {
        const KilledChild k = killAtRandomMoment(program, {file, QString::number(round + 1)}, rng, maxWaitMs);
        if (!k.fault.isEmpty())
            return QStringLiteral("round %1: %2").arg(round + 1).arg(k.fault);
        log.afterRound(k);
        read(k.out);
    }
    return QString();
}

QString integrityCheck(Database &db)
{
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

QList<qint64> reported(const QByteArray &out)
{
    QList<qint64> nos;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 2)
            nos << f[0].toLongLong();
    }
    return nos;
}

QList<qint64> missingFrom(const QString &databaseFile, const QList<qint64> &nos)
{
    QList<qint64> missing;
    Database db(QStringLiteral("check-saved"));
    db.open(databaseFile);
    if (db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QStringLiteral("ok"))
        return {-1};
    for (qint64 no : nos)
        if (!db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE ReceiptNo = ?"), {no}))
            missing << no;
    return missing;
}

} // namespace TestSupport
