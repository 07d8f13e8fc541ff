// The school information and options windows: what they show, what they save, and how they
// answer an empty name, empty columns and a missing row.
#include "AppState.h"
#include "Database.h"
#include "Messages.h"
#include "TestSupport.h"
#include "frmCompany.h"
#include "frmOptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// The name has to be the object name of a line edit under w: findChild gives null for anything
// else, and the result is used directly.
QString text(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QLatin1String(name))->text(); }
// Empties the box, then sends the text one key press at a time, so the box's own key filters act
// on each character. setText would bypass them, which companyKeyFilters could not use.
void type(QWidget *w, const char *name, const QString &t)
{
    auto *box = w->findChild<QLineEdit *>(QLatin1String(name));
    box->clear();
    QTest::keyClicks(box, t);
}
QCheckBox *check(QWidget *w, const char *name) { return w->findChild<QCheckBox *>(QLatin1String(name)); }
// Call this only while the Company table holds a row, since the result of first() is dereferenced.
// The tests that delete the row ask hasRows instead.
Row companyRow() { return *App::CompanyDatabase().first(QStringLiteral("SELECT * FROM Company")); }
Row optionsRow() { return *App::CompanyDatabase().first(QStringLiteral("SELECT * FROM Options")); }
// A null value that still has the string type: isNull() is true and toString() gives an empty
// text.
QVariant null() { return QVariant(QMetaType(QMetaType::QString)); }
} // namespace

// Qt Test calls init() before and cleanup() after every test function, and for each data row
// separately, so a row changed or deleted by one run is not carried to the next through m_folder.
// The windows are locals of the tests and are gone before cleanup() releases the folder.
class TestSettingsWindows : public QObject {
    Q_OBJECT
private slots:
    // The company has to be open before a test body starts, because the tests use
    // App::CompanyDatabase() and build the windows straight away.
    void init()
    {
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        m_folder->openCompany();
    }
    void cleanup() { m_folder.reset(); }

    void companySavesAndReloads();
    void companyNullColumnsStayStored();
    void companyNameRules_data();
    void companyNameRules();
    void companyKeyFilters();
    void companyWithoutRow();
    void optionsShow_data();
    void optionsShow();
    void optionsSaveAndReload();
    void optionsWithoutRow();
    void keys();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

void TestSettingsWindows::companySavesAndReloads()
{
    Msg::ScriptGuard boxes;
    {
        // The inner block destroys this window before the row is read, so the checks after it look
        // at stored values and at a second window, not at the boxes typed into here.
        frmCompany w;
        QCOMPARE(w.windowTitle(), QStringLiteral("School Information"));
        QCOMPARE(text(&w, "txtCompanyName"), QStringLiteral("Test School"));
        QCOMPARE(text(&w, "txtCity"), QStringLiteral("Dehradun"));
        QCOMPARE(text(&w, "txtSessionName"), QStringLiteral("2024-2025"));
        type(&w, "txtDealsIn", QStringLiteral("Central Board"));
        type(&w, "txtAddress", QStringLiteral("12 Hill Road"));
        type(&w, "txtAddress2", QStringLiteral("Rajpur"));
        type(&w, "txtPhone", QStringLiteral("0135-2740,12"));
        type(&w, "txtMobile", QStringLiteral("+91 98 (mobile)"));
        type(&w, "txtEmail", QStringLiteral("office@school.example"));
        type(&w, "txtWebsite", QStringLiteral("school.example"));
        type(&w, "txtSessionName", QStringLiteral("2025-2026"));
        // This is the form's own saving update(), as the message checked next shows.
        // QWidget::update() is not virtual, so the same call through a QWidget pointer would only
        // ask for a repaint.
        w.update();
        QCOMPARE(boxes.last().text, QStringLiteral("Company Updated"));
        QCOMPARE(boxes.last().title, QStringLiteral("School Information"));
        QCOMPARE(boxes.last().icon, Msg::Icon::Information);
    }
    const Row r = companyRow();
    QCOMPARE(r.text("DealsIn"), QStringLiteral("Central Board"));
    QCOMPARE(r.text("Phone"), QStringLiteral("0135-2740,12"));
    QCOMPARE(r.text("Mobile"), QStringLiteral("+91 98 (mobile)"));
    QCOMPARE(r.text("SessionName"), QStringLiteral("2025-2026"));
    frmCompany again;
    QCOMPARE(text(&again, "txtWebsite"), QStringLiteral("school.example"));
    QCOMPARE(text(&again, "txtAddress2"), QStringLiteral("Rajpur"));
}

void TestSettingsWindows::companyNullColumnsStayStored()
{
    // A Null column in the middle: every box after it still fills, so saving keeps their values.
    App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET DealsIn = NULL, Address = NULL, Phone = '0135', Website = 'w.example'"));
    // Created before the window, because the window reads its row while it is constructed and may
    // show a message then.
    Msg::ScriptGuard boxes;
    frmCompany w;
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(text(&w, "txtDealsIn"), QString());
    QCOMPARE(text(&w, "txtPhone"), QStringLiteral("0135"));
    QCOMPARE(text(&w, "txtWebsite"), QStringLiteral("w.example"));
    QCOMPARE(text(&w, "txtSessionName"), QStringLiteral("2024-2025"));
    w.update();
    const Row r = companyRow();
    QCOMPARE(r.text("Phone"), QStringLiteral("0135"));
    QCOMPARE(r.text("Website"), QStringLiteral("w.example"));
    QCOMPARE(r.text("City"), QStringLiteral("Dehradun"));
}

void TestSettingsWindows::companyNameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::newRow("empty refused") << "" << false;
    // Three spaces count as a name and are stored untrimmed: the test compares the saved column
    // with the same three spaces.
    QTest::newRow("only spaces accepted") << "   " << true;
}

void TestSettingsWindows::companyNameRules()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    Msg::ScriptGuard boxes;
    frmCompany w;
    // Set directly, without key presses, so that only the rule applied on saving is tested.
    w.findChild<QLineEdit *>(QStringLiteral("txtCompanyName"))->setText(name);
    // City is changed in both cases to show whether anything was written: Mussoorie after a save,
    // still Dehradun after a refusal.
    type(&w, "txtCity", QStringLiteral("Mussoorie"));
    w.update();
    // One message either way, the confirmation or the refusal.
    QCOMPARE(boxes.shown().size(), 1);
    if (saved) {
        QCOMPARE(companyRow().text("CompanyName"), name);
        QCOMPARE(companyRow().text("City"), QStringLiteral("Mussoorie"));
    } else {
        QCOMPARE(boxes.last().text, QStringLiteral("Fill up Company Name"));
        QCOMPARE(boxes.last().title, QStringLiteral("School Information"));
        QCOMPARE(companyRow().text("City"), QStringLiteral("Dehradun"));
    }
}

void TestSettingsWindows::companyKeyFilters()
{
    frmCompany w;
    type(&w, "txtCompanyName", QStringLiteral("St. Mary's [#1]"));
    // The apostrophe, both brackets and the # are dropped; the full stop, the spaces and the digit
    // stay.
    QCOMPARE(text(&w, "txtCompanyName"), QStringLiteral("St. Marys 1"));
    type(&w, "txtPhone", QStringLiteral("12a,3-4.5 x"));
    // Both letters and the space are dropped, while digits, comma, hyphen and full stop pass. The
    // mobile box below keeps even an apostrophe and a #.
    QCOMPARE(text(&w, "txtPhone"), QStringLiteral("12,3-4.5"));
    type(&w, "txtMobile", QStringLiteral("a'#"));
    QCOMPARE(text(&w, "txtMobile"), QStringLiteral("a'#"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtEmail"))->maxLength(), 50);
}

void TestSettingsWindows::companyWithoutRow()
{
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM Company"));
    Msg::ScriptGuard boxes;
    frmCompany w;
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.startsWith(QLatin1String("Error No. : 3021")));
    QCOMPARE(text(&w, "txtCompanyName"), QString());
    // A name is needed to get past the empty-name refusal; only then does saving reach the missing
    // row and show the second message.
    type(&w, "txtCompanyName", QStringLiteral("New"));
    w.update();
    QCOMPARE(boxes.shown().size(), 2);
    QVERIFY(boxes.last().text.contains(QLatin1String("If you continuously experience such errors")));
    // Saving without a row reports an error and must not insert one.
    QVERIFY(!App::CompanyDatabase().hasRows(QStringLiteral("SELECT * FROM Company")));
}

void TestSettingsWindows::optionsShow_data()
{
    QTest::addColumn<QVariant>("ot6");
    QTest::addColumn<QVariant>("ot8");
    QTest::addColumn<QVariant>("ot9");
    QTest::addColumn<QVariant>("ot10");
    // The three flags are the expected states of the check boxes for OT8, OT9 and OT10, in that
    // order.
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("lock");
    QTest::newRow("all Y") << QVariant("Annual") << QVariant("Y") << QVariant("Y") << QVariant("Y") << true << true << true;
    QTest::newRow("lower-case y is not Y") << QVariant("Annual") << QVariant("y") << QVariant("N") << QVariant("y") << false << false << false;
    QTest::newRow("Nulls clear") << null() << null() << null() << null() << false << false << false;
}

void TestSettingsWindows::optionsShow()
{
    QFETCH(QVariant, ot6);
    QFETCH(QVariant, ot8);
    QFETCH(QVariant, ot9);
    QFETCH(QVariant, ot10);
    // The values are bound, so a null() from the data row arrives as a database Null and not as
    // text. This has to run before the window is made, which reads the row in its constructor.
    App::CompanyDatabase().exec(QStringLiteral("UPDATE Options SET OT6 = ?, OT8 = ?, OT9 = ?, OT10 = ?"), {ot6, ot8, ot9, ot10});
    Msg::ScriptGuard boxes;
    frmOptions w;
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("OPTIONS"));
    QCOMPARE(text(&w, "txtOT6"), ot6.isNull() ? QString() : ot6.toString());
    QTEST(check(&w, "chkGroupAnnualCharges")->isChecked(), "group");
    QTEST(check(&w, "chkPrint")->isChecked(), "print");
    QTEST(check(&w, "chkLockReceipt")->isChecked(), "lock");
    // Saving unchanged rewrites all four: a lower-case y becomes N, a Null heading an empty text.
    w.update();
    const Row r = optionsRow();
    QCOMPARE(r.value("OT6").toString(), ot6.isNull() ? QString() : ot6.toString());
    // The comparison above cannot tell a Null from an empty text, as both give an empty string;
    // this check does.
    QVERIFY(!r.isNull("OT6"));
    // The expected letter follows the box: a stored "y" leaves it clear, so "N" is expected back.
    QCOMPARE(r.text("OT8"), check(&w, "chkGroupAnnualCharges")->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    QCOMPARE(r.text("OT10"), check(&w, "chkLockReceipt")->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TestSettingsWindows::optionsSaveAndReload()
{
    Msg::ScriptGuard boxes;
    {
        frmOptions w;
        type(&w, "txtOT6", QStringLiteral("Annual [charges]"));
        QCOMPARE(text(&w, "txtOT6"), QStringLiteral("Annual charges"));
        check(&w, "chkGroupAnnualCharges")->setChecked(true);
        check(&w, "chkLockReceipt")->setChecked(true);
        w.update();
        QCOMPARE(boxes.last().text, QStringLiteral("Options updated"));
        QCOMPARE(boxes.last().title, QString());   // an empty title, not the program's
        // The boxes keep what the user set.
        QVERIFY(check(&w, "chkLockReceipt")->isChecked());
    }
    const Row r = optionsRow();
    QCOMPARE(r.text("OT6"), QStringLiteral("Annual charges"));
    QCOMPARE(r.text("OT8"), QStringLiteral("Y"));
    // chkPrint was never touched, so its column holds N beside the two that were ticked.
    QCOMPARE(r.text("OT9"), QStringLiteral("N"));
    QCOMPARE(r.text("OT10"), QStringLiteral("Y"));
    // The other columns are left alone.
    QCOMPARE(r.text("BillFooter3"), QStringLiteral("Show Last Voucher Narration"));
    frmOptions again;
    QVERIFY(check(&again, "chkGroupAnnualCharges")->isChecked());
    QVERIFY(!check(&again, "chkPrint")->isChecked());
}

void TestSettingsWindows::optionsWithoutRow()
{
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM Options"));
    Msg::ScriptGuard boxes;
    frmOptions w;
    QCOMPARE(boxes.shown().size(), 1);
    // The box can still be ticked without a row; the error comes again only on saving, as the
    // second message.
    check(&w, "chkPrint")->setChecked(true);
    w.update();
    QCOMPARE(boxes.shown().size(), 2);
    QVERIFY(boxes.last().text.startsWith(QLatin1String("Error No. : 3021")));
    QVERIFY(!App::CompanyDatabase().hasRows(QStringLiteral("SELECT * FROM Options")));
}

void TestSettingsWindows::keys()
{
    // Enter moves on to the next box in tab order.
    frmCompany c;
    // The window has to be shown and active before setFocus, or the box would not become the
    // application's focus widget.
    c.show();
    QApplication::setActiveWindow(&c);
    auto *name = c.findChild<QLineEdit *>(QStringLiteral("txtCompanyName"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Retries while events are processed, since the focus may move only after the key press has
    // returned.
    QTRY_COMPARE(QApplication::focusWidget(), c.findChild<QLineEdit *>(QStringLiteral("txtDealsIn")));
    // Escape closes the options window (its Close button is the cancel button).
    frmOptions o;
    // Without show() the last check would hold even if Escape did nothing, because a window never
    // shown is not visible either.
    o.show();
    QApplication::setActiveWindow(&o);
    QTest::keyClick(&o, Qt::Key_Escape);
    QVERIFY(!o.isVisible());
}

// Supplies main() with the QApplication the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSettingsWindows)
#include "tst_settingswindows.moc"
