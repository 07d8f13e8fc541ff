// The fees day book and the date-wise fees summary: their columns, cells and totals on the hand-
// worked school, and the grouped queries giving the very cells of the cell-by-cell procedure on a
// demo school.
#include "DemoSchool.h"
#include "RegistersFixture.h"
#include "registers/DateWiseSummary.h"
#include "registers/DayBook.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Registers;
using RegistersFixture::d;

// Checks the captions, cell texts and totals of the day book and of the date-wise summary on two
// kinds of data. For the school from RegistersFixture the expected cells are written out as
// literals, so a change to its receipts shifts figures in several functions at once. For the demo
// school there are no literals: the grouped queries are held against their PerCell counterparts
// over the same period and filter. Functions that need a database build their own, so none relies
// on what another left behind. dateWise_data supplies the table that dateWise fetches by column
// name.
class TestDayBook : public QObject {
    Q_OBJECT
private slots:
    void plainLayout();
    void studentDetailLayout();
    void noReceiptNoTotalsRow();
    void dateWise_data();
    void dateWise();
    void dateWiseEmptyPeriodKeepsTotalsRow();
    void groupedEqualsPerCell();
};

// Net fee is the total plus the late fee less the concession: receipt 1 gives 1500.00 + 10.00 -
// 100.00 = 1410.00, and 1234.50 received leaves a balance of 175.50. The rows follow the receipt
// numbers 1 to 4, not the ids, which run 5, 2, 3, 6.
void TestDayBook::plainLayout()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book = queryDayBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), {}, {}, {}, {}, {}}, DayBookLayout::Plain);
    QCOMPARE(book.list.captions(), QStringList({"ID", "Rec. No.", "Total Amt.", "Late Fee", "Concession", "Net Fee", "Rec Amt.",
                                                "Bal. Amt.", "Annual", "Exam", "Tuition", "Transport"}));
    QCOMPARE(book.list.rows.size(), 5);
    QCOMPARE(book.list.rows[0].cells, QStringList({"5", "1", "1500.00", "10.00", "100.00", "1410.00", "1234.50", "175.50", "300.00",
                                                   "0.00", "1000.00", "200.00"}));
    QCOMPARE(book.list.rows[1].cells,
             QStringList({"2", "2", "800.00", "0.00", "0.00", "800.00", "800.00", "0.00", "0.00", "300.00", "500.00", "0.00"}));
    // The miscellaneous receipt's line counts under its head; a negative net fee keeps its sign.
    QCOMPARE(book.list.rows[2].cells,
             QStringList({"3", "3", "250.00", "0.00", "0.00", "250.00", "250.25", "0.00", "0.00", "250.00", "0.00", "0.00"}));
    // The concession exceeds the fee, 100.00 - 150.00 = -50.00, yet the balance shows 0.00 and not
    // a negative amount.
    QCOMPARE(book.list.rows[3].cells,
             QStringList({"6", "4", "100.00", "0.00", "150.00", "-50.00", "0.00", "0.00", "0.00", "0.00", "100.00", "0.00"}));
    // Id 0 marks the totals row, as no receipt stands behind it.
    QCOMPARE(book.list.rows[4].id, 0);
    // Each column is summed on its own. The balance of 175.50 is the sum of the row balances, not
    // 2410.00 - 2284.75 = 125.25, because the overpaid and negative receipts count as 0.00.
    QCOMPARE(book.list.rows[4].cells, QStringList({"", "Total:", "2650.00", "10.00", "250.00", "2410.00", "2284.75", "175.50", "300.00",
                                                   "550.00", "1600.00", "200.00"}));
    // The text is the total of the received amounts, with a thousands comma that the cells do not
    // have.
    QCOMPARE(book.totalText(), QStringLiteral("2,284.75"));
}

// The lower-case filter "ii" finds class II, which leaves two receipts: 1500.00 + 800.00 =
// 2300.00. The label "Total:" sits in the second cell in both layouts, so here it falls under Date
// and not under Rec. No.
void TestDayBook::studentDetailLayout()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book =
        queryDayBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), QStringLiteral("ii"), {}, {}, {}, {}}, DayBookLayout::StudentDetails);
    QCOMPARE(book.list.captions(), QStringList({"ID", "Date", "Rec. No.", "Months", "Adm. No.", "Name", "Class", "Total Amt.",
                                                "Late Fee", "Concession", "Net Fee", "Rec Amt.", "Bal. Amt.", "Annual", "Exam", "Tuition",
                                                "Transport"}));
    // Counted from 0 with the ID column included: seven text columns, 0 to 6, come before Total
    // Amt.
    QCOMPARE(book.firstAmountColumn(), 7);
    QCOMPARE(book.list.rows.size(), 3);
    QCOMPARE(book.list.rows[0].cells.mid(0, 8), QStringList({"5", "05-04-2024", "1", "Apr May ", "A-101", "Asha Rawat", "II", "1500.00"}));
    // The text columns of the totals row stay empty.
    QCOMPARE(book.list.rows[2].cells, QStringList({"", "Total:", "", "", "", "", "", "2300.00", "10.00", "100.00", "2210.00", "2034.50",
                                                   "175.50", "300.00", "300.00", "1500.00", "200.00"}));
    QCOMPARE(book.totalText(), QStringLiteral("2,034.50"));
}

// The columns do not depend on the receipts found: the eight fixed ones and the four fee heads are
// there even for a period without any. Unlike the date-wise summary, an empty day book has no
// totals row.
void TestDayBook::noReceiptNoTotalsRow()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book = queryDayBook(school.db(), {d(2025, 1, 1), d(2025, 1, 2), {}, {}, {}, {}, {}}, DayBookLayout::Plain);
    QCOMPARE(book.list.columnCount(), 12);
    QVERIFY(book.list.rows.isEmpty());
    QCOMPARE(book.totalText(), QStringLiteral("0.00"));
}

// Total is the shown heads plus transport and late fees, and net fees is that total less the
// concession. On 05-04-2024 this is 300 + 300 + 1500 + 200 + 10 = 2310, less 100 = 2210. The
// second column has an empty caption and is filled only in the totals row, whose label starts with
// five spaces.
void TestDayBook::dateWise_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<QStringList>>("rows");
    const QStringList all{"Date", "", "Annual", "Exam", "Tuition", "Transport", "Late Fees", "Total", "Concession", "Net Fees"};
    QTest::newRow("every head, a day without receipts")
        << d(2024, 4, 5) << d(2024, 4, 6) << QString() << all
        << QList<QStringList>{{"05-04-2024", "", "300.00", "300.00", "1500.00", "200.00", "10.00", "2310.00", "100.00", "2210.00"},
                              {"06-04-2024", "", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
                              {"", "     Totals", "300.00", "300.00", "1500.00", "200.00", "10.00", "2310.00", "100.00", "2210.00"}};
    // Late fees and concession stay whole when heads are hidden.
    QTest::newRow("one head by its first letter, any case")
        << d(2024, 4, 5) << d(2024, 4, 5) << QStringLiteral("t")
        << QStringList{"Date", "", "Tuition", "Transport", "Late Fees", "Total", "Concession", "Net Fees"}
        << QList<QStringList>{{"05-04-2024", "", "1500.00", "200.00", "10.00", "1710.00", "100.00", "1610.00"},
                              {"", "     Totals", "1500.00", "200.00", "10.00", "1710.00", "100.00", "1610.00"}};
    // Transport is not subject to the prefix, so it stays when no head matches: 200.00 + 10.00 =
    // 210.00, less 100.00 = 110.00.
    QTest::newRow("no head: transport is the third column")
        << d(2024, 4, 5) << d(2024, 4, 5) << QStringLiteral("x")
        << QStringList{"Date", "", "Transport", "Late Fees", "Total", "Concession", "Net Fees"}
        << QList<QStringList>{{"05-04-2024", "", "200.00", "10.00", "210.00", "100.00", "110.00"},
                              {"", "     Totals", "200.00", "10.00", "210.00", "100.00", "110.00"}};
    // A negative day is carried into the totals with its sign: 250.00 - 50.00 = 200.00, the same
    // as 350.00 - 150.00.
    QTest::newRow("concession above the day's total")
        << d(2024, 5, 5) << d(2024, 5, 6) << QString() << all
        << QList<QStringList>{{"05-05-2024", "", "0.00", "250.00", "0.00", "0.00", "0.00", "250.00", "0.00", "250.00"},
                              {"06-05-2024", "", "0.00", "0.00", "100.00", "0.00", "0.00", "100.00", "150.00", "-50.00"},
                              {"", "     Totals", "0.00", "250.00", "100.00", "0.00", "0.00", "350.00", "150.00", "200.00"}};
    // No head begins with T', so the cells equal those for the prefix "x". If the quote were
    // dropped, Tuition would come back as a column.
    QTest::newRow("a quote in the prefix matches itself")
        << d(2024, 4, 5) << d(2024, 4, 5) << QStringLiteral("T'")
        << QStringList{"Date", "", "Transport", "Late Fees", "Total", "Concession", "Net Fees"}
        << QList<QStringList>{{"05-04-2024", "", "200.00", "10.00", "210.00", "100.00", "110.00"},
                              {"", "     Totals", "200.00", "10.00", "210.00", "100.00", "110.00"}};
}

// Runs once for each row of dateWise_data. Both procedures must give the same literal cells, so an
// error common to the two is caught here, which a comparison of one with the other could not do.
void TestDayBook::dateWise()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, prefix);
    QFETCH(QStringList, captions);
    QFETCH(QList<QStringList>, rows);
    auto school = RegistersFixture::makeSchool();
    for (const DateWiseSummary &s : {queryDateWise(school.db(), from, to, prefix), queryDateWisePerCell(school.db(), from, to, prefix)}) {
        QCOMPARE(s.list.captions(), captions);
        // A failed QCOMPARE returns from the function, so the loop below never indexes past the
        // end of a shorter list.
        QCOMPARE(s.list.rows.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(s.list.rows[i].cells, rows[i]);
    }
}

// The From date is one day after the To date, so no day is listed, but the totals row is still
// built, with zeros in its amount columns.
void TestDayBook::dateWiseEmptyPeriodKeepsTotalsRow()
{
    auto school = RegistersFixture::makeSchool();
    const DateWiseSummary s = queryDateWise(school.db(), d(2024, 4, 6), d(2024, 4, 5), QString());
    QCOMPARE(s.list.rows.size(), 1);
    QCOMPARE(s.list.rows[0].cells,
             QStringList({"", "     Totals", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}));
    QCOMPARE(dateWiseTitle(d(2024, 4, 5), d(2024, 5, 6)), QStringLiteral("FEES SUMMARY [DATE WISE] FROM 05-04-2024 TO 06-05-2024"));
}

void TestDayBook::groupedEqualsPerCell()
{
    // Declared before the database, so it is destroyed after it and the directory outlives the
    // connection.
    QTemporaryDir dir;
    TestSupport::ProgramFolder folder;
    const DemoSchool::Summary made = DemoSchool::make(dir.filePath(QStringLiteral("Demo")), 150, 7);
    Database db(QStringLiteral("registers-demo"));
    db.open(made.file);
    // Starting at the earliest voucher date makes sure that the period holds receipts.
    const QDate from = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
    const QDate to = from.addDays(75);
    // Every receipt of the period, and those of the classes beginning with "I" (ids spread out).
    for (const ReceiptFilter &f : {ReceiptFilter{from, to, {}, {}, {}, {}, {}}, ReceiptFilter{from, to, QStringLiteral("I"), {}, {}, {}, {}}})
    for (DayBookLayout layout : {DayBookLayout::Plain, DayBookLayout::StudentDetails}) {
        const DayBook grouped = queryDayBook(db, f, layout);
        const DayBook perCell = queryDayBookPerCell(db, f, layout);
        // Two empty lists would compare equal, so the period must yield a fair number of rows for
        // the comparison to mean anything. The size check after it keeps the index loop within
        // both lists.
        QVERIFY(grouped.list.rows.size() > 20);
        QCOMPARE(grouped.list.rows.size(), perCell.list.rows.size());
        for (int i = 0; i < grouped.list.rows.size(); ++i)
            QCOMPARE(grouped.list.rows[i].cells, perCell.list.rows[i].cells);
        QCOMPARE(grouped.totalText(), perCell.totalText());
    }
    for (const QString &prefix : {QString(), QStringLiteral("t")}) {
        const DateWiseSummary grouped = queryDateWise(db, from, to, prefix);
        const DateWiseSummary perCell = queryDateWisePerCell(db, from, to, prefix);
        // Both end dates count: 75 days after the first gives 76 day rows, and the totals row
        // makes 77.
        QCOMPARE(grouped.list.rows.size(), 77);
        for (int i = 0; i < grouped.list.rows.size(); ++i)
            QCOMPARE(grouped.list.rows[i].cells, perCell.list.rows[i].cells);
        // The last cell is the net fees total; a value other than 0.00 shows that the two
        // procedures did not merely agree on zeros.
        QVERIFY(grouped.list.rows.last().cells.last() != QStringLiteral("0.00"));
    }
}

// These tests open no window, so a QCoreApplication is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDayBook)
#include "tst_daybook.moc"
