// The five dues windows on the small school of DuesFixture.h: what OK lists, the fees dues window's two
// views, what Print hands on (a workbook read back, the print table of the balance report), and the
// failures they report.
#include "DuesFixture.h"
#include "ReportHandOff.h"
#include "TestSupport.h"
#include "ProgressStopper.h"
#include "XlsxReadBack.h"
#include "dues/DuesWindows.h"
#include "frmCRViewer.h"
#include "export/SpreadsheetExport.h"
#include "mgButton.h"
#include "WriteGate.h"
#include "LongTask.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Reads what the view shows in the same form as the lists of tst_dues.cpp, totals row included, so
// the expected texts can be compared with those.
QStringList rowsOf(const QTreeView *list)
{
    QStringList out;
    for (const QStringList &r : ReportWindowFrame::listTexts(list))
        out << r.join(QLatin1Char('|'));
    return out;
}

// Adds ticks to the entries named and leaves the others as they are, so calls add up. A text that
// is not in the list is passed over silently; the check on the resulting list is what shows it.
void tick(QTreeWidget *list, const QStringList &texts)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (texts.contains(list->topLevelItem(i)->text(0)))
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// Emits the button's signal directly, without mouse, focus or an active window, so it also works
// on a window that was not shown. The handler has run by the time this returns. A missing button
// ends only this helper, not the case that called it.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<mgButton *>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    emit b->clicked();
}

// Stops the whole program if the control is missing. QVERIFY returns without a value and so cannot
// be used in a function that returns a pointer, and a null pointer would crash the caller at a
// less telling place.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Spelled out with its five leading blanks, unlike in tst_dues.cpp, so a change of the label shows
// up here.
const QString T = QStringLiteral("     Totals");

// The text of a PDF as poppler lays it out.
QString pdfText(const QString &pdf)
{
    // Needs the pdftotext program on the path. The last argument sends the text to standard
    // output. If the program does not start, the text is empty, and the searches for expected
    // words fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The windows are driven through their controls, found by object name, and judged by what they
// hand on. Workbook paths collect in m_opened, calls of the viewer are counted in m_viewerShown,
// and message boxes are kept by Msg::ScriptGuard. The school and these members live through all
// cases, so a case empties m_opened or resets the counter before it counts.
class tst_DuesWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    QTemporaryDir m_exports;
    QStringList m_opened;
    int m_viewerShown = 0;

    // Hidden files are included, so a half-written file left behind under a hidden name is noticed
    // too.
    QStringList exports() const { return QDir(m_exports.path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        m_folder->openCompany();
        DuesFixture::fill(App::CompanyDatabase());
        SpreadsheetExport::setFolder(m_exports.path());
        // Notes the path instead of starting a program, and reports success. It holds a pointer to
        // this object, so cleanupTestCase must take it out again.
        SpreadsheetExport::setOpener([this](const QString &f) {
            m_opened << f;
            return true;
        });
        Reports::setViewerOpener([this] { ++m_viewerShown; });
    }
    // Runs after every case and every data row. The export case below sets the timing to zero and
    // may leave early at a failed check, so the usual values are put back here as well.
    void cleanup() { frmCRViewer::setProgressTiming(500, 30); }
    // Both openers refer to this object and would outlive it, so they are replaced before the
    // folder is removed.
    void cleanupTestCase()
    {
        SpreadsheetExport::setOpener({});
        SpreadsheetExport::setFolder(QString());
        Reports::setViewerOpener({});
        m_folder.reset();
    }

    // Follows one visit to the window: the filter panel, OK, the list, Print, back to the panel
    // and out. The window is one widget with two views, and Close means something different in
    // each.
    void feesDuesViewsAndExport()
    {
        Msg::ScriptGuard boxes;
        frmFeesDues w;
        w.show();
        QVERIFY(w.filterViewShown());
        auto *classes = child<QComboBox>(&w, "cboClassName");
        QCOMPARE(classes->itemText(0), QStringLiteral("<All Classes>"));
        QCOMPARE(classes->count(), 3);
        QCOMPARE(child<QComboBox>(&w, "cboRouteName")->itemText(0), QStringLiteral("<All Routes>"));
        auto *months = child<QTreeWidget>(&w, "lv2");
        QCOMPARE(months->topLevelItemCount(), 12);
        QCOMPARE(months->topLevelItem(0)->text(0), QStringLiteral("Apr"));
        // The list runs in fee year order, April to March, so January stands at index 9. The id of
        // the entry is the calendar month, 1, and not its position.
        QCOMPARE(months->topLevelItem(9)->text(0), QStringLiteral("Jan"));
        QCOMPARE(ReportWindowFrame::rowId(months->topLevelItem(9)).toInt(), 1);
        QCOMPARE(months->topLevelItem(11)->checkState(0), Qt::Unchecked);

        // OK without touching the lists: every class, section and route.
        tick(months, {"Apr", "May", "Jun"});
        // Keeps 1500, 1200 and 1100 and drops the rows of 1000 and 800. The totals become 500 +
        // 5400 + 300 = 6200.
        child<QLineEdit>(&w, "txtMin")->setText(QStringLiteral("1100"));
        click(&w, "cmdOK");
        QVERIFY(!w.filterViewShown());
        auto *lv1 = child<QTreeView>(&w, "lv1");
        QCOMPARE(rowsOf(lv1), (QStringList{"2|Apr|A102|2|Bilal |Imran Khan|500|1000||1500", "5|Apr|B201|1|Esha Paul|John Paul||1200||1200",
                                           "1|May|A101|1|Asha Rao|Ravi Rao||800|300|1100", "5|May|B201|1|Esha Paul|John Paul||1200||1200",
                                           "5|Jun|B201|1|Esha Paul|John Paul||1200||1200",
                                           "||" + T + "||||500.00|5400.00|300.00|6200.00"}));
        QCOMPARE(lv1->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Admission"));
        // The view's row still knows its student, whose id is 2 in the first row.
        QCOMPARE(ReportWindowFrame::rowId(lv1, 0).toLongLong(), qint64(2));

        // Print: the list in the fees dues form, in a new workbook that is opened.
        m_opened.clear();
        click(&w, "cmdPrint");
        QCOMPARE(m_opened.size(), 1);
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(m_opened.first());
        QCOMPARE(wb.cellText("C1"), QStringLiteral("FEES DUES REPORT FOR THE CLASS : <All Classes>   FOR THE MONTH OF Apr, May, Jun, "));
        QCOMPARE(wb.cellText("C4"), QStringLiteral("A102"));
        // The five students fill rows 4 to 8, so the totals stand in row 9.
        QCOMPARE(wb.cellText("J9"), QStringLiteral("6200"));
        QVERIFY(m_opened.first().contains(QStringLiteral("Fees Dues")));

        // Close goes back to the panel with the choices kept; a second Close closes the window.
        click(&w, "cmdClose");
        QVERIFY(w.filterViewShown());
        QVERIFY(w.isVisible());
        QCOMPARE(child<QLineEdit>(&w, "txtMin")->text(), QStringLiteral("1100"));
        // Five students and the totals row: going back to the panel does not empty the list.
        QCOMPARE(lv1->model()->rowCount(), 6);
        click(&w, "cmdClose");
        QVERIFY(!w.isVisible());
        QVERIFY(boxes.shown().isEmpty());
    }

    // Narrows by class and asks for the old balance: Esha's April is 1200 - 100 = 1100. The window
    // is not shown, as its controls and click() work without that.
    void feesDuesFilters()
    {
        frmFeesDues w;
        auto *classes = child<QComboBox>(&w, "cboClassName");
        classes->setCurrentIndex(classes->findText(QStringLiteral("II")));
        child<QCheckBox>(&w, "chkShowOldBalance")->setChecked(true);
        tick(child<QTreeWidget>(&w, "lv2"), {"Apr"});
        click(&w, "cmdOK");
        QCOMPARE(rowsOf(child<QTreeView>(&w, "lv1")),
                 (QStringList{"5|Apr|B201|1|Esha Paul|John Paul|-100.00||1200||1100", "||" + T + "||||-100.00|0.00|1200.00|0.00|1100.00"}));
    }

    void defaultersListAndPhoto()
    {
        Msg::ScriptGuard boxes;
        frmDefaultersList w;
        w.show();
        auto *classes = child<QTreeWidget>(&w, "lv3");
        QCOMPARE(classes->topLevelItemCount(), 2);
        auto *months = child<QTreeWidget>(&w, "lv2");
        // This window lists the months from January, while the fees dues window begins with April.
        // tick() goes by the text, so the difference does not matter to the cases.
        QCOMPARE(months->topLevelItem(0)->text(0), QStringLiteral("Jan"));
        auto *lv1 = child<QTreeView>(&w, "lv1");

        // Nothing ticked: the columns, no rows, and Print does nothing.
        click(&w, "cmdOK");
        QCOMPARE(lv1->model()->rowCount(), 0);
        QCOMPARE(lv1->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("Pending Amt"));
        // Counts the files before Print, since earlier cases have already left workbooks in the
        // folder.
        const int before = int(exports().size());
        click(&w, "cmdPrint");
        QCOMPARE(int(exports().size()), before);

        tick(classes, {"I", "II"});
        tick(months, {"Apr", "May", "Jun"});
        child<QCheckBox>(&w, "chkShowOldBalance")->setChecked(true);
        // The bound meets sums that include the old balance: Bilal's 2500 and Asha's 1900 + 600 =
        // 2500 lie exactly on it and stay, and Esha has 3500. Together that makes 8500.
        child<QLineEdit>(&w, "txtMin")->setText(QStringLiteral("2500"));
        // The merged rows are written by the list's task: the window's own connection writes none of them.
        const quint64 written = App::CompanyDatabase().changeCount();
        // The counter is read just before this click and again right after it, because any other
        // statement that writes through this connection would move it.
        click(&w, "cmdOK");
        QCOMPARE(App::CompanyDatabase().changeCount(), written);
        QCOMPARE(rowsOf(lv1), (QStringList{"2|Apr, May|A102|2|Bilal |Imran Khan|I|A|0135-2|98200|2500.00",
                                           "1|May, Jun|A101|1|Asha Rao|Ravi Rao|I|A|0135-1|98100|2500.00",
                                           "5|Apr, May, Jun|B201|1|Esha Paul|John Paul|II|A|0135-5|98500|3500.00",
                                           "||" + T + "||||||||8500.00"}));
        // All five students with unpaid months are in the table, though the bound leaves only
        // three in the list.
        QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Printing2")).toInt(), 5);

        // A key released on a row shows that student's photo; the totals row shows the picture of nobody.
        const QString photo = QDir(m_folder->path()).filePath(QStringLiteral("bilal.png"));
        // A picture in one colour, so that a single pixel is enough to recognise it in the label.
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(photo));
        App::CompanyDatabase().exec(QStringLiteral("UPDATE Student SET Photo = ? WHERE StudentID = 2"), {photo});
        auto *imgPhoto = child<QLabel>(&w, "imgPhoto");
        // The current row is already the first, so the Up key does not move it. What counts is the
        // key release, which loads the photo of the row.
        lv1->setCurrentIndex(lv1->model()->index(0, 0));
        QTest::keyClick(lv1, Qt::Key_Up);
        QVERIFY(!imgPhoto->pixmap().isNull());
        QCOMPARE(imgPhoto->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));

        m_opened.clear();
        click(&w, "cmdPrint");
        QCOMPARE(m_opened.size(), 1);
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(m_opened.first());
        QCOMPARE(wb.cellText("A1"), QStringLiteral("DEFAULTERS "));
        // Three students in rows 4 to 6 and the totals in row 7.
        QCOMPARE(wb.cellText("J7"), QStringLiteral("8500"));
        QVERIFY(boxes.shown().isEmpty());
    }

    // A list is no save: the defaulters list's OK writes its working table as a print writes its rows, so it
    // neither passes the gate of the school's saves (which refuses them while the check after sign-in runs)
    // nor waits for the school's write lock (which another copy of the program holds in the middle of a save).
    void defaultersListIsNoSave_data()
    {
        // The two obstacles are tried one at a time, so a failure tells which of them stopped the
        // list.
        QTest::addColumn<bool>("gateRefuses");
        QTest::addColumn<bool>("otherCopySaving");
        QTest::newRow("saves refused by the gate") << true << false;
        QTest::newRow("another copy in the middle of a save") << false << true;
    }
    void defaultersListIsNoSave()
    {
        QFETCH(bool, gateRefuses);
        QFETCH(bool, otherCopySaving);
        Database &db = App::CompanyDatabase();
        if (gateRefuses)
            db.saves()->set(SaveState::Saves::Refused, 3050, QStringLiteral("saves wait"));
        // Opens the gate again however the case ends, since the next cases use the same database
        // object.
        const auto ungate = qScopeGuard([&db] { db.saves()->set(SaveState::Saves::Go); });
        // A plain SQLite connection on the same file plays the other copy of the program,
        // independent of the program's own database class.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(db.fileName()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Ends an open transaction and closes the connection also when a check fails halfway,
        // because a lock left behind would block the cases that follow. The result of the ROLLBACK
        // is ignored, as there may be no transaction to end.
        struct Close {
            sqlite3 *c;
            ~Close()
            {
                sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close_v2(c);
            }
        } closeOther{other};
        // BEGIN IMMEDIATE takes the write lock at once. SQLite allows one writer at a time but
        // still lets others read, which is all the list needs of the school. Setting City to
        // itself makes it a real save that changes no value.
        if (otherCopySaving)
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE Company SET City = City", nullptr, nullptr, nullptr), SQLITE_OK);

        Msg::ScriptGuard boxes;
        frmDefaultersList w;
        w.show();
        tick(child<QTreeWidget>(&w, "lv3"), {"I", "II"});
        tick(child<QTreeWidget>(&w, "lv2"), {"Apr", "May", "Jun"});
        click(&w, "cmdOK");
        // Reports the text of the box if one came up. The inner test is needed because the message
        // is built either way, and last() has nothing to return when no box was shown.
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.shown().isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(rowsOf(child<QTreeView>(&w, "lv1")), (QStringList{"2|Apr, May|A102|2|Bilal |Imran Khan|I|A|0135-2|98200|2500.00",
                                                                     "1|May, Jun|A101|1|Asha Rao|Ravi Rao|I|A|0135-1|98100|1900.00",
                                                                     "5|Apr, May, Jun|B201|1|Esha Paul|John Paul|II|A|0135-5|98500|3600.00",
                                                                     "||" + T + "||||||||8000.00"}));
        // The merged rows are there and can be read through the window's connection, although a
        // save was refused or held up at the time.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Printing2")).toInt(), 5);
        // What the list stands beside: a save is refused by the gate, or waits for the other copy.
        if (gateRefuses)
            QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("UPDATE Company SET City = City")));
        // The other copy can still finish its save, so listing has not disturbed its transaction.
        if (otherCopySaving)
            QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // OK in the defaulters list and in the yearly fees receivable reads as one task: pressed by its key, the
    // progress box shows, Escape on it stops the read (another copy of the program holds the school meanwhile)
    // and the window keeps the list it showed, and the defaulters' Printing2 its rows; OK not stopped lists the
    // new choice.
    void okKeepsTheListWhenStopped_data()
    {
        // Both windows go through the same steps; the case below branches only where their
        // controls and lists differ.
        QTest::addColumn<QString>("window");
        QTest::newRow("defaulters list") << "frmDefaultersList";
        QTest::newRow("fees receivable") << "frmFeesReceivable";
    }
    void okKeepsTheListWhenStopped()
    {
        QFETCH(QString, window);
        const bool defaulters = window == QLatin1String("frmDefaultersList");
        Database &db = App::CompanyDatabase();
        LongTask::setTiming(0, 0);   // the box at once
        // Puts the usual timing back when the case ends, also after a failed check.
        struct Timing {
            ~Timing() { LongTask::setTiming(250, 100); }
        } timing;
        Msg::ScriptGuard boxes;
        std::unique_ptr<QWidget> w;
        if (defaulters)
            w = std::make_unique<frmDefaultersList>();
        else
            w = std::make_unique<frmFeesReceivable>();
        w->show();
        w->activateWindow();
        // Key presses go to the active window, so the case has to wait until this one is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
        auto *lv1 = child<QTreeView>(w.get(), "lv1");
        auto *ok = child<QWidget>(w.get(), "cmdOK");
        // Presses OK by Return with the focus on it instead of emitting its signal, so focus and
        // key handling take part. A check that fails in here leaves only the lambda, not the case.
        const auto pressOk = [&] {
            // The window active again once a box has gone, as a window manager makes it.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
            ok->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(WindowDriver::focusName(), QStringLiteral("cmdOK"));
            WindowDriver::key(Qt::Key_Return);
        };
        // Takes the table in insertion order, so that the same rows in another order would count
        // as changed.
        const auto printing2 = [&db] {
            QStringList out;
            for (const Row &r : db.query(QStringLiteral("SELECT N1, T1, N2 FROM Printing2 ORDER BY rowid")))
                out << r.text(QStringLiteral("N1")) + QLatin1Char('|') + r.text(QStringLiteral("T1")) + QLatin1Char('|') + r.text(QStringLiteral("N2"));
            return out;
        };
        // Only the receivable window has these two lists, so they stay null for the other one and
        // may be used only in its branches.
        auto *classes = defaulters ? nullptr : child<QComboBox>(w.get(), "cboClassName");
        auto *categories = defaulters ? nullptr : child<QComboBox>(w.get(), "cboCategoryName");
        QStringList first, second;
        if (defaulters) {
            tick(child<QTreeWidget>(w.get(), "lv3"), {"I", "II"});
            tick(child<QTreeWidget>(w.get(), "lv2"), {"Apr", "May", "Jun"});
            child<QCheckBox>(w.get(), "chkShowOldBalance")->setChecked(true);
            child<QLineEdit>(w.get(), "txtMin")->setText(QStringLiteral("2500"));
            // The first choice counts the old balance and has a bound of 2500, giving 8500 in all.
            // The second has neither: Asha falls back to 1900, Esha rises to 3600, and the total
            // is 8000. As the two lists differ, it can be told which one the window shows.
            first = {"2|Apr, May|A102|2|Bilal |Imran Khan|I|A|0135-2|98200|2500.00", "1|May, Jun|A101|1|Asha Rao|Ravi Rao|I|A|0135-1|98100|2500.00",
                     "5|Apr, May, Jun|B201|1|Esha Paul|John Paul|II|A|0135-5|98500|3500.00", "||" + T + "||||||||8500.00"};
            second = {"2|Apr, May|A102|2|Bilal |Imran Khan|I|A|0135-2|98200|2500.00", "1|May, Jun|A101|1|Asha Rao|Ravi Rao|I|A|0135-1|98100|1900.00",
                      "5|Apr, May, Jun|B201|1|Esha Paul|John Paul|II|A|0135-5|98500|3600.00", "||" + T + "||||||||8000.00"};
        } else {
            // The class list drops open as the window opens: its first class and the first category, picked by Return.
            QTRY_VERIFY(classes->view()->isVisible());
            WindowDriver::key(Qt::Key_Return);
            // Return on the class moves the focus to the category list, which drops open in turn;
            // each step waits for the one before it.
            QTRY_VERIFY(categories->view()->isVisible());
            WindowDriver::key(Qt::Key_Return);
            QTRY_VERIFY(!categories->view()->isVisible());
            QCOMPARE(classes->currentText(), QStringLiteral("I"));
            QCOMPARE(categories->currentText(), QStringLiteral("General"));
            first = {"1|A101|Asha|Ravi Rao|13100|50|1150|11900", "2|A102|Bilal|Imran Khan|12500|0|0|12500",
                     "|||" + T + "|25600.00|50.00|1150.00|24400.00"};
        }
        pressOk();
        QCOMPARE(rowsOf(lv1), first);
        // Keeps the rows of the first list, to be compared after the stop and again after the new
        // list.
        const QStringList merged = printing2();
        if (defaulters)
            QCOMPARE(merged.size(), 5);

        // Another choice, and another copy of the program holding the school while OK reads it: Escape on the box.
        if (defaulters) {
            // The choice must really change here, or a list that was kept could not be told from
            // one that was read again.
            child<QCheckBox>(w.get(), "chkShowOldBalance")->setChecked(false);
            child<QLineEdit>(w.get(), "txtMin")->clear();
        } else {
            classes->setCurrentIndex(classes->findText(QStringLiteral("II")));
            categories->setCurrentIndex(categories->findText(QStringLiteral("Staff Ward")));
        }
        Database other(QStringLiteral("test-other"));
        other.open(db.fileName());
        // Stronger than the BEGIN IMMEDIATE of the case above: in SQLite's rollback journal mode
        // an exclusive transaction keeps readers out as well. The read must then wait, and the
        // progress box stays long enough to be stopped.
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        {
            ProgressStopper escape(QStringLiteral("Reading the list..."), ProgressStopper::How::Escape);
            // Lets the school go once the box has been stopped. Otherwise the statements further
            // down would meet the same lock.
            escape.afterwards = [&other] { other.exec(QStringLiteral("ROLLBACK")); };
            pressOk();
            // Shows that the box did appear and was stopped; without it the case could pass on a
            // read that simply finished.
            QVERIFY(escape.stoppedAt >= 0);
        }
        QVERIFY2(boxes.shown().isEmpty(), "a stop is told nothing");
        // View and table must both still hold the first choice. If only one of them were kept, a
        // later print could differ from what the window shows.
        QCOMPARE(rowsOf(lv1), first);
        QCOMPARE(printing2(), merged);

        // Not stopped, the new choice is listed.
        pressOk();
        if (defaulters) {
            QCOMPARE(rowsOf(lv1), second);
            // Asha's merged sum alone has changed from 2500 to 1900, so the table cannot be equal
            // to the earlier one.
            QVERIFY(printing2() != merged);
        } else {
            const QStringList rows = rowsOf(lv1);
            // Farah, Gita and the totals row.
            QCOMPARE(rows.size(), 3);
            QVERIFY(rows.value(0).contains(QStringLiteral("Farah")));
            QVERIFY(rows.value(1).contains(QStringLiteral("Gita")));
        }
        QVERIFY(boxes.shown().isEmpty());
    }

    // January is chosen at the start and the headings are there before OK. The month list runs by
    // the calendar, so index 3 is April.
    void demandRegisterMonths()
    {
        frmDemandRegister w;
        auto *month = child<QComboBox>(&w, "cboMonth");
        QCOMPARE(month->currentText(), QStringLiteral("Jan"));
        auto *lv1 = child<QTreeView>(&w, "lv1");
        QCOMPARE(lv1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Admission"));
        month->setCurrentIndex(3);
        click(&w, "cmdOK");
        QCOMPARE(rowsOf(lv1).first(), QStringLiteral("1|I|A|1000|1800|300|3100"));
        QCOMPARE(rowsOf(lv1).last(), "||" + T + "|1000.00|3000.00|300.00|4300.00");
        m_opened.clear();
        click(&w, "cmdPrint");
        QCOMPARE(m_opened.size(), 1);
        // The title is spread over the cells of the first row, and the month is the sixth of them.
        QCOMPARE(XlsxReadBack::read(m_opened.first()).cellText("F1"), QStringLiteral("Apr"));
    }

    void receivableChoices()
    {
        frmFeesReceivable w;
        QCOMPARE(child<QLabel>(&w, "lblHeader")->text(), QStringLiteral("YEARLY FEES RECEIVABLE "));
        auto *classes = child<QComboBox>(&w, "cboClassName");
        auto *categories = child<QComboBox>(&w, "cboCategoryName");
        QCOMPARE(classes->itemText(0), QStringLiteral("I"));
        QCOMPARE(categories->itemText(0), QStringLiteral("General"));
        // Before OK the list stands under its own headings, not the view's numbered one.
        auto *list = child<QTreeView>(&w, "lv1");
        QStringList headings;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            headings << list->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"ID", "Regn No.", "Name", "Father", "Total Fees", "Concession", "Fees Received", "Balance"}));
        // The id is kept in the first column for the program's use and is not shown to the user.
        QVERIFY(list->isColumnHidden(0));
        // Nothing chosen: class and category 0, nobody listed.
        click(&w, "cmdOK");
        // Before a choice is made the window passes 0 for class and category, which lists nobody,
        // so not even a totals row appears.
        QCOMPARE(child<QTreeView>(&w, "lv1")->model()->rowCount(), 0);
        classes->setCurrentIndex(0);
        categories->setCurrentIndex(0);
        click(&w, "cmdOK");
        QCOMPARE(rowsOf(child<QTreeView>(&w, "lv1")),
                 (QStringList{"1|A101|Asha|Ravi Rao|13100|50|1150|11900", "2|A102|Bilal|Imran Khan|12500|0|0|12500",
                              "|||" + T + "|25600.00|50.00|1150.00|24400.00"}));
        m_opened.clear();
        click(&w, "cmdPrint");
        // value(0) gives an empty path if no workbook was opened, so the check fails instead of
        // reading past the end of the list.
        QCOMPARE(XlsxReadBack::read(m_opened.value(0)).cellText("C1"), QStringLiteral("FEES RECEIVABLE REPORT FOR THE CLASS : I "));
    }

    // This window prints through the Printing table and the report viewer, not through a workbook,
    // so the table is what the case reads. The total stands in a field of its own and is empty
    // until the first search.
    void balanceSearchAndPrint()
    {
        Database &db = App::CompanyDatabase();
        Msg::ScriptGuard boxes;
        frmBalanceFeesReport w;
        auto *lv1 = child<QTreeView>(&w, "lv1");
        auto *total = child<QLineEdit>(&w, "txtTotalCr");
        QCOMPARE(total->text(), QString());

        // Print before any search: an empty balance report, not what another report left in Printing.
        db.exec(QStringLiteral("INSERT INTO Printing (T1, T16) VALUES ('left over', 'FEES REGISTER')"));
        m_viewerShown = 0;
        click(&w, "cmdPrint");
        // Print opens the viewer once, even with nothing to list.
        QCOMPARE(m_viewerShown, 1);
        QCOMPARE(App::ReportCode, rptBalanceFeesReport);
        // The row left by the other report is gone. One row without a name remains, as the report
        // takes its title from the rows of this table.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Printing WHERE T1 IS NOT NULL AND T1 <> ''")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT T16 FROM Printing")).toString(), QStringLiteral("BALANCE FEES REPORT"));

        click(&w, "cmdOK");
        QCOMPARE(rowsOf(lv1), (QStringList{"1|Asha Rao|Ravi Rao|0135-1|I|A|A101|1|600.00", "7|Gita Sen|Ram Sen|0135-7|II|A|B203|3|1234.50"}));
        QCOMPARE(total->text(), QStringLiteral("1,834.50"));

        // A quote is a character like any other.
        child<QLineEdit>(&w, "txtSearch3")->setText(QStringLiteral("O'Brien"));
        // The quote must neither break the search nor bring up a box; it finds nobody, and the
        // total reads 0.00.
        click(&w, "cmdOK");
        QCOMPARE(lv1->model()->rowCount(), 0);
        QCOMPARE(total->text(), QStringLiteral("0.00"));
        QVERIFY(boxes.shown().isEmpty());

        child<QLineEdit>(&w, "txtSearch3")->clear();
        click(&w, "cmdOK");
        click(&w, "cmdPrint");
        const Rows printed = db.query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
        // One row for each student and none for the totals.
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0].text("T1"), QStringLiteral("Asha Rao"));
        QCOMPARE(printed[0].text("T7"), QStringLiteral("1"));
        QCOMPARE(printed[0].text("T8"), QStringLiteral("600.00"));
        QCOMPARE(printed[1].text("T6"), QStringLiteral("B203"));
        // Total, title and school name are repeated on every row.
        for (const Row &r : printed) {
            QCOMPARE(r.text("T11"), QStringLiteral("1,834.50"));
            QCOMPARE(r.text("T16"), QStringLiteral("BALANCE FEES REPORT"));
            QCOMPARE(r.text("c1"), QStringLiteral("Test School"));
        }

        // A print that fails shows the long error box and leaves the previous rows whole.
        db.exec(QStringLiteral("ALTER TABLE Company RENAME TO CompanyAway"));
        // With Company out of reach the print cannot be completed. What matters is that the
        // earlier rows are not deleted before the failure, or are brought back after it.
        click(&w, "cmdPrint");
        // The table gets its name back before any check, so a check that fails does not leave the
        // school without it for the next cases.
        db.exec(QStringLiteral("ALTER TABLE CompanyAway RENAME TO Company"));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Error No. : ")));
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("please contact your Program vendor.")));
        // Still the two rows of the print before.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Printing")).toInt(), 2);
    }

    void balanceReportPrints()
    {
        Database &db = App::CompanyDatabase();
        Msg::ScriptGuard boxes;
        frmBalanceFeesReport w;
        click(&w, "cmdOK");
        click(&w, "cmdPrint");
        const QString pdf = QDir(m_folder->path()).filePath(QStringLiteral("balance.pdf"));
        // Print has left its rows in Printing, and the PDF is made from that table alone, so this
        // checks the way from the window to the page without a viewer.
        Reports::renderPrintTableToPdf(db, rptBalanceFeesReport, pdf);
        const QString text = pdfText(pdf);
        // The students' balances are printed without grouping, as 1234.50, and the total with it,
        // as 1,834.50.
        for (const QString &expected : {QStringLiteral("Test School"), QStringLiteral("BALANCE FEES REPORT"), QStringLiteral("Asha Rao"),
                                        QStringLiteral("Ravi Rao"), QStringLiteral("0135-1"), QStringLiteral("A101"), QStringLiteral("600.00"),
                                        QStringLiteral("Gita Sen"), QStringLiteral("1234.50"), QStringLiteral("1,834.50")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
        // The order on the page must be that of the list.
        QVERIFY(text.indexOf(QStringLiteral("Asha Rao")) < text.indexOf(QStringLiteral("Gita Sen")));
        // With this variable set to a folder, the page is kept there to be looked at. QFile::copy
        // does not overwrite, so a copy from an earlier run stays as it is.
        if (qEnvironmentVariableIsSet("DUES_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("DUES_KEEP_PDF") + QStringLiteral("/balance.pdf"));

        // A search that finds nobody prints the report's heading and a total of 0.00, nothing of an earlier print.
        child<QLineEdit>(&w, "txtSearch")->setText(QStringLiteral("XII"));
        // The search text is XII, and no class of this school begins with it. The print still goes
        // through Printing and must replace the two rows printed above.
        click(&w, "cmdOK");
        click(&w, "cmdPrint");
        Reports::renderPrintTableToPdf(db, rptBalanceFeesReport, pdf);
        const QString empty = pdfText(pdf);
        QVERIFY2(empty.contains(QStringLiteral("BALANCE FEES REPORT")) && empty.contains(QStringLiteral("Test School")), qPrintable(empty));
        QVERIFY(empty.contains(QStringLiteral("Balance Amt.")) && empty.contains(QStringLiteral("0.00")));
        QVERIFY(!empty.contains(QStringLiteral("students")));
        QVERIFY(!empty.contains(QStringLiteral("Asha")));
        if (qEnvironmentVariableIsSet("DUES_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("DUES_KEEP_PDF") + QStringLiteral("/balance_empty.pdf"));
        QVERIFY(boxes.shown().isEmpty());
    }

    // The class and category lists drop open when they get the focus. An entry picked in the open list
    // by keyboard or by mouse is the one chosen, the list stays shut once it is picked (it does not
    // open again as the focus comes back from it), and the next click on OK lists the students of
    // that choice.
    void receivablePickFromDroppedList_data()
    {
        // Both ways of picking run through the same steps, since closing the list and moving the
        // focus work differently for each.
        QTest::addColumn<bool>("mouse");
        QTest::newRow("keyboard") << false;
        QTest::newRow("mouse") << true;
    }
    void receivablePickFromDroppedList()
    {
        QFETCH(bool, mouse);
        Msg::ScriptGuard boxes;
        frmFeesReceivable w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        auto *classes = child<QComboBox>(&w, "cboClassName");
        auto *categories = child<QComboBox>(&w, "cboCategoryName");
        // Waits for the list to drop open, picks the second entry and waits until it has closed.
        // The index is 0 on opening, so a single Down reaches entry 1. The keys are sent to the
        // window and not to the list, which leaves it to Qt to pass them to the open popup as it
        // does for a user.
        const auto pickSecond = [&](QComboBox *c) {
            QTRY_VERIFY(c->view()->isVisible());
            QCOMPARE(c->currentIndex(), 0);
            if (mouse) {
                QAbstractItemView *v = c->view();
                const QRect r = v->visualRect(v->model()->index(1, 0));
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                QTest::keyClick(w.windowHandle(), Qt::Key_Down);
                QTest::keyClick(w.windowHandle(), Qt::Key_Return);
            }
            QTRY_VERIFY(!c->view()->isVisible());
            QCOMPARE(c->currentIndex(), 1);
        };
        classes->setFocus(Qt::TabFocusReason);
        pickSecond(classes);
        // Return moves on as it does from any field; a mouse pick leaves the focus in the list.
        if (mouse) {
            // Once the popup is gone the focus is back in the class list. Tab then moves on to the
            // category list, as Return does in the keyboard case.
            QTRY_VERIFY(classes->hasFocus());
            QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        }
        // The category list gets the focus and drops open.
        pickSecond(categories);
        if (!mouse)
            QTRY_VERIFY(w.findChild<mgButton *>(QStringLiteral("cmdOK"))->hasFocus());
        // A list that opens again would do so from events still waiting, so these are worked off
        // before the list is checked to be shut.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!categories->view()->isVisible());
        // No popup at all may be open, as it would swallow the click on OK that follows.
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(classes->currentText(), QStringLiteral("II"));
        QCOMPARE(categories->currentText(), QStringLiteral("Staff Ward"));
        auto *ok = w.findChild<mgButton *>(QStringLiteral("cmdOK"));
        // A real mouse click in the middle of the button, unlike click(), so anything in its way
        // would make the case fail.
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        const QStringList rows = rowsOf(child<QTreeView>(&w, "lv1"));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.value(0).contains(QStringLiteral("Farah")));
        QVERIFY(rows.value(1).contains(QStringLiteral("Gita")));
    }

    void registeredByName()
    {
        QStringList names;
        // Builds every registered window once. make() hands over a new widget, and the unique_ptr
        // deletes it after the check. The object name has to equal the key under which the window
        // is registered.
        DuesReports::registerWindows([&](const Workspace::WindowKind &k) {
            names << k.key;
            std::unique_ptr<QWidget> w(k.make());
            QCOMPARE(w->objectName(), k.key);
            QVERIFY(w->findChild<QLabel *>(QStringLiteral("lblHeader")));
        });
        // Checks number and order of the windows after the callback has collected them; checks
        // inside the callback can leave only the callback.
        QCOMPARE(names, (QStringList{"frmFeesDues", "frmDefaultersList", "frmDemandRegister", "frmFeesReceivable", "frmBalanceFeesReport"}));
    }

    // Each window's workbook stopped from its progress box while its rows are laid out, while they are
    // written or while the file is packed: no new workbook, the one written before untouched, nothing
    // opened, no message.
    void stoppedExportKeepsTheEarlierWorkbook_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("how");
        // These texts pick the moment of the stop: the stopper waits for a box that shows the
        // given one.
        const QStringList steps{QStringLiteral("Laying out the spreadsheet..."), QStringLiteral("Writing the spreadsheet..."),
                                QStringLiteral("Saving the spreadsheet...")};
        int k = 0;
        for (const char *window : {"frmFeesDues", "frmDefaultersList", "frmDemandRegister", "frmFeesReceivable"})
            for (const auto how : {ProgressStopper::How::Cancel, ProgressStopper::How::Escape, ProgressStopper::How::Close}) {
                // The counter runs on over the windows, but each window has three rows, so it
                // meets each step once: rows 0, 1, 2 take steps 0, 1, 2, and row 3 starts with
                // step 0 again. Cancel thus falls on the layout, Escape on the writing and Close
                // on the saving.
                const QString step = steps[k++ % 3];
                // The way of stopping travels as an int, which needs no registration as a meta
                // type, and is turned back in the case.
                QTest::addRow("%s, %s, %s", window, ProgressStopper::name(how), qPrintable(step)) << window << step << int(how);
            }
    }

    void stoppedExportKeepsTheEarlierWorkbook()
    {
        QFETCH(QString, window);
        QFETCH(QString, step);
        QFETCH(int, how);
        // Empties the folder first, so that at the end it must hold exactly the one earlier
        // workbook.
        for (const QString &f : exports())
            QFile::remove(QDir(m_exports.path()).filePath(f));
        Msg::ScriptGuard boxes;
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("frmFeesDues")) {
            w = std::make_unique<frmFeesDues>();
            w->show();
            tick(child<QTreeWidget>(w.get(), "lv2"), {"Apr", "May"});
        } else if (window == QLatin1String("frmDefaultersList")) {
            w = std::make_unique<frmDefaultersList>();
            w->show();
            tick(child<QTreeWidget>(w.get(), "lv3"), {"I", "II"});
            tick(child<QTreeWidget>(w.get(), "lv2"), {"Apr", "May"});
        } else if (window == QLatin1String("frmDemandRegister")) {
            w = std::make_unique<frmDemandRegister>();
            w->show();
            child<QComboBox>(w.get(), "cboMonth")->setCurrentIndex(3);
        } else {
            w = std::make_unique<frmFeesReceivable>();
            w->show();
            child<QComboBox>(w.get(), "cboClassName")->setCurrentIndex(0);
            child<QComboBox>(w.get(), "cboCategoryName")->setCurrentIndex(0);
        }
        click(w.get(), "cmdOK");
        // At least one student beside the totals row, so there is something to lay out, write and
        // save.
        QVERIFY(child<QTreeView>(w.get(), "lv1")->model()->rowCount() > 1);
        // The progress box now comes at once. With the usual delay an export this small could be
        // finished before any box appeared.
        frmCRViewer::setProgressTiming(0, 0);
        m_opened.clear();
        click(w.get(), "cmdPrint");
        QCOMPARE(m_opened.size(), 1);
        const QString earlier = m_opened.first();
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Keeps the content of the first workbook, because a file of the same name could still
        // have been written over.
        const QByteArray bytes = f.readAll();
        f.close();
        // Title, headings and at least two rows of data: the earlier workbook is a complete one.
        QVERIFY(XlsxReadBack::read(earlier).lastRow() >= 5);

        {
            // Must exist before Print is clicked, since the click returns only when the export has
            // ended or been stopped.
            ProgressStopper stopper(step, ProgressStopper::How(how));
            click(w.get(), "cmdPrint");
            // The timing is put back before the next check, which may leave the case.
            frmCRViewer::setProgressTiming(500, 30);
            QVERIFY(stopper.stoppedAt >= 0);
        }
        // Still one path: the opener was not called for the stopped export.
        QCOMPARE(m_opened.size(), 1);
        // Neither a second workbook nor a partial file, hidden ones included, is left in the
        // folder.
        QCOMPARE(exports(), QStringList{QFileInfo(earlier).fileName()});
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Same name and same bytes, so the stopped export has not touched the earlier file.
        QCOMPARE(f.readAll(), bytes);
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(w->isVisible());
    }
};

// Widgets need a full QApplication, so unlike the other two tests this one does not use the main
// function without a GUI.
QTEST_MAIN(tst_DuesWindows)
#include "tst_dues_windows.moc"
