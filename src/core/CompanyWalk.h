#pragma once
// Finding the companies below a data folder: every folder that holds a company database
// ("Corebook12.mdb", exact case) whose Company table has a row. Used by the company list and
// the company picker.
#include <QDate>
#include <QString>
#include <QVector>

struct CompanyEntry {
    QString name;        // Company.CompanyName of the first row
    QString file;        // full path of the company database file
    QString folder;      // the folder that holds it, no trailing separator
    QDate sessionStart;  // FinancialYear.StartDate of the first row; invalid when there is none
    QString sessionFrom() const { return sessionStart.isValid() ? sessionStart.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }
};

namespace CompanyWalk {

// Reads the first company of one database file. A file that is locked, damaged, not a database,
// or has no Company row gives false; nothing is ever written to the file.
bool readCompany(const QString &file, CompanyEntry &out);

// Walks `folder` and every folder below it, depth first: a folder's own company before those of
// its sub-folders, sub-folders in name order. A folder or file that cannot be read is skipped
// and the walk goes on.
QVector<CompanyEntry> walk(const QString &folder);

// The stored data folder text: Path.DefaultPath of the company-list database (opened anew), or
// the program folder when there is no row or the value is empty. Throws DbError when the
// company-list database cannot be read.
QString storedDataFolder();

// The folder a data-folder text names: a relative text is taken below the program folder.
QString resolveFolder(const QString &text);

} // namespace CompanyWalk
