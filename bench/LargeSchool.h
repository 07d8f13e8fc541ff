#pragma once
// The large school the memory benchmarks print from, and the program's own memory figures.
#include "AppState.h"
#include "DemoSchool.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace LargeSchool {

// A figure of /proc/self/status in MiB ("VmHWM": the peak so far, "VmRSS": now); -1 when it cannot be read.
inline double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The school database the benchmark reads: the one in the folder ORCH_BENCH_SCHOOL names, or a demo school of
// 20,000 students made once, in a temporary folder.
inline const QString &file()
{
    struct School {
        QTemporaryDir dir;
        QString file;
        School()
        {
            const QByteArray given = qgetenv("ORCH_BENCH_SCHOOL");
            if (!given.isEmpty()) {
                file = QDir(QString::fromLocal8Bit(given)).filePath(QStringLiteral("Corebook12.mdb"));
            } else {
                file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("Demo")), 20000, 1).file;
                App::CompanyDatabase().close();
            }
        }
    };
    static School s;
    return s.file;
}

// That school open as the program's school, and the dates of its first and last receipt (a whole fee year).
struct Year {
    QDate from, to;
};
inline const Year &openYear()
{
    static const Year year = [] {
        const QString f = file();
        App::CurrentCompanyFolder = QFileInfo(f).absolutePath();
        App::CompanyDatabase().open(f);
        Database &db = App::CompanyDatabase();
        return Year{dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher"))),
                    dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")))};
    }();
    return year;
}

} // namespace LargeSchool
