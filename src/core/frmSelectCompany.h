#pragma once
// The company picker "Select Company": the companies below the data folder; a pick (Enter or a
// double-click) makes that company the current one and hands it to the window that asked.
//
// A window that asks implements CompanyPickTarget and calls
//     CompanyPicker::ask(PickCompanyForBackup, this);
// which sets App::CallerType and shows the picker. The pick goes to the window registered for
// the caller code current at the moment of the pick.
#include "AppState.h"
#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>
#include <optional>

struct CompanyPick {
    DialogCallerCode code = NoCaller;
    QString name;                       // Company.CompanyName
    QString folder;                     // the company folder (also App::CurrentCompanyFolder)
    // The company's row in the register of "Companies12.mdb", found by its folder; none when
    // the company is not in the register.
    std::optional<qint64> registerId;
    // Filled for PickCompanyForNewSession only, from the picked company's database:
    QString sessionName;                // Company.SessionName
    QDate startDate, endDate;           // FinancialYear
    QString financialYear;              // "dd-MM-yyyy To dd-MM-yyyy"
    QDate proposedStart, proposedEnd;   // both a year on (29 February becomes 28 February)
    QVector<QPair<qint64, QString>> classes;   // ClassID, ClassName by name
};

class CompanyPickTarget {
public:
    virtual ~CompanyPickTarget() = default;
    virtual void receiveCompanyPick(const CompanyPick &pick) = 0;
};

class CompanyListView;
class QLineEdit;
class QTreeWidget;
struct CompanyEntry;

class frmSelectCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmSelectCompany(QWidget *parent = nullptr);
    void load();
    CompanyListView *view() const { return m_view; }
    // What a pick of `entry` does for the current caller code.
    void pick(const CompanyEntry &entry);

private:
    QLineEdit *txtDefaultPath;
    QTreeWidget *lv1;
    CompanyListView *m_view;
};

namespace CompanyPicker {
// Registers `target` for `code`, sets App::CallerType and shows the picker (one instance).
// `target` must be a QObject-derived window; it is forgotten when it is destroyed.
frmSelectCompany *ask(DialogCallerCode code, CompanyPickTarget *target);
// Registers a target without showing the picker.
void setTarget(DialogCallerCode code, CompanyPickTarget *target);
CompanyPickTarget *target(DialogCallerCode code);
// The open picker, or nullptr.
frmSelectCompany *openPicker();
// Builds the pick for `entry` and `code` (reads the register and, for a new session, the
// company's database, which becomes App::CompanyDatabase()). Throws DbError.
CompanyPick buildPick(DialogCallerCode code, const CompanyEntry &entry);
// The register row (Company.CompanyID of "Companies12.mdb") whose Path names `folder`.
std::optional<qint64> findRegisterRow(const QString &folder);
} // namespace CompanyPicker
