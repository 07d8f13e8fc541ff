// Receipt slips: the lines of the per-head and the grouped slip of a fee receipt and of the
// miscellaneous receipt's slip, and the slip print table they are written into.
#include "ReceiptFixture.h"
#include "AmountInWords.h"
#include "ReceiptSlip.h"
#include "ReceiptSlipPrint.h"
#include "RecordingPrintSystem.h"
#include "SlipRun.h"
#include "frmCRViewer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <QApplication>
#include <QTest>

using namespace Receipts;
using namespace ReceiptFixture;

// Drives the slip builders with hand-made receipts against a fresh test school and checks each
// stage a slip passes through. A source struct goes to a line builder, which yields ordered column
// and value pairs; those are written into the Printing table of the companies database, and the
// report run turns that table into pages. The early tests compare the lines themselves, the later
// ones the table, the text of a rendered PDF and the jobs handed to a recording print system. The
// companies database has to be open, and the slip layout installed, before a slip is run. The
// metatype declared here lets a whole source struct travel as a column of test data.
Q_DECLARE_METATYPE(Receipts::FeeSlipSource)

namespace {
// Gives an invalid QVariant when the column is absent, and isNull() is true for that as well as
// for a column that holds Null. Use has() where the two must be told apart.
QVariant cell(const SlipLine &l, const QString &col)
{
    for (const auto &[c, v] : l)
        if (c == col)
            return v;
    return QVariant();
}
bool has(const SlipLine &l, const QString &col)
{
    for (const auto &p : l)
        if (p.first == col)
            return true;
    return false;
}

// A-1 (route City Loop, section A) paying April and May: tuition, annual (one time), exam and
// transport rows, then the totals row.
FeeSlipSource source()
{
    // The figures hang together: the ticked rows 2000 + 500 + 300 make the totals row's 2800, the
    // old balance of 50 makes 2850, less 200 concession is 2650, less 1500.50 received leaves
    // 1149.50. The unticked Exam row is in none of them. Tests index and alter these rows by
    // position, so a new row here shifts them.
    FeeSlipSource s;
    s.receiptNo = QStringLiteral("12");
    s.date = QDate(2024, 5, 10);
    s.firstName = QStringLiteral("Asha");
    s.fatherName = QStringLiteral("Ravi");
    s.className = QStringLiteral("I");
    s.rollNo = QStringLiteral("3");
    s.regnNo = QStringLiteral("A-1");
    s.studentId = 1;
    s.totalFees = QStringLiteral("2850.00");
    // A Null text, not "0.00": the per-head slip leaves the late fees blank, while the grouped
    // slip turns them into 0.00.
    s.lateFees = QString();
    // Some amounts have two decimals and some do not, so a test can tell an amount copied as shown
    // from one that was reformatted.
    s.concessionAmt = QStringLiteral("200");
    s.netFees = QStringLiteral("2650");
    s.receiptAmt = QStringLiteral("1500.50");
    s.balAmt = QStringLiteral("1149.5");
    s.oldBalance = QStringLiteral("50.00");
    s.reason = QStringLiteral("Sibling");
    s.tickedMonths = {QStringLiteral("Apr"), QStringLiteral("May")};
    s.rows = {{true, QStringLiteral("Tuition"), 1, QStringLiteral("2000")},
              {true, QStringLiteral("Annual"), 2, QStringLiteral("500")},
              {false, QStringLiteral("Exam"), 3, QStringLiteral("250")},
              {true, QStringLiteral("Transport Fees"), 0, QStringLiteral("300")},
              {false, QString(), 0, QStringLiteral("2800.00")}};
    return s;
}

// Shortens each line to "number head amount" for comparing. A missing column reads as empty text,
// so a line without a head comes out as two spaces rather than being skipped.
QStringList heads(const SlipLines &lines)
{
    QStringList out;
    for (const SlipLine &l : lines)
        out << QStringLiteral("%1 %2 %3").arg(cell(l, QStringLiteral("N1")).toString(), cell(l, QStringLiteral("T6")).toString(),
                                             cell(l, QStringLiteral("T7")).toString());
    return out;
}
} // namespace

class TestReceiptSlip : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows deleted
    // or changed by one case are not seen by the next.
    void init() { s = std::make_unique<School>(); }
    // Runs after a failed test too. Letting go of the school here means the old one is destroyed
    // before the next is built; assigning over it in init() would build the new one first.
    void cleanup() { s.reset(); }

    void perHeadLines();
    void perHeadEdges();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once
    // for each row; the _data slot is not a test itself.
    void groupedLines_data();
    void groupedLines();
    void groupedColumns();
    void miscLines();
    void printTable();
    void options();
    void slipPdf_data();
    void slipPdf();
    void slipStraightToPrinter_data();
    void slipStraightToPrinter();
};

void TestReceiptSlip::perHeadLines()
{
    const auto lines = feeSlipLines(s->db(), source());
    QVERIFY(lines);
    // Ticked rows only, numbered by their place in the grid; the totals row never.
    QCOMPARE(heads(*lines), (QStringList{QStringLiteral("1 Tuition 2000"), QStringLiteral("2 Annual 500"),
                                         QStringLiteral("4 Transport Fees 300")}));
    const SlipLine &l = lines->first();
    // The whole list is compared, so the order of the columns counts as well as their names: a
    // column added, dropped or moved in the builder fails here.
    QStringList cols;
    for (const auto &p : l)
        cols << p.first;
    QCOMPARE(cols, (QStringList{"T1", "T2", "T3", "T4", "T5", "T29", "T30", "T17", "M1", "N1", "T6", "T7", "T8", "T9", "T10", "T11",
                                "T12", "M7", "T21", "T22", "T23", "T24"}));
    QCOMPARE(cell(l, "T2").toString(), QStringLiteral("10-05-2024"));
    // The space after the name is part of the value, as is the one after each month in M1;
    // QCOMPARE forgives neither.
    QCOMPARE(cell(l, "T3").toString(), QStringLiteral("Asha "));
    // Section and route are not in source(). They come from the database for student 1, which is
    // why a deleted student makes the builder throw in perHeadEdges.
    QCOMPARE(cell(l, "T29").toString(), QStringLiteral("A"));
    QCOMPARE(cell(l, "T30").toString(), QStringLiteral("City Loop"));
    QCOMPARE(cell(l, "M1").toString(), QStringLiteral("Apr May "));
    // Boxes as shown; only the words come from the number (1500.50 -> 1500.5).
    QCOMPARE(cell(l, "T8").toString(), QStringLiteral("2850.00"));
    QCOMPARE(cell(l, "T21").toString(), QStringLiteral("1500.50"));
    QCOMPARE(cell(l, "M7").toString(), AmountInWords(QStringLiteral("1500.5")));
    // The line above compares AmountInWords with itself, so a fault inside it would pass; this
    // literal beginning is the independent check.
    QVERIFY(cell(l, "M7").toString().startsWith(QStringLiteral("ONE THOUSAND FIVE HUNDRED")));
}

void TestReceiptSlip::perHeadEdges()
{
    Database &db = s->db();
    FeeSlipSource src = source();
    // No month ticked: no M1 at all.
    src.tickedMonths.clear();
    // The pointer reaches into a temporary result, which lives until the end of the statement.
    // Keep the result in a variable, as below, when it is needed for longer.
    QVERIFY(!has(feeSlipLines(db, src)->first(), QStringLiteral("M1")));
    // Nothing ticked: no line; no rows at all: no print.
    for (auto &r : src.rows)
        r.ticked = false;
    src.rows.last().ticked = true;   // a ticked totals row prints nothing either
    // A result that is present but holds no lines differs from no result at all, which the next
    // check expects once the grid has no rows. Callers have to test for the result before they
    // look at its lines.
    QVERIFY(feeSlipLines(db, src)->isEmpty());
    src.rows.clear();
    QVERIFY(!feeSlipLines(db, src));
    // The totals row alone: the no-head line when old balance and amount received are both not 0.
    src.rows = {{false, QString(), 0, QStringLiteral("0.00")}};
    // 250 owed from before and 250 received, with no fee head: the payment still needs a slip, so
    // one line without number, head or amount carries the boxes.
    src.oldBalance = QStringLiteral("250.00");
    src.receiptAmt = QStringLiteral("250.00");
    auto lines = feeSlipLines(db, src);
    QCOMPARE(lines->size(), 1);
    QVERIFY(!has(lines->first(), "N1") && !has(lines->first(), "T6") && !has(lines->first(), "T7"));
    QCOMPARE(cell(lines->first(), "T23").toString(), QStringLiteral("250.00"));
    QCOMPARE(cell(lines->first(), "T30").toString(), QStringLiteral("City Loop"));
    // The old balance is still 250.00, so this shows that it does not bring out the no-head line
    // by itself.
    src.receiptAmt = QStringLiteral("0");
    QVERIFY(feeSlipLines(db, src)->isEmpty());
    // A student no longer on file stops the slip before any line.
    db.exec(QStringLiteral("DELETE FROM Student WHERE StudentID = 1"));
    // A fresh source() with three ticked rows is used, because src would now give no lines anyway
    // and could hide a missing check.
    QVERIFY_THROWS_EXCEPTION(DbError, feeSlipLines(db, source()));
}

void TestReceiptSlip::groupedLines_data()
{
    QTest::addColumn<FeeSlipSource>("src");
    QTest::addColumn<QStringList>("expected");
    // Qt Test runs the _data function before init(), when there is no school yet. The change to
    // the database is therefore passed as a keyword and made in the test body.
    QTest::addColumn<QString>("setup");

    FeeSlipSource a = source();
    // Ticks Exam, so that an ordinary head stands between Tuition and Transport Fees. Annual is
    // second in the grid but comes first on the slip, and the lines are numbered afresh from 1.
    a.rows[2].ticked = true;
    QTest::newRow("one-time first, other heads and transport after")
        << a << QStringList{"1 Annual charges 500.00", "2 Tuition 2000.00", "3 Exam 250.00", "4 Transport Fees 300.00"} << "";

    FeeSlipSource b = source();
    // Inserted at the front, so Tuition is now row 1 and Transport Fees row 4, as the next two
    // lines rely on. Admission 250 and Annual 500 are both one time and make the single line of
    // 750.00.
    b.rows.insert(0, {true, QStringLiteral("Admission"), 9, QStringLiteral("250")});
    b.rows[1].total = QStringLiteral("0");   // tuition with nothing to pay gets no line
    b.rows[4].total = QStringLiteral("0");   // transport always does
    QTest::newRow("two one-time heads summed, zero head left out, zero transport kept")
        << b << QStringList{"1 Annual charges 750.00", "2 Transport Fees 0.00"} << "admission";

    FeeSlipSource c = source();
    // Annual is fee head 2. Once its frequency no longer reads "One Time" it loses the grouped
    // heading and takes its grid place after Tuition, under its own name; the next two rows reach
    // the same result by other ways.
    QTest::newRow("a Null frequency is not one time") << c << QStringList{"1 Tuition 2000.00", "2 Annual 500.00", "3 Transport Fees 300.00"}
                                                      << "nullfrequency";
    QTest::newRow("a fee head no longer on file is not one time")
        << c << QStringList{"1 Tuition 2000.00", "2 Annual 500.00", "3 Transport Fees 300.00"} << "gone";
    // The stored frequency becomes 'one time', which must not match "One Time".
    QTest::newRow("letter case counts") << c << QStringList{"1 Tuition 2000.00", "2 Annual 500.00", "3 Transport Fees 300.00"}
                                        << "lowercase";
}

void TestReceiptSlip::groupedLines()
{
    QFETCH(FeeSlipSource, src);
    QFETCH(QStringList, expected);
    QFETCH(QString, setup);
    Database &db = s->db();
    // OT6 is the text printed as the head of the grouped line.
    db.exec(QStringLiteral("UPDATE Options SET OT6 = 'Annual charges'"));
    if (setup == QLatin1String("admission"))
        addHead(db, 9, QStringLiteral("Admission"), QStringLiteral("One Time"), {4});
    else if (setup == QLatin1String("nullfrequency"))
        db.exec(QStringLiteral("UPDATE Fees SET FeesFrequency = NULL WHERE FeesID = 2"));
    else if (setup == QLatin1String("gone"))
        db.exec(QStringLiteral("DELETE FROM Fees WHERE FeesID = 2"));
    else if (setup == QLatin1String("lowercase"))
        db.exec(QStringLiteral("UPDATE Fees SET FeesFrequency = 'one time' WHERE FeesID = 2"));
    const auto lines = groupedFeeSlipLines(db, src);
    // Must stand before the result is dereferenced; QVERIFY leaves the function when it fails.
    QVERIFY(lines);
    QCOMPARE(heads(*lines), expected);
    // The lines add up to the ticked rows of the grid.
    qint64 slip = 0, grid = 0;
    // Summed as whole paise, so no rounding creeps in. In the first row 500 + 2000 + 250 + 300
    // gives 3050.00 on both sides.
    for (const SlipLine &l : *lines)
        slip += Money::paise(readNumber(cell(l, "T7").toString()));
    // Stops one short of the end, which leaves out the totals row; counting it would double the
    // sum if it were ticked.
    for (int i = 0; i + 1 < src.rows.size(); ++i)
        if (src.rows[i].ticked)
            grid += Money::paise(readNumber(src.rows[i].total));
    QCOMPARE(slip, grid);
}

void TestReceiptSlip::groupedColumns()
{
    Database &db = s->db();
    db.exec(QStringLiteral("UPDATE Options SET OT6 = NULL"));
    const auto lines = groupedFeeSlipLines(db, source());
    QCOMPARE(lines->size(), 3);
    const SlipLine &once = (*lines)[0], &head = (*lines)[1];
    // Both halves are needed, since cell() would also give a null value if the T6 column were
    // missing.
    QVERIFY(has(once, "T6") && cell(once, "T6").isNull());   // a Null heading option stays Null
    QCOMPARE(cell(once, "T30").toString(), QStringLiteral("City Loop"));
    // The route is on the one-time line, and the Tuition line after it has no such column at all,
    // not an empty one.
    QVERIFY(!has(head, "T30"));
    // Unlike the per-head slip, this one rewrites the boxes with two decimals: "2650" becomes
    // 2650.00, "1149.5" becomes 1149.50 and the Null late fees become 0.00.
    QCOMPARE(cell(head, "T8").toString(), QStringLiteral("2850.00"));
    QCOMPARE(cell(head, "T9").toString(), QStringLiteral("0.00"));
    QCOMPARE(cell(head, "T11").toString(), QStringLiteral("2650.00"));
    QCOMPARE(cell(head, "T22").toString(), QStringLiteral("1149.50"));
    QCOMPARE(cell(head, "T23").toString(), QStringLiteral("50.00"));
    QCOMPARE(cell(head, "M7").toString(), AmountInWords(QStringLiteral("1500.5")));
    // The totals row alone: the no-head line of the per-head slip, boxes as shown.
    FeeSlipSource src = source();
    src.rows = {{false, QString(), 0, QStringLiteral("0.00")}};
    const auto alone = groupedFeeSlipLines(db, src);
    // source() has an old balance of 50.00 and 1500.50 received, both not 0, so the no-head line
    // is due.
    QCOMPARE(alone->size(), 1);
    QCOMPARE(cell(alone->first(), "T21").toString(), QStringLiteral("1500.50"));
    // No options row: refused before anything.
    db.exec(QStringLiteral("DELETE FROM Options"));
    // Here a missing options row is an error, while groupOneTimeCharges takes the same state as a
    // plain no.
    QVERIFY_THROWS_EXCEPTION(DbError, groupedFeeSlipLines(db, source()));
}

void TestReceiptSlip::miscLines()
{
    MiscSlipSource m;
    m.receiptNo = QStringLiteral("40");
    m.date = QDate(2024, 8, 2);
    m.firstName = QStringLiteral("Dinesh");
    m.netFees = QStringLiteral("1350");
    m.receiptAmt = QStringLiteral("1000.00");
    // No totals row is given, and every row becomes a line, the last one too. The rows add up to
    // the net of 1350, and the amount received is lower, so the two cannot be mixed up in the
    // words.
    m.rows = {{QStringLiteral("Uniform"), QStringLiteral("600.00")}, {QStringLiteral("Books"), QStringLiteral("500")},
              {QStringLiteral("Tie"), QStringLiteral("250.00")}};
    const auto lines = miscSlipLines(m);
    QCOMPARE(heads(*lines), (QStringList{"1 Uniform 600.00", "2 Books 500", "3 Tie 250.00"}));
    for (const SlipLine &l : *lines) {
        QCOMPARE(cell(l, "M7").toString(), AmountInWords(QStringLiteral("1350")));   // the net, not the amount received
        QCOMPARE(cell(l, "T3").toString(), QStringLiteral("Dinesh "));
        // These columns hold the months, reason, section and route of a fee receipt. They must be
        // absent, not blank.
        QVERIFY(!has(l, "M1") && !has(l, "T24") && !has(l, "T29") && !has(l, "T30"));
    }
    m.rows.clear();
    QVERIFY(!miscSlipLines(m));
}

void TestReceiptSlip::printTable()
{
    // The Printing table is in the companies database, not in the school's own, so that has to be
    // open first; the school's database supplies the heading fields.
    QVERIFY(OpenCompaniesDatabase());
    Database &list = App::CompaniesDatabase();
    Database &db = s->db();
    // One heading field Null and one empty, to check below that the table keeps them apart as C8
    // and C2.
    db.exec(QStringLiteral("UPDATE Company SET TINNo = NULL, Address = '' "));
    writeSlipTable(list, db, *feeSlipLines(db, source()));
    QCOMPARE(list.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 3);
    // Ordering by rowid gives the row of the first slip line.
    const Row r = *list.first(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    QCOMPARE(r.text(QStringLiteral("C1")), QStringLiteral("Test School"));
    QVERIFY(r.isNull(QStringLiteral("C8")));                                  // Null heading field stays Null
    QVERIFY(!r.isNull(QStringLiteral("C2")) && r.text(QStringLiteral("C2")).isEmpty());   // empty stays empty
    QVERIFY(r.isNull(QStringLiteral("M10")));
    // A second slip replaces the first whole.
    MiscSlipSource m;
    // One row against the three already there, so a count of 1 shows that the old rows went and
    // were not added to.
    m.rows = {{QStringLiteral("Tie"), QStringLiteral("250.00")}};
    writeSlipTable(list, db, *miscSlipLines(m));
    QCOMPARE(list.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 1);
    // A print that fails, in the report run or for want of a company row, leaves the last slip.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeSlipTable(list, db, *feeSlipLines(db, source()),
                                                                [] { throw std::runtime_error("no layout"); }));
    // Takes away the source of the heading fields, for the second way of failing; the report run
    // that threw above was the first.
    db.exec(QStringLiteral("DELETE FROM Company"));
    QVERIFY_THROWS_EXCEPTION(DbError, writeSlipTable(list, db, *feeSlipLines(db, source())));
    // Checked after both failures: "Tie" is the slip written before them, so neither left the
    // table empty or half replaced.
    QCOMPARE(list.scalar(QStringLiteral("SELECT T6 FROM Printing")).toString(), QStringLiteral("Tie"));
    // The run reads the rows of this print before anyone else may write.
    int seen = 0;
    // The table holds the one "Tie" row before this call. The run must see 0 rows, which the + 1
    // turns into 1; old rows still in place would give 2, and a run that was never called leaves
    // 0.
    writeSlipTable(list, db, {}, [&] { seen = list.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt() + 1; });
    QCOMPARE(seen, 1);
}

void TestReceiptSlip::options()
{
    Database &db = s->db();
    // Only a capital "Y" turns grouping on; small "y", "N" and Null all leave it off.
    for (const auto &[value, grouped] : {std::pair{QVariant(QStringLiteral("Y")), true}, std::pair{QVariant(QStringLiteral("y")), false},
                                         std::pair{QVariant(QStringLiteral("N")), false}, std::pair{QVariant(), false}}) {
        db.exec(QStringLiteral("UPDATE Options SET OT8 = ?"), {value});
        QCOMPARE(groupOneTimeCharges(db), grouped);
    }
    db.exec(QStringLiteral("DELETE FROM Options"));
    QVERIFY(!groupOneTimeCharges(db));
}

void TestReceiptSlip::slipPdf_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");
    // The print table keeps the amounts as the window shows them; the page shows each with two decimals.
    const QString words = AmountInWords(QStringLiteral("1500.5"));
    // The parts are looked for in this order. "Late Fees" is followed directly by "Concession"
    // because that box is blank on this slip; the grouped slip below shows 0.00 there.
    QTest::newRow("one line per fee head")
        << "perhead"
        << QStringList{"Test School", "FEE RECEIPT", "Receipt No.: 12", "Date: 10-05-2024", "Name: Asha", "Adm. No.: A-1",
                       "Father's Name: Ravi", "Roll No.: 3", "Class: I", "Section: A", "Route: City Loop", "Months: Apr May",
                       "1", "Tuition", "2000.00", "2", "Annual", "500.00", "4", "Transport Fees", "300.00", "Old Balance", "50.00",
                       "Total Fees", "2850.00", "Late Fees", "Concession", "200.00", "Net Fees", "2650.00", "Amount Received", "1500.50",
                       "Balance", "1149.50", words, "Remarks: Sibling", "Page 1 of 1"};
    QTest::newRow("one-time charges grouped")
        << "grouped"
        << QStringList{"Test School", "FEE RECEIPT", "Receipt No.: 12", "Route: City Loop", "Months: Apr May", "1", "One time charges",
                       "500.00", "2", "Tuition", "2000.00", "3", "Transport Fees", "300.00", "Old Balance", "50.00", "Total Fees", "2850.00",
                       "Late Fees", "0.00", "Concession", "200.00", "Net Fees", "2650.00", "Amount Received", "1500.50", "Balance",
                       "1149.50", words, "Remarks: Sibling"};
    // The words are those of the net 1350 although 1000 was received, and the balance is 1350 -
    // 1000 = 350.
    QTest::newRow("miscellaneous receipt")
        << "misc"
        << QStringList{"Test School", "FEE RECEIPT", "Receipt No.: 40", "Date: 02-08-2024", "Name: Dinesh", "1", "Uniform", "600.00", "2",
                       "Books", "500.00", "3", "Tie", "250.00", "Total Fees", "1350.00", "Net Fees", "1350.00", "Amount Received", "1000.00",
                       "Balance", "350.00", AmountInWords(QStringLiteral("1350"))};
}

void TestReceiptSlip::slipPdf()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    // Done afresh for each data row, since the end of this test removes the layout file.
    QVERIFY(installSlipLayout());
    QVERIFY(OpenCompaniesDatabase());
    Database &db = s->db();
    // OT9 is "Y" for all three kinds, so the miscellaneous slip going to the preview is not owed
    // to the option being off.
    db.exec(QStringLiteral("UPDATE Options SET OT6 = 'One time charges', OT9 = 'Y'"));
    Reports::PageModel pages;
    int runs = 0;
    bool toPrinter = false;
    // Takes the finished pages in place of the printer or the preview window and notes which of
    // the two was asked for.
    Reports::setSlipOutput([&](const Reports::PageModel &p, bool printer) {
        pages = p;
        toPrinter = printer;
        ++runs;
    });
    // The function set above refers to local variables, so it must be taken out again before they
    // go, also when a check fails and returns early. Declared after them, the guard runs first.
    const auto reset = qScopeGuard([] { Reports::setSlipOutput({}); });
    if (kind == QLatin1String("misc")) {
        MiscSlipSource m;
        m.receiptNo = QStringLiteral("40");
        m.date = QDate(2024, 8, 2);
        m.firstName = QStringLiteral("Dinesh");
        m.totalFees = QStringLiteral("1350.00");
        m.netFees = QStringLiteral("1350");
        m.receiptAmt = QStringLiteral("1000.00");
        m.balAmt = QStringLiteral("350");
        m.rows = {{QStringLiteral("Uniform"), QStringLiteral("600.00")}, {QStringLiteral("Books"), QStringLiteral("500")},
                  {QStringLiteral("Tie"), QStringLiteral("250.00")}};
        ReceiptSlipPrint::runSlip(*miscSlipLines(m), false);
        QVERIFY(!toPrinter);   // the miscellaneous slip always goes to the preview
    } else {
        const auto lines = kind == QLatin1String("grouped") ? groupedFeeSlipLines(db, source()) : feeSlipLines(db, source());
        ReceiptSlipPrint::runSlip(*lines, true);
        QVERIFY(toPrinter);    // OT9 "Y": straight to the printer
    }
    // Also makes sure that the pages rendered below were filled by this run.
    QCOMPARE(runs, 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(kind + QStringLiteral(".pdf"));
    Reports::renderPageModelToPdf(pages, pdf);
    // The temporary folder is deleted with its contents at the end, so a copy is kept when this
    // variable names a folder. QFile::copy does not overwrite, so an older copy there stays as it
    // is.
    if (!qEnvironmentVariableIsEmpty("ORCH_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORCH_KEEP_REPORTS")).filePath(kind + QStringLiteral(".pdf")));
    QProcess p;
    // Needs pdftotext on the search path; if it cannot be started, the wait below fails the test.
    // The final "-" sends the text to standard output, and -layout keeps it arranged as on the
    // page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    qsizetype at = 0;
    // Each search starts after the previous hit, so order and repeats both count: 1350.00 has to
    // be found twice on the miscellaneous slip, for total and net. Other text between two parts is
    // let through.
    for (const QString &t : expected) {
        const qsizetype i = text.indexOf(t, at);
        QVERIFY2(i >= 0, qPrintable(QStringLiteral("\"%1\" is missing after position %2 of:\n%3").arg(t).arg(at).arg(text)));
        at = i + t.size();
    }
    // A layout that cannot be read fails the print and leaves the previous slip whole.
    const int before = int(App::CompaniesDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt());
    // The previous slip left three rows in each of the three kinds, and the one tried next has a
    // single line, so a wrongly replaced table would show as a count of 1.
    QVERIFY(QFile::remove(QDir(App::ProgramFolder()).filePath(QStringLiteral("Fees.rpt"))));
    MiscSlipSource one;
    one.rows = {{QStringLiteral("Tie"), QStringLiteral("250.00")}};
    QVERIFY_THROWS_EXCEPTION(std::exception, ReceiptSlipPrint::runSlip(*miscSlipLines(one), false));
    QCOMPARE(App::CompaniesDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), before);
}

void TestReceiptSlip::slipStraightToPrinter_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("printer");   // the computer's default printer; empty: none installed
    QTest::addColumn<int>("state");         // Reports::QueueState::Kind
    QTest::addColumn<bool>("preview");      // the slip shown in a preview window instead
    QTest::addColumn<int>("handed");        // jobs handed to the print system
    QTest::addColumn<QStringList>("said");  // parts of the one box shown; none for no box
    using K = Reports::QueueState::Kind;
    // The state is passed as an int and cast back in the test, so the enum needs no metatype of
    // its own.
    QTest::newRow("printed") << true << "Office" << int(K::Ready) << false << 1 << QStringList();
    // Nothing is handed over and no preview opens either; the user is told that the receipt itself
    // is saved and the slip can be printed again.
    QTest::newRow("queue refusing jobs")
        << true << "Office" << int(K::Refusing) << false << 0
        << QStringList{"The slip of receipt No. 12 was not printed", "the printer \"Office\" is not accepting print jobs",
                       "The receipt itself is saved. Its slip can be printed again"};
    // A stopped printer still takes the job, so one is handed over, and the box says that it was
    // sent.
    QTest::newRow("printer stopped") << true << "Office" << int(K::Stopped) << false << 1
                                     << QStringList{"The slip of receipt No. 12 was sent to the printer \"Office\"", "started again"};
    // With no printer to use, here or when the print service is down, the slip falls back to the
    // preview and the box gives the reason.
    QTest::newRow("no printer installed")
        << true << "" << int(K::Ready) << true << 0 << QStringList{"No printer is installed on this computer, so the slip is shown in the preview."};
    QTest::newRow("print service down")
        << false << "Office" << int(K::Ready) << true << 0
        << QStringList{"The print service of this computer is not running, so no printer can be reached and the slip is shown in the preview."};
}

void TestReceiptSlip::slipStraightToPrinter()
{
    // "Print Fees Receipt Directly To Printer" ticked: the fee receipt's slip goes to the printer, and a slip
    // that does not print is told.
    QFETCH(bool, up);
    QFETCH(QString, printer);
    QFETCH(int, state);
    QFETCH(bool, preview);
    QFETCH(int, handed);
    QFETCH(QStringList, said);
    QVERIFY(installSlipLayout());
    QVERIFY(OpenCompaniesDatabase());
    s->db().exec(QStringLiteral("UPDATE Options SET OT9 = 'Y'"));
    // It is not passed to runSlip, so it has to exist before that call and stay alive until the
    // checks are done.
    RecordingPrintSystem system;
    system.up = up;
    system.printer = printer;
    system.state = {Reports::QueueState::Kind(state), QString()};
    // Collects the message boxes, so they can be counted and read below.
    Msg::ScriptGuard g;
    ReceiptSlipPrint::runSlip(*feeSlipLines(s->db(), source()), true);
    QCOMPARE(system.handed.size(), handed);
    // Guards first(), which must not be called on an empty list. The rows that hand over a job all
    // use the printer "Office".
    if (handed) {
        QCOMPARE(system.handed.first().printer, QStringLiteral("Office"));
        QCOMPARE(system.handed.first().title, QStringLiteral("Receipt No. 12"));
        QCOMPARE(system.handed.first().pages.size(), 1);
        QCOMPARE(system.handed.first().options.media, QStringLiteral("A5"));   // the slip's paper
        QVERIFY(system.handed.first().pages.first().contains(QStringLiteral("Receipt No.: 12")));
    }
    QVector<frmCRViewer *> previews;
    // runSlip hands back no window, so an opened preview has to be found among the application's
    // top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<frmCRViewer *>(w))
            previews << v;
    // Deleted before the count is checked, because a failed QCOMPARE returns and a preview left
    // open would be counted in the next row. qDeleteAll leaves the vector's size as it was, but
    // its pointers may no longer be used.
    qDeleteAll(previews);
    QCOMPARE(previews.size(), preview ? 1 : 0);
    if (said.isEmpty()) {
        QVERIFY(g.shown().isEmpty());
        return;
    }
    // Exactly one box, so a trouble is not reported twice; the parts are then looked for in that
    // box in any order.
    QCOMPARE(g.shown().size(), 1);
    for (const QString &part : said)
        QVERIFY2(g.last().text.contains(part), qPrintable(part + QStringLiteral(" is not in: ") + g.last().text));
}

// Supplies main() with the application object that the widgets need. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestReceiptSlip)
#include "tst_receipt_slip.moc"
