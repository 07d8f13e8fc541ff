// orchardine-demo FOLDER [--students N] [--seed S]
// Makes the company folder FOLDER with a demo school's "Corebook12.mdb": students, fee set-up,
// concessions and a session of receipts. Sign in as "admin" with the password "admin".
#include "AppState.h"
#include "Database.h"
#include "DemoSchool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

static int usage()
{
    std::fprintf(stderr, "usage: orchardine-demo FOLDER [--students N] [--seed S]\n");
    return 2;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString folder;
    int students = 5000;
    quint64 seed = 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        bool ok = true;
        if (a == QLatin1String("--students") && i + 1 < args.size()) {
            students = args[++i].toInt(&ok);
            ok = ok && students >= 0;
        } else if (a == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toULongLong(&ok);
        } else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            ok = false;
        } else {
            folder = a;
        }
        if (!ok)
            return usage();
    }
    if (folder.isEmpty())
        return usage();

    QElapsedTimer timer;
    timer.start();
    try {
        const DemoSchool::Summary s = DemoSchool::make(folder, students, seed);
        std::printf("%s: %d students, %d concessions, %d receipts (%d miscellaneous), %d receipt lines in %.1f s\n",
                    qPrintable(s.file), s.students, s.concessions, s.receipts, s.miscReceipts, s.lines,
                    double(timer.elapsed()) / 1000.0);
        std::printf("School: %s, %s. Sign in as \"admin\", password \"admin\".\n", qPrintable(DemoSchool::schoolName()),
                    qPrintable(DemoSchool::schoolCity()));
    } catch (const DbError &e) {
        std::fprintf(stderr, "orchardine-demo: %s (error %lld)\n", qPrintable(e.text()), static_cast<long long>(e.number()));
        return 1;
    }
    return 0;
}
