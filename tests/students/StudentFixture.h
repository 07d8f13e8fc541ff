#pragma once
// A small school for the student records' tests: a temporary program folder and company with
// classes, sections, castes, categories, houses and routes, and helpers to admit students.
#include "AppState.h"
#include "Database.h"
// The window tests answer boxes and show the placeholder photo; the tests of the rules link no Qt
// Widgets nor Gui.
#if __has_include(<QMessageBox>)
#include "Messages.h"
#include "PlaceholderPhoto.h"
#define ORCH_FIXTURE_PHOTO 1
#endif
#include "StudentRegister.h"
#include "TestSupport.h"

#include <QDir>
#include <memory>

struct SmallSchool {
    std::unique_ptr<TestSupport::ProgramFolder> prog;
    Database &db() { return App::CompanyDatabase(); }

    SmallSchool()
    {
        prog = std::make_unique<TestSupport::ProgramFolder>();
        prog->openCompany();
        App::SetProgramColours();
        App::CurrentUserPosition = QStringLiteral("SUPER USER");
#ifdef ORCH_FIXTURE_PHOTO
        PlaceholderPhoto::write(QDir(prog->path()).filePath(QStringLiteral("HAPPY.jpg")));
#endif
        Database &d = db();
        for (auto [id, n] : {std::pair{1, "I"}, {2, "II"}, {3, "X"}})
            d.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {id, QString::fromLatin1(n)});
        for (auto [id, n] : {std::pair{1, "A"}, {2, "B"}})
            d.exec(QStringLiteral("INSERT INTO Section (SectionID, SectionName) VALUES (?, ?)"), {id, QString::fromLatin1(n)});
        for (auto [id, n] : {std::pair{1, "General"}, {2, "Staff"}})
            d.exec(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName) VALUES (?, ?)"), {id, QString::fromLatin1(n)});
        d.exec(QStringLiteral("INSERT INTO Caste (CasteID, CasteName) VALUES (1, 'OBC')"));
        d.exec(QStringLiteral("INSERT INTO House (HouseID, HouseName) VALUES (1, 'Green'), (2, 'Red')"));
        d.exec(QStringLiteral("INSERT INTO Route (RouteID, RouteName) VALUES (1, 'City Loop')"));
    }

    // A complete entry for class I, section A, category General.
    static Students::StudentEntry entry(const QString &name, const QString &regn)
    {
        Students::StudentEntry e;
        for (const QString &c : Students::writtenColumns())
            e.set(c, QString());
        e.set(QStringLiteral("FirstName"), name);
        e.set(QStringLiteral("RegnNo"), regn);
        e.set(QStringLiteral("ClassID"), 1);
        e.set(QStringLiteral("ClassName"), QStringLiteral("I"));
        e.set(QStringLiteral("SectionID"), 1);
        e.set(QStringLiteral("SectionName"), QStringLiteral("A"));
        e.set(QStringLiteral("CategoryID"), 1);
        e.set(QStringLiteral("CategoryName"), QStringLiteral("General"));
        e.set(QStringLiteral("CasteID"), 0);
        e.set(QStringLiteral("HouseID"), 0);
        e.set(QStringLiteral("RouteID"), 0);
        return e;
    }

    qint64 admit(const QString &name, const QString &regn)
    {
        return Students::addStudent(db(), entry(name, regn));
    }

    QVariant column(qint64 id, const QString &col)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Student WHERE StudentID = ?").arg(col), {id});
    }
};
