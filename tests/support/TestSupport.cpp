#include "TestSupport.h"
#include "Schema.h"

#include <QDir>

namespace TestSupport {

ProgramFolder::ProgramFolder()
{
    App::reset();
    App::setProgramFolder(m_dir.path());
    Database db(QStringLiteral("test-companies-make"));
    db.create(App::companiesDatabaseFile());
    Schema::createCompaniesDatabase(db);
    db.close();
}

ProgramFolder::~ProgramFolder()
{
    App::reset();
    App::setProgramFolder(QString());
}

void createCompanyFile(const QString &file)
{
    Database db(QStringLiteral("test-company-make"));
    db.create(file);
    Schema::createCompanyDatabase(db);
    db.close();
}

QString ProgramFolder::makeCompany(const QString &name, const QString &schoolName, const QString &city)
{
    const QString folder = QDir(m_dir.path()).filePath(name);
    QDir().mkpath(folder);
    const QString file = App::companyDatabaseFile(folder);
    createCompanyFile(file);
    Database db(QStringLiteral("test-company-fill"));
    db.open(file);
    db.exec(QStringLiteral("INSERT INTO Company (CompanyName, City, SessionName) VALUES (?, ?, ?)"),
            {schoolName, city, QStringLiteral("2024-2025")});
    db.exec(QStringLiteral("INSERT INTO FinancialYear (StartDate, EndDate) VALUES (?, ?)"),
            {QStringLiteral("2024-04-01"), QStringLiteral("2025-03-31")});
    db.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (2, ?, ?, ?, ?)"),
            {QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("SUPER USER"), QStringLiteral("admin")});
    db.close();
    return folder;
}

QString ProgramFolder::openCompany(const QString &name)
{
    const QString folder = makeCompany(name);
    App::CurrentCompanyFolder = folder;
    App::CompanyDatabase().open(App::companyDatabaseFile(folder));
    return folder;
}

} // namespace TestSupport
