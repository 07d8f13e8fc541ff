#pragma once
// A signed-in main window on a fresh temporary school, with stand-in working windows registered
// under the names the command tables use.
#include "AppState.h"
#include "CommandTable.h"
#include "MdiMain.h"
#include "Messages.h"
#include "ShellWindows.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

// A working window as later parts of the program will supply: a header label, a name, an entry
// that may be in progress, and the requests it was opened on (a request names its header, as the
// windows set theirs from their kind).
class StandInWindow : public QWidget, public EntryWindow, public RecordWindow {
public:
    StandInWindow(const QString &name, const QString &header)
    {
        setObjectName(name);
        setWindowTitle(name);
        auto *l = new QLabel(header, this);
        l->setObjectName(QStringLiteral("lblHeader"));
        auto *c = new QVBoxLayout(this);
        c->addWidget(l);
        resize(300, 200);
        ++made[name];
    }
    bool hasEntryInProgress() const override { return entryInProgress; }
    void openRecord(const RecordRequest &r) override
    {
        requests << r;
        using K = RecordRequest::Kind;
        const QHash<K, QString> headers{{K::PaymentVoucher, QStringLiteral("PAYMENT")},
                                        {K::ReceiptVoucher, QStringLiteral("RECEIPT")},
                                        {K::PaymentRegister, QStringLiteral("PAYMENT REGISTER")},
                                        {K::ReceiptRegister, QStringLiteral("RECEIPT REGISTER")}};
        if (headers.contains(r.kind))
            findChild<QLabel *>(QStringLiteral("lblHeader"))->setText(headers.value(r.kind));
    }
    QString header() const { return findChild<QLabel *>(QStringLiteral("lblHeader"))->text(); }
    bool entryInProgress = false;
    QList<RecordRequest> requests;
    static inline QHash<QString, int> made;
};

struct ShellFixture {
    TestSupport::ProgramFolder folder;
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main;

    // `before` runs on the open company before the main window loads (rows the load reads).
    explicit ShellFixture(const QString &position = QStringLiteral("SUPER USER"), const std::function<void()> &before = {})
    {
        folder.openCompany();
        if (before)
            before();
        App::CurrentUserPosition = position;
        Workspace::clearWindows();
        StandInWindow::made.clear();
        ShellWindows::registerAll();
        main = new MdiMain;
        main->show();
    }
    ~ShellFixture()
    {
        if (main) {
            main->setAttribute(Qt::WA_DeleteOnClose, false);
            delete main.data();
        }
        Workspace::clearWindows();
        CommandTable::setProcessStarter(nullptr);
    }
    // Registered as the program registers the window: the payment and receipt registers open a
    // new window each time, every other window is single.
    static void standIn(const QString &name, const QString &header)
    {
        const auto reuse = name == QLatin1String("frmPaymentRegister") ? Workspace::Reuse::NewEachTime : Workspace::Reuse::Single;
        Workspace::registerWindow(
            {name, CommandTable::windowDescription(name), reuse, [name, header] { return new StandInWindow(name, header); }});
    }
    QStringList openNames() const
    {
        QStringList n;
        for (QWidget *w : main->childWindows())
            n << w->objectName();
        return n;
    }
    QWidget *active() const { return main->activeChild(); }
};
