// The report window frame: list helpers, amount texts, period defaults, keys, activation, closing.
#include "ReportWindowFrame.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QThreadPool>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <memory>

namespace {

// Runs the report window frame through two small windows derived from it, and its amount and date
// helpers through tables of texts and values. Each window test opens a company in a program folder
// first and builds the window after it, because the window takes its period from the company's
// receipts while it is being made. Rows then go in through the frame's static list helpers, and
// column widths are looked at only after the list has been declared filled. What arrives later,
// from worker threads or the event loop, is waited for and not read at once.
class SampleReport : public ReportWindowFrame {
public:
    // Positions and sizes are twips, 15 to a pixel: the form of 9300 by 4900 becomes 620 by 326
    // pixels, the fraction of 326.67 being cut. When the constructor returns, the period is set
    // and the input colours are on, and the tests read both without a further call.
    SampleReport() : ReportWindowFrame(QStringLiteral("frmSample"), QStringLiteral("SAMPLE REPORT"))
    {
        dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 600, 600, 1500, 315);
        dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2800, 600, 1500, 315);
        txtSearch = makeTextBox(QStringLiteral("txtSearch"), 4600, 600, 1500, 315);
        cboSearch = makeComboList(QStringLiteral("cboSearch"), {QStringLiteral("A"), QStringLiteral("B")}, 6200, 600, 1500, 315);
        lv1 = makeList(QStringLiteral("lv1"), 120, 1100, 9000, 3000);
        setListColumns(lv1, {{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 3000},
                             {QStringLiteral("Amount"), 1500, Qt::AlignRight}});
        // Takes the same rectangle as lv1, so only one of the two may be visible; the test that
        // draws this list hides lv1 first.
        lvRows = makeRowList(QStringLiteral("lvRows"), 120, 1100, 9000, 3000);
        lvRows->hide();
        makeStandardButtons(120, 4300);
        setFormSize(9300, 4900);
        finishLoading(InputColours::Yes);
    }
    void Form_Activate() override
    {
        // Counted before the call is passed on; the frame's own activation must still run, since
        // this override replaces it.
        ++activations;
        ReportWindowFrame::Form_Activate();
    }
    QLineEdit *txtSearch = nullptr;
    QComboBox *cboSearch = nullptr;
    ReportList *lvRows = nullptr;   // the same list's place, its rows shown through its model
    int activations = 0;
    using ReportWindowFrame::cmdClose;
    using ReportWindowFrame::dtpFromDate;
    using ReportWindowFrame::dtpToDate;
    using ReportWindowFrame::lv1;
};

// A register with totals under its list, made in the order of the register windows: criteria, the list,
// the totals, the buttons.
class TotalsReport : public ReportWindowFrame {
public:
    // Qt's Tab order follows the order in which the children are made, and here the list and the
    // totals come before the buttons. The order OK, list, Print that the Tab test expects
    // therefore cannot come from the making order alone.
    TotalsReport() : ReportWindowFrame(QStringLiteral("frmTotals"), QStringLiteral("TOTALS REPORT"))
    {
        dtpFromDate = makeDatePicker(QStringLiteral("dtpFromDate"), 600, 600, 1500, 315);
        dtpToDate = makeDatePicker(QStringLiteral("dtpToDate"), 2800, 600, 1500, 315);
        lv1 = makeList(QStringLiteral("lv1"), 120, 1100, 9000, 3000);
        setListColumns(lv1, {{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 3000},
                             {QStringLiteral("Amount"), 1500, Qt::AlignRight}});
        for (const char *name : {"txtSubTotal", "txtLateFees", "txtNetFees"}) {
            // The box is appended at the end of the loop, so the size is still this box's index:
            // the left edges are 120, 1680 and 3240, which leaves 60 twips between boxes 1500
            // wide.
            QLineEdit *e = makeTextBox(QString::fromLatin1(name), 120 + int(totals.size()) * 1560, 4200, 1500, 315, 0);
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight);
            totals << e;
        }
        makeStandardButtons(5000, 4300);
        setFormSize(9300, 4900);
        finishLoading(InputColours::Yes);
    }
    QVector<QLineEdit *> totals;
    using ReportWindowFrame::cmdOK;
    using ReportWindowFrame::cmdPrint;
    using ReportWindowFrame::lv1;
};

// Stands in for the main window and only notes who registers. It does not own the widgets, and a
// widget registered twice is listed twice, so tests ask whether it is contained and not how many
// there are.
class FakeHost : public Workspace::WindowHost {
public:
    void registerChild(QWidget *w) override { registered << w; }
    QWidget *activeChild() const override { return nullptr; }
    QVector<QWidget *> registered;
};

// The one id serves as voucher number and receipt number, so it must differ from call to call
// where either has to be unique. The date is passed as ISO text, year first.
void addReceipt(Database &db, qint64 id, const QString &date)
{
    db.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, Date, ReceiptNo, StudentID) VALUES (?, ?, ?, 1)"),
            {id, date, id});
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once for each row.
class tst_frame : public QObject {
    Q_OBJECT
private slots:
    void amountTexts_data();
    void amountTexts();
    void storedAmountsRoundHalfToEven_data();
    void storedAmountsRoundHalfToEven();
    void storedDates_data();
    void storedDates();
    void listColumnsAndRows();
    void figuresShowWhole();
    void longListShowsOnlyTheRowsInSight();
    void widenedColumnKeepsTheOthersInSight();
    void listIsOneTabAfterOk();
    void periodFromFirstAndLastReceipt();
    void periodIsTodayWithoutReceipts();
    void enterMovesOnLikeTab();
    void activationRegistersInTheStrip();
    void closeButtonClosesTheWindow();
};

// The number at the start of the text counts and what follows it is ignored, so "12abc" is 1200
// paise; a text that starts with no number is 0.
void tst_frame::amountTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("paise");
    QTest::newRow("plain") << "1500.00" << qint64(150000);
    QTest::newRow("no decimals") << "1500" << qint64(150000);
    QTest::newRow("one decimal") << "12.5" << qint64(1250);
    QTest::newRow("leading blanks") << "  7.05" << qint64(705);
    QTest::newRow("trailing text") << "12abc" << qint64(1200);
    QTest::newRow("negative") << "-3.10" << qint64(-310);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("words") << "     Totals" << qint64(0);
    // 2.125 is 212.5 paise, a tie that goes to the even 212; 2.135 is 213.5 and goes to 214.
    // 2.1251 is 212.51, no tie, and rounds up to 213. As 2.135 has no exact double, the tie has to
    // be judged on the decimal digits.
    QTest::newRow("half to even down") << "2.125" << qint64(212);
    QTest::newRow("half to even up") << "2.135" << qint64(214);
    QTest::newRow("above half") << "2.1251" << qint64(213);
    QTest::newRow("point only") << ".50" << qint64(50);
}

// The way back is checked on the rounded paise, not on the text: "2.125" gives 212, shown as
// "2.12", which reads as 212 again.
void tst_frame::amountTexts()
{
    QFETCH(QString, text);
    QFETCH(qint64, paise);
    QCOMPARE(ReportText::paise(text), paise);
    // What the lists show reads back to the same paise.
    QCOMPARE(ReportText::paise(ReportText::amount(paise)), paise);
}

void tst_frame::storedAmountsRoundHalfToEven_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 1500.0 << "1500.00";
    QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.30";
    QTest::newRow("half to even down") << 2.665 << "2.66";
    // The double nearest to 2.675 lies slightly below it, so rounding its exact value would give
    // 2.67. The expected 2.68 needs the value taken as the decimal 267.5 paise, whose even
    // neighbour is 268.
    QTest::newRow("half to even up") << 2.675 << "2.68";
    QTest::newRow("negative") << -12.5 << "-12.50";
    // Minus 5 paise has a whole part of 0, which carries no sign, so the minus must be written
    // separately or it would be lost.
    QTest::newRow("small negative") << -0.05 << "-0.05";
    QTest::newRow("zero") << 0.0 << "0.00";
}

void tst_frame::storedAmountsRoundHalfToEven()
{
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QCOMPARE(ReportText::amount(Money::paiseHalfEven(stored)), shown);
}

void tst_frame::storedDates_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("date");
    QTest::newRow("iso") << QVariant(QStringLiteral("2024-04-05")) << QDate(2024, 4, 5);
    // A time after the date is dropped, while a further digit directly after the day, as in
    // "2024-04-051" below, makes the whole text no date instead of being cut off.
    QTest::newRow("with a time") << QVariant(QStringLiteral("2025-03-31 10:15:00")) << QDate(2025, 3, 31);
    QTest::newRow("date value") << QVariant(QDate(2024, 12, 1)) << QDate(2024, 12, 1);
    QTest::newRow("null") << QVariant() << QDate();
    QTest::newRow("no date") << QVariant(QStringLiteral("05-04-2024")) << QDate();
    QTest::newRow("too many digits") << QVariant(QStringLiteral("2024-04-051")) << QDate();
    QTest::newRow("impossible day") << QVariant(QStringLiteral("2024-02-30")) << QDate();
}

void tst_frame::storedDates()
{
    QFETCH(QVariant, stored);
    QFETCH(QDate, date);
    QCOMPARE(ReportText::storedDate(stored), date);
    // An invalid date shows as an empty text. The shown form is day first, 2024-04-05 becoming
    // "05-04-2024", and such a text is itself refused as a stored date by the "no date" row.
    QCOMPARE(ReportText::date(ReportText::storedDate(stored)), date.isValid() ? date.toString("dd-MM-yyyy") : QString());
}

void tst_frame::listColumnsAndRows()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    SampleReport w;
    QCOMPARE(w.windowTitle(), QStringLiteral("SAMPLE REPORT"));
    QCOMPARE(w.size(), QSize(620, 326));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblHeader"))->text(), QStringLiteral("SAMPLE REPORT"));
    QTreeWidget *lv = w.lv1;
    QCOMPARE(lv->columnCount(), 3);
    // A column designed 0 wide is hidden; its cell is still there and is listed by listTexts.
    QVERIFY(lv->isColumnHidden(0));
    QCOMPARE(lv->columnWidth(1), 200);   // 3000 twips
    QCOMPARE(lv->headerItem()->text(2), QStringLiteral("Amount"));

    ReportWindowFrame::addListRow(lv, {QStringLiteral("17"), QStringLiteral("Asha"), QStringLiteral("10.00")}, qint64(17));
    // Two cells for three columns and no id: the missing cell reads as empty, and the row's id is
    // an invalid QVariant, which tells a totals row from a record.
    QTreeWidgetItem *r = ReportWindowFrame::addListRow(lv, {QString(), QStringLiteral("     Totals")});
    QCOMPARE(ReportWindowFrame::rowId(lv->topLevelItem(0)).toLongLong(), qint64(17));
    QVERIFY(!ReportWindowFrame::rowId(r).isValid());
    // Only the one bit is tested, because the alignment may also hold a vertical part.
    QVERIFY(lv->topLevelItem(0)->textAlignment(2) & Qt::AlignRight);
    QCOMPARE(r->text(2), QString());
    const auto texts = ReportWindowFrame::listTexts(lv);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], (QStringList{QStringLiteral("17"), QStringLiteral("Asha"), QStringLiteral("10.00")}));
    QVERIFY(lv->alternatingRowColors());
    QCOMPARE(lv->palette().color(QPalette::AlternateBase), QColor(237, 243, 243));
    // Input colours of the frame's loading.
    QCOMPARE(w.txtSearch->palette().color(QPalette::Base), App::inputBackColour());
}

// A voucher number or an amount longer than its column widens the column once the list is filled, so the
// list never shows "90071992…"; a name keeps the column's width.
void tst_frame::figuresShowWhole()
{
    // The folder is declared before the window, so the window is destroyed first, while its
    // company is still there.
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    SampleReport w;
    QTreeWidget *lv = w.lv1;
    const QString name = QStringLiteral("Rajendra Prasad Nautiyal Bahuguna Raturi Dhoundiyal");
    const QString number = QStringLiteral("9223372036854775807");
    ReportWindowFrame::addListRow(lv, {QStringLiteral("1"), name, QStringLiteral("10.00")});
    ReportWindowFrame::addListRow(lv, {QStringLiteral("2"), QStringLiteral("Asha"), number});
    ReportWindowFrame::addListRow(lv, {QStringLiteral("3"), QStringLiteral("Asha"), QStringLiteral("9007199254740993")});
    // Must follow the rows: this call measures the cells added so far and widens the figure
    // columns.
    ReportWindowFrame::listFilled(lv);
    const QFontMetrics fm(lv->font());
    QVERIFY2(lv->columnWidth(2) >= fm.horizontalAdvance(number) + 6, qPrintable(QString::number(lv->columnWidth(2))));
    QCOMPARE(lv->columnWidth(1), 200);
    // Short figures leave the column as it was.
    SampleReport short_;
    ReportWindowFrame::addListRow(short_.lv1, {QStringLiteral("1"), QStringLiteral("Asha"), QStringLiteral("10.00")});
    ReportWindowFrame::listFilled(short_.lv1);
    QCOMPARE(short_.lv1->columnWidth(2), 100);

    // A list too long to look through at once on the window's thread (a large school's year) is filled at once,
    // and its figure column widens to the long amount of its last row once the walk over its cells has found
    // it. A list filled again before the walk's answer came takes nothing of it.
    SampleReport longOne;
    ReportList *rows = longOne.lvRows;
    const QString amount = QStringLiteral("7777777761439.77");
    // A type local to this function can reach showTable only as a template argument, so the table
    // is taken by its shape and not as one fixed class.
    struct Table {
        struct Column {
            QString caption;
            int widthTwips;
            Qt::Alignment align;
        };
        struct Row {
            qint64 id;
            QStringList cells;
        };
        QVector<Column> columns;
        QVector<Row> rows;
    };
    // Only the last row carries the given amount, the others "10.00", so the column can widen only
    // if the walk gets as far as row 40000.
    const auto table = [](int rows, const QString &last) {
        Table t;
        t.columns = {{QStringLiteral("ID"), 0, Qt::AlignLeft}, {QStringLiteral("Name"), 3000, Qt::AlignLeft}, {QStringLiteral("Amount"), 1500, Qt::AlignRight}};
        for (int r = 1; r <= rows; ++r)
            t.rows.push_back({r, {QString::number(r), QStringLiteral("Asha Rawat"), r == rows ? last : QStringLiteral("10.00")}});
        return t;
    };
    const Table longList = table(40000, amount);
    ReportWindowFrame::showTable(rows, longList);
    QCOMPARE(rows->rowCount(), 40000);
    QCOMPARE(rows->model()->index(39999, 2).data().toString(), amount);
    // All rows are there straight after the call, but the width comes later from the walk; the
    // macro keeps events running while it waits for it.
    QTRY_VERIFY2(rows->columnWidth(2) >= fm.horizontalAdvance(amount), qPrintable(QString::number(rows->columnWidth(2))));

    // Filled again at once with short amounts: the earlier walk's answer (had it come late) is not taken.
    ReportWindowFrame::showTable(rows, longList);
    // No events run between the two fills, so an answer of the first walk that is delivered
    // through the event loop can arrive only after the second fill.
    ReportWindowFrame::showTable(rows, table(40000, QStringLiteral("10.00")));
    // Waits for the walks to end and then delivers what they queued. Checked earlier, the width
    // could look right merely because the late answer had not yet come.
    QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
    QCoreApplication::processEvents();
    // The first fill had widened this column, so showing a table also sets the widths back to the
    // designed ones, here 100 pixels.
    QCOMPARE(rows->columnWidth(2), tw(1500));
}

// A long list is shown through its model: the window's thread reads the texts of the rows it draws, never a
// text of every row; each row gives its record (none for the totals row), each figure column its alignment,
// and a list filled again keeps its columns as they were set.
void tst_frame::longListShowsOnlyTheRowsInSight()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    SampleReport w;
    w.lv1->hide();
    ReportList *rows = w.lvRows;
    rows->show();
    w.show();
    // A window that is not exposed is not painted, and the count of texts read while drawing would
    // mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    // Set once, outside the loop, so that both fills prove that fillList leaves the columns alone.
    rows->setColumns({{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 3000}, {QStringLiteral("Amount"), 1500, Qt::AlignRight}});
    constexpr int count = 100000;
    // Atomic because the texts may also be asked for on a worker thread; shared so that it lives
    // as long as any copy of the function that the list keeps.
    auto readHere = std::make_shared<std::atomic<int>>(0);
    const QThread *window = QThread::currentThread();
    const auto texts = [readHere, window](int row, int column) {
        if (QThread::currentThread() == window)
            ++*readHere;
        if (row == count - 1)
            return column == 1 ? QStringLiteral("     Totals") : column == 2 ? QStringLiteral("100000.00") : QString();
        return column == 0 ? QString::number(row + 1) : column == 1 ? QStringLiteral("Pupil %1").arg(row + 1) : QStringLiteral("1.00");
    };
    // Record 0 means no record: rowId turns it into an invalid value for the totals row, while
    // currentRecord gives it back as 0.
    const auto records = [](int row) { return row == count - 1 ? qint64(0) : qint64(row + 1); };
    for (int fill = 0; fill < 2; ++fill) {
        *readHere = 0;
        ReportWindowFrame::fillList(rows, count, texts, records);
        // The walk over the cells has to be over before the count is read and the keys are tried.
        QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
        rows->repaint();
        QCoreApplication::processEvents();
        // More than 0 shows that drawing does go through this function; under 1000 shows that it
        // reads only what is in sight, as all cells would be 300000 texts.
        QVERIFY2(*readHere > 0 && *readHere < 1000, qPrintable(QString::number(*readHere)));
        QCOMPARE(rows->rowCount(), count);
        QVERIFY(rows->isColumnHidden(0));
        QCOMPARE(rows->columnWidth(1), tw(3000));
        QCOMPARE(rows->model()->index(41, 1).data().toString(), QStringLiteral("Pupil 42"));
        QVERIFY(rows->model()->index(41, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        // No alignment at all for a plain text column leaves the choice to the view.
        QVERIFY(!rows->model()->index(41, 1).data(Qt::TextAlignmentRole).isValid());
        QCOMPARE(ReportWindowFrame::rowId(rows, 41).toLongLong(), qint64(42));
        QVERIFY(!ReportWindowFrame::rowId(rows, count - 1).isValid());
        // The first row is the current one, and the keys walk the list from there.
        QCOMPARE(ReportWindowFrame::currentRecord(rows), qint64(1));
        rows->setFocus();
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(ReportWindowFrame::currentRecord(rows), qint64(2));
        // End lands on row 99999, the totals row, which can be current although it has no record.
        QTest::keyClick(rows, Qt::Key_End);
        QCOMPARE(rows->currentIndex().row(), count - 1);
        QCOMPARE(ReportWindowFrame::currentRecord(rows), qint64(0));
        QTest::keyClick(rows, Qt::Key_Home);
        QCOMPARE(ReportWindowFrame::currentRecord(rows), qint64(1));
    }
    // Emptied: no rows, no record.
    ReportWindowFrame::fillList(rows, 0, texts, records);
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(ReportWindowFrame::currentRecord(rows), qint64(0));
    QCOMPARE(rows->columnWidth(1), tw(3000));

    // The rows shown before hold the last share of what they were made from: it is freed away from the
    // window's thread when the list is filled again.
    struct Held {
        std::shared_ptr<std::atomic<const QThread *>> freedOn;
        // Notes the thread on which the last share is let go. The thread's address is only
        // compared, never followed.
        ~Held()
        {
            if (freedOn)
                *freedOn = QThread::currentThread();
        }
    };
    auto freedOn = std::make_shared<std::atomic<const QThread *>>(nullptr);
    {
        // The inner block ends the test's own share, so the copy inside the list's text function
        // is the last one, and the next fillList is what releases it.
        auto held = std::make_shared<Held>();
        held->freedOn = freedOn;
        // The function for the records may be left out.
        ReportWindowFrame::fillList(rows, 3, [held](int row, int) { return QString::number(row); });
    }
    ReportWindowFrame::fillList(rows, 0, texts, records);
    QTRY_VERIFY(freedOn->load() != nullptr);
    QVERIFY(freedOn->load() != window);
}

// A column widened for a long number takes its room from the columns of plain text, so the last column
// (the amount) stays inside the list; a list with room to spare keeps its text columns as they are.
void tst_frame::widenedColumnKeepsTheOthersInSight()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    SampleReport w;
    QTreeWidget *lv = w.lv1;
    // Replaces the columns made by the constructor. They are 160, 60, 240 and 100 pixels, 560
    // together in a list 600 wide, so there is little to spare once the voucher number needs more
    // than its 60.
    ReportWindowFrame::setListColumns(lv, {{QStringLiteral("ID"), 0}, {QStringLiteral("Student"), 2400}, {QStringLiteral("Vch No"), 900},
                                           {QStringLiteral("Remarks"), 3600}, {QStringLiteral("Amount"), 1500, Qt::AlignRight}});
    const QString vchNo = QStringLiteral("9223372036854775806");
    const QString amount = QStringLiteral("7777777761439.77");
    ReportWindowFrame::addListRow(lv, {QStringLiteral("1"), QStringLiteral("Asha Rawat"), vchNo, QStringLiteral("Books and uniform"), amount});
    ReportWindowFrame::addListRow(lv, {QStringLiteral("2"), QStringLiteral("Ravi Negi"), QStringLiteral("12"), QStringLiteral("Fees"), QStringLiteral("10.00")});
    ReportWindowFrame::listFilled(lv);
    const QFontMetrics fm(lv->font());
    QVERIFY(lv->columnWidth(2) >= fm.horizontalAdvance(vchNo));
    QVERIFY(lv->columnWidth(4) >= fm.horizontalAdvance(amount));
    int total = 0;
    for (int c = 1; c < lv->columnCount(); ++c)
        total += lv->columnWidth(c);
    // The width of a scroll bar is taken off even though two rows need none, so the columns also
    // fit when the list grows long.
    const int room = lv->width() - 2 * lv->frameWidth() - lv->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lv);
    QVERIFY2(total <= room, qPrintable(QStringLiteral("%1 > %2").arg(total).arg(room)));
    QVERIFY(lv->columnWidth(3) < tw(3600));   // the remarks gave room, cut with "…"
    // A text column gives up at most half of its designed width here: 240 pixels may shrink to 120
    // and no further.
    QVERIFY(lv->columnWidth(3) >= tw(3600) / 2);

    // Columns designed a little wider than the list (the student balances): the last figure is not left
    // under the scroll bar, though no figure needed widening.
    ReportWindowFrame::setListColumns(lv, {{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 3000}, {QStringLiteral("Father"), 3000},
                                           {QStringLiteral("Class"), 1500}, {QStringLiteral("Balance Fees"), 1500, Qt::AlignRight}});
    ReportWindowFrame::addListRow(lv, {QStringLiteral("1"), QStringLiteral("Asha Rawat"), QStringLiteral("Sunil Rawat"), QStringLiteral("VII"),
                                       QStringLiteral("1250.00")});
    ReportWindowFrame::listFilled(lv);
    total = 0;
    for (int c = 1; c < lv->columnCount(); ++c)
        total += lv->columnWidth(c);
    QVERIFY2(total <= room, qPrintable(QStringLiteral("%1 > %2").arg(total).arg(room)));
    QCOMPARE(lv->columnWidth(4), tw(1500));

    // Columns designed far wider than the list are scrolled sideways: the names keep their width.
    ReportWindowFrame::setListColumns(lv, {{QStringLiteral("ID"), 0}, {QStringLiteral("Name"), 3000}, {QStringLiteral("Father"), 3000},
                                           {QStringLiteral("Route"), 3000}, {QStringLiteral("Total Fees"), 2222, Qt::AlignRight},
                                           {QStringLiteral("Net Fees"), 2222, Qt::AlignRight}});
    ReportWindowFrame::addListRow(lv, {QStringLiteral("1"), QStringLiteral("Asha Rawat"), QStringLiteral("Sunil Rawat"), QStringLiteral("Rajpur"),
                                       QStringLiteral("1250.00"), QStringLiteral("1250.00")});
    ReportWindowFrame::listFilled(lv);
    for (int c = 1; c <= 3; ++c)
        QCOMPARE(lv->columnWidth(c), tw(3000));
}

// Criteria, OK, the list: the list is one Tab after OK; the totals under it are no stops of Tab; the list
// reached by keys shows its current row.
void tst_frame::listIsOneTabAfterOk()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    TotalsReport w;
    ReportWindowFrame::addListRow(w.lv1, {QStringLiteral("1"), QStringLiteral("Asha"), QStringLiteral("10.00")});
    ReportWindowFrame::addListRow(w.lv1, {QStringLiteral("2"), QStringLiteral("Ravi"), QStringLiteral("20.00")});
    // Without a current row beforehand, the checks below prove that arriving by Tab is what makes
    // a row current and selects it.
    w.lv1->setCurrentItem(nullptr);
    w.lv1->clearSelection();
    w.show();
    w.activateWindow();
    // The application has a focus widget only while one of its windows is active, so being exposed
    // is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    w.cmdOK->setFocus();
    QTest::keyClick(w.cmdOK, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lv1));
    QVERIFY(w.lv1->currentItem());
    QVERIFY(w.lv1->currentItem()->isSelected());
    QTest::keyClick(w.lv1, Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.cmdOK));
    // Tab from the list goes on to Print: never through the totals.
    for (QLineEdit *t : std::as_const(w.totals))
        QVERIFY2(!(t->focusPolicy() & Qt::TabFocus), qPrintable(t->objectName()));
    w.lv1->setFocus();
    QTest::keyClick(w.lv1, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.cmdPrint));
}

// The earliest date belongs to receipt 2 and not to receipt 1, so the period must follow the dates
// and not the order of entry. The receipts are written before the window is made, since it reads
// them then.
void tst_frame::periodFromFirstAndLastReceipt()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    addReceipt(db, 1, QStringLiteral("2024-06-10"));
    addReceipt(db, 2, QStringLiteral("2024-04-03"));
    addReceipt(db, 3, QStringLiteral("2025-02-27"));
    SampleReport w;
    QCOMPARE(w.dtpFromDate->date(), QDate(2024, 4, 3));
    QCOMPARE(w.dtpToDate->date(), QDate(2025, 2, 27));
    QCOMPARE(w.dtpFromDate->displayFormat(), QStringLiteral("dd-MM-yyyy"));
}

void tst_frame::periodIsTodayWithoutReceipts()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    SampleReport w;
    QCOMPARE(w.dtpFromDate->date(), QDate::currentDate());
    QCOMPARE(w.dtpToDate->date(), QDate::currentDate());
}

void tst_frame::enterMovesOnLikeTab()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    SampleReport w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    w.activateWindow();
    w.txtSearch->setFocus();
    QTRY_VERIFY(w.txtSearch->hasFocus());
    QTest::keyClick(w.txtSearch, Qt::Key_Return);
    QTRY_VERIFY(!w.txtSearch->hasFocus());
    // The next stop is the combo box made straight after the text box; Return must both leave the
    // one and reach the other.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.cboSearch));
}

void tst_frame::activationRegistersInTheStrip()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    // Declared before the area, so the host outlives the windows in it, which the area owns and
    // deletes.
    FakeHost host;
    Workspace::setWindowHost(&host);
    QMdiArea area;
    area.resize(1200, 800);
    auto *w = new SampleReport;
    auto *other = new QLabel(QStringLiteral("other"));
    QMdiSubWindow *sw = area.addSubWindow(w);
    QMdiSubWindow *so = area.addSubWindow(other);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, TestSupport::kWindowWaitMs));
    // The other window is made active first, so that the next call is a real change. The count is
    // taken after that because showing the area may already have activated the report.
    area.setActiveSubWindow(so);
    const int before = w->activations;
    area.setActiveSubWindow(sw);
    QTRY_COMPARE(w->activations, before + 1);
    QVERIFY(host.registered.contains(w));
    // The workspace would otherwise keep a pointer to a host that ends with this function.
    Workspace::setWindowHost(nullptr);
}

void tst_frame::closeButtonClosesTheWindow()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    // Made on the heap because closing deletes it; an object on the stack would be destroyed a
    // second time at the end of the function.
    auto *w = new SampleReport;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SampleReport> p(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, TestSupport::kWindowWaitMs));
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    // The deletion is left to the event loop, so the guarded pointer turns null only after events
    // have run.
    QTRY_VERIFY(p.isNull());
}

QTEST_MAIN(tst_frame)
#include "tst_frame.moc"
