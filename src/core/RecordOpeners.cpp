/*
 * Each opener runs its body inside trapped(), stops unless EnsureCompanyDatabase() agrees, checks
 * that the record exists, and then hands a window name and a RecordRequest to
 * Workspace::openWindow. A return inside a body ends it quietly, while an exception is left to
 * trapped() to report. The two Find functions follow the same pattern but give back a bool, which
 * stays false when the lookup throws.
 */
#include "RecordOpeners.h"
#include "AppState.h"
#include "Database.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "RecordLookups.h"
#include "Rights.h"
#include "StudentSummary.h"
#include "Workspace.h"

#include <QWidget>

void OpenVoucherForModify(qint64 voucherId)
{
    trapped(ErrorForm::Short, [&] {
        if (!EnsureCompanyDatabase())
            return;
        if (currentUserRefused(RightsEntry::Fees, RightsAction::View))
            return;
        const std::optional<bool> misc = RecordLookups::isMiscReceipt(App::CompanyDatabase(), voucherId);
        if (!misc)
            return;
        // The kind of receipt decides the window, so the question about unsaved changes below
        // concerns that window only; an entry in progress in the other receipt window does not
        // raise it.
        const QString name = *misc ? QStringLiteral("frmMiscFeesReceipt") : QStringLiteral("frmFeesTransactionModify");
        // The receipt on screen is not replaced behind the user's back.
        if (QWidget *open = Workspace::openInstance(name))
            if (Workspace::hasEntryInProgress(open) &&
                !Msg::askYesNo(QStringLiteral("The receipt on screen has changes that are not saved.\rOpen the other receipt and lose them?"),
                               open->windowTitle())) {
                Workspace::bringForward(open);
                return;
            }
        Workspace::openWindow(name, {RecordRequest::Kind::Receipt, voucherId});
    });
}

void OpenStudentForEdit(qint64 studentId)
{
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        if (!StudentSummary::byId(App::CompanyDatabase(), studentId))
            return;
        Workspace::openWindow(QStringLiteral("frmStudent"), {RecordRequest::Kind::Student, studentId});
    });
}

void OpenStudentLedger(qint64 studentId)
{
    trapped(ErrorForm::Short, [&] {
        if (!EnsureCompanyDatabase())
            return;
        // Thrown rather than returned so that trapped() shows the message; OpenStudentForEdit()
        // leaves silently in the same case.
        if (!StudentSummary::byId(App::CompanyDatabase(), studentId))
            throw DbError(3021, QStringLiteral("No current record."));
        Workspace::openWindow(QStringLiteral("frmStudentLedger"), {RecordRequest::Kind::Ledger, studentId});
    });
}

bool FindVoucherTransactions(qint64 voucherId)
{
    bool found = false;
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        found = RecordLookups::voucherHasLines(App::CompanyDatabase(), voucherId);
    });
    return found;
}

bool FindVoucher(qint64 voucherId)
{
    bool found = false;
    const bool ran = trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        found = RecordLookups::voucherExists(App::CompanyDatabase(), voucherId);
    });
    // Tran is asked only when the first lookup ended without an error: a failed one has already
    // been reported, and a second try could report it again.
    if (ran && !found)
        found = FindVoucherTransactions(voucherId);
    return found;
}
