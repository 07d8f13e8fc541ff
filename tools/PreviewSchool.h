// What the preview tools share: a demo school made in the temporary program folder, opened as the
// company the program works on, with the program's colours and the super user signed in.
#pragma once

#include "AppState.h"
#include "DemoSchool.h"
#include "TestSupport.h"

#include <QDir>
#include <QStringList>

namespace PreviewSchool {

// Takes a leading "--students N" off `args`; `fallback` when there is none.
inline int takeStudents(QStringList &args, int fallback)
{
    if (args.size() >= 2 && args[0] == QLatin1String("--students")) {
        const int n = args[1].toInt();
        args = args.mid(2);
        return n;
    }
    return fallback;
}

// Makes a demo school of `students` (made from the random seed `seed`) in the folder `name` of the program
// folder and opens it; returns the company folder.
inline QString open(const TestSupport::ProgramFolder &programFolder, const QString &name, int students, quint64 seed = 1)
{
    const QString company = QDir(programFolder.path()).filePath(name);
    DemoSchool::make(company, students, seed);
    App::CurrentCompanyFolder = company;
    App::CompanyDatabase().open(App::companyDatabaseFile(company));
    App::SetProgramColours();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    return company;
}

} // namespace PreviewSchool
