#pragma once
// The parent side of the tests that kill a child program at random moments while it writes: find the
// child, start it, read what it reports, kill it with SIGKILL, and the checks every such test makes.
#include "Database.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace TestSupport {

// True when the slow tests are asked for (ORCH_SLOW_TESTS=1).
bool slowTestsOn();
// ORCH_CRASH_ROUNDS when set above 0, else `fallback`.
int crashRounds(int fallback);
// A program of tools/ built beside the test programs (bin/`name`).
QString childProgram(const QString &name);

// The blank-separated fields of each line a child wrote.
QList<QList<QByteArray>> reportedLines(const QByteArray &out);

// One round of a crash test: `program` is started with `args`; once it has written its first report (or,
// with `begun`, once what it has written so far satisfies it) it is killed with SIGKILL at a random moment
// up to `maxWaitMs` later. A test that counts finished writes waits for the first to finish, so that a busy
// machine that writes slowly does not turn every kill into one before the first commit.
struct KilledChild {
    QString fault;   // empty when the child started, reported and died of the kill
    QByteArray out;
    QByteArray err;
};
KilledChild killAtRandomMoment(const QString &program, const QStringList &args, QRandomGenerator &rng, int maxWaitMs,
                               const std::function<bool(const QByteArray &soFar)> &begun = {});

// What the rounds of a crash test have seen: the first few things the children said on their error
// channel (for a failure's report) and how many kills left a journal beside `file`.
class CrashLog {
public:
    explicit CrashLog(QString file) : m_file(std::move(file)) {}
    void afterRound(const KilledChild &k);
    int killedMidWrite() const { return m_killedMidWrite; }
    QString childErrors() const { return m_errors.join(QLatin1Char('\n')); }

private:
    QString m_file;
    QStringList m_errors;
    int m_killedMidWrite = 0;
};

// `rounds` rounds of killAtRandomMoment of `program FILE ROUND` (ROUND from 1, the child's seed), each
// noted in `log` and its output given to `read`. The fault of the first round that went wrong, or empty.
QString killRepeatedly(const QString &program, const QString &file, int rounds, QRandomGenerator &rng, int maxWaitMs, CrashLog &log,
                       const std::function<void(const QByteArray &out)> &read);

// What a child that saves, saves again and deletes records reported: "A id" before it changes or
// deletes a stored record, "S id fields..." after a save is committed and "D id" after a delete is.
class ReportedChanges {
public:
    // Reads the output of one child; an "S" line counts when it has `savedFields` fields in all.
    void read(const QByteArray &out, int savedFields);
    // The last committed state of each record: the fields of its "S" line after the id, or none when
    // it was deleted.
    QHash<qint64, std::optional<QList<QByteArray>>> last;
    // A change was begun and the child died before it said it committed.
    QSet<qint64> uncertain;
    int changes = 0;
};

// "ok" when SQLite finds the database file sound, else what it found.
QString integrityCheck(Database &db);

// Receipt numbers of the lines "receiptNo lines" a saving child printed.
QList<qint64> reported(const QByteArray &out);
// The receipt numbers of `nos` that are not in the database file; {-1} when the file is not sound.
QList<qint64> missingFrom(const QString &databaseFile, const QList<qint64> &nos);

} // namespace TestSupport
