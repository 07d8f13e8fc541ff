#include "RecordOpeners.h"
#include "AppState.h"
#include "Database.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"
#include "Workspace.h"

#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace RecordOpeners {

namespace {
struct Entry {
    Factory factory;
    QPointer<QWidget> instance;
};
QHash<QString, Entry> &registry()
{
    static QHash<QString, Entry> r;
    return r;
}

QString describe(const QString &windowName)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("frmFeesTransactionModify"), QStringLiteral("The receipt modification window")},
        {QStringLiteral("frmMiscFeesReceipt"), QStringLiteral("The miscellaneous receipt window")},
        {QStringLiteral("frmStudent"), QStringLiteral("The student register window")},
        {QStringLiteral("frmStudentLedger"), QStringLiteral("The student ledger window")},
    };
    return names.value(windowName, windowName);
}
} // namespace

void registerWindow(const QString &windowName, Factory factory) { registry()[windowName].factory = std::move(factory); }
bool hasWindow(const QString &windowName) { return registry().contains(windowName) && registry()[windowName].factory; }
QWidget *openInstance(const QString &windowName)
{
    auto it = registry().find(windowName);
    return it == registry().end() ? nullptr : it->instance.data();
}
void clear() { registry().clear(); }

// Makes a window through its factory; nullptr (and the "not there yet" box) when none is registered.
QWidget *make(const QString &windowName)
{
    if (!hasWindow(windowName)) {
        Workspace::notThereYet(describe(windowName));
        return nullptr;
    }
    Entry &e = registry()[windowName];
    QWidget *w = e.factory();
    return w;
}

// The single instance of a window: the open one, or a new one.
QWidget *single(const QString &windowName, bool *made)
{
    *made = false;
    if (QWidget *w = openInstance(windowName))
        return w;
    QWidget *w = make(windowName);
    if (w) {
        registry()[windowName].instance = w;
        // A factory may hand back the window that a command of the main window already opened.
        *made = !w->isVisible() && !w->parentWidget();
    }
    return w;
}

} // namespace RecordOpeners

using namespace RecordOpeners;

static void bringForward(QWidget *w)
{
    // A child of the main window: make its sub-window the active one.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            if (sub->isMinimized())
                sub->showNormal();
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            return;
        }
    w->show();
    w->raise();
    w->activateWindow();
}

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

        if (QWidget *open = openInstance(name)) {
            if (auto *rw = dynamic_cast<RecordWindow *>(open)) {
                if ((rw->hasUnsavedChanges() || Workspace::hasEntryInProgress(open)) &&
                    !Msg::askYesNo(QStringLiteral("The receipt on screen has changes that are not saved.\rOpen the other receipt and lose them?"),
                                   open->windowTitle()))
                    return;
                App::VoucherToModify = voucherId;
                rw->openRecord(voucherId);
            }
            bringForward(open);
            return;
        }
        App::VoucherToModify = voucherId;
        App::EditFlag = misc ? 1 : App::EditFlag;
        bool made = false;
        QWidget *w = single(name, &made);
        // The window has read the hand-over while it was made: the flag is spent.
        App::EditFlag = 0;
        if (w && made)
            Workspace::showChild(w);
        else if (w)
            bringForward(w);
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
        App::EditFlag = 1;
        QWidget *w = make(QStringLiteral("frmStudent"));
        App::EditFlag = 0;
        if (w)
            Workspace::showChild(w);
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
        bool made = false;
        QWidget *w = single(QStringLiteral("frmStudentLedger"), &made);
        if (!w)
            return;
        auto put = [&](const char *box, const QString &value) {
            if (auto *e = w->findChild<QLineEdit *>(QLatin1String(box)))
                e->setText(value);
        };
        put("txtStudentID", QString::number(studentId));
        put("txtRegnNo", r->text(QStringLiteral("RegnNo")));
        put("txtStudent1", r->text(QStringLiteral("FirstName")));
        put("txtStudent2", r->text(QStringLiteral("FName")));
        put("txtStudent3", r->text(QStringLiteral("ClassName")));
        if (made)
            Workspace::showChild(w);
        else
            bringForward(w);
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
