// The company list and the windows it opens, driven with the keyboard alone on a display without a
// window manager (offscreen): the data folder changed, a school created (once refused for its empty
// password), its next session made, one of the two deleted (once refused for the missing word), the
// company picker each time; after every step a control of the program has the keyboard, the one where
// the clerk's next step begins, and the list shows the schools as they are once a window closes.
#include "CompanyFixture.h"
#include "CompanyWindowParts.h"
#include "CompanyWindowsRegistration.h"
#include "KeysOnly.h"
#include "Workspace.h"
#include "WindowDriver.h"
#include "WindowRegistry.h"
#include "frmCompanyMaster.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

using KeysOnly::Session;

// A step of the drive; the drive stops at the first that fails.
#define STEP(step)                                                                                                    \
    do {                                                                                                              \
        step;                                                                                                         \
        if (QTest::currentTestFailed())                                                                               \
            return;                                                                                                   \
    } while (0)

class tst_company_keys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void companyListByKeys();
    void listShowsTheSchoolsOnceAWindowCloses();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
};

void tst_company_keys::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    App::SetProgramColours();
    CompanyFixture::makeTemplate();
    QDir().mkpath(QDir(m_pf->path()).filePath(QStringLiteral("Data")));
    Workspace::clearWindows();
    registerCompanyWindows();
    Workspace::setEndProgram([] {});
}

void tst_company_keys::cleanup()
{
    WindowDriver::closeEveryWindow();
    Companies::setFolderChooser({});
    m_pf.reset();
}

void tst_company_keys::companyListByKeys()
{
    Session keys;
    const QString schools = QDir(m_pf->path()).filePath(QStringLiteral("Schools"));
    QVERIFY(QDir().mkpath(schools));
    Companies::setFolderChooser([&](QWidget *, const QString &) { return schools; });

    Workspace::showCompanyList();
    WindowDriver::settleClosing();
    QWidget *list = KeysOnly::shownWindow(QStringLiteral("frmCompanyMaster"));
    QVERIFY(list);
    auto *lv1 = list->findChild<QTreeWidget *>(QStringLiteral("lv1"));
    STEP(keys.at("frmCompanyMaster/lv1"));

    // --- The data folder: Change, Save; the list shows the new folder once the window has closed ---
    STEP(keys.key(Qt::Key_P, Qt::AltModifier));
    STEP(keys.at("frmChangeDatabasePath/cmdChange"));
    keys.key(Qt::Key_Space);   // the folder chosen, Save is next
    STEP(keys.at("frmChangeDatabasePath/cmdSave"));
    STEP(keys.key(Qt::Key_Space));
    QCOMPARE(keys.boxes(), QStringList{"Database Path Successfully Changed"});
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmChangeDatabasePath")));
    QCOMPARE(QDir::fromNativeSeparators(list->findChild<QLineEdit *>(QStringLiteral("txtDefaultPath"))->text()),
             QDir::fromNativeSeparators(schools));
    QCOMPARE(lv1->topLevelItemCount(), 0);
    STEP(keys.at("frmCompanyMaster/cmdSetDatabasePath"));

    // --- Create a school: a refusal names its box, the success box closes the window ---
    STEP(keys.key(Qt::Key_N, Qt::AltModifier));
    STEP(keys.at("frmCreateCompany/txtCompanyName"));
    STEP(keys.type(QStringLiteral("Green Valley")));
    keys.key(Qt::Key_Return);   // Enter moves on as Tab
    STEP(keys.at("frmCreateCompany/txtDealsIn"));
    STEP(keys.type(QStringLiteral("CBSE")));
    STEP(keys.tabTo("frmCreateCompany/txtUserName"));
    STEP(keys.type(QStringLiteral("admin")));
    STEP(keys.tabTo("frmCreateCompany/cmdAdd"));
    STEP(keys.key(Qt::Key_Space));
    QCOMPARE(keys.boxes(), QStringList{"Fill up Password"});
    STEP(keys.at("frmCreateCompany/txtPassword"));
    STEP(keys.type(QStringLiteral("secret")));
    STEP(keys.key(Qt::Key_Tab));
    STEP(keys.at("frmCreateCompany/cmdAdd"));
    STEP(keys.key(Qt::Key_Space));
    QCOMPARE(keys.boxes().size(), 1);
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmCreateCompany")));
    QCOMPARE(lv1->topLevelItemCount(), 1);
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Green Valley"));
    STEP(keys.at("frmCompanyMaster/lv1"));

    // --- More; the next session through the picker ---
    STEP(keys.tabTo("frmCompanyMaster/cmdMore"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.tabTo("frmCompanyMaster/cmdTransferSession"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.at("frmChangeSession/cmdSelectCompany"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.at("frmSelectCompany/lv1"));
    STEP(keys.key(Qt::Key_Return));
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmSelectCompany")));
    STEP(keys.at("frmChangeSession/txtSessionName"));
    STEP(keys.type(QStringLiteral("2010-11")));
    STEP(keys.key(Qt::Key_Return));
    STEP(keys.at("frmChangeSession/dtpStartDate"));
    STEP(keys.tabTo("frmChangeSession/cmdCreateCompany"));
    STEP(keys.key(Qt::Key_Space));
    QCOMPARE(keys.boxes(), QStringList{"Financial Year Changed Successfully"});
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmChangeSession")));
    QCOMPARE(lv1->topLevelItemCount(), 2);
    STEP(keys.at("frmCompanyMaster/lv1"));

    // --- Delete the new session: the word is asked for first ---
    STEP(keys.tabTo("frmCompanyMaster/cmdDeleteCompany"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.at("frmDeleteCompany/cmdSelectCompany"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.at("frmSelectCompany/lv1"));
    STEP(keys.downTo(QStringLiteral("01-04-2010"), 3));
    const QString doomed = lv1->topLevelItem(1)->text(2);
    STEP(keys.key(Qt::Key_Return));
    STEP(keys.at("frmDeleteCompany/txtPassword"));
    STEP(keys.key(Qt::Key_D, Qt::AltModifier));
    QCOMPARE(keys.boxes(), QStringList{"Please Enter [vuj] to confirm delete"});
    STEP(keys.at("frmDeleteCompany/txtPassword"));
    STEP(keys.type(QStringLiteral("vuj")));
    STEP(keys.key(Qt::Key_D, Qt::AltModifier));
    QCOMPARE(keys.boxes(), (QStringList{"Are you sure to delete the company\r\rThis Action will be irreversible",
                                        "Company has been deleted successfully"}));
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmDeleteCompany")));
    QVERIFY(!QFileInfo::exists(App::companyDatabaseFile(doomed)));
    QCOMPARE(lv1->topLevelItemCount(), 1);
    STEP(keys.at("frmCompanyMaster/lv1"));

    // --- A window closed with its close box gives the keyboard back too ---
    STEP(keys.tabTo("frmCompanyMaster/cmdDeleteCompany"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.at("frmDeleteCompany/cmdSelectCompany"));
    STEP(keys.key(Qt::Key_C, Qt::AltModifier));
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmDeleteCompany")));
    STEP(keys.at("frmCompanyMaster/lv1"));

    // --- Escape in the picker: back in the window that asked ---
    STEP(keys.tabTo("frmCompanyMaster/cmdTransferSession"));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.key(Qt::Key_S, Qt::AltModifier));
    STEP(keys.at("frmSelectCompany/lv1"));
    STEP(keys.key(Qt::Key_Escape));
    STEP(keys.at("frmChangeSession/cmdSelectCompany"));
    STEP(keys.tabTo("frmChangeSession/cmdClose", true));
    STEP(keys.key(Qt::Key_Space));
    STEP(keys.at("frmCompanyMaster/lv1"));

    // --- Escape ends the list ---
    STEP(keys.key(Qt::Key_Escape));
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmCompanyMaster")));
}

// The list shows what a window changed as soon as that window closes, also when the list does not
// become the active window afterwards (another window of the program has the keyboard).
void tst_company_keys::listShowsTheSchoolsOnceAWindowCloses()
{
    Session keys;
    Workspace::showCompanyList();
    WindowDriver::settleClosing();
    QWidget *list = KeysOnly::shownWindow(QStringLiteral("frmCompanyMaster"));
    QVERIFY(list);
    auto *lv1 = list->findChild<QTreeWidget *>(QStringLiteral("lv1"));
    QCOMPARE(lv1->topLevelItemCount(), 0);
    STEP(keys.key(Qt::Key_N, Qt::AltModifier));
    QWidget *create = KeysOnly::shownWindow(QStringLiteral("frmCreateCompany"));
    QVERIFY(create);
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    other.show();
    WindowDriver::settleClosing();
    for (const char *box : {"txtCompanyName", "txtUserName", "txtPassword"}) {
        auto *e = create->findChild<QLineEdit *>(QLatin1String(box));
        e->setText(QStringLiteral("Hill View"));
    }
    QMetaObject::invokeMethod(create->findChild<QWidget *>(QStringLiteral("cmdAdd")), "clicked");
    WindowDriver::settleClosing();
    QVERIFY(!KeysOnly::shownWindow(QStringLiteral("frmCreateCompany")));
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    QCOMPARE(lv1->topLevelItemCount(), 1);
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Hill View"));
}

QTEST_MAIN(tst_company_keys)
#include "tst_company_keys.moc"
