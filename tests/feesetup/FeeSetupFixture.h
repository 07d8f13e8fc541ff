#pragma once
// A small school for the fee set-up tests: a temporary program folder with one company opened as
// the current company, four classes, three categories and a few students.
#include "AppState.h"
#include "Database.h"
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace FeeSetupFixture {

// Class ids: I = 1, II = 2, III = 3, IV = 4. Category ids: General = 1, Staff = 2, Sibling = 3.
// Students (id, admission number, name, class, category, route):
//   1 "A-101" Asha Rawat   II  General  route 0
//   2 "A-102" Bela Negi    II  Staff    route 0
//   3 "A-103" Chand Bisht  III General  route 0
//   4 "O'10"  Dev O'Neil   I   General  route 0   (a quote in the admission number)
struct School {
    std::unique_ptr<OpenSchool> open;
    Database &db() { return App::CompanyDatabase(); }
};

inline School makeSchool()
{
    School s;
    s.open = std::make_unique<OpenSchool>();
    SchoolBuilder b = s.open->build();
    b.classes({{1, "I"}, {2, "II"}, {3, "III"}, {4, "IV"}}).categories({{1, "General"}, {2, "Staff"}, {3, "Sibling"}});
    struct St { int id; const char *regn, *name, *father; int cls; const char *clsName; int cat; const char *catName; };
    const St students[] = {
        {1, "A-101", "Asha Rawat", "Mohan Rawat", 2, "II", 1, "General"},
        {2, "A-102", "Bela Negi", "Hari Negi", 2, "II", 2, "Staff"},
        {3, "A-103", "Chand Bisht", "Ravi Bisht", 3, "III", 1, "General"},
        {4, "O'10", "Dev O'Neil", "Sean O'Neil", 1, "I", 1, "General"},
    };
    for (const St &t : students)
        b.student(Record()
                      .set("StudentID", t.id)
                      .regn(QString::fromLatin1(t.regn))
                      .set("RollNo", QString::number(t.id))
                      .name(QString::fromUtf8(t.name))
                      .father(QString::fromUtf8(t.father))
                      .inClass(t.cls, QString::fromLatin1(t.clsName))
                      .category(t.cat, QString::fromLatin1(t.catName))
                      .section(1, QStringLiteral("A"))
                      .house(2, QStringLiteral("Blue"))
                      .caste(3, QStringLiteral("Open"))
                      .route(0, QStringLiteral(""))
                      .status(QStringLiteral("Active")));
    return s;
}

// Makes every insert into `table` fail while `column` has `value` (the engine's "disk full" stand-in).
inline void failInserts(Database &db, const QString &table, const QString &column, const QVariant &value)
{
    db.exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON \"%1\" WHEN NEW.\"%2\" = %3 BEGIN "
                           "SELECT RAISE(ABORT, 'the disk is full'); END")
                .arg(table, column, value.typeId() == QMetaType::QString ? QStringLiteral("'%1'").arg(value.toString())
                                                                         : value.toString()));
}
inline void stopFailing(Database &db, const QString &table)
{
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_%1").arg(table));
}

} // namespace FeeSetupFixture
