// orchardine-template PROGRAM_FOLDER
// Makes the shipped files of a program folder from the schema:
//   DB/Corebook12_Backup.bk  the empty company database, packed (always made anew)
//   Companies12.mdb          the company list with its Path row (made only when missing, so a
//                            developer's registered companies survive a rebuild)
#include "AppState.h"
#include "Database.h"
#include "Schema.h"
#include "clsHuffman.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orchardine-template PROGRAM_FOLDER\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    try {
        QDir().mkpath(QDir(folder).filePath("DB"));
        QTemporaryDir work;
        if (!work.isValid())
            throw std::runtime_error("cannot make a work folder");
        const QString empty = QDir(work.path()).filePath(QString::fromLatin1(App::kCompanyFile));
        {
            Database db(QStringLiteral("template-build"));
            db.create(empty);
            Schema::createCompanyDatabase(db);
            db.exec(QStringLiteral("VACUUM"));
            db.close();
        }
        clsHuffman packer;
        packer.EncodeFile(empty, QDir(folder).filePath(QString::fromLatin1(App::kTemplateFile)));

        const QString companies = QDir(folder).filePath(QString::fromLatin1(App::kCompaniesFile));
        if (!QFile::exists(companies)) {
            Database db(QStringLiteral("companies-build"));
            db.create(companies);
            Schema::createCompaniesDatabase(db);
            db.close();
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "orchardine-template: %lld %s\n", e.number(), qPrintable(e.text()));
        return 1;
    } catch (const HuffmanError &e) {
        std::fprintf(stderr, "orchardine-template: %s\n", qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orchardine-template: %s\n", e.what());
        return 1;
    }
    return 0;
}
