// orchardine-companies-preview WINDOW
// Shows one company window alone over a temporary program folder that holds a sample school
// ("Green Valley", classes I to IV with students). WINDOW is one of: create, session, backup,
// restore, delete, path, map, dates, transfer, removenull. The pick of the company is made as
// the picker makes it.
#include "AppState.h"
#include "CompanyFiles.h"
#include "CompanyWalk.h"
#include "Database.h"
#include "LockWait.h"
#include "Schema.h"
#include "clsHuffman.h"
#include "frmBackup.h"
#include "frmChangeSession.h"
#include "frmCreateCompany.h"
#include "frmDeleteCompany.h"
#include "frmResetFinancialYear.h"
#include "frmSelectCompany.h"
#include "frmSessionTransfer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

// Builds the school in the order its parts need each other: the program folder, the companies
// database, the packed template, the company made by createCompany, and last the rows put straight
// into the new company's database. Returns the folder createCompany chose.
static QString makeSchool(const QString &home)
{
    App::setProgramFolder(home);
    {
        Database db(QStringLiteral("preview-companies"));
        db.create(App::companiesDatabaseFile());
        Schema::createCompaniesDatabase(db);
    }
    {
        // The template is made on the spot: an empty company database is written from the schema,
        // encoded into the template file, and the plain copy is removed.
        const QString empty = QDir(home).filePath(QStringLiteral("empty.mdb"));
        Database db(QStringLiteral("preview-template"));
        db.create(empty);
        Schema::createCompanyDatabase(db);
        // Closed before EncodeFile reads the file, so that no open connection still holds it while
        // it is packed.
        db.close();
        // The folder "DB" has to exist before the encoded template is written.
        QDir().mkpath(QDir(home).filePath(QStringLiteral("DB")));
        clsHuffman h;
        h.EncodeFile(empty, App::templateFile());
        QFile::remove(empty);
    }
    Companies::NewCompany c;
    c.school.name = QStringLiteral("Green Valley Public School");
    c.school.city = QStringLiteral("Dehradun");
    c.sessionName = QStringLiteral("2024-25");
    c.userName = c.password = QStringLiteral("admin");
    c.startDate = QDate(2024, 4, 1);
    c.endDate = QDate(2025, 3, 31);
    const Companies::MadeCompany m = Companies::createCompany(c);
    Database db(QStringLiteral("preview-fill"));
    db.open(App::companyDatabaseFile(m.folder));
    const char *classes[] = {"I", "II", "III", "IV"};
    // The ids run from 1 to 4 in the order of the names; the students below name class 2 and "II"
    // together, so the two must stay in step.
    for (int i = 0; i < 4; ++i)
        db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {i + 1, QString::fromLatin1(classes[i])});
    db.exec(QStringLiteral("INSERT INTO Section (SectionID, SectionName) VALUES (1, 'A'), (2, 'B')"));
    db.exec(QStringLiteral("INSERT INTO Session (SessionID, SessionName) VALUES (1, '2024-25'), (2, '2025-26')"));
    const char *names[] = {"Asha Rawat", "Bela Negi", "Chand Bisht", "Dev Joshi", "Esha Pant", "Farid Khan"};
    for (int i = 0; i < 6; ++i) {
        // Each name needs exactly one space, since n[0] and n[1] are read unchecked: "Asha Rawat"
        // gives the first name Asha and the last name Rawat, with the number A-101.
        const QStringList n = QString::fromLatin1(names[i]).split(' ');
        db.exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName, LastName, ClassID, ClassName, SectionID, "
                               "SectionName, SessionID, SessionName) VALUES (?, ?, ?, ?, 2, 'II', 1, 'A', 1, '2024-25')"),
                {i + 1, QStringLiteral("A-%1").arg(101 + i), n[0], n[1]});
    }
    return m.folder;
}

// Makes the school first, then the one window asked for, and hands it the company where it expects
// a pick. Without an argument the window is "create"; an unknown name ends with code 2.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orchardine"));
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("create");
    // Lives until main returns, after the event loop has ended, so the window has its files as
    // long as it is open; the folder is deleted with this object.
    QTemporaryDir home;
    App::SetProgramColours();
    const QString folder = makeSchool(home.path());
    CompanyEntry entry;
    // The pick for every window below is built from this one entry, so it has to be filled before
    // `pick` is called.
    CompanyWalk::readCompany(App::companyDatabaseFile(folder), entry, LockWaitMs);

    QWidget *w = nullptr;
    // Hands a window the same kind of pick the picker builds, without showing the picker. The code
    // tells buildPick which task the company is chosen for. Each branch calls it after the
    // window's load.
    auto pick = [&](DialogCallerCode code, CompanyPickTarget *t) { t->receiveCompanyPick(CompanyPicker::buildPick(code, entry)); };
    if (which == QLatin1String("create")) {
        auto *f = new frmCreateCompany;
        f->load();
        w = f;
    } else if (which == QLatin1String("session")) {
        auto *f = new frmChangeSession;
        f->load();
        pick(PickCompanyForNewSession, f);
        w = f;
    } else if (which == QLatin1String("backup")) {
        auto *f = new frmBackup;
        f->load();
        pick(PickCompanyForBackup, f);
        w = f;
    } else if (which == QLatin1String("restore")) {
        auto *f = new frmRestore;
        f->load();
        pick(PickCompanyForRestore, f);
        f->showFolder(home.path());
        w = f;
    } else if (which == QLatin1String("delete")) {
        auto *f = new frmDeleteCompany;
        f->load();
        pick(PickCompanyForDelete, f);
        w = f;
    } else if (which == QLatin1String("path")) {
        auto *f = new frmChangeDatabasePath;
        f->load();
        w = f;
    } else if (which == QLatin1String("map")) {
        auto *f = new frmMapCompanyPath;
        f->load();
        pick(PickCompanyForMapPath, f);
        w = f;
    } else {
        // These windows are given no pick and work on the program's current company, so it is set
        // before they are made. Unknown names come this way too and leave `w` null.
        App::CurrentCompanyFolder = folder;
        if (which == QLatin1String("dates")) {
            auto *f = new frmResetFinancialYear;
            f->load();
            w = f;
        } else if (which == QLatin1String("transfer")) {
            auto *f = new frmSessionTransfer;
            f->load();
            w = f;
        } else if (which == QLatin1String("removenull")) {
            w = new frmRemoveNull;
        }
    }
    if (!w) {
        std::fprintf(stderr, "unknown window\n");
        return 2;
    }
    w->show();
    return app.exec();
}
