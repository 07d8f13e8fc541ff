#include "RecordOpeners.h"
#include "AppState.h"
#include "Database.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"
#include "Workspace.h"

#include <QLineEdit>
#include <QWidget>

void OpenVoucherForModify(qint64 voucherId)
{
    trapped(ErrorForm::Short, [&] {
        if (!EnsureCompanyDatabase())
            return;
        if (currentUserRefused(RightsEntry::Fees, RightsAction::View))
            return;
        const std::optional<Row> r =
            App::CompanyDatabase().first(QStringLiteral("SELECT VoucherID, OT1 FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
        if (!r)
            return;
        const bool misc = r->text(QStringLiteral("OT1")) == QLatin1String("Misc");
        const QString name = misc ? QStringLiteral("frmMiscFeesReceipt") : QStringLiteral("frmFeesTransactionModify");
        // The receipt on screen is not replaced behind the user's back.
        if (QWidget *open = Workspace::openInstance(name))
            if (Workspace::hasEntryInProgress(open) &&
                !Msg::askYesNo(QStringLiteral("The receipt on screen has changes that are not saved.\rOpen the other receipt and lose them?"),
                               open->windowTitle())) {
                Workspace::bringForward(open);
                return;
            }
        App::VoucherToModify = voucherId;
        Workspace::openWindow(name, {RecordRequest::Kind::Receipt, voucherId});
    });
}

void OpenStudentForEdit(qint64 studentId)
{
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        if (!App::CompanyDatabase().hasRows(QStringLiteral("SELECT StudentID FROM Student WHERE StudentID = ?"), {studentId}))
            return;
        App::StudentToEdit = studentId;
        Workspace::openWindow(QStringLiteral("frmStudent"), {RecordRequest::Kind::Student, studentId});
    });
}

void OpenStudentLedger(qint64 studentId)
{
    trapped(ErrorForm::Short, [&] {
        if (!EnsureCompanyDatabase())
            return;
        const std::optional<Row> r = App::CompanyDatabase().first(
            QStringLiteral("SELECT StudentID, RegnNo, FirstName, FName, ClassName FROM Student WHERE StudentID = ?"), {studentId});
        if (!r)
            throw DbError(3021, QStringLiteral("No current record."));
        const Workspace::Prepared p = Workspace::prepareWindow(QStringLiteral("frmStudentLedger"));
        if (!p.window)
            return;
        auto put = [&](const char *box, const QString &value) {
            if (auto *e = p.window->findChild<QLineEdit *>(QLatin1String(box)))
                e->setText(value);
        };
        put("txtStudentID", QString::number(studentId));
        put("txtRegnNo", r->text(QStringLiteral("RegnNo")));
        put("txtStudent1", r->text(QStringLiteral("FirstName")));
        put("txtStudent2", r->text(QStringLiteral("FName")));
        put("txtStudent3", r->text(QStringLiteral("ClassName")));
        Workspace::present(p);
    });
}

bool FindVoucherTransactions(qint64 voucherId)
{
    bool found = false;
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        found = App::CompanyDatabase().hasRows(QStringLiteral("SELECT VoucherID FROM Tran WHERE VoucherID = ?"), {voucherId});
    });
    return found;
}

bool FindVoucher(qint64 voucherId)
{
    bool found = false;
    const bool ran = trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        found = App::CompanyDatabase().hasRows(QStringLiteral("SELECT VoucherID FROM Voucher WHERE VoucherID = ?"), {voucherId});
    });
    if (ran && !found)
        found = FindVoucherTransactions(voucherId);
    return found;
}
