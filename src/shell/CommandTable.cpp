/*
 * Holds the fixed data behind the main window's ribbon and menu bar, and starts the outside
 * programs some commands name. Small builder functions make the Command values in the tables;
 * MdiMain builds its ribbon and menus from the rows, then finds a row again by key or name when it
 * is clicked and acts on its Command. A separate list of window names serves the descriptions and
 * the check for unregistered windows. Starting a program goes from the program folder, through the
 * desktop calculator where that applies, to a replaceable starter function. The tables are built
 * on first use and not changed afterwards, so references and pointers into them stay good.
 */
#include "CommandTable.h"
#include "AppState.h"
#include "ProgramWindows.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace CommandTable {

namespace {

// Gives only the window name; program and request keep their defaults, which MdiMain::run does not
// read for this kind.
Command show(const char *window)
{
    Command c;
    c.kind = Kind::ShowWindow;
    c.window = QLatin1String(window);
    return c;
}
// Takes a bare file name, not a path: the program folder is put before it only when the command
// runs, in startProgram.
Command program(const char *file)
{
    Command c;
    c.kind = Kind::StartProgram;
    c.program = QLatin1String(file);
    return c;
}
// For kinds that say everything by themselves. Users carries no window name either, because
// MdiMain::run supplies "frmUsers" for it.
Command of(Kind k)
{
    Command c;
    c.kind = k;
    return c;
}
// The payment and receipt voucher window and the two registers are opened on their kind.
Command openOn(const char *window, RecordRequest::Kind kind)
{
    Command c;
    c.kind = Kind::OpenOn;
    c.window = QLatin1String(window);
    // The kind is what tells two commands with the same window name apart: the payment and the
    // receipt voucher both name frmCombinedPayment, and both registers name frmPaymentRegister.
    c.request = {kind, 0};
    return c;
}

// Builds a caption that is markup rather than text to read: sideBar("Help") gives
// "{SIDEBAR:TEXT|CAPTION:Help|Font:Arial|...}". MdiMain::buildMenus recognizes such a caption
// through MenuCaption and disables the row, so it cannot be chosen.
QString sideBar(const char *caption)
{
    return QStringLiteral("{SIDEBAR:TEXT|CAPTION:%1|Font:Arial|BOLD|FSize:10|Fcolor:16777215|Bcolor:255|GRADIENT}")
        .arg(QLatin1String(caption));
}

// Every window the commands open, and the home screen that Show Home Screen toggles. What each
// is (for the messages that name it) is said once, where its part registers it.
const char *const kWindowNames[] = {
    "frmStudent", "frmAddressBook", "frmFees", "frmFeesPlan", "frmFeesConcession", "frmRoute", "frmRoutePlan", "frmClass",
    "frmSection", "frmCategory", "frmCaste", "frmHouse", "frmItems", "frmCompany", "frmUsers", "frmPosition", "frmOptions",
    "frmFeesTransaction", "frmMiscFeesReceipt", "frmSale1", "frmCombinedPayment", "frmFeesRegister", "frmFeesSummary",
    "frmFeesMonthlySummary", "frmFeesDues", "frmDemandRegister", "frmFeesCard", "frmClassReport", "frmDefaultersList",
    "frmBalanceFeesReport", "frmFeesReceivable", "frmReceiptBook", "frmFeesDayBook", "frmFeesStructure", "frmFeesSummaryDateWise",
    "frmFeesCategoryWiseDetails", "frmFeesHeadWiseConcession", "frmConcessionRegister", "frmPaymentRegister", "frmSaleRegister",
    "frmStudentLedger", "frmStudentBalances", "frmHome", "frmResetFinancialYear", "frmRemoveNull", "frmSessionTransfer",
    "frmCalendar", "frmConversion", "frmVoucherNumbering",
};

// The names with no window of the program behind them: no part registers them, so the text their
// error box names them by is kept here.
struct Windowless {
    const char *name;
    // Begins a sentence in MdiMain::refusedAsMissing ("The calendar is not a window of this
    // program."), hence the capital letter and no full stop.
    const char *description;
};
// A name here should stand in kWindowNames too, or windowNames and missingWindows will not know
// it. Being listed does not block a window: MdiMain asks the window register first and comes to
// this list only when nothing is registered.
const Windowless kWindowless[] = {
    {"frmCalendar", "The calendar"},
    {"frmConversion", "The conversion house"},
    {"frmVoucherNumbering", "The voucher numbering window"},
};

// Exact match, letter case included. The pointer leads into the constant array above, so it is
// good for the whole run; nullptr means the name is not one of these.
const Windowless *windowless(const QString &name)
{
    for (const Windowless &w : kWindowless)
        if (name == QLatin1String(w.name))
            return &w;
    return nullptr;
}

// Handed out by reference so that setProcessStarter can assign to it and startProgram sees the
// replacement at its next call.
ProcessStarter &starter()
{
    // The default starter passes no arguments and does not wait: true means the process was
    // started, not that it ran well.
    static ProcessStarter s = [](const QString &program, const QString &folder) {
        return QProcess::startDetached(program, {}, folder);
    };
    return s;
}

} // namespace

// The keys here are what the second field of each ribbon group refers to, so a tab's key cannot
// change without its groups.
const QVector<RibbonTab> &ribbonTabs()
{
    static const QVector<RibbonTab> t{{"1", "Main"}, {"2", "Masters"}, {"3", "Settings"}};
    return t;
}

const QVector<RibbonGroup> &ribbonGroups()
{
    // Fields are key, tab key, caption. Groups are told apart by key, not caption: "9" and "10"
    // both read Concession and hold different buttons. MdiMain::BuildRibbon adds them in this
    // order, after the tabs and before the buttons.
    static const QVector<RibbonGroup> g{
        {"1", "1", "Students"},          {"2", "1", "Fees Entry"},      {"3", "1", "Fees Reports"},
        {"4", "1", "Summaries"},         {"11", "1", "Fees Dues"},      {"6", "2", "Masters Maintenance"},
        {"7", "2", "Fees Structure"},    {"8", "2", "Route Structure"}, {"9", "2", "Concession"},
        {"10", "2", "Concession"},       {"12", "3", "Settings"},       {"14", "3", "Utilities"},
    };
    return g;
}

const QVector<RibbonButton> &ribbonButtons()
{
    // Fields are key, group key, caption, picture, tool tip, command. A click comes back as the
    // key alone: "124" finds the Fees Summary row and shows frmFeesSummary. Keys must therefore be
    // unique, as the first match wins. BuildRibbon stops at the first button it cannot add, which
    // would leave out the rows after it.
    static const QVector<RibbonButton> b{
        {"21", "1", "Student", 16, "Create New Student", show("frmStudent")},
        {"51", "1", "Address Book", 61, "List of all Students", show("frmAddressBook")},
        {"104", "2", "Fees Receipt", 6, "Fees Receipt Entry", show("frmFeesTransaction")},
        {"105", "2", "Misc. Fees ", 31, "Misc. Fees Receipt Entry", show("frmMiscFeesReceipt")},
        {"122", "3", "Day Book", 11, "Day Book of all fees receipts", show("frmFeesDayBook")},
        {"121", "3", "Register", 8, "Register of all fees receipts", show("frmFeesRegister")},
        {"123", "3", "Receipt Book", 45, "List of all fees receipts", show("frmReceiptBook")},
        {"124", "4", "Fees Summary", 7, "Class Wise Fees Summary", show("frmFeesSummary")},
        {"125", "4", "Date Wise", 17, "Date Wise Fees Summary", show("frmFeesSummaryDateWise")},
        {"126", "4", "Monthly", 47, "Monthly Fees Summary", show("frmFeesMonthlySummary")},
        {"134", "4", "Fees Card", 30, "Student's Fees Card", show("frmFeesCard")},
        {"127", "11", "Dues List", 14, "Class Wise Fees Dues", show("frmFeesDues")},
        {"128", "11", "Balance List", 15, "Balance Fees Report", show("frmBalanceFeesReport")},
        {"131", "11", "Defaulters\r\nList", 36, "List of Defaulters", show("frmDefaultersList")},
        {"130", "11", "Demand Register", 16, "Month wise Demand Register", show("frmDemandRegister")},
        {"72", "6", "Class", 47, "Class Entry", show("frmClass")},
        {"81", "6", "Section", 14, "Section Entry", show("frmSection")},
        {"84", "6", "Caste", 17, "Caste Entry", show("frmCaste")},
        {"86", "6", "Category", 42, "Category Entry", show("frmCategory")},
        {"97", "6", "House", 41, "House Entry", show("frmHouse")},
        {"99", "7", "Fees Heading", 42, "Fees Heading Entry", show("frmFees")},
        {"100", "7", "Fees Plan", 30, "Fees Plan Entry", show("frmFeesPlan")},
        {"135", "7", "Structure", 63, "Class Wise Fees Structure", show("frmFeesStructure")},
        {"98", "8", "Route", 32, "Route Entry", show("frmRoute")},
        {"101", "8", "Route Plan", 40, "Route Plan Entry", show("frmRoutePlan")},
        {"102", "9", "Concession", 7, "Configure Fees Concession", show("frmFeesConcession")},
        {"132", "9", "Conc. Report", 16, "Concession Report - Fees Head Wise", show("frmFeesHeadWiseConcession")},
        {"133", "9", "Register", 33, "Concession Register", show("frmConcessionRegister")},
        {"136", "10", "Category Details", 16, "Fees Details Category wise", show("frmFeesCategoryWiseDetails")},
        {"129", "10", "Yearly Receivable", 17, "Fees Receivable Report for whole year", show("frmFeesReceivable")},
        {"57", "12", "School Info", 41, "", show("frmCompany")},
        {"6", "12", "Users", 22, "", of(Kind::Users)},
        {"141", "12", "Options", 30, "", show("frmOptions")},
        {"142", "12", "Reset Dates", 7, "", show("frmResetFinancialYear")},
        {"151", "14", "Teamviewer", 31, "", program("TeamviewerQS.exe")},
        {"152", "14", "Show My PC", 32, "", program("ShowMyPC3010.exe")},
        {"153", "14", "Calculator", 66, "", program("Calc.exe")},
    };
    return b;
}

// Row order is the menu structure: MdiMain::buildMenus puts each level 2 row into the latest level
// 1 row before it, so the table must begin with a level 1 row. A caption of "-" makes a separator.
const QVector<MenuItem> &menuItems()
{
    using K = QKeySequence;
    // Some texts are also matched in MdiMain. homeToggle finds mnuShowHomeScreen by name and
    // compares its caption with "Show &Home Screen" exactly, so rewording it here alone would stop
    // the toggle. startProgram picks a different message box for mnuTessaprint. Shortcuts must
    // stay unique, because commandOfKey stops at the first row with the typed key, even if that
    // item is disabled or hidden.
    static const QVector<MenuItem> m{
        {1, "mnuAdministration", "&Administration", {}, {}},
        {2, "mnuSBar2", sideBar("Administration"), {}, {}},
        {2, "mnuStudent", "&Student", K(Qt::CTRL | Qt::Key_S), show("frmStudent")},
        {2, "mnuAddressBook", "Address &Book", K(Qt::CTRL | Qt::Key_B), show("frmAddressBook")},
        {2, "mnuSep35", "-", {}, {}},
        {2, "mnuFeesHead", "Fees &Head", {}, show("frmFees")},
        {2, "mnuFeesPlan", "Fees &Plan", {}, show("frmFeesPlan")},
        {2, "mnuFeesConcession", "F&ees Concession", {}, show("frmFeesConcession")},
        {2, "mnuSep534", "-", {}, {}},
        {2, "mnuRoute", "&Route", {}, show("frmRoute")},
        {2, "mnuRoutePlan", "R&oute Plan", {}, show("frmRoutePlan")},
        {2, "mnuSep545", "-", {}, {}},
        {2, "mnuClass", "&Class", {}, show("frmClass")},
        {2, "mnuSection", "Section", {}, show("frmSection")},
        {2, "mnuCategory", "C&ategory", {}, show("frmCategory")},
        {2, "mnuCaste", "Caste", {}, show("frmCaste")},
        {2, "mnuHouse", "House", {}, show("frmHouse")},
        {2, "mnuItems", "Items", {}, show("frmItems")},
        {2, "mnuSep443fd", "-", {}, {}},
        {2, "mnuCompanyInfo", "{IMG:17}School &Info", {}, show("frmCompany")},
        {2, "mnuUser", "{IMG:19}&User", {}, of(Kind::Users)},
        {2, "mnuUserProfile", "User Profile", {}, show("frmPosition")},
        {2, "mnuOptions", "{IMG:61}&Options", {}, show("frmOptions")},
        {2, "mnuSession", "Session", {}, {}, true},
        {2, "mnuTransferSession", "Transfer Session", {}, show("frmSessionTransfer"), true},
        {2, "mnuExit", "{IMG:44}E&xit", {}, of(Kind::Exit)},
        {1, "mnuTransaction", "&Transaction", {}, {}},
        {2, "mnuSBar3", sideBar("Transaction"), {}, {}},
        {2, "mnuFeesTransaction", "&Fees Transaction", K(Qt::Key_F5), show("frmFeesTransaction")},
        {2, "mnuMiscFeesReceipt", "&Misc Fees Receipt", K(Qt::CTRL | Qt::Key_M), show("frmMiscFeesReceipt")},
        {2, "mnuMaterialsIssue", "Materials &Issue", {}, show("frmSale1")},
        {2, "mnuCombinedPayment", "&Payment", {}, openOn("frmCombinedPayment", RecordRequest::Kind::PaymentVoucher)},
        {2, "mnuCombinedReceipt", "&Receipt", {}, openOn("frmCombinedPayment", RecordRequest::Kind::ReceiptVoucher)},
        {1, "mnuDisplay", "&Display", {}, {}},
        {2, "mnuSBar4", sideBar("Display"), {}, {}},
        {2, "mnuFeesRegister", "Fees &Register", K(Qt::CTRL | Qt::Key_R), show("frmFeesRegister")},
        {2, "mnuFeesSummary", "&Fees Summary", K(Qt::CTRL | Qt::Key_F), show("frmFeesSummary")},
        {2, "mnuFeesMonthlySumary", "Fees &Monthly Summary", {}, show("frmFeesMonthlySummary")},
        {2, "mnuFeesDuesClassWise", "Fees &Dues - Class Wise", K(Qt::CTRL | Qt::Key_D), show("frmFeesDues")},
        {2, "mnuDemandRegister", "Demand Register", {}, show("frmDemandRegister")},
        {2, "mnuFeesCard", "F&ees Card", K(Qt::CTRL | Qt::Key_E), show("frmFeesCard")},
        {2, "mnuClassReport", "Class Rep&ort", K(Qt::CTRL | Qt::Key_O), show("frmClassReport")},
        {2, "mnuSep443", "-", {}, {}},
        {2, "mnuDefaultersList", "Defaulters &List", K(Qt::CTRL | Qt::Key_L), show("frmDefaultersList")},
        {2, "mnuBalanceFeesReport", "&Balance Fees Report", {}, show("frmBalanceFeesReport")},
        {2, "mnuFeesReceivable", "Fees Receivable Report", {}, show("frmFeesReceivable")},
        {2, "mnuReceiptBook", "Rece&ipt Book", K(Qt::CTRL | Qt::Key_I), show("frmReceiptBook")},
        {2, "mnuFeesDayBook", "Fees Da&y Book", K(Qt::CTRL | Qt::Key_Y), show("frmFeesDayBook")},
        {2, "mnuFeesStructure", "Fees S&tructure", K(Qt::CTRL | Qt::Key_T), show("frmFeesStructure")},
        {2, "mnuFeesSumaryDateWise", "Fees Summary - Date &Wise", K(Qt::CTRL | Qt::Key_W), show("frmFeesSummaryDateWise")},
        {2, "mnuFeesCategoryWiseDetails", "Fees Category Wise Details", {}, show("frmFeesCategoryWiseDetails")},
        {2, "mnuFeesHeadWiseConcessionReport", "Fees Head Wise Concession Report", {}, show("frmFeesHeadWiseConcession")},
        {2, "mnuConcessionRegister", "Concession Register", {}, show("frmConcessionRegister")},
        {2, "mnuSep434", "-", {}, {}},
        {2, "mnuCombinePaymentRegister", "Payment Register", {}, openOn("frmPaymentRegister", RecordRequest::Kind::PaymentRegister)},
        {2, "mnuCombineReceiptRegister", "Receipt Register", {}, openOn("frmPaymentRegister", RecordRequest::Kind::ReceiptRegister)},
        {2, "mnuSaleRegister", "Materials Issue Register", {}, show("frmSaleRegister")},
        {2, "mnuStudentLedger", "Student Ledger", {}, show("frmStudentLedger")},
        {2, "mnuStudentBalance", "Student Balance Report", {}, show("frmStudentBalances")},
        {1, "mnuUtilities", "&Utilities", {}, {}},
        {2, "mnuSBar6", sideBar("Utilities"), {}, {}},
        {2, "mnuCalculator", "{IMG:8}&Calculator", K(Qt::Key_F11), program("calc.exe")},
        {2, "mnuCalendar", "{IMG:51}Ca&lendar", {}, show("frmCalendar")},
        {2, "mnuSep71", "-", {}, {}},
        {2, "mnuConversion", "{IMG:29}C&onversion House", {}, show("frmConversion")},
        {2, "mnuTessaprint", "Tessaprint", {}, program("Tessaprint.exe")},
        {2, "mnuShowHomeScreen", "Show &Home Screen", K(Qt::CTRL | Qt::Key_Q), of(Kind::HomeToggle)},
        {2, "mnuResetFinancialYear", "Reset Financial Year", {}, show("frmResetFinancialYear")},
        {2, "mnuVoucherNumbering", "&Voucher Numbering", {}, show("frmVoucherNumbering")},
        {1, "mnuhelp", "&Help", {}, {}},
        {2, "mnuSBar7", sideBar("Help"), {}, {}},
        {2, "mnuRemoveNull", "Remove null", {}, show("frmRemoveNull")},
    };
    return m;
}

// Looks through the rows in order, comparing keys as text. The loop must go by reference: the
// result points into the static table, where a copy's address would be dead on return.
const RibbonButton *ribbonButton(const QString &key)
{
    for (const RibbonButton &b : ribbonButtons())
        if (b.key == key)
            return &b;
    return nullptr;
}

// Matches the name exactly, letter case included. Top-level menus and separators are found as
// well; their command is of kind None, which MdiMain::run ignores.
const MenuItem *menuItem(const QString &name)
{
    for (const MenuItem &m : menuItems())
        if (m.name == name)
            return &m;
    return nullptr;
}

// Copies the hand-kept list, not the tables: a window newly named by a command must be added to
// kWindowNames as well, or missingWindows will not report it.
QStringList windowNames()
{
    QStringList names;
    for (const char *n : kWindowNames)
        names << QLatin1String(n);
    return names;
}

// Answers from the fixed list alone, whatever is registered.
bool hasNoWindowBehind(const QString &name) { return windowless(name) != nullptr; }

// The result goes into messages, so the last resort is the window name itself; it is empty only
// for an empty name.
QString windowDescription(const QString &name)
{
    // The window registered now, else the registration its part makes (a test or a preview may
    // register only a few), else a name no part registers.
    QString d = Workspace::windowDescription(name);
    if (d.isEmpty())
        d = commandWindowDescription(name);
    if (d.isEmpty())
        if (const Windowless *w = windowless(name))
            d = QLatin1String(w->description);
    return d.isEmpty() ? name : d;
}

// Asks the register afresh at each call, so the answer depends on which parts have registered by
// then. The names in kWindowless are reported too, as long as nothing registers them.
QStringList missingWindows()
{
    QStringList missing;
    for (const QString &n : windowNames())
        if (!Workspace::hasWindow(n))
            missing << n;
    return missing;
}

// An empty function puts the default starter back, so a test can undo its replacement with
// setProcessStarter({}). Storing the empty one would make the next start throw
// std::bad_function_call. The default is written out again here and must stay the same as the one
// in starter().
void setProcessStarter(ProcessStarter s)
{
    if (s)
        starter() = std::move(s);
    else
        starter() = [](const QString &program, const QString &folder) { return QProcess::startDetached(program, {}, folder); };
}

// Compares names itself instead of asking for the path, so that "calc.exe" also finds "Calc.EXE"
// where the file system heeds letter case.
QString findInProgramFolder(const QString &fileName)
{
    const QDir dir(App::ProgramFolder());
    QString bare = fileName;
    // Drops the four characters of ".exe": "Tessaprint.exe" also looks for "Tessaprint". A name
    // without that ending leaves both texts the same, and the second pass merely repeats the
    // first.
    if (bare.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        bare.chop(4);
    // Files only, so a subfolder that happens to have the program's name is not taken for it.
    const QFileInfoList files = dir.entryInfoList(QDir::Files);
    // The wanted name is the outer loop, so the full name is tried on the whole folder before the
    // bare one: with both "tool" and "tool.exe" there, "tool.exe" is returned whatever the listing
    // order.
    for (const QString &want : {fileName, bare})
        for (const QFileInfo &f : files)
            if (f.fileName().compare(want, Qt::CaseInsensitive) == 0)
                return f.absoluteFilePath();
    return QString();
}

QString desktopCalculator()
{
    // The order is the preference: the first one installed is taken, and xcalc only when none of
    // the others is found.
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(name));
        if (!p.isEmpty())
            return p;
    }
    return QString();
}

// Finds the file, starts it, and reports through both the text and the number. The text decides:
// callers take an empty one as success, so each failure must return some words.
QString startProgram(const QString &fileName, int *errorNumber)
{
    QString path = findInProgramFolder(fileName);
    // Letter case is ignored because the tables write it both ways, "Calc.exe" on the ribbon and
    // "calc.exe" in the menu.
    const bool calculator = fileName.compare(QLatin1String("calc.exe"), Qt::CaseInsensitive) == 0;
    // A calculator in the program folder comes first; the desktop's is looked for only when there
    // is none. Other programs get no such fallback.
    if (path.isEmpty() && calculator)
        path = desktopCalculator();
    if (path.isEmpty()) {
        // The number is optional, hence the null test before each write. MdiMain::startProgram
        // shows it together with the text.
        if (errorNumber)
            *errorNumber = 53;
        // Names the full path where the file was expected, with the separators of the platform, so
        // the user can see which folder lacks it.
        const QString where = QDir::toNativeSeparators(QDir(App::ProgramFolder()).filePath(fileName));
        return calculator ? QStringLiteral("File not found: %1 (and no calculator was found on this computer)").arg(where)
                          : QStringLiteral("File not found: %1").arg(where);
    }
    // The first parentheses fetch the stored function, the second call it. The working folder is
    // the one the file was found in: the program folder, or for a desktop calculator the folder of
    // its executable, such as /usr/bin.
    if (!starter()(path, QFileInfo(path).absolutePath())) {
        if (errorNumber)
            *errorNumber = 75;
        return QStringLiteral("The program could not be started: %1").arg(QDir::toNativeSeparators(path));
    }
    // Written on success too, so a number left from an earlier call does not linger in the
    // caller's variable.
    if (errorNumber)
        *errorNumber = 0;
    return QString();
}

} // namespace CommandTable
