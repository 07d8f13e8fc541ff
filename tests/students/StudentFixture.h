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
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <QDir>
#include <memory>

struct SmallSchool : OpenSchool {
    SmallSchool()
    {
#ifdef ORCH_FIXTURE_PHOTO
        PlaceholderPhoto::write(QDir(prog->path()).filePath(QStringLiteral("HAPPY.jpg")));
#endif
        SchoolBuilder(db())
            .classes({{1, "I"}, {2, "II"}, {3, "X"}})
            .sections({{1, "A"}, {2, "B"}})
            .categories({{1, "General"}, {2, "Staff"}})
            .castes({{1, "OBC"}})
            .houses({{1, "Green"}, {2, "Red"}})
            .insert(QStringLiteral("Route"), Record().route(1, QStringLiteral("City Loop")));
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
