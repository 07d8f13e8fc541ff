#include "TestSupport.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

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

void damageTail(const QString &file, quint32 seed)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(file));
    const qint64 size = f.size();
    const qint64 from = size - size * 3 / 10;
    QRandomGenerator rng(seed);
    for (int run = 0; run < 50; ++run) {
        QByteArray bytes(16, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(256));
        f.seek(from + qint64(rng.bounded(quint64(size - from - 16))));
        f.write(bytes);
    }
}

void damageCompany(const QString &file, const QString &kind)
{
    if (kind == QLatin1String("empty")) {
        QFile f(file);
        if (!f.resize(0))
            qFatal("cannot empty %s", qPrintable(file));
        return;
    }
    {
        Database db(QStringLiteral("test-damage"));
        db.open(file);
        Transaction t(db);
        for (int i = 1; i <= 2000; ++i)
            db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {i, QString(100, QChar('a' + i % 26))});
        t.commit();
    }
    damageTail(file, 32);
}

void damagedCompanyRows()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("found");
    QTest::newRow("later pages overwritten") << "pages" << "the database is damaged";
    QTest::newRow("file cut to 0 bytes") << "empty" << "the file is empty (0 bytes)";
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
