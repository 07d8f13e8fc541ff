#include "AppState.h"
#include "Compaction.h"
#include "frmLogin.h"
#include "DatabaseCheck.h"
#include "LongTask.h"
#include "Messages.h"
#include "Schema.h"
#include "TaskControl.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>

// The parts of the program-wide state that belong to the windows: the input colours, and opening the
// connections with the standard error box on failure.
namespace App {

static QColor fromValue(uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

QColor inputBackColour()
{
    bool ok = false;
    uint32_t v = InputBackColor.toUInt(&ok);
    return ok ? fromValue(v) : QColor(Qt::white);
}

QColor focusBackColour() { return fromValue(FocusBackColor); }

} // namespace App

// Within the handling of what an opening of `file` threw that is no error of the engine (memory ran out, or
// anything else thrown on its way, on the window's thread or a task's): nothing of the file stays open, and the
// clerk is told in words, as the check after sign-in tells its own failures, and may try again.
static void tellNotOpened(Database &db, const QString &file)
{
    db.close();
    tellNotDone(notOpenedWords(file));
}

QString notOpenedWords(const QString &file)
{
    return QStringLiteral("The database \"%1\" could not be opened").arg(QDir::toNativeSeparators(file));
}

static bool openInto(Database &db, const QString &file)
{
    try {
        db.open(file);
        return true;
    } catch (const DbError &e) {
        db.close();
        // (A file whose cause only its reading to the end tells is read as the opening's task first.)
        StandardErrorMessage(e, ErrorForm::Vendor);
    } catch (...) {
        tellNotOpened(db, file);
    }
    return false;
}

// The company database of `folder`; no folder at all finds no file.
static bool openCompanyFolder(Database &db, const QString &folder)
{
    if (folder.isEmpty()) {
        db.close();
        StandardErrorMessage(3024, QStringLiteral("Could not find file '%1'.").arg(QString::fromLatin1(App::kCompanyFile)),
                             ErrorForm::Vendor);
        return false;
    }
    return openInto(db, App::companyDatabaseFile(folder));
}

bool OpenCompanyDatabase() { return openCompanyFolder(App::CompanyDatabase(), App::CurrentCompanyFolder); }

bool KeepOrOpenCompanyDatabase()
{
    const Database &db = App::CompanyDatabase();
    if (!App::CurrentCompanyFolder.isEmpty() && db.fileStillInPlace() &&
        QFileInfo(db.fileName()).absoluteFilePath() == QFileInfo(App::companyDatabaseFile(App::CurrentCompanyFolder)).absoluteFilePath())
        return true;
    return OpenCompanyDatabase();
}

bool OpenCheckedCompanyDatabase(std::optional<quint32> *quickCheckedAt)
{
    const QString file = App::companyDatabaseFile(App::CurrentCompanyFolder);
    std::optional<quint32> checkedAt;
    if (quickCheckedAt)
        quickCheckedAt->reset();
    // No folder, or no file in it: the open reports it as ever.
    if (!App::CurrentCompanyFolder.isEmpty() && QFileInfo(file).isFile()) {
        QString found;
        try {
            // The check reads the whole file: a task with the one progress box, the window answering meanwhile.
            // A stop leaves the school unopened and says nothing more.
            // A school made before some of the program's lookup indexes gets them in the same task, once the
            // check has passed it, before any window reads through them or the check after sign-in starts: no
            // window's opening ever has to write them, and an older school's first opening builds them off the
            // window's thread. The file then differs from the state the quick check passed, which the check after
            // sign-in sees.
            std::optional<QString> checked;
            bool indexesAdded = false;
            if (!LongTask::run(nullptr, QStringLiteral("Opening the School"),
                               QStringLiteral("Checking the school's database before sign-in"),
                               [&](TaskControl &task) {
                                   checked = quickProblemUnlessStopped(file, checkedAt, &task);
                                   if (checked && checked->isEmpty() && !task.stopped())
                                       indexesAdded = Schema::addMissingLookupIndexes(file);
                               })
                || !checked) {
                App::CompanyDatabase().close();
                return false;
            }
            found = *checked;
            if (indexesAdded)
                checkedAt.reset();
        } catch (const DbError &e) {
            App::CompanyDatabase().close();
            StandardErrorMessage(e, ErrorForm::Vendor);
            return false;
        } catch (...) {
            tellNotOpened(App::CompanyDatabase(), file);
            return false;
        }
        if (!found.isEmpty()) {
            // Nothing is read from or written into a database known to be damaged.
            App::CompanyDatabase().close();
            StandardErrorMessage(DatabaseCheck::ErrDamaged,
                                 DatabaseCheck::damagedText(file, found, QStringLiteral("The school was not opened.")),
                                 ErrorForm::Vendor);
            return false;
        }
    }
    if (!OpenCompanyDatabase())
        return false;
    if (quickCheckedAt)
        *quickCheckedAt = checkedAt;
    return true;
}

bool OpenTargetCompanyDatabase() { return openCompanyFolder(App::TargetCompanyDatabase(), App::TargetCompanyFolder); }

bool OpenCompaniesDatabase() { return openInto(App::CompaniesDatabase(), App::companiesDatabaseFile()); }

