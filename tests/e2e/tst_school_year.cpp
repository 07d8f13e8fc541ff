// A school year as the office drives it: the school made in the Create School window and its first
// user signed in; fee heads, the route, plans and a concession entered in their windows; forty
// students admitted (three in the student window); receipts taken month by month in the receipt
// window (partly paid, a concession, late fees) and a miscellaneous receipt; one receipt changed and
// another deleted in the modification window. Then every collection, dues, register and account
// report filled through its window, printed to PDF (read back with pdftotext) or exported to a
// spreadsheet (read back), each checked against one set of figures worked out from the receipts
// taken; materials issued on credit and a combined receipt voucher checked in the ledger, the
// balances and the registers; a backup restored table for table; the next session opened.
//
// The steps depend on each other and run in order on one school.
#include "AppState.h"
#include "Database.h"
#include "FeeSetup.h"
#include "Masters.h"
#include "Messages.h"
#include "PlaceholderPhoto.h"
#include "ReportHandOff.h"
#include "StudentRegister.h"
#include "TestSupport.h"
#include "CompanyWindowsRegistration.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "frmLogin.h"
#include <QMainWindow>
#include "FeeSetupCommands.h"
#include "frmFeesConcession.h"
#include "frmMasterWindow.h"
#include "frmPlanWindow.h"
#include "home/frmHome.h"
#include "frmStudent.h"
#include "feereports/frmFeesStructure.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmFeesSummaryDateWise.h"
#include "registers/frmReceiptBook.h"
#include "MaterialVoucher.h"
#include "frmCombinedPayment.h"
#include "frmSale1.h"
#include "reports/AccountReportWindows.h"
#include "../companies/CompanyFixture.h"
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "../reports/XlsxReadBack.h"
#include "collection/frmFeesCard.h"
#include "export/SpreadsheetExport.h"
#include "collection/frmFeesRegister.h"
#include "dues/DuesWindows.h"
#include "engine/PrintTable.h"
#include "frmFeesTransaction.h"
#include "frmFeesTransactionModify.h"
#include "frmMiscFeesReceipt.h"
#include "summary/frmFeesMonthlySummary.h"
#include "summary/frmFeesSummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using WindowDriver::settle;
using WindowDriver::texts;
using WindowDriver::typeInto;

namespace {

// Writes whole rupees the way the reports print them, with two decimals and no thousands
// separator: 1800 becomes "1800.00". Boxes that show a comma, such as "20,100.00", are therefore
// compared with a literal instead of with this.
QString money(qint64 rupees) { return QStringLiteral("%1.00").arg(rupees); }

// The PDF of the rows now in Printing, as text with runs of blanks made one.
QString pdfText(ReportKind kind)
{
    // The folder and the PDF in it last as long as this call, so the text has to be read before
    // returning. When pdftotext gives no output the result is an empty string, and the callers'
    // searches in it then fail.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    Reports::renderPrintTableToPdf(App::CompanyDatabase(), kind, pdf);
    // With SCHOOL_YEAR_PDF_DIR set, a copy of each PDF is kept there under its report kind.
    // QFile::copy does not overwrite, so the copy of an earlier run is removed first. Two reports
    // printed with the same kind share one name and the later one stays: the class summary and the
    // date-wise summary both print as rptFeesSummary.
    if (const QString keep = qEnvironmentVariable("SCHOOL_YEAR_PDF_DIR"); !keep.isEmpty()) {
        const QString to = QDir(keep).filePath(QStringLiteral("kind_%1.pdf").arg(int(kind)));
        QFile::remove(to);
        QFile::copy(pdf, to);
    }
    QProcess p;
    // The -layout option keeps the cells of a printed row on one text line. The column gaps are
    // then squeezed to single blanks, so a row can be looked up as "I 2000.00 0.00 10000.00". Line
    // ends are left alone, and homeDashboard() relies on them.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// The fee plans of the school: class I (S01 to S20) pays Tuition 1000 a month, the first ten of
// them also the Hill Route 300 a month; class II (S21 to S40) Tuition 1200; both Annual 500 with
// April. S02 has 100 off Tuition every month.
struct Line {
    // Matched by exact text against the head names entered in setUpTheSchool(), so a renamed head
    // has to change in both places.
    QString head;   // "Transport" for the route
    int month = 0;  // 1 to 12; 0 for a line of a miscellaneous receipt
    qint64 value = 0;
};

// The number in a registration number: "S07" gives 7. The expected fees, class, roll number and
// parent name are worked out from it, so the numbers have to stay in the form S01 to S40.
int pupil(const QString &regn) { return regn.mid(1).toInt(); }
bool classOne(const QString &regn) { return pupil(regn) <= 20; }

// One receipt as the office takes it; its lines and amounts follow from the plans.
struct Taken {
    // The order of the first five fields matters, because takeReceipts() fills them by position:
    // {date, "S21", {4}, 0, 1000} means April, no late fee and 1000 received.
    QDate date;
    QString regn;
    QVector<int> months;   // the fee months the clerk ticks (the first ones still due)
    qint64 late = 0;       // late fees typed
    qint64 received = -1;  // -1: the whole net
    // Zero until the receipt has been saved. takeReceipt() or miscellaneousReceipt() then writes
    // the database key here, and the later steps find the stored receipt by it.
    qint64 voucherId = 0;
    // A deleted receipt stays in the list with this flag set. The sums skip it, while its place
    // keeps the receipt numbers of the later ones right.
    bool deleted = false;
    QVector<Line> miscLines;   // set for a miscellaneous receipt

    QVector<Line> lines() const
    {
        // A miscellaneous receipt carries its own lines and has no fee months, so nothing is taken
        // from the plans for it.
        if (!miscLines.isEmpty())
            return miscLines;
        QVector<Line> out;
        // The plan figures written out by hand, independent of the program. S22 for April and May
        // gives 1200 + 500 + 1200 = 2900; S01 for April gives 1000 + 500 + 300 = 1800. A change to
        // the plans entered in setUpTheSchool() has to be made here too.
        for (int m : months) {
            out.push_back({QStringLiteral("Tuition"), m, classOne(regn) ? 1000 : 1200});
            if (m == 4)
                out.push_back({QStringLiteral("Annual"), m, 500});
            if (pupil(regn) <= 10)
                out.push_back({QStringLiteral("Transport"), m, 300});
        }
        return out;
    }
    qint64 total() const
    {
        qint64 t = 0;
        for (const Line &l : lines())
            t += l.value;
        return t;
    }
    // S02's 100 is counted once for each fee month on the receipt, so April and May give 200. A
    // receipt without fee months gives 0.
    qint64 concession() const { return regn == QLatin1String("S02") ? 100 * months.size() : 0; }
    // Late fees add to the net but are not part of total(). S01's May receipt has a total of 1300
    // and a net of 1350.
    qint64 net() const { return total() + late - concession(); }
    // A negative amount received stands for payment in full. S21's typed 1000 against a net of
    // 1700 leaves 700, the one balance in the whole list.
    qint64 paid() const { return received < 0 ? net() : received; }
};

} // namespace

// Drives one school through its year and keeps its own list of the receipts taken. Each step works
// out what a report should show from that list and compares it with what the program shows, prints
// or exports, so the list has to be kept in step with every change made to the stored receipts.
class TestSchoolYear : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> prog;
    // The source of the expected figures, in the order the receipts were taken. Append at the end
    // and remove nothing: receiptNo() numbers a receipt by its place here, and
    // changeAndDeleteReceipts() picks two of them by index.
    QVector<Taken> taken;
    QString folder;   // the school's company folder
    QTemporaryDir exportDir;
    // Filled by the opener set in initTestCase(), and emptied by exportReport() before each export
    // so that exactly one entry is expected afterwards.
    QStringList opened;   // the spreadsheets the program opened
    // Set by defaulters() and read by feesDues(), so the first has to run before the second. With
    // the receipts as they stand they come to 187100 over 146 unpaid student months.
    qint64 unpaidTotal = 0, unpaidMonths = 0;   // April to July, worked out in defaulters()
    Database &db() { return App::CompanyDatabase(); }
    qint64 scalar(const QString &sql, const QVariantList &p = {}) { return db().scalar(sql, p).toLongLong(); }
    double amount(const QString &sql, const QVariantList &p = {}) { return db().scalar(sql, p).toDouble(); }

    qint64 collected() const
    {
        // What the receipts kept brought in, late fees included: 1800 + 2900 + 1000 + 2900 + 1350
        // + 2500 + 1700 + 5700 + 250 = 20100 once the change and the deletion are done.
        qint64 sum = 0;
        for (const Taken &t : taken)
            if (!t.deleted)
                sum += t.paid();
        return sum;
    }
    // The sum of the receipts' lines of a head (and fee month, when given), of a class or both.
    qint64 linesOf(const QString &head, int month = 0, int classNo = 0) const
    {
        qint64 sum = 0;
        for (const Taken &t : taken)
            if (!t.deleted && (classNo == 0 || (classNo == 1) == classOne(t.regn)))
                for (const Line &l : t.lines())
                    if (l.head == head && (month == 0 || l.month == month))
                        sum += l.value;
        return sum;
    }
    static qint64 linesOfReceipt(const Taken &t, const QString &head)
    {
        qint64 sum = 0;
        for (const Line &l : t.lines())
            if (l.head == head)
                sum += l.value;
        return sum;
    }
    QString receiptNo(const Taken &t)
    {
        // The receipt numbers run 1, 2, ... in the order the receipts were taken.
        return QString::number(&t - taken.constData() + 1);
    }
    // Adds up a figure of the receipts kept. A function returning 1 counts them, and one returning
    // 0 for the receipts it does not want limits the sum to a class.
    template <typename F>
    qint64 sumOf(F f) const
    {
        qint64 sum = 0;
        for (const Taken &t : taken)
            if (!t.deleted)
                sum += f(t);
        return sum;
    }

    void takeReceipt(Taken &t);

private slots:
    // Qt Test runs the private slots in the order they are declared here, not in the order of
    // their bodies below: feesDues() runs after defaulters() and before registers(). A new step
    // has to be placed where the school is in the state it expects.
    void initTestCase();
    void cleanupTestCase();
    void setUpTheSchool();
    void admitStudents();
    void takeReceipts();
    void miscellaneousReceipt();
    void changeAndDeleteReceipts();
    void feesRegister();
    void monthlySummary();
    void balanceAndDefaulters();
    void yearlyReceivable();
    void homeDashboard();
    void feesSummary();
    void feesCard();
    void defaulters();
    void feesDues();
    void demandRegister();
    void registers();
    void materialsOnCredit();
    void combinedReceipt();
    void ledgerAndBalances();
    void backupAndRestore();
    void nextSession();
};

void TestSchoolYear::initTestCase()
{
    // A skip in initTestCase() skips the test functions as well, so a machine without pdftotext
    // does not report a failure for each printed report.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    prog = std::make_unique<TestSupport::ProgramFolder>();
    // The school is made in the Create School window, from the packed template; then its first
    // user signs in.
    CompanyFixture::makeTemplate();
    Workspace::clearWindows();
    registerCompanyWindows();
    Workspace::setEndProgram([] {});
    Msg::ScriptGuard guard;
    // Create School is opened through the workspace by its name, which is why the windows are
    // registered beforehand. The guard is set up before the window opens, so that the boxes it
    // shows are recorded for the check of the title below.
    QWidget *create = Workspace::openWindow(QStringLiteral("frmCreateCompany"));
    QVERIFY(create);
    // Types into a box by its object name with real key events, after clearing what the window had
    // put there.
    auto typeBox = [&](const char *box, const QString &text) {
        auto *e = create->findChild<QLineEdit *>(QString::fromLatin1(box));
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
    };
    typeBox("txtCompanyName", QStringLiteral("Orchard Valley School"));
    typeBox("txtCity", QStringLiteral("Mussoorie"));
    create->findChild<QDateEdit *>(QStringLiteral("dtpStartDate"))->setDate(QDate(2024, 4, 1));
    // The end date is not set by the test: the window has to work it out from the start date, so 1
    // April 2024 must give 31 March 2025.
    QCOMPARE(create->findChild<QDateEdit *>(QStringLiteral("dtpEndDate"))->date(), QDate(2025, 3, 31));
    typeBox("txtSessionName", QStringLiteral("2024-25"));
    typeBox("txtUserName", QStringLiteral("admin"));
    typeBox("txtPassword", QStringLiteral("admin"));
    QTest::mouseClick(create->findChild<QWidget *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    QCOMPARE(guard.last().title, QStringLiteral("Company Created Successfully"));
    // Objects released with deleteLater() go when control returns to an event loop, which does not
    // happen in the middle of a test function. Sending the deferred deletes by hand removes them
    // here, before the sign-in.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    folder = App::CurrentCompanyFolder;
    QVERIFY(folder.endsWith(QStringLiteral("Data 1")));
    {
        // Made with new because WA_DeleteOnClose lets the window delete itself when it closes. On
        // the stack it would be destroyed twice.
        auto *login = new frmLogin;
        login->setAttribute(Qt::WA_DeleteOnClose);
        login->load();
        login->show();
        auto *pw = login->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        pw->setFocus();
        QTest::keyClicks(pw, QStringLiteral("admin"));
        login->signIn();
        // The main window existing after signIn() is the proof that the password was accepted, and
        // its title shows that it belongs to the new school.
        QMainWindow *main = Workspace::mainWindow();
        QVERIFY(main);
        QVERIFY2(main->windowTitle().contains(QStringLiteral("Orchard Valley School")), qPrintable(main->windowTitle()));
        QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
        main->hide();
    }
    // The steps below read the school through the shared connection, so it is opened here if
    // signing in has not left it open.
    if (!App::CompanyDatabase().isOpen())
        App::CompanyDatabase().open(App::companyDatabaseFile(folder));
    QCOMPARE(db().scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Orchard Valley School"));
    App::SetProgramColours();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    PlaceholderPhoto::write(QDir(prog->path()).filePath(QStringLiteral("HAPPY.jpg")));
    // Print would otherwise start a viewer. With an opener that does nothing, the rows stay ready
    // and pdfText() renders them itself.
    Reports::setViewerOpener([] {});
    SpreadsheetExport::setFolder(exportDir.path());
    // Records the workbook's path instead of starting a spreadsheet program, and returns true to
    // report that it was opened. exportReport() reads the file at that path.
    SpreadsheetExport::setOpener([this](const QString &f) {
        opened << f;
        return true;
    });
}

void TestSchoolYear::cleanupTestCase()
{
    // The openers and the folder are set for the whole program and the lambda captures this
    // object, so they are put back before the object goes.
    Reports::setViewerOpener({});
    SpreadsheetExport::setOpener({});
    SpreadsheetExport::setFolder(QString());
    // Windows are closed first, then the deferred deletes are carried out, and the program folder
    // is released last, when the windows that worked in it are gone.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Workspace::clearWindows();
    Workspace::setEndProgram({});
    prog.reset();
}

namespace {
template <typename W>
W *openFeeWindow(const QString &name)
{
    // Makes the window by its name, as the menu commands do, and waits for it to be active so that
    // focus changes work. The template argument has to be the class the name stands for.
    return WindowDriver::showActive<W>(FeeSetupCommands::makeWindow(name), name);
}


void tickNamed(QTreeWidget *list, const QStringList &names)
{
    // Ticks the items whose first column is one of the names. A name that is not in the list is
    // passed over without a failure, so the checks after saving have to notice a missing tick.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (names.contains(list->topLevelItem(i)->text(0)))
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// Add, name, frequency, the months ticked with the mouse, Save.
void enterMaster(frmMasterWindow *w, const QString &name, const QString &frequency, const QVector<int> &months)
{
    // The same button is Add on the first click and Save on the last one. The frequency is chosen
    // before the months are ticked.
    WindowDriver::click(w->cmdAdd);
    typeInto(w->txtName, name);
    w->cboFrequency->setCurrentIndex(w->cboFrequency->findText(frequency));
    // Months run from 1 and the boxes from 0. The click lands 6 pixels from the left edge, on the
    // tick mark itself: a check box answers to its mark and label, so a click in the middle of a
    // wide one may hit nothing.
    for (int m : months)
        QTest::mouseClick(w->chkMonth[size_t(m - 1)], Qt::LeftButton, Qt::NoModifier, QPoint(6, w->chkMonth[0]->height() / 2));
    WindowDriver::click(w->cmdAdd);
}

// Add, the head or route, the value, classes and categories ticked, Save.
void enterPlan(frmPlanWindow *w, const QString &master, const QString &value, const QStringList &classes)
{
    WindowDriver::click(w->cmdAdd);
    w->cboMaster->setFocus();
    // Moving the focus from the head to the value makes the window fill the class list for that
    // head. The classes can be ticked after that and not before, since the list is empty until
    // then.
    w->cboMaster->setCurrentIndex(w->cboMaster->findText(master));
    w->txtValue->setFocus();
    if (w->lvClass->topLevelItemCount() == 0)
        w->cboMaster_LostFocus();   // no focus change without an active window
    typeInto(w->txtValue, value);
    tickNamed(w->lvClass, classes);
    tickNamed(w->lvCategory, {QStringLiteral("General")});
    WindowDriver::click(w->cmdAdd);
}
} // namespace

// The lookup lists through the function their window calls; fee heads, the route and the plans
// through their windows.
void TestSchoolYear::setUpTheSchool()
{
    // Masters::add() hands back something that tests true when the entry is refused, so the checks
    // are negated. Class III gets no students; it is there for class II to move into in
    // nextSession().
    for (const char *c : {"I", "II", "III"})
        QVERIFY(!Masters::add(db(), Masters::Kind::Class, QString::fromLatin1(c)));
    QVERIFY(!Masters::add(db(), Masters::Kind::Section, QStringLiteral("A")));
    QVERIFY(!Masters::add(db(), Masters::Kind::Category, QStringLiteral("General")));

    Msg::ScriptGuard g;
    const QVector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto *fees = openFeeWindow<frmMasterWindow>(QStringLiteral("frmFees"));
    enterMaster(fees, QStringLiteral("Tuition"), QStringLiteral("Monthly"), all);
    enterMaster(fees, QStringLiteral("Annual"), QStringLiteral("One Time"), {4});
    // Without a plan, Sports is not owed by a student and stays out of the dues. It exists so that
    // the miscellaneous receipt has a head of its own to collect.
    enterMaster(fees, QStringLiteral("Sports"), QStringLiteral("One Time"), {7});   // planned for nobody
    fees->close();
    auto *routes = openFeeWindow<frmMasterWindow>(QStringLiteral("frmRoute"));
    enterMaster(routes, QStringLiteral("Hill Route"), QStringLiteral("Monthly"), all);
    routes->close();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Fees")), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Route")), 1);

    auto *plans = openFeeWindow<frmPlanWindow>(QStringLiteral("frmFeesPlan"));
    enterPlan(plans, QStringLiteral("Tuition"), QStringLiteral("1000"), {QStringLiteral("I")});
    enterPlan(plans, QStringLiteral("Tuition"), QStringLiteral("1200"), {QStringLiteral("II")});
    // One entry with two classes ticked makes two plan rows. With the two Tuition entries that
    // gives the four rows counted below.
    enterPlan(plans, QStringLiteral("Annual"), QStringLiteral("500"), {QStringLiteral("I"), QStringLiteral("II")});
    plans->close();
    auto *routePlans = openFeeWindow<frmPlanWindow>(QStringLiteral("frmRoutePlan"));
    enterPlan(routePlans, QStringLiteral("Hill Route"), QStringLiteral("300"), {QStringLiteral("I")});
    routePlans->close();
    // The entries above do not check their messages one by one. Here the boxes shown are searched
    // together for the wordings of a refusal, and the box text becomes the failure message.
    for (const Msg::Box &b : g.shown())
        QVERIFY2(!b.text.startsWith(QLatin1String("Error")) && !b.text.startsWith(QLatin1String("Please")) && !b.text.contains(QLatin1String("Already")),
                 qPrintable(b.text));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FeesPlan")), 4);
    QCOMPARE(amount(QStringLiteral("SELECT FeesValue FROM FeesPlan WHERE FeesName = 'Tuition' AND ClassName = 'II'")), 1200.0);
    QCOMPARE(amount(QStringLiteral("SELECT RouteValue FROM RoutePlan WHERE ClassName = 'I'")), 300.0);
}

// Forty students: S01 to S20 in class I (the first ten on the Hill Route), S21 to S40 in class
// II. The first three are admitted in the student window, the rest through the function its Save
// calls. S02 has a Tuition concession of 100.
void TestSchoolYear::admitStudents()
{
    {
        // The window is used for three students in turn. In each round the first click on cmdAdd
        // starts a new entry and the second saves it.
        frmStudent w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        settle();
        for (int i = 1; i <= 3; ++i) {
            Msg::ScriptGuard g;
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            settle();
            // The number is padded to two digits, 1 giving "S01". The padding keeps a search for
            // "Pupil 01" in a printed page from matching another student.
            w.boxes.value(QStringLiteral("txtRegnNo"))->setText(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
            w.boxes.value(QStringLiteral("txtFirstName"))->setText(QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')));
            w.boxes.value(QStringLiteral("txtFName"))->setText(QStringLiteral("Parent %1").arg(i));
            w.boxes.value(QStringLiteral("txtRollNo"))->setText(QString::number(i));
            w.cboClassName->setCurrentIndex(w.cboClassName->findText(QStringLiteral("I")));
            w.cboSectionName->setCurrentIndex(w.cboSectionName->findText(QStringLiteral("A")));
            w.cboCategoryName->setCurrentIndex(w.cboCategoryName->findText(QStringLiteral("General")));
            w.cboRouteName->setCurrentIndex(w.cboRouteName->findText(QStringLiteral("Hill Route")));
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            settle();
            QCOMPARE(g.last().text, QStringLiteral("New Student has been Added."));
        }
    }
    // The route and class are read back from the table because the message alone would not show
    // that the choices made in the combo boxes were stored.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE RouteName = 'Hill Route' AND ClassName = 'I' AND OT1 = 'Active'")), 3);
    const qint64 classI = scalar(QStringLiteral("SELECT ClassID FROM Class WHERE ClassName = 'I'"));
    const qint64 classII = scalar(QStringLiteral("SELECT ClassID FROM Class WHERE ClassName = 'II'"));
    const qint64 route = scalar(QStringLiteral("SELECT RouteID FROM Route"));
    for (int i = 4; i <= 40; ++i) {
        Students::StudentEntry e;
        // Each written column first gets an empty text, so that those not set below still have a
        // value when the entry is checked and added.
        for (const QString &c : Students::writtenColumns())
            e.set(c, QString());
        const bool first = i <= 20;
        e.set(QStringLiteral("FirstName"), QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')));
        e.set(QStringLiteral("FName"), QStringLiteral("Parent %1").arg(i));
        e.set(QStringLiteral("RegnNo"), QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
        // Roll numbers start again in each class: S20 has 20 and S21 has 1. The balance report and
        // the receipt book print them, and their checks use the same rule.
        e.set(QStringLiteral("RollNo"), QString::number(first ? i : i - 20));
        e.set(QStringLiteral("ClassID"), first ? classI : classII);
        e.set(QStringLiteral("ClassName"), first ? QStringLiteral("I") : QStringLiteral("II"));
        e.set(QStringLiteral("SectionID"), scalar(QStringLiteral("SELECT SectionID FROM Section")));
        e.set(QStringLiteral("SectionName"), QStringLiteral("A"));
        e.set(QStringLiteral("CategoryID"), scalar(QStringLiteral("SELECT CategoryID FROM Category")));
        e.set(QStringLiteral("CategoryName"), QStringLiteral("General"));
        e.set(QStringLiteral("CasteID"), 0);
        e.set(QStringLiteral("HouseID"), 0);
        // A student without the route gets route 0 and the name "N.A.". That applies from S11 on,
        // so ten students travel: the three from the window and S04 to S10.
        e.set(QStringLiteral("RouteID"), i <= 10 ? route : 0);
        e.set(QStringLiteral("RouteName"), i <= 10 ? QStringLiteral("Hill Route") : QStringLiteral("N.A."));
        e.set(QStringLiteral("DOR"), QStringLiteral("01-04-2024"));
        // Checked and then added, in that order; checkStudent() hands back something that tests
        // true when it objects. The last argument 0 goes with an entry that has no key yet.
        QVERIFY(!Students::checkStudent(db(), e, 0));
        QVERIFY(Students::addStudent(db(), e) > 0);
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Student")), 40);

    // S02's Tuition concession of 10 per cent, in the concession window.
    Msg::ScriptGuard g;
    auto *conc = openFeeWindow<frmFeesConcession>(QStringLiteral("frmFeesConcession"));
    WindowDriver::click(conc->cmdAdd);
    typeInto(conc->txtRegnNo, QStringLiteral("S02"));
    QTest::keyClick(conc->txtRegnNo, Qt::Key_Return);
    // The fee name is in the third column of the list. The row is looked up by name, so the test
    // does not depend on the order of the heads, and Return on the row loads it into the boxes.
    QTreeWidgetItem *tuition = nullptr;
    for (int i = 0; i < conc->lv1->topLevelItemCount(); ++i)
        if (conc->lv1->topLevelItem(i)->text(2) == QLatin1String("Tuition"))
            tuition = conc->lv1->topLevelItem(i);
    QVERIFY(tuition);
    conc->lv1->setCurrentItem(tuition);
    QTest::keyClick(conc->lv1, Qt::Key_Return);
    QCOMPARE(conc->txtFeesValue->text(), QStringLiteral("1000"));
    // The rate typed has to give the amount at once: 10 per cent of 1000 is 100.00, and the 900
    // left is checked in the stored row below.
    typeInto(conc->txtConcessionRate, QStringLiteral("10"));
    QCOMPARE(conc->txtConcessionAmt->text(), QStringLiteral("100.00"));
    typeInto(conc->txtReason, QStringLiteral("Staff ward"));
    WindowDriver::click(conc->cmdAdd);
    QCOMPARE(g.last().text, QStringLiteral("Fees Concession has been Saved Successfully"));
    conc->close();
    const Row c = *db().first(QStringLiteral("SELECT * FROM FeesConcession"));
    QCOMPARE(c.amount(QStringLiteral("ConcessionAmt")), 100.0);
    QCOMPARE(c.amount(QStringLiteral("ActualValue")), 900.0);
    QCOMPARE(c.text(QStringLiteral("RegnNo")), QStringLiteral("S02"));
}

// Takes one receipt through the window, compares the window's figures with those of the list and
// then the stored row with both. The key of the new row is written back into t, so t has to be the
// element of the list and not a copy.
void TestSchoolYear::takeReceipt(Taken &t)
{
    frmFeesTransaction w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    Msg::ScriptGuard g;
    // The answers are used up in the order given: first the message after saving, then the
    // question about the slip. A box more or fewer shows up in the count of two checked after the
    // save.
    g.answer(QMessageBox::Ok);   // "New Fees has been Added."
    g.answer(QMessageBox::No);   // no slip
    // Starts a new receipt; the same call further down saves it. The date is set before the
    // student is looked up.
    w.cmdAdd_Click();
    w.dtpDate->setDate(t.date);
    w.txtRegnNo->setText(t.regn);
    w.txtRegnNo->setFocus();
    QTest::keyClick(w.txtRegnNo, Qt::Key_Return);
    settle();
    QVERIFY2(!w.txtStudentID->text().isEmpty(), qPrintable(t.regn));
    // The months still due come first: those are the ones the clerk ticks.
    QVERIFY(w.lv2->topLevelItemCount() >= t.months.size());
    for (int i = 0; i < t.months.size(); ++i) {
        // The tick goes by position, so the fee month in the second column is compared first. This
        // also checks that months paid on an earlier receipt have gone: S01's second receipt has
        // to begin with May.
        QCOMPARE(w.lv2->topLevelItem(i)->text(1).toInt(), t.months[i]);
        w.lv2->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    // OK works out the totals from the ticked months. The total fees are shown with two decimals
    // and the concession and net as plain numbers, hence the two ways of comparing.
    w.cmdOK_Click();
    QCOMPARE(w.txtTotalFees->text(), money(t.total()));
    QCOMPARE(w.txtConcessionAmt->text(), QString::number(t.concession()));
    // Late fees are typed and confirmed with Return after the months are totalled, and the net
    // then has to include them: 1300 + 50 = 1350 for S01 in May.
    if (t.late) {
        w.txtLateFees->setFocus();
        QTest::keyClicks(w.txtLateFees, QString::number(t.late));
        QTest::keyClick(w.txtLateFees, Qt::Key_Return);
        settle();
    }
    QCOMPARE(w.txtNetFees->text(), QString::number(t.net()));
    // Left alone for a full payment, so the amount the window proposes is what gets saved, and the
    // check of ReceiptAmt below shows that it equals the net.
    if (t.received >= 0)
        w.txtReceiptAmt->setText(QString::number(t.received));
    // The highest key before saving, 0 when there is no receipt yet. A higher one afterwards
    // proves that a row was added, so the row read next is this receipt and not an older one.
    const qint64 before = scalar(QStringLiteral("SELECT COALESCE(MAX(VoucherID), 0) FROM FeesVoucher"));
    w.cmdAdd_Click();
    QCOMPARE(g.shown().size(), 2);
    QCOMPARE(g.shown().first().text, QStringLiteral("New Fees has been Added."));
    t.voucherId = scalar(QStringLiteral("SELECT MAX(VoucherID) FROM FeesVoucher"));
    QVERIFY(t.voucherId > before);
    const Row v = *db().first(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {t.voucherId});
    QCOMPARE(v.amount(QStringLiteral("NetFees")), double(t.net()));
    QCOMPARE(v.amount(QStringLiteral("ReceiptAmt")), double(t.paid()));
    QCOMPARE(v.amount(QStringLiteral("BalAmt")), double(t.net() - t.paid()));
    QCOMPARE(v.value(QStringLiteral("Date")).toDate(), t.date);
}

void TestSchoolYear::takeReceipts()
{
    // date, student, fee months, late fees, received
    taken = {
        {QDate(2024, 4, 5), QStringLiteral("S01"), {4}},
        {QDate(2024, 4, 6), QStringLiteral("S02"), {4, 5}},                 // the concession, both months
        {QDate(2024, 4, 8), QStringLiteral("S21"), {4}, 0, 1000},           // partly paid: 700 left
        {QDate(2024, 4, 10), QStringLiteral("S22"), {4, 5, 6}},             // changed below to two months
        {QDate(2024, 5, 12), QStringLiteral("S01"), {5}, 50},               // late fees
        {QDate(2024, 5, 15), QStringLiteral("S11"), {4, 5}},
        {QDate(2024, 6, 3), QStringLiteral("S23"), {4}},
        {QDate(2024, 6, 20), QStringLiteral("S12"), {4}},                   // deleted below
        {QDate(2024, 7, 2), QStringLiteral("S03"), {4, 5, 6, 7}},
    };
    // The clerk's own sums of three of them, against the plans.
    QCOMPARE(taken[0].total(), 1800);
    QCOMPARE(taken[1].net(), 2900);
    QCOMPARE(taken[8].total(), 5700);
    for (Taken &t : taken) {
        // QVERIFY and QCOMPARE leave only the function they stand in. The loop therefore asks
        // whether the step has failed and stops, so that later receipts are not taken on a broken
        // state.
        takeReceipt(t);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), taken.size());
}

void TestSchoolYear::miscellaneousReceipt()
{
    frmMiscFeesReceipt m;
    m.show();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m, TestSupport::kWindowWaitMs));
    Msg::ScriptGuard g;
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::No);
    m.cmdAdd_Click();
    m.dtpDate->setDate(QDate(2024, 7, 10));
    m.txtRegnNo->setText(QStringLiteral("S30"));
    m.txtRegnNo->setFocus();
    QTest::keyClick(m.txtRegnNo, Qt::Key_Return);
    settle();
    // An open combo box popup takes the mouse and the keys, so it is hidden before the next input.
    // The same is done again after the item has been added.
    m.cboFeesName->hidePopup();
    QVERIFY(!m.txtStudentID->text().isEmpty());
    m.cboFeesName->setCurrentIndex(m.cboFeesName->findText(QStringLiteral("Sports")));
    QVERIFY(m.cboFeesName->currentIndex() >= 0);
    m.txtAmount->setText(QStringLiteral("250"));
    QTest::mouseClick(m.cmdAddItem, Qt::LeftButton);
    settle();
    m.cboFeesName->hidePopup();
    QCOMPARE(m.lv1->topLevelItemCount(), 1);
    QCOMPARE(m.txtNetFees->text(), QStringLiteral("250"));
    m.cmdAdd_Click();
    QCOMPARE(g.shown().value(0).text, QStringLiteral("New Fees has been Added."));
    // With no amount received given, the receipt counts as paid in full, 250. It has no fee
    // months, so it earns no concession and does not mark a month as paid in the dues.
    Taken t{QDate(2024, 7, 10), QStringLiteral("S30")};
    t.miscLines = {{QStringLiteral("Sports"), 0, 250}};
    t.voucherId = scalar(QStringLiteral("SELECT MAX(VoucherID) FROM FeesVoucher"));
    // The stored receipt is marked "Misc" in OT1, which sets it apart from the receipts taken by
    // month.
    QCOMPARE(db().scalar(QStringLiteral("SELECT OT1 FROM FeesVoucher WHERE VoucherID = ?"), {t.voucherId}).toString(), QStringLiteral("Misc"));
    // Appended after the nine monthly receipts, which makes it receipt number 10.
    taken << t;
}

// S22's receipt is changed to April and May only; S12's receipt is deleted.
void TestSchoolYear::changeAndDeleteReceipts()
{
    // Both are references into the list: the fourth receipt, S22's, and the eighth, S12's. Nothing
    // may be appended to the list while they are in use, since it could move its elements.
    Taken &change = taken[3];
    Taken &gone = taken[7];
    {
        frmFeesTransactionModify w;
        w.openRecord({RecordRequest::Kind::Receipt, change.voucherId});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        Msg::ScriptGuard g;
        QTreeWidgetItem *june = nullptr;
        for (int i = 0; i < w.lv2->topLevelItemCount(); ++i)
            if (w.lv2->topLevelItem(i)->text(0) == QLatin1String("Jun"))
                june = w.lv2->topLevelItem(i);
        QVERIFY(june);
        // June has to be ticked when the receipt opens, which shows that the stored months were
        // loaded. Unticking it and pressing OK takes 1200 off: 4100 becomes 2900.
        QCOMPARE(june->checkState(0), Qt::Checked);
        june->setCheckState(0, Qt::Unchecked);
        w.cmdOK_Click();
        QCOMPARE(w.txtTotalFees->text(), money(2900));
        QCOMPARE(w.txtReceiptAmt->text(), QStringLiteral("2900"));
        w.cmdUpdate_Click();
        QCOMPARE(g.last().text, QStringLiteral("Fees Updated"));
    }
    // The list follows the stored receipt here. Its total and payment come from the months, so the
    // later reports expect 2900 for S22, and June and July become unpaid months of his.
    change.months = {4, 5};
    QCOMPARE(change.total(), 2900);
    QCOMPARE(amount(QStringLiteral("SELECT ReceiptAmt FROM FeesVoucher WHERE VoucherID = ?"), {change.voucherId}), 2900.0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ? AND Month = 'Jun'"), {change.voucherId}), 0);
    {
        frmFeesTransactionModify w;
        w.openRecord({RecordRequest::Kind::Receipt, gone.voucherId});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        Msg::ScriptGuard g;
        // Yes confirms the deletion and Ok closes the message that follows it.
        g.answer(QMessageBox::Yes);
        g.answer(QMessageBox::Ok);
        w.cmdDelete_Click();
        QCOMPARE(g.last().text, QStringLiteral("Fees Transaction Deleted"));
    }
    gone.deleted = true;
    // Both the receipt and its lines have to be gone, as rows left in FeesTransaction would belong
    // to no receipt.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {gone.voucherId}), 0);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ?"), {gone.voucherId}), 0);
    for (const Taken &t : taken)
        if (!t.deleted)
            QCOMPARE(db().scalar(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = ?"), {t.voucherId}).toString(), receiptNo(t));
    // The stored receipts agree with the figures worked out by hand.
    QCOMPARE(amount(QStringLiteral("SELECT SUM(ReceiptAmt) FROM FeesVoucher")), double(collected()));
}

namespace {
// A button of a window pressed with the mouse.
void press(QWidget &w, const char *button) { QTest::mouseClick(w.findChild<QWidget *>(QString::fromLatin1(button)), Qt::LeftButton); }

// The period of a report window set to the whole session.
void wholeYear(QWidget &w)
{
    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(QDate(2024, 4, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(QDate(2025, 3, 31));
}

// A report window of the year: the period set to the whole session, then OK with the mouse.
void listTheYear(QWidget &w)
{
    wholeYear(w);
    press(w, "cmdOK");
}

// Print pressed in a report window that has listed its rows: no box may have been shown, and the
// text of the PDF of the rows printed (`kind`) must hold each of `holds` (the heading first). The
// text is returned for the report's other checks; a failed check has failed the test.
QString printReport(QWidget &w, const Msg::ScriptGuard &boxes, ReportKind kind, const QStringList &holds)
{
    // Shows and checks one printed report. QTest::qFail is called directly because QVERIFY returns
    // without a value, which does not compile in a function that returns text. The caller has to
    // test currentTestFailed() before it goes on.
    press(w, "cmdPrint");
    const QString text = pdfText(kind);
    if (!boxes.shown().isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("a box was shown: ") + boxes.last().text), __FILE__, __LINE__);
        return text;
    }
    for (const QString &h : holds)
        if (!text.contains(h)) {
            QTest::qFail(qPrintable(h + QStringLiteral("\nis not in\n") + text), __FILE__, __LINE__);
            // Stops at the first text not found; the whole page is already in the message.
            break;
        }
    return text;
}

// Print pressed in a report window that exports a spreadsheet: no box may have been shown, and
// the program opened one workbook, read back here. A failed check has failed the test.
XlsxReadBack::Workbook exportReport(QWidget &w, const Msg::ScriptGuard &boxes, QStringList &opened)
{
    // Emptied so that the count below is that of this export alone, whatever earlier reports have
    // opened.
    opened.clear();
    press(w, "cmdPrint");
    if (!boxes.shown().isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("a box was shown: ") + boxes.last().text), __FILE__, __LINE__);
    else if (opened.size() != 1)
        QTest::qFail(qPrintable(QStringLiteral("%1 spreadsheets were opened").arg(opened.size())), __FILE__, __LINE__);
    else if (XlsxReadBack::Workbook wb = XlsxReadBack::read(opened.first()); !wb.ok)
        QTest::qFail(qPrintable(QStringLiteral("unreadable: ") + opened.first()), __FILE__, __LINE__);
    else
        return wb;
    return {};
}
} // namespace

void TestSchoolYear::feesRegister()
{
    Msg::ScriptGuard boxes;
    frmFeesRegister w;
    w.show();
    listTheYear(w);
    // The totals row: receipts kept, fees, late fees, concession, net, received, balance.
    const QString totals = QStringLiteral("Totals (%1 receipts) %2 %3 %4 %5 %6 %7")
                               .arg(sumOf([](const Taken &) { return 1; }))
                               .arg(money(sumOf([](const Taken &t) { return t.total(); })), money(sumOf([](const Taken &t) { return t.late; })),
                                    money(sumOf([](const Taken &t) { return t.concession(); })),
                                    money(sumOf([](const Taken &t) { return t.net(); })), money(collected()),
                                    money(sumOf([](const Taken &t) { return t.net() - t.paid(); })));
    const QString text = printReport(w, boxes, rptFeesRegister, {QStringLiteral("FEES REGISTER FROM 01-04-2024 TO 31-03-2025"), totals});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(collected(), 20100);   // worked out on paper
    for (const Taken &t : taken)
        QCOMPARE(text.contains(QStringLiteral("Pupil %1").arg(t.regn.mid(1))), !t.deleted);
}

void TestSchoolYear::monthlySummary()
{
    Msg::ScriptGuard boxes;
    frmFeesMonthlySummary w;
    w.show();
    listTheYear(w);
    // One row per fee head, Jan to Dec by the month the fee is for; transport and the miscellaneous
    // line (no month) fall in no cell.
    auto row = [&](const QString &lead, const QStringList &heads) {
        QString r = lead;
        qint64 sum = 0;
        // Thirteen amounts follow the name, twelve months and the sum. Tuition has 7600, 5200,
        // 1000 and 1000 from April to July and 14800 at the end; Sports is 0.00 throughout,
        // because its line has month 0.
        for (int m = 1; m <= 12; ++m) {
            qint64 cell = 0;
            for (const QString &h : heads)
                cell += linesOf(h, m);
            sum += cell;
            r += QLatin1Char(' ') + money(cell);
        }
        return r + QLatin1Char(' ') + money(sum);
    };
    const QStringList heads{QStringLiteral("Annual"), QStringLiteral("Sports"), QStringLiteral("Tuition")};
    QStringList holds{QStringLiteral("FEES MONTHLY SUMMARY")};
    for (const QString &h : heads)
        holds << row(h, {h});
    holds << row(QStringLiteral("Totals"), heads);
    printReport(w, boxes, rptFeesMonthlySummary, holds);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(linesOf(QStringLiteral("Tuition"), 4), 7600);   // a figure worked out on paper
}

void TestSchoolYear::balanceAndDefaulters()
{
    Msg::ScriptGuard boxes;
    frmBalanceFeesReport w;
    w.show();
    press(w, "cmdOK");
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
    // The balances brought forward: what each student's receipts left unpaid (S21: 1700 less 1000).
    QStringList holds;
    qint64 total = 0;
    for (const Taken &t : taken) {
        // A receipt paid in full leaves nothing to list, so S21 alone passes this test, with the
        // line "Pupil 21 Parent 21 II A S21 1 700.00".
        if (t.deleted || t.net() == t.paid())
            continue;
        const int n = pupil(t.regn);
        const QString line = QStringLiteral("Pupil %1 Parent %2 %3 A %4 %5 %6")
                                 .arg(t.regn.mid(1), QString::number(n), classOne(t.regn) ? QStringLiteral("I") : QStringLiteral("II"), t.regn,
                                      QString::number(n <= 20 ? n : n - 20), money(t.net() - t.paid()));
        holds << line;
        total += t.net() - t.paid();
    }
    QCOMPARE(total, 700);
    holds << QStringLiteral("Balance Amt. ") + money(total);
    const QString text = printReport(w, boxes, rptBalanceFeesReport, holds);
    if (QTest::currentTestFailed())
        return;
    // Counting the names shows that no other student is listed, which looking for the expected
    // line could not.
    QCOMPARE(text.count(QStringLiteral("Pupil ")), 1);
}

void TestSchoolYear::yearlyReceivable()
{
    Msg::ScriptGuard boxes;
    frmFeesReceivable w;
    w.show();
    for (const auto &[combo, text] : {std::pair{"cboClassName", "I"}, {"cboCategoryName", "General"}}) {
        auto *c = w.findChild<QComboBox *>(QString::fromLatin1(combo));
        c->setCurrentIndex(c->findText(QString::fromLatin1(text)));
    }
    press(w, "cmdOK");
    // Class I: a year of fees from the plans (12 months of Tuition and of the route, Annual once),
    // less the concessions given and the amounts received on the student's receipts.
    auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    QStringList rows, expected;
    for (int i = 0; i < lv1->model()->rowCount(); ++i) {
        QStringList cells;
        // Column 0 is left out; the comparison starts with the registration number. The total line
        // has no number or name, so it begins with two empty cells.
        for (int c = 1; c < lv1->model()->columnCount(); ++c)
            cells << lv1->model()->index(i, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    qint64 sums[4] = {};
    for (int n = 1; n <= 20; ++n) {
        const QString regn = QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'));
        // A year costs 12000 + 500 + 3600 = 16100 on the route and 12500 without it. For S01, who
        // paid 1800 and 1350, the row shows 16100, 0, 3150 and 12950.
        const qint64 year = 12 * 1000 + 500 + (n <= 10 ? 12 * 300 : 0);
        qint64 concession = 0, received = 0;
        for (const Taken &t : taken)
            if (!t.deleted && t.regn == regn) {
                concession += t.concession();
                received += t.paid();
            }
        const qint64 v[4] = {year, concession, received, year - concession - received};
        QStringList cells{regn, QStringLiteral("Pupil %1").arg(regn.mid(1)), QStringLiteral("Parent %1").arg(n)};
        for (int i = 0; i < 4; ++i) {
            cells << QString::number(v[i]);
            sums[i] += v[i];
        }
        expected << cells.join(QLatin1Char('|'));
    }
    // Student rows hold plain numbers and the totals row has two decimals. The order of the rows
    // counts too, because the two lists are compared item by item.
    expected << QStringLiteral("||     Totals|%1|%2|%3|%4").arg(money(sums[0]), money(sums[1]), money(sums[2]), money(sums[3]));
    QCOMPARE(rows, expected);
    // The spreadsheet of the list, read back.
    const XlsxReadBack::Workbook wb = exportReport(w, boxes, opened);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(wb.cellText(QStringLiteral("C1")), QStringLiteral("FEES RECEIVABLE REPORT FOR THE CLASS : I "));
    // The place of the total is not fixed in the test, so columns A to J are searched for the
    // balance, 271550. The list of cells found only has to be non-empty.
    QStringList last;
    for (int r = 1; r <= wb.lastRow(); ++r)
        for (char c = 'A'; c <= 'J'; ++c)
            if (wb.cellText(QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(r)) == QString::number(sums[3]))
                last << QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(r);
    QVERIFY2(!last.isEmpty(), "the total balance is in the sheet");
}

// The home dashboard's daily summary over the whole year.
void TestSchoolYear::homeDashboard()
{
    Msg::ScriptGuard boxes;
    frmHome w;
    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(QDate(2024, 4, 1));
    // On this window the end of the period is the box dtpDayBook, so wholeYear(), which sets
    // dtpToDate, cannot be used here.
    w.findChild<QDateEdit *>(QStringLiteral("dtpDayBook"))->setDate(QDate(2025, 3, 31));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    const qint64 fees = sumOf([](const Taken &t) { return t.total(); });
    const qint64 net = sumOf([](const Taken &t) { return t.net(); });
    QStringList lines{QStringLiteral("Total Fees ") + money(fees),
                      QStringLiteral("Late Fees Collected ") + money(sumOf([](const Taken &t) { return t.late; })),
                      QStringLiteral("Concession Given ") + money(sumOf([](const Taken &t) { return t.concession(); })),
                      QStringLiteral("Net Fees Due ") + money(net), QStringLiteral("Total Receipts ") + money(collected()),
                      QStringLiteral("Balances Left ") + money(net - collected()),
                      QStringLiteral("Total Receipts In Cash ") + money(collected())};
    // By head, by the month the fee is for (transport included), by class (net fees).
    for (const auto &[head, shown] : {std::pair{"Annual", "Annual"}, {"Sports", "Sports"}, {"Transport", "Transport Fees"}, {"Tuition", "Tuition"}})
        lines << QString::fromLatin1(shown) + QLatin1Char(' ') + money(linesOf(QString::fromLatin1(head)));
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // April to July are the fee months the receipts cover: 12000, 6100, 1300 and 1300. Together
    // they are 20700; the 250 for Sports has no month and makes up the difference to the total
    // fees of 20950.
    for (int m = 4; m <= 7; ++m) {
        qint64 sum = 0;
        for (const char *h : {"Annual", "Sports", "Transport", "Tuition"})
            sum += linesOf(QString::fromLatin1(h), m);
        lines << QString::fromLatin1(names[m - 1]) + QLatin1Char(' ') + money(sum);
    }
    for (int c : {1, 2})
        lines << QString::fromLatin1(c == 1 ? "I " : "II ") +
                     money(sumOf([&](const Taken &t) { return (c == 1) == classOne(t.regn) ? t.net() : 0; }));
    // Each a whole line.
    QStringList holds{QStringLiteral("DAILY SUMMARY REPORT FROM 01-04-2024 TO 31-03-2025")};
    // The line end makes the amount the last thing on its line, so a line that goes on after the
    // expected figure does not match.
    for (const QString &l : lines)
        holds << l + QLatin1Char('\n');
    printReport(w, boxes, rptDailySummary, holds);
}

void TestSchoolYear::feesSummary()
{
    Msg::ScriptGuard boxes;
    frmFeesSummary w;
    w.show();
    listTheYear(w);
    QStringList holds{QStringLiteral("Particulars Annual Sports Tuition Transport Late Fees Total Concession Net Fees Rec. Fees")};
    // One row per class: the heads and transport from the lines, the rest from the receipts.
    for (int c : {1, 2}) {
        QString row = c == 1 ? QStringLiteral("I") : QStringLiteral("II");
        for (const char *h : {"Annual", "Sports", "Tuition", "Transport"})
            row += QLatin1Char(' ') + money(linesOf(QString::fromLatin1(h), 0, c));
        auto of = [&](auto f) { return money(sumOf([&](const Taken &t) { return (c == 1) == classOne(t.regn) ? f(t) : 0; })); };
        row += QStringLiteral(" %1 %2 %3 %4 %5")
                   .arg(of([](const Taken &t) { return t.late; }), of([](const Taken &t) { return t.total() + t.late; }),
                        of([](const Taken &t) { return t.concession(); }), of([](const Taken &t) { return t.net(); }),
                        of([](const Taken &t) { return t.paid(); }));
        holds << row;
    }
    printReport(w, boxes, rptFeesSummary, holds);
}

void TestSchoolYear::feesCard()
{
    Msg::ScriptGuard boxes;
    frmFeesCard w;
    w.show();
    // Here the period is set without pressing OK, because the student has to be looked up first.
    // Return in the number box does that, and the name shown is checked before the card is listed.
    wholeYear(w);
    auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    regn->setText(QStringLiteral("S01"));
    regn->setFocus();
    QTest::keyClick(regn, Qt::Key_Return);
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtStudent1"))->text().trimmed(), QStringLiteral("Pupil 01"));
    press(w, "cmdOK");
    QStringList holds{QStringLiteral("FEES CARD OF : Pupil 01 S/O SH. Parent 1 CLASS : I REGN. No. S01")};
    // The month grid: S01's lines per head and fee month; then each of S01's receipts and their total.
    qint64 all = 0;
    std::array<qint64, 12> monthTotals{};
    for (const auto &[head, shown] : {std::pair{"Annual", "Annual"}, {"Sports", "Sports"}, {"Tuition", "Tuition"}, {"Transport", "Transport Fees"}}) {
        QString row = QString::fromLatin1(shown);
        qint64 sum = 0;
        for (int m = 1; m <= 12; ++m) {
            qint64 cell = 0;
            for (const Taken &t : taken)
                if (!t.deleted && t.regn == QLatin1String("S01"))
                    for (const Line &l : t.lines())
                        if (l.head == QLatin1String(head) && l.month == m)
                            cell += l.value;
            row += QLatin1Char(' ') + money(cell);
            sum += cell;
            monthTotals[m - 1] += cell;
        }
        all += sum;
        row += QLatin1Char(' ') + money(sum);
        holds << row;
    }
    QString totals = QStringLiteral("Totals");
    for (qint64 v : monthTotals)
        totals += QLatin1Char(' ') + money(v);
    holds << totals + QLatin1Char(' ') + money(all);
    qint64 received = 0;
    for (const Taken &t : taken) {
        if (t.deleted || t.regn != QLatin1String("S01"))
            continue;
        // The first of S01's two lines reads "05-04-2024 1 Apr 0.00 1800.00 0.00 0.00 1800.00
        // 1800.00 0.00". The month is chosen between "Apr" and "May" alone, which fits these two
        // single-month receipts; another receipt for S01 would need more here.
        const QString line = QStringLiteral("%1 %2 %3 0.00 %4 %5 %6 %7 %8 %9")
                                 .arg(t.date.toString(QStringLiteral("dd-MM-yyyy")),
                                      db().scalar(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = ?"), {t.voucherId}).toString(),
                                      QString::fromLatin1(t.months.size() == 1 && t.months[0] == 4 ? "Apr" : "May"), money(t.total()),
                                      money(t.late), money(t.concession()), money(t.net()), money(t.paid()), money(t.net() - t.paid()));
        holds << line;
        received += t.paid();
    }
    holds << QStringLiteral("Totals ") + money(received);
    printReport(w, boxes, rptFeesCard, holds);
}

void TestSchoolYear::defaulters()
{
    Msg::ScriptGuard boxes;
    frmDefaultersList w;
    w.show();
    // Both lists are searched for class names and month names together. A text that occurs in one
    // list does no harm in the other, so a single set of names serves both.
    for (const char *name : {"lv3", "lv2"}) {
        auto *list = w.findChild<QTreeWidget *>(QString::fromLatin1(name));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString t = list->topLevelItem(i)->text(0);
            if (QStringList{"I", "II", "Apr", "May", "Jun", "Jul"}.contains(t))
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        }
    }
    press(w, "cmdOK");
    const XlsxReadBack::Workbook wb = exportReport(w, boxes, opened);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(wb.cellText(QStringLiteral("J3")), QStringLiteral("Pending Amt"));
    // Worked out from the plans and the months the receipts kept cover: per student, the months of
    // April to July without a receipt line and what they come to.
    QMap<QString, QString> expected;
    qint64 total = 0;
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int n = 1; n <= 40; ++n) {
        const QString regn = QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'));
        QStringList months;
        qint64 pending = 0;
        for (int m = 4; m <= 7; ++m) {
            bool paid = false;
            for (const Taken &t : taken)
                paid = paid || (!t.deleted && t.regn == regn && t.months.contains(m));
            if (paid)
                continue;
            months << QString::fromLatin1(names[m - 1]);
            ++unpaidMonths;
            // S02's Tuition is counted at 900 after his concession. S12 owes 4 x 1000 + 500 = 4500
            // for the four months, and S01, who has paid April and May, 2 x 1300 = 2600.
            pending += (n == 2 ? 900 : n <= 20 ? 1000 : 1200) + (m == 4 ? 500 : 0) + (n <= 10 ? 300 : 0);
        }
        if (pending > 0)
            expected.insert(regn, months.join(QStringLiteral(", ")) + QLatin1Char('|') + QString::number(pending));
        total += pending;
    }
    QMap<QString, QString> listed;
    const int last = wb.lastRow();
    // Student rows run from row 4 to the one before the last, which holds the total. Column A has
    // the months, B the registration number and J the amount; S01 reads "Jun, Jul|2600". The maps
    // compare by number, so the order of the rows is not checked.
    for (int r = 4; r < last; ++r)
        listed.insert(wb.cellText(QStringLiteral("B%1").arg(r)),
                      wb.cellText(QStringLiteral("A%1").arg(r)) + QLatin1Char('|') + wb.cellText(QStringLiteral("J%1").arg(r)));
    QCOMPARE(listed, expected);
    QVERIFY(!listed.contains(QStringLiteral("S03")));   // paid April to July
    QCOMPARE(wb.cellText(QStringLiteral("J%1").arg(last)), QString::number(total));
    unpaidTotal = total;
}

// The receipt book, the day book (and its spreadsheet), the date-wise summary and the fee structure.
void TestSchoolYear::registers()
{
    Msg::ScriptGuard boxes;
    {
        frmReceiptBook w;
        w.show();
        listTheYear(w);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("20,100.00"));
        const QString text = printReport(w, boxes, rptReceiptBook, {QStringLiteral("Total (9 receipts) ") + money(collected())});
        if (QTest::currentTestFailed())
            return;
        for (const Taken &t : taken) {
            const int n = pupil(t.regn);
            const QString line = QStringLiteral("%1 %2 Pupil %3 Parent %4 %5 A %6 %7 %8")
                                     .arg(t.date.toString(QStringLiteral("dd-MM-yyyy")), receiptNo(t), t.regn.mid(1), QString::number(n),
                                          classOne(t.regn) ? QStringLiteral("I") : QStringLiteral("II"), t.regn,
                                          QString::number(n <= 20 ? n : n - 20), money(t.paid()));
            // One test for both cases: the line of a receipt kept has to be there and the line of
            // the deleted one must be missing. For S21 it is "08-04-2024 3 Pupil 21 Parent 21 II A
            // S21 1 1000.00".
            QVERIFY2(text.contains(line) != t.deleted, qPrintable(line + QLatin1Char('\n') + text));
        }
    }
    {
        frmFeesDayBook w;
        w.show();
        wholeYear(w);
        w.findChild<QCheckBox *>(QStringLiteral("chkStudentDetails"))->setChecked(false);
        press(w, "cmdOK");
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("20,100.00"));
        // The spreadsheet read back: one row per receipt kept, with its amounts and its heads.
        const XlsxReadBack::Workbook wb = exportReport(w, boxes, opened);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(wb.cellText(QStringLiteral("H3")), QStringLiteral("Annual"));
        QCOMPARE(wb.cellText(QStringLiteral("K3")), QStringLiteral("Transport"));
        QStringList rows, expected;
        for (int r = 4; r <= wb.lastRow(); ++r) {
            QStringList cells;
            // Columns A to K are the receipt number, six amounts and the four heads in the order
            // of the array below. S21's row reads "3|1700|0|0|1700|1000|700|500|0|1200|0".
            for (char c = 'A'; c <= 'K'; ++c)
                cells << wb.cellText(QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(r));
            rows << cells.join(QLatin1Char('|'));
        }
        std::array<qint64, 10> sums{};
        for (const Taken &t : taken) {
            if (t.deleted)
                continue;
            const std::array<qint64, 10> v{t.total(), t.late, t.concession(), t.net(), t.paid(), t.net() - t.paid(),
                                           linesOfReceipt(t, QStringLiteral("Annual")), linesOfReceipt(t, QStringLiteral("Sports")),
                                           linesOfReceipt(t, QStringLiteral("Tuition")), linesOfReceipt(t, QStringLiteral("Transport"))};
            QStringList cells{receiptNo(t)};
            for (int i = 0; i < 10; ++i) {
                cells << QString::number(v[i]);
                sums[i] += v[i];
            }
            expected << cells.join(QLatin1Char('|'));
        }
        QStringList total{QStringLiteral("Total:")};
        for (qint64 v : sums)
            total << QString::number(v);
        expected << total.join(QLatin1Char('|'));
        QCOMPARE(rows, expected);
    }
    {
        frmFeesSummaryDateWise w;
        w.show();
        wholeYear(w);
        // The search box limits the heads that become columns. The totals of this report then
        // cover the chosen heads and not the whole receipts, so they cannot be taken from
        // Taken::total().
        QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch")), QStringLiteral("t"));
        // The heads beginning with "t": Tuition and transport, by receipt date; every day listed.
        QStringList holds{QStringLiteral("Particulars Tuition Transport Late Fees Total Concession Net Fees")};
        // The deleted receipt is not skipped here: its date has to be listed with zeros, as each
        // day of the period gets a row. S02's day shows 2000 and 600, a sum of 2600, a concession
        // of 200 and a net of 2400, because Annual is left out.
        for (const Taken &t : taken) {
            qint64 tuition = 0, transport = 0, late = 0, concession = 0;
            for (const Taken &o : taken)
                if (!o.deleted && o.date == t.date) {
                    tuition += linesOfReceipt(o, QStringLiteral("Tuition"));
                    transport += linesOfReceipt(o, QStringLiteral("Transport"));
                    late += o.late;
                    concession += o.concession();
                }
            const qint64 sum = tuition + transport + late;
            const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                     .arg(t.date.toString(QStringLiteral("dd-MM-yyyy")), money(tuition), money(transport), money(late),
                                          money(sum), money(concession), money(sum - concession));
            holds << line;
        }
        holds << QStringLiteral("31-03-2025 0.00");
        printReport(w, boxes, rptFeesSummary, holds);
        if (QTest::currentTestFailed())
            return;
    }
    {
        frmFeesStructure w;
        w.show();
        auto pick = [&](const char *combo, const char *text) {
            auto *c = w.findChild<QComboBox *>(QString::fromLatin1(combo));
            c->setCurrentIndex(c->findText(QString::fromLatin1(text)));
        };
        pick("cboClassName", "I");
        pick("cboCategoryName", "General");
        // The route is chosen as well, since the transport part of the year depends on it: 12000 +
        // 500 + 3600 = 16100.
        pick("cboRouteName", "Hill Route");
        press(w, "cmdOK");
        // A year of class I on the route: twelve months of Tuition and transport, Annual once.
        printReport(w, boxes, rptFeesStructure,
                    {QStringLiteral("FEES STRUCTURE FOR THE CLASS : I CATEGORY : General ROUTE : Hill Route"),
                     QStringLiteral("Totals ") + money(12 * 1000 + 500 + 12 * 300)});
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
}

// Items made through the function the item window calls; two issues on credit in the material
// issue window: S04 a Notebook set (5 at 40) and a Uniform (650), S05 two Uniforms.
void TestSchoolYear::materialsOnCredit()
{
    // The prices match those typed in the window below: 5 x 40 + 650 = 850 for S04 and 2 x 650 =
    // 1300 for S05.
    QVERIFY(Accounts::addItem(db(), QStringLiteral("Notebook"), 40) > 0);
    QVERIFY(Accounts::addItem(db(), QStringLiteral("Uniform"), 650) > 0);
    struct Issue {
        QDate date;
        QString regn;
        QVector<std::pair<QString, QString>> lines;   // item, quantity
        qint64 total;
    };
    const QVector<Issue> issues{{QDate(2024, 6, 10), QStringLiteral("S04"), {{QStringLiteral("Notebook"), QStringLiteral("5")}, {QStringLiteral("Uniform"), QStringLiteral("1")}}, 850},
                                {QDate(2024, 6, 11), QStringLiteral("S05"), {{QStringLiteral("Uniform"), QStringLiteral("2")}}, 1300}};
    frmSale1 w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    for (const Issue &i : issues) {
        Msg::ScriptGuard g;
        // Answers by the text of the box instead of by order, so the number of boxes shown while
        // saving does not matter. The bill is refused and the rest are confirmed.
        g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Ok; };
        // Starts a new issue; the same button saves it at the end of the loop. One window serves
        // both issues, so this also shows that it is ready again after a save.
        w.cmdNew_Click();
        w.dtpDate->setDate(i.date);
        w.cboTerms->setCurrentText(Accounts::kCredit);
        w.txtRegnNo->setText(i.regn);
        w.txtRegnNo->setFocus();
        QTest::keyClick(w.txtRegnNo, Qt::Key_Return);
        settle();
        for (const auto &[item, qty] : i.lines) {
            w.cboItemName->hidePopup();
            w.cboItemName->setCurrentIndex(w.cboItemName->findText(item));
            w.txtQty->setText(qty);
            // The price is cleared and typed key by key, so whatever the window put in for the
            // item is replaced and the box receives the edits of a user.
            w.txtPrice->clear();
            QTest::keyClicks(w.txtPrice, item == QLatin1String("Notebook") ? QStringLiteral("40") : QStringLiteral("650"));
            w.cmdAddItem_Click();
        }
        w.cboItemName->hidePopup();
        QCOMPARE(w.txtTotalAmount->text(), QString::number(i.total));
        w.cmdNew_Click();   // Save
        QVERIFY2(texts(g).contains(QStringLiteral("Material Transaction Saved")), qPrintable(texts(g).join(QLatin1Char('|'))));
        // The highest key is the issue just saved, as nothing else writes vouchers in between.
        const Row v = *db().first(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = (SELECT MAX(VoucherID) FROM Voucher)"));
        QCOMPARE(v.text(QStringLiteral("Terms")), Accounts::kCredit);
        QCOMPARE(v.value(QStringLiteral("Date")).toDate(), i.date);
        QCOMPARE(v.amount(QStringLiteral("TotalAmount")), double(i.total));
    }
    QCOMPARE(amount(QStringLiteral("SELECT SUM(Amount) FROM Tran WHERE VoucherID IN "
                                  "(SELECT VoucherID FROM Voucher WHERE TransactionType = 'Material' AND Terms = 'Credit')")), 2150.0);
}

// One receipt voucher for two students: S04 pays 500 of his 850, S05 all of his 1300.
void TestSchoolYear::combinedReceipt()
{
    frmCombinedPayment w;
    // Key 0 stands for no stored voucher: the window opens as a receipt voucher ready for a new
    // entry.
    w.openRecord({RecordRequest::Kind::ReceiptVoucher, 0});
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    w.findChild<QDateEdit *>(QStringLiteral("dtpDate"))->setDate(QDate(2024, 7, 15));
    Msg::ScriptGuard g;
    auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    for (const auto &[student, paid] : {std::pair{"S04", "500"}, {"S05", "1300"}}) {
        regn->setFocus();
        regn->clear();
        settle();
        QTest::keyClicks(regn, QString::fromLatin1(student));
        QTest::keyClick(regn, Qt::Key_Return);
        settle();
        // The amount goes to whatever has the focus, so this relies on the window moving the focus
        // to the amount box once Return has found the student. Each settle() lets that happen
        // before the next key.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(paid));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdAddItemDr")), Qt::LeftButton);
        settle();
    }
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDrAmount"))->text(), QStringLiteral("1800"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
    settle();
    // The whole list of messages is compared, so an extra box of any kind, such as a refused line,
    // fails the step.
    QCOMPARE(texts(g), QStringList{QStringLiteral("Receipt Transaction Saved")});
    QCOMPARE(amount(QStringLiteral("SELECT SUM(Amount) FROM Tran WHERE DC = 'C'")), 1800.0);
}

// The ledger of S04 and the balances as on the year's end agree with the issues and the receipt.
void TestSchoolYear::ledgerAndBalances()
{
    {
        Msg::ScriptGuard boxes;
        frmStudentLedger w;
        w.show();
        auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
        regn->setFocus();
        QTest::keyClicks(regn, QStringLiteral("S04"));
        QTest::keyClick(regn, Qt::Key_Return);
        settle();
        listTheYear(w);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtBalance"))->text(), QStringLiteral("350.00"));
        printReport(w, boxes, rptStudentLedger,
                    {QStringLiteral("STUDENT LEDGER FROM 01-04-2024 TO 31-03-2025"), QStringLiteral("10-06-2024"), QStringLiteral("850.00"),
                     QStringLiteral("15-07-2024"), QStringLiteral("500.00"), QStringLiteral("Balance 350.00")});
        if (QTest::currentTestFailed())
            return;
    }
    {
        Msg::ScriptGuard boxes;
        frmStudentBalances w;
        w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(QDate(2025, 3, 31));
        w.show();
        // Refill() is called directly after the date is set, so the list is worked out for 31
        // March 2025 whatever was listed when the window opened.
        w.Refill();
        auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
        QStringList rows;
        for (int i = 0; i < lv1->model()->rowCount(); ++i)
            rows << lv1->model()->index(i, 1).data().toString() + QLatin1Char(' ') + lv1->model()->index(i, 9).data().toString();
        QCOMPARE(rows, QStringList{QStringLiteral("S04 350.00")});   // S05 owes nothing
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtBalance"))->text(), QStringLiteral("350.00"));
        const QString text = printReport(w, boxes, rptStudentBalances,
                                         {QStringLiteral("OUTSTANDING RECEIVABLE REPORT AS ON 31-03-2025"), QStringLiteral("Pupil 04"),
                                          QStringLiteral("350.00")});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!text.contains(QStringLiteral("Pupil 05")));
    }
    // The receipt register holds the combined voucher's two lines; the material issue register
    // the three item lines of the two issues.
    {
        Msg::ScriptGuard boxes;
        frmPaymentRegister w;
        // The same window shows different registers; the record kind given here makes it the
        // receipt register, so it comes before the period and the filling.
        w.openRecord({RecordRequest::Kind::ReceiptRegister, 0});
        wholeYear(w);
        w.show();
        w.Refill();
        QCOMPARE(w.findChild<QTreeView *>(QStringLiteral("lv1"))->model()->rowCount(), 2);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("1,800.00"));
        printReport(w, boxes, rptPaymentRegister,
                    {QStringLiteral("RECEIPT REGISTER FROM 01-04-2024 TO 31-03-2025"), QStringLiteral("Pupil 04"), QStringLiteral("500.00"),
                     QStringLiteral("Pupil 05"), QStringLiteral("1300.00"), QStringLiteral("1800.00")});
        if (QTest::currentTestFailed())
            return;
    }
    {
        Msg::ScriptGuard boxes;
        frmSaleRegister w;
        wholeYear(w);
        w.show();
        w.Refill();
        QCOMPARE(w.findChild<QTreeView *>(QStringLiteral("lv1"))->model()->rowCount(), 3);
        // The quantities 5 + 1 + 2 make 8. The amount box may hold a thousands separator, so the
        // comma is removed before the text is read as a number.
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtQty"))->text().toDouble(), 8.0);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtSubTotal"))->text().remove(QLatin1Char(',')).toDouble(), 2150.0);
        printReport(w, boxes, rptSaleRegister,
                    {QStringLiteral("MATERIAL ISSUE REGISTER FROM 01-04-2024 TO 31-03-2025"),
                     QStringLiteral("10-06-2024 1 Credit S04 Pupil 04 Parent 4 I Notebook 5 40.00 200.00"),
                     QStringLiteral("Uniform 1 650.00 650.00"),
                     QStringLiteral("11-06-2024 2 Credit S05 Pupil 05 Parent 5 I Uniform 2 650.00 1,300.00"),
                     QStringLiteral("Totals 8 2,150.00")});
    }
}

namespace {
// Every table of a database, every row in key order, as text.
QStringList dump(Database &d)
{
    QStringList out;
    // Table names come from the database itself, so a table added to the schema is compared
    // without a change here. Sorting tables by name and rows by rowid makes two dumps of equal
    // data identical.
    for (const Row &t : d.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString name = t.text(QStringLiteral("name"));
        out << QStringLiteral("== ") + name;
        // The rows of the school's file itself (a print's rows are the connection's own, outside it).
        for (const Row &r : d.query(QStringLiteral("SELECT * FROM main.\"%1\" ORDER BY rowid").arg(name))) {
            QStringList cells;
            // NULL is written out as "<null>", so that a restore which turned it into an empty
            // text would show as a difference.
            for (int i = 0; i < r.size(); ++i)
                cells << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}
} // namespace

// Backup and restore through the functions the backup window calls: work done after the backup
// is undone and every table is as it was.
// The fees dues of April to July for every class: one row per student and unpaid month, and the
// same total as the defaulters list.
void TestSchoolYear::feesDues()
{
    // Needs the total left by defaulters(). Run on its own this step fails here, instead of
    // comparing against zero.
    QVERIFY(unpaidTotal > 0);
    Msg::ScriptGuard boxes;
    frmFeesDues w;
    w.show();
    auto *months = w.findChild<QTreeWidget *>(QStringLiteral("lv2"));
    for (int i = 0; i < months->topLevelItemCount(); ++i)
        if (QStringList{"Apr", "May", "Jun", "Jul"}.contains(months->topLevelItem(i)->text(0)))
            months->topLevelItem(i)->setCheckState(0, Qt::Checked);
    press(w, "cmdOK");
    auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    const QAbstractItemModel *shown = lv1->model();
    // One row per student and unpaid month, 146, and the totals row, whose last column holds
    // 187100.00. The same debts split by month must come to what the defaulters list adds up by
    // student.
    QCOMPARE(shown->rowCount(), unpaidMonths + 1);
    QCOMPARE(shown->index(shown->rowCount() - 1, shown->columnCount() - 1).data().toString(), money(unpaidTotal));
    const XlsxReadBack::Workbook wb = exportReport(w, boxes, opened);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(wb.cellText(QStringLiteral("C1")), QStringLiteral("FEES DUES REPORT FOR THE CLASS : <All Classes>   FOR THE MONTH OF Apr, May, Jun, Jul, "));
    bool found = false;
    // The last row is searched from A to M, so the check does not depend on how many columns the
    // sheet has before the total.
    for (char c = 'A'; c <= 'M'; ++c)
        found = found || wb.cellText(QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(wb.lastRow())) == QString::number(unpaidTotal);
    QVERIFY2(found, "the sheet's totals row holds the dues total");
}

// What April asks of each class: Annual and Tuition from the plans for every student (S02's Tuition
// less his concession), the route for the ten who travel.
void TestSchoolYear::demandRegister()
{
    Msg::ScriptGuard boxes;
    frmDemandRegister w;
    w.show();
    auto *month = w.findChild<QComboBox *>(QStringLiteral("cboMonth"));
    month->setCurrentIndex(month->findText(QStringLiteral("Apr")));
    press(w, "cmdOK");
    const QAbstractItemModel *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"))->model();
    // Each fee head is a column of its own, so the heads are found by header text. The route and
    // the total are taken from the end, as the last two columns.
    QHash<QString, int> col;
    for (int c = 0; c < lv1->columnCount(); ++c)
        col.insert(lv1->headerData(c, Qt::Horizontal).toString(), c);
    QVERIFY2(col.contains(QStringLiteral("Annual")) && col.contains(QStringLiteral("Tuition")), qPrintable(QStringList(col.keys()).join(',')));
    QStringList rows;
    for (int i = 0; i < lv1->rowCount(); ++i) {
        const auto text = [lv1, i](int c) { return lv1->index(i, c).data().toString(); };
        rows << QStringList{text(1), text(2), text(col[QStringLiteral("Annual")]), text(col[QStringLiteral("Tuition")]),
                            text(lv1->columnCount() - 2), text(lv1->columnCount() - 1)}
                    .join(QLatin1Char('|'));
    }
    const qint64 one[4] = {20 * 500, 20 * 1000 - 100, 10 * 300, 20 * 500 + 20 * 1000 - 100 + 10 * 300};
    const qint64 two[4] = {20 * 500, 20 * 1200, 0, 20 * 500 + 20 * 1200};
    auto row = [](const QString &cls, const qint64 v[4]) {
        QStringList cells{cls, QStringLiteral("A")};
        for (int i = 0; i < 4; ++i)
            cells << QString::number(v[i]);
        return cells.join(QLatin1Char('|'));
    };
    QVERIFY2(rows.contains(row(QStringLiteral("I"), one)), qPrintable(rows.join(QLatin1Char('\n'))));
    QVERIFY2(rows.contains(row(QStringLiteral("II"), two)), qPrintable(rows.join(QLatin1Char('\n'))));
    QVERIFY2(rows.last().endsWith(money(one[3] + two[3])), qPrintable(rows.last()));
    const XlsxReadBack::Workbook wb = exportReport(w, boxes, opened);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(wb.cellText(QStringLiteral("F1")), QStringLiteral("Apr"));
}

void TestSchoolYear::backupAndRestore()
{
    const QStringList before = dump(db());
    // Guards against an empty dump, which would make the comparison after the restore succeed
    // without comparing anything.
    QVERIFY(before.size() > 150);
    QTemporaryDir backups;
    const QString file = Companies::backupFileName(backups.path(), QStringLiteral("1"), QStringLiteral("Orchard Valley School"));
    clsHuffman h;
    Companies::backupCompany(folder, file, h);
    // One table is emptied and one column overwritten after the backup was made. The check that
    // the dump has changed proves there is something for the restore to undo.
    db().exec(QStringLiteral("DELETE FROM FeesTransaction"));
    db().exec(QStringLiteral("UPDATE Student SET ON1 = 999"));
    QVERIFY(dump(db()) != before);
    Companies::restoreCompany(file, folder, h);
    // The connection is opened again on the restored folder, so that the second dump and the steps
    // after it read the restored file.
    App::CompanyDatabase().open(App::companyDatabaseFile(folder));
    const QStringList after = dump(db());
    // The sizes are compared first, because the loop reads both lists by the same index. Comparing
    // line by line names the first row that differs.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after[i], before[i]);
}

// The next session: class I moves to II and II to III; every student comes along with his old
// balance as it stood on his register row; receipts stay behind.
void TestSchoolYear::nextSession()
{
    Companies::NewSession s;
    s.sourceFolder = folder;
    s.sessionName = QStringLiteral("2025-26");
    s.startDate = QDate(2025, 4, 1);
    s.endDate = QDate(2026, 3, 31);
    auto id = [&](const char *n) { return scalar(QStringLiteral("SELECT ClassID FROM Class WHERE ClassName = ?"), {QString::fromLatin1(n)}); };
    s.pairs = {{id("I"), QStringLiteral("I"), id("II"), QStringLiteral("II")}, {id("II"), QStringLiteral("II"), id("III"), QStringLiteral("III")}};
    // Class and balance are noted by registration number before the new session is made, because
    // that number identifies a student in both databases.
    QHash<QString, QString> classBefore;
    QHash<QString, double> onBefore;
    for (const Row &r : db().query(QStringLiteral("SELECT RegnNo, ClassName, ON1 FROM Student"))) {
        classBefore.insert(r.text(QStringLiteral("RegnNo")), r.text(QStringLiteral("ClassName")));
        onBefore.insert(r.text(QStringLiteral("RegnNo")), r.amount(QStringLiteral("ON1")));
    }
    const QStringList sourceBefore = dump(db());
    const Companies::MadeCompany made = Companies::createNewSession(s);
    QVERIFY(made.folder != folder);
    // The new school's own connection is closed before its database is opened again below for
    // reading.
    App::TargetCompanyDatabase().close();
    QCOMPARE(dump(db()), sourceBefore);   // the year that ended is only read

    CompanyFixture::Open next(made.folder);
    QCOMPARE(next.db.scalar(QStringLiteral("SELECT SessionName FROM Company")).toString(), QStringLiteral("2025-26"));
    QCOMPARE(next.db.scalar(QStringLiteral("SELECT StartDate FROM FinancialYear")).toString(), QStringLiteral("2025-04-01"));
    QCOMPARE(next.db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")).toInt(), 0);
    // The plans are carried over row for row in number, while the receipts checked above start
    // from none.
    QCOMPARE(next.db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesPlan")).toInt(), scalar(QStringLiteral("SELECT COUNT(*) FROM FeesPlan")));
    int moved = 0;
    for (const Row &r : next.db.query(QStringLiteral("SELECT RegnNo, ClassName, ON1 FROM Student"))) {
        const QString regn = r.text(QStringLiteral("RegnNo"));
        const QString was = classBefore.value(regn);
        QCOMPARE(r.text(QStringLiteral("ClassName")), was == QLatin1String("I") ? QStringLiteral("II") : QStringLiteral("III"));
        QCOMPARE(r.amount(QStringLiteral("ON1")), onBefore.value(regn));
        ++moved;
    }
    // Counts the students compared, so an empty or short table cannot pass: the checks in the loop
    // run once for each row found.
    QCOMPARE(moved, 40);
}

QTEST_MAIN(TestSchoolYear)
#include "tst_school_year.moc"
