// orchardine-demo FOLDER [--students N] [--seed S]
// Makes the company folder FOLDER with a demo school's "Corebook12.mdb": students, fee set-up,
// concessions and a session of receipts. Sign in as "admin" with the password "admin".
//
// The empty company database is unpacked from the program folder's template "DB/Corebook12_Backup.bk"
// with orchardine-pack, as a new company is made; without them it is made from the schema.
#include "AppState.h"
#include "Database.h"
#include "DemoSchool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdio>

// Unpacks the shipped template into `file`; DbError when it cannot.
static void unpackTemplate(const QString &packer, const QString &templateFile, const QString &file)
{
    QProcess p;
    p.start(packer, {QStringLiteral("unpack"), templateFile, file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw DbError(3049, QStringLiteral("The template could not be unpacked: %1")
                                .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
}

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
        const QString packer = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orchardine-pack"));
        const QString templateFile = App::templateFile();
        const bool fromTemplate = QFileInfo(packer).isExecutable() && QFileInfo(templateFile).isFile();
        std::printf("Empty company database %s\n", fromTemplate ? qPrintable(QStringLiteral("from the template ") + templateFile)
                                                                : "made from the schema (no template or orchardine-pack beside this program)");
        std::function<void(const QString &)> makeEmpty;
        if (fromTemplate)
            makeEmpty = [&](const QString &file) { unpackTemplate(packer, templateFile, file); };
        const DemoSchool::Summary s = DemoSchool::make(folder, students, seed, makeEmpty);
        std::printf("%s: %d students, %d concessions, %d receipts (%d miscellaneous), %d receipt lines in %.1f s\n",
                    qPrintable(s.file), s.students, s.concessions, s.receipts, s.miscReceipts, s.lines,
                    double(timer.elapsed()) / 1000.0);
        std::printf("%d items, %d material vouchers (%d on credit), %d item lines\n", s.items, s.materialVouchers, s.creditVouchers,
                    s.materialLines);
        std::printf("School: %s, %s. Sign in as \"admin\", password \"admin\".\n", qPrintable(DemoSchool::schoolName()),
                    qPrintable(DemoSchool::schoolCity()));
    } catch (const DbError &e) {
        std::fprintf(stderr, "orchardine-demo: %s (error %lld)\n", qPrintable(e.text()), static_cast<long long>(e.number()));
        return 1;
    }
    return 0;
}
