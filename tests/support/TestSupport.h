#pragma once
// Test fixtures: a fresh temporary program folder with its company-list database, and company
// folders made from the schema.
#include "AppState.h"
#include "Database.h"
#include "WindowWait.h"
// Window tests answer the boxes through Messages.h; the tests of the rule libraries have no Qt Widgets.
#if __has_include(<QMessageBox>)
#include "Messages.h"
#endif
#include <QTemporaryDir>
#include <memory>

namespace TestSupport {

// A temporary program folder for one test: sets the program folder, makes "Companies12.mdb"
// and resets the program-wide state. Everything is removed with the object.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    // Makes a company folder `name` under the program folder with an empty company database
    // made from the schema, its Company and FinancialYear rows and the first user
    // ("admin" / "admin", SUPER USER). Returns the folder.
    QString makeCompany(const QString &name = QStringLiteral("Data 1"), const QString &schoolName = QStringLiteral("Test School"),
                        const QString &city = QStringLiteral("Dehradun"));
    // Makes the company and opens it as the current company (App::CurrentCompanyFolder set).
    QString openCompany(const QString &name = QStringLiteral("Data 1"));

private:
    QTemporaryDir m_dir;
};

// The whole of `file` (empty when it cannot be read); `file` written whole with `bytes` (false when
// it cannot be).
QByteArray fileBytes(const QString &file);
bool writeFileBytes(const QString &file, const QByteArray &bytes);

// Creates an empty company database file from the schema at `file`.
void createCompanyFile(const QString &file);

// Writes 50 runs of 16 random bytes at random offsets into the last 30 % of `file`, as a failing disk
// might: the schema at the start of a database stays readable, its later pages are damaged.
void damageTail(const QString &file, quint32 seed);
// Damages the company database `file` in one of two ways: "pages" (2,000 classes are added first, so
// that the later pages hold rows, then damageTail) or "empty" (the file is cut to 0 bytes).
void damageCompany(const QString &file, const QString &kind);
// Changes the keys of one leaf page of the index `index` of the database `file` (the last byte of every
// entry's row number), its structure intact: the engine's quick check finds nothing, the thorough
// check finds the entries missing from the index.
void damageIndexLeaf(const QString &file, const QString &index);
// Writes a second user "admin" (UserID 7) into the company database `file` past its unique index of user
// names (the index declared plain for the write, then unique again): the quick check finds nothing, the
// thorough check finds "non-unique entry in index ux_Users_UserName", and the Users table holds the name twice.
void repeatUserName(const QString &file);
// The rows of a test of damaged company databases: "damage" (a kind for damageCompany) and "found" (a
// part of what the check of the database reports).
void damagedCompanyRows();

} // namespace TestSupport
