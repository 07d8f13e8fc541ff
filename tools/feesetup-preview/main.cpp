// orchardine-feesetup-preview WINDOW [STEP]
// orchardine-feesetup-preview mdi KEY...
// Shows one fee set-up window (frmFees, frmRoute, frmFeesPlan, frmRoutePlan, frmFeesConcession)
// alone on a demo school made in a temporary program folder. STEP puts it into a state to look at:
//   add    presses Add
//   load   loads the first row of its list (for the concession window: lists them and loads the first)
//   list   (concession window) lists every stored concession
// "mdi" opens the main window instead and runs the ribbon commands KEY... (99 fee heads, 98 routes,
// 100 fee plans, 101 route plans, 102 concessions), so the windows are seen as the program hosts them.
#include "AppState.h"
#include "CommandTable.h"
#include "MdiMain.h"
#include "ShellWindows.h"
#include "PreviewSchool.h"
#include "FeeSetupCommands.h"
#include "TestSupport.h"
#include "ZereZive.h"
#include "frmFeesConcession.h"
#include "frmMasterWindow.h"
#include "frmPlanWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orchardine"));
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frmFees");
    const QString step = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    TestSupport::ProgramFolder home;
    PreviewSchool::open(home, QStringLiteral("Data 1"), 300, 7);

    if (which == QLatin1String("mdi")) {
        ShellWindows::registerAll();
        FeeSetupCommands::registerWindows(&Workspace::registerWindow);
        auto *main = new MdiMain;
        main->show();
        const QStringList keys = app.arguments().mid(2);
        QTimer::singleShot(200, main, [main, keys] {
            for (const QString &k : keys)
                main->runRibbonCommand(k);
        });
        return app.exec();
    }

    QWidget *w = FeeSetupCommands::makeWindow(which);
    if (!w) {
        std::fprintf(stderr, "unknown window %s\n", qPrintable(which));
        return 2;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->move(20, 20);
    w->show();
    QTimer::singleShot(300, w, [w, step] {
        if (auto *m = qobject_cast<frmMasterWindow *>(w)) {
            if (step == QLatin1String("add"))
                m->cmdAdd_Click();
            else if (step == QLatin1String("load") && m->lv1->Rows() > 0) {
                m->lv1->SetRow(0);
                emit m->lv1->DblClick();
            }
        } else if (auto *p = qobject_cast<frmPlanWindow *>(w)) {
            if (step == QLatin1String("add")) {
                p->cmdAdd_Click();
                if (p->cboMaster->count() > 0)
                    p->cboMaster->setCurrentIndex(0);
                p->cboMaster_LostFocus();
            } else if (step == QLatin1String("load") && p->lv1->topLevelItemCount() > 0) {
                p->lv1->setCurrentItem(p->lv1->topLevelItem(0));
                p->lv1_DblClick();
            }
        } else if (auto *c = qobject_cast<frmFeesConcession *>(w)) {
            if (step == QLatin1String("add"))
                c->cmdAdd_Click();
            if (step == QLatin1String("list") || step == QLatin1String("load"))
                c->cmdSearch_Click();
            if (step == QLatin1String("load") && c->lv2->topLevelItemCount() > 0) {
                c->lv2->setCurrentItem(c->lv2->topLevelItem(0));
                c->lv2_DblClick();
            }
        }
    });
    return app.exec();
}
