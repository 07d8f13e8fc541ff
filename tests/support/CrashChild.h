#pragma once
// The child side of the crash tests: a program that opens a company database and writes to it in a
// loop, as fast as it can, reporting each step on its output, until the test kills it. Header only, so
// that the child programs of tools/ share it without linking the test support.
#include "Database.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>

namespace CrashChild {

// Writes one report line (printf-style) and flushes it, so that the test reads it even when the child
// is killed the next moment.
template <typename... Args>
void say(const char *fmt, Args... args)
{
    std::printf(fmt, args...);
    std::fflush(stdout);
}

// Opens `file` and runs `loop` with it and a generator seeded with `seed`. A database error, on
// opening or from the loop, is written to the error channel and ends the child with 1.
inline int run(const QString &file, quint32 seed, const std::function<int(Database &, QRandomGenerator &)> &loop)
{
    Database db(QStringLiteral("crash-child"));
    try {
        db.open(file);
        QRandomGenerator rng(seed);
        return loop(db, rng);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}

// The main of a child program: `program DATABASE SEED`.
inline int main(int argc, char **argv, const char *program, const std::function<int(Database &, QRandomGenerator &)> &loop)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE SEED\n", program);
        return 2;
    }
    return run(QString::fromLocal8Bit(argv[1]), quint32(QByteArray(argv[2]).toUInt()), loop);
}

} // namespace CrashChild
