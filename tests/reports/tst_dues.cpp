// The dues lists on a small school worked out by hand (DuesFixture.h): every list's rows and totals, the
// merged defaulters and their scratch table, and each list's spreadsheet read back cell by cell. Each
// case is also checked against the student-by-student procedure.
#include "DuesFixture.h"
#include "dues/DuesExport.h"
#include "dues/DuesLists.h"
#include "dues/DuesPerStudent.h"
#include "dues/DuesTables.h"
#include "Schema.h"
#include "TestSupport.h"
#include "XlsxReadBack.h"

#include <QDir>
#include <QtTest>

using namespace Dues;

namespace {

// Puts each row into one string with a bar between cells, so a whole list, totals row included, is
// compared in one step. An empty cell stays visible as two bars side by side: 500|1000||1500 has
// nothing in the third of its four cells, which differs from a 0 there.
QStringList joined(const ListTable &t)
{
    QStringList out;
    for (const QStringList &r : t.rows)
        out << r.join(QLatin1Char('|'));
    return out;
}

// Takes the headings in column order, so a heading in the wrong place fails as surely as a missing
// one.
QStringList headers(const ListTable &t)
{
    QStringList out;
    for (const Column &c : t.columns)
        out << c.header;
    return out;
}

// Writes the rows as student id, month and amount, for example "2 Apr 1500; 1 May 1100". The order
// of the rows is part of the text, and no rows give an empty string. Month and amount go in
// through one arg call, which fills both places in a single pass.
QString rowsText(const QVector<UnpaidRow> &rows)
{
    QStringList out;
    for (const UnpaidRow &r : rows)
        out << QStringLiteral("%1 %2 %3").arg(r.studentId).arg(r.month, plainNumber(r.amount));
    return out.join(QStringLiteral("; "));
}

// The totals label comes from the library's own constant, so the lists here follow a change of its
// wording; tst_dues_windows.cpp spells the text out.
const QString T = QString::fromLatin1(kTotalsLabel);

} // namespace

// All cases share one school, filled once, and Qt Test runs the slots in the order they are
// declared. A case that changes the school must therefore put it back: demandRegisterEdges lets
// its transaction roll back, mergeTable drops its trigger, and the index case has its indexes
// built again. Each slot ending in _data supplies the rows for the slot of the same name.
class tst_Dues : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    // Workbooks land in this temporary folder, which is removed with the test object.
    QTemporaryDir m_exports;
    Database &db() { return App::CompanyDatabase(); }

private slots:
    // The order matters: the program folder must exist before a company is opened in it, and the
    // company must be open before the fixture can fill it.
    void initTestCase()
    {
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        m_folder->openCompany();
        DuesFixture::fill(db());
        SpreadsheetExport::setFolder(m_exports.path());
        // Reports each workbook as opened without starting any program, so an export runs to its
        // end on a machine that has no spreadsheet program.
        SpreadsheetExport::setOpener([](const QString &) { return true; });
    }
    // The opener and the export folder are settings of SpreadsheetExport, not of this object, so
    // they are put back by hand before the program folder goes.
    void cleanupTestCase()
    {
        SpreadsheetExport::setOpener({});
        SpreadsheetExport::setFolder(QString());
        m_folder.reset();
    }

    // Three ways of writing an amount: plainNumber drops needless decimals, fixed2 keeps two, and
    // grouped2 keeps two and groups the thousands. Student rows and totals rows use different
    // ones, so the expected lists below depend on these texts.
    void amountTexts()
    {
        QCOMPARE(plainNumber(1500), QStringLiteral("1500"));
        QCOMPARE(plainNumber(1234.5), QStringLiteral("1234.5"));
        // In binary floating point this sum is slightly above 0.3; the text must not show the
        // stray digits.
        QCOMPARE(plainNumber(0.1 + 0.2), QStringLiteral("0.3"));
        QCOMPARE(plainNumber(-12.25), QStringLiteral("-12.25"));
        // An amount that rounds to zero loses its minus sign as well, so no list shows -0.
        QCOMPARE(plainNumber(-0.001), QStringLiteral("0"));
        QCOMPARE(fixed2(2000), QStringLiteral("2000.00"));
        QCOMPARE(fixed2(-0.001), QStringLiteral("0.00"));
        QCOMPARE(grouped2(1834.5), QStringLiteral("1,834.50"));
        // Rounding and grouping on a negative amount: .891 becomes .89 and the sign stays in front
        // of the first group.
        QCOMPARE(grouped2(-1234567.891), QStringLiteral("-1,234,567.89"));
        QCOMPARE(grouped2(999), QStringLiteral("999.00"));
    }

    // The expected cells are id, month, admission no., roll no., name, father, the old balance if
    // asked for, one cell for each fee head, transport and the total. In the first case tuition
    // adds up as 1000 + 1200 + 800 + 1000 + 1200 + 800 + 1200 = 7200, and with 500 admission and
    // 300 transport the list comes to 8000.
    void feesDues_data()
    {
        // Values are streamed into a row in the order of these columns and with exactly their
        // types, hence the qint64(0) casts in the rows below.
        QTest::addColumn<qint64>("classId");
        QTest::addColumn<qint64>("sectionId");
        QTest::addColumn<qint64>("routeId");
        QTest::addColumn<QVector<int>>("months");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QStringList>("rows");

        const QVector<int> aprToJun{4, 5, 6};
        // Admission 500 and tuition 1000 make 1500; the transport cell is empty, not 0. The blank
        // at the end of the name belongs to the expected text.
        const QString bilalApr = "2|Apr|A102|2|Bilal |Imran Khan|500|1000||1500";
        const QString eshaApr = "5|Apr|B201|1|Esha Paul|John Paul||1200||1200";
        // Tuition 800 and transport 300 make 1100, which is also the lower bound of a case below.
        const QString ashaMay = "1|May|A101|1|Asha Rao|Ravi Rao||800|300|1100";
        const QString bilalMay = "2|May|A102|2|Bilal |Imran Khan||1000||1000";
        const QString eshaMay = "5|May|B201|1|Esha Paul|John Paul||1200||1200";
        const QString ashaJun = "1|Jun|A101|1|Asha Rao|Ravi Rao||800||800";
        const QString eshaJun = "5|Jun|B201|1|Esha Paul|John Paul||1200||1200";
        // A paid April (Asha), a June paid by a transport line of 0 (Bilal), a May line without a student,
        // a miscellaneous receipt (Esha), and three students never listed (discontinued, no status, nothing due).
        QTest::newRow("all, April to June")
            << qint64(0) << qint64(0) << qint64(0) << aprToJun << "" << "" << false
            << QStringList{bilalApr, eshaApr, ashaMay, bilalMay, eshaMay, ashaJun, eshaJun, "||" + T + "||||500.00|7200.00|300.00|8000.00"};
        // The old balance is added to every month row, so it enters the totals once a month:
        // Asha's 600 twice and Esha's -100 three times give 1200 - 300 = 900. Asha's May becomes
        // 1100 + 600 = 1700. The defaulters list counts it differently, once per student.
        QTest::newRow("old balance on every month row")
            << qint64(0) << qint64(0) << qint64(0) << aprToJun << "" << "" << true
            << QStringList{"2|Apr|A102|2|Bilal |Imran Khan|0.00|500|1000||1500", "5|Apr|B201|1|Esha Paul|John Paul|-100.00||1200||1100",
                           "1|May|A101|1|Asha Rao|Ravi Rao|600.00||800|300|1700", "2|May|A102|2|Bilal |Imran Khan|0.00||1000||1000",
                           "5|May|B201|1|Esha Paul|John Paul|-100.00||1200||1100", "1|Jun|A101|1|Asha Rao|Ravi Rao|600.00||800||1400",
                           "5|Jun|B201|1|Esha Paul|John Paul|-100.00||1200||1100",
                           "||" + T + "||||900.00|500.00|7200.00|300.00|8900.00"};
        // Asha's May is exactly 1100 and Esha's months are exactly 1200, and all of them stay.
        // Bilal's 1500 and 1000 fall outside. The totals cover the kept rows only: 4400 + 300 =
        // 4700.
        QTest::newRow("bounds both inclusive")
            << qint64(0) << qint64(0) << qint64(0) << aprToJun << "1100" << "1200" << false
            << QStringList{eshaApr, ashaMay, eshaMay, eshaJun, "||" + T + "||||0.00|4400.00|300.00|4700.00"};
        // An empty bound is no bound. Only Asha's June, exactly 800, is low enough.
        QTest::newRow("upper bound only") << qint64(0) << qint64(0) << qint64(0) << aprToJun << "" << "800" << false
                                          << QStringList{ashaJun, "||" + T + "||||0.00|800.00|0.00|800.00"};
        QTest::newRow("1,000 reads as 1") << qint64(0) << qint64(0) << qint64(0) << QVector<int>{4} << "1,000" << "" << false
                                          << QStringList{bilalApr, eshaApr, "||" + T + "||||500.00|2200.00|0.00|2700.00"};
        // Bounds that exclude each other give an empty list without an error and without a totals
        // row.
        QTest::newRow("min above max") << qint64(0) << qint64(0) << qint64(0) << aprToJun << "1300" << "1200" << false << QStringList{};
        QTest::newRow("class II") << qint64(2) << qint64(0) << qint64(0) << aprToJun << "" << "" << false
                                  << QStringList{eshaApr, eshaMay, eshaJun, "||" + T + "||||0.00|3600.00|0.00|3600.00"};
        // Bilal drops out and the two others keep all their rows: tuition 1200 + 800 + 1200 + 800
        // + 1200 = 5200.
        QTest::newRow("route 1") << qint64(0) << qint64(0) << qint64(1) << aprToJun << "" << "" << false
                                 << QStringList{eshaApr, ashaMay, eshaMay, ashaJun, eshaJun,
                                                "||" + T + "||||0.00|5200.00|300.00|5500.00"};
        QTest::newRow("section without active students") << qint64(0) << qint64(2) << qint64(0) << aprToJun << "" << "" << false
                                                         << QStringList{};
        // No month means no rows; it is not read as the whole year, unlike an id of 0, which
        // stands for all classes, sections or routes.
        QTest::newRow("no month ticked") << qint64(0) << qint64(0) << qint64(0) << QVector<int>{} << "" << "" << false << QStringList{};
        // May is asked for before January and is listed first: the months follow the order of the
        // filter, not the calendar.
        QTest::newRow("months in the list's order")
            << qint64(1) << qint64(0) << qint64(0) << QVector<int>{5, 1} << "" << "" << false
            << QStringList{ashaMay, bilalMay, "1|Jan|A101|1|Asha Rao|Ravi Rao||800||800", "2|Jan|A102|2|Bilal |Imran Khan||1000||1000",
                           "||" + T + "||||0.00|3600.00|300.00|3900.00"};
    }
    // Runs one filter through both procedures. The whole-list query must match the rows worked out
    // by hand, and so must the student-by-student one, so a wrong expectation cannot hide behind
    // two procedures that merely agree.
    void feesDues()
    {
        QFETCH(qint64, classId);
        QFETCH(qint64, sectionId);
        QFETCH(qint64, routeId);
        QFETCH(QVector<int>, months);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(bool, old);
        QFETCH(QStringList, rows);
        // The values are set by position, so this order must be that of the members of
        // FeesDuesFilter.
        const FeesDuesFilter f{classId, sectionId, routeId, months, min, max, old};
        const ListTable t = feesDuesList(db(), f);
        // The old balance column exists only when asked for, and stands between the father and the
        // first fee head.
        QStringList expectedHeads{"ID", "Month", "Adm. No.", "Roll No.", "Name", "Father"};
        if (old)
            expectedHeads << "Old Bal.";
        expectedHeads << "Admission" << "Tuition" << "Transport" << "Total";
        QCOMPARE(headers(t), expectedHeads);
        QCOMPARE(joined(t), rows);
        // A totals row is there exactly when somebody is listed.
        QCOMPARE(t.hasTotals, !rows.isEmpty());
        QCOMPARE(joined(PerStudent::feesDuesList(db(), f)), rows);
    }

    // These rows are what mergeDefaulterRows takes as input, which is why their order and their
    // zero amounts matter: the merge joins a student's months in the order they arrive.
    void unpaidRows()
    {
        // Classes outer, months inner, students by id; amounts of 0 kept; the old balance on the first row only.
        QCOMPARE(rowsText(unpaidMonthRows(db(), {1, 2}, {4, 5, 6}, false)),
                 QStringLiteral("2 Apr 1500; 1 May 1100; 2 May 1000; 1 Jun 800; 5 Apr 1200; 6 Apr 0; 7 Apr 0; 5 May 1200; 6 May 0; "
                                "7 May 0; 5 Jun 1200; 6 Jun 0; 7 Jun 0"));
        // The old balance goes into April, the first row of each student: Esha has 1200 - 100 =
        // 1100, and students 6 and 7 owe nothing for the month itself, so April shows their
        // balances of 75 and 1234.5. May is left as it was.
        QCOMPARE(rowsText(unpaidMonthRows(db(), {2}, {4, 5}, true)),
                 QStringLiteral("5 Apr 1100; 6 Apr 75; 7 Apr 1234.5; 5 May 1200; 6 May 0; 7 May 0"));
        // An empty list of classes or months means none, not all.
        QVERIFY(unpaidMonthRows(db(), {}, {4}, false).isEmpty());
        QVERIFY(unpaidMonthRows(db(), {1}, {}, false).isEmpty());
        const QVector<UnpaidRow> r = unpaidMonthRows(db(), {1}, {5}, false);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].name, QStringLiteral("Asha Rao"));
        QCOMPARE(r[1].name, QStringLiteral("Bilal "));
        // The four fields are joined to check them at once: class I, section A, phone 0135-1,
        // mobile 98100.
        QCOMPARE(r[0].className + r[0].section + r[0].phone + r[0].mobile, QStringLiteral("IA0135-198100"));
        // January is added to the months here, so the two procedures are also compared on a month
        // that has no expected text above.
        for (bool old : {false, true})
            QCOMPARE(rowsText(PerStudent::unpaidMonthRows(db(), {1, 2}, {1, 4, 5, 6}, old)),
                     rowsText(unpaidMonthRows(db(), {1, 2}, {1, 4, 5, 6}, old)));
    }

    // Each expected row is one student with his unpaid months joined: Bilal 1500 + 1000 = 2500,
    // Asha 1100 + 800 = 1900, Esha three times 1200 = 3600, together 8000. Bilal comes before Asha
    // because his first unpaid month is April and hers is May. Students whose sum is 0 are left
    // out.
    void defaulters_data()
    {
        QTest::addColumn<QVector<qint64>>("classes");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QStringList>("rows");
        const QString bilal = "2|Apr, May|A102|2|Bilal |Imran Khan|I|A|0135-2|98200|2500.00";
        const QString asha = "1|May, Jun|A101|1|Asha Rao|Ravi Rao|I|A|0135-1|98100|1900.00";
        const QString esha = "5|Apr, May, Jun|B201|1|Esha Paul|John Paul|II|A|0135-5|98500|3600.00";
        QTest::newRow("merged per student") << QVector<qint64>{1, 2} << false << "" << "" << QStringList{bilal, asha, esha, "||" + T + "||||||||8000.00"};
        // The old balance counts once per student, whatever the number of his unpaid months.
        QTest::newRow("old balance once")
            << QVector<qint64>{1, 2} << true << "" << ""
            << QStringList{bilal, "1|May, Jun|A101|1|Asha Rao|Ravi Rao|I|A|0135-1|98100|2500.00",
                           "5|Apr, May, Jun|B201|1|Esha Paul|John Paul|II|A|0135-5|98500|3500.00",
                           "6|Apr, May, Jun|B202|2|Farah Ali|Zaid Ali|II|B|||75.00",
                           "7|Apr, May, Jun|B203|3|Gita Sen|Ram Sen|II|A|0135-7|98700|1234.50", "||" + T + "||||||||9809.50"};
        // The bounds are tested against the sum, not the month: Bilal's 1500 and 1000 both lie
        // below 2000, yet his 2500 keeps him in.
        QTest::newRow("bounds on the sum") << QVector<qint64>{1, 2} << false << "2000" << "3000" << QStringList{bilal, "||" + T + "||||||||2500.00"};
        // Students 6 and 7 lie below 2000 too, but a sum of 0 keeps them off the list whatever the
        // bounds are.
        QTest::newRow("upper bound") << QVector<qint64>{1, 2} << false << "" << "2000" << QStringList{asha, "||" + T + "||||||||1900.00"};
        QTest::newRow("min above max") << QVector<qint64>{1, 2} << false << "600" << "500" << QStringList{};
        QTest::newRow("no class") << QVector<qint64>{} << false << "" << "" << QStringList{};
    }
    // Works in two steps, as the window does: the unpaid rows are gathered first and then merged
    // through Printing2. The bounds go to the second step, since the sums exist only there.
    void defaulters()
    {
        QFETCH(QVector<qint64>, classes);
        QFETCH(bool, old);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QStringList, rows);
        const QVector<int> months{4, 5, 6};
        const ListTable t = mergeDefaulterRows(db(), unpaidMonthRows(db(), classes, months, old), min, max);
        // The extra parentheses keep the commas between the braces from being taken as separate
        // arguments of the macro.
        QCOMPARE(headers(t), (QStringList{"ID", "Month", "Regn No.", "Roll No.", "Name", "Father", "Class", "Sec", "Phone", "Mobile",
                                          "Pending Amt"}));
        QCOMPARE(joined(t), rows);
        // The same merge is fed with the rows of the student-by-student procedure. It fills
        // Printing2 again, but the first result is already held in t.
        QCOMPARE(joined(mergeDefaulterRows(db(), PerStudent::unpaidMonthRows(db(), classes, months, old), min, max)), rows);
    }

    void mergeTable()
    {
        // Reads the table back in the order its rows were inserted, which is the order of the
        // list.
        const auto printing2 = [&] {
            QStringList out;
            for (const Row &r : db().query(QStringLiteral("SELECT N1, T1, T4, N2 FROM Printing2 ORDER BY rowid")))
                out << QStringLiteral("%1|%2|%3|%4").arg(qint64(r.amount("N1"))).arg(r.text("T1"), r.text("T4"), plainNumber(r.amount("N2")));
            return out;
        };
        // Students 6 and 7 are stored with a sum of 0 although the list leaves them out, and the
        // table has no totals row: filter and totals belong to the list alone.
        const QStringList expected{"2|Apr, May|Bilal |2500", "1|May, Jun|Asha Rao|1900", "5|Apr, May, Jun|Esha Paul|3600",
                                   "6|Apr, May, Jun|Farah Ali|0", "7|Apr, May, Jun|Gita Sen|0"};
        // Every student with working rows, listed or not; a second build replaces the first.
        for (int i = 0; i < 2; ++i) {
            mergeDefaulterRows(db(), unpaidMonthRows(db(), {1, 2}, {4, 5, 6}, false), "", "");
            QCOMPARE(printing2(), expected);
        }
        // A build that fails on the way leaves the previous rows whole.
        db().exec(QStringLiteral("CREATE TRIGGER fail_merge BEFORE INSERT ON Printing2 WHEN NEW.N1 = 7 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        // April of class II gives students 5, 6 and 7, and the trigger refuses 7. RAISE(ABORT)
        // undoes just the statement that failed, so the old rows survive only if the merge runs
        // its deletes and inserts in one transaction and rolls that back.
        QVERIFY_THROWS_EXCEPTION(DbError, mergeDefaulterRows(db(), unpaidMonthRows(db(), {2}, {4}, false), "", ""));
        // The trigger must go before the next merge, which would otherwise fail in the same way.
        db().exec(QStringLiteral("DROP TRIGGER fail_merge"));
        QCOMPARE(printing2(), expected);
        // A merge of no rows still empties the table, so nothing of an earlier list remains in it.
        mergeDefaulterRows(db(), {}, "", "");
        QCOMPARE(printing2(), QStringList{});
    }

    // The register counts what is charged, paid or not. In April class I A has admission 1000,
    // though the dues list shows only Bilal's 500, since Asha has paid hers. Every class and
    // section gets a row, with zeros where nobody is charged.
    void demandRegister_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("April") << 4
                               << QStringList{"1|I|A|1000|1800|300|3100", "1|I|B|0|0|0|0", "2|II|A|0|1200|0|1200", "2|II|B|0|0|0|0",
                                              "||" + T + "|1000.00|3000.00|300.00|4300.00"};
        // An empty admission cell means that the head is not charged in this month; a 0 means that
        // it is charged but comes to nothing, as for I B in April. The totals row prints 0.00 in
        // both cases.
        QTest::newRow("June: admission not charged") << 6
                                                     << QStringList{"1|I|A||1800|0|1800", "1|I|B||0|0|0", "2|II|A||1200|0|1200",
                                                                    "2|II|B||0|0|0", "||" + T + "|0.00|3000.00|0.00|3000.00"};
    }
    void demandRegister()
    {
        QFETCH(int, month);
        QFETCH(QStringList, rows);
        // The namespace is needed because this slot has the same name as the function and would
        // hide it.
        const ListTable t = Dues::demandRegister(db(), month);
        QCOMPARE(headers(t), (QStringList{"ID", "Class", "Sec.", "Admission", "Tuition", "Transport", "Total"}));
        QCOMPARE(joined(t), rows);
        QCOMPARE(joined(PerStudent::demandRegister(db(), month)), rows);
    }

    void demandRegisterEdges()
    {
        // The transaction is not committed, so the extra concession, the new fee head and the
        // changed student are gone when the case ends, also when a check fails and leaves it
        // early.
        Transaction tx(db());   // rolled back at the end
        // A second concession row on the head: all its concession amounts come off; a concession above the
        // plan gives a negative amount. A new fee head gets its column at the next build.
        db().exec(QStringLiteral("INSERT INTO FeesConcession (FeesConcessionID, StudentID, FeesID, ConcessionAmt, ActualValue) "
                                 "VALUES (2, 2, 2, 1100, 0)"));
        db().exec(QStringLiteral("INSERT INTO Fees (FeesID, FeesName, Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec) "
                                 "VALUES (3, 'Books', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)"));
        const ListTable t = Dues::demandRegister(db(), 4);
        // Books has id 3 but stands before Tuition, whose id is 2, so the columns do not follow
        // the ids of the heads.
        QCOMPARE(headers(t), (QStringList{"ID", "Class", "Sec.", "Admission", "Books", "Tuition", "Transport", "Total"}));
        // Tuition drops from 1800 to 1800 - 1100 = 700, and the row adds up to 1000 + 0 + 700 +
        // 300 = 2000. Books is charged in April but has no amounts, hence 0 and not an empty cell.
        QCOMPARE(joined(t).first(), QStringLiteral("1|I|A|1000|0|700|300|2000"));
        QCOMPARE(t.cell(1, "Tuition"), QStringLiteral("0"));
        QCOMPARE(joined(PerStudent::demandRegister(db(), 4)), joined(t));
        // Bilal alone: 1000 less 1100.
        db().exec(QStringLiteral("UPDATE Student SET OT1 = 'Discontinued' WHERE StudentID = 1"));
        // With Asha out of the class nothing makes up for Bilal's concession, so the negative
        // amount shows as it is instead of being cut off at 0.
        QCOMPARE(Dues::demandRegister(db(), 4).cell(0, "Tuition"), QStringLiteral("-100"));
    }

    // The balance is total fees less concession less fees received: for Asha 13100 - 50 - 1150 =
    // 11900. Student rows use plain numbers and the totals row two decimals. This list shows the
    // first name only.
    void receivable_data()
    {
        QTest::addColumn<qint64>("classId");
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("class I, with a route and a receipt")
            << qint64(1) << qint64(1)
            << QStringList{"1|A101|Asha|Ravi Rao|13100|50|1150|11900", "2|A102|Bilal|Imran Khan|12500|0|0|12500",
                           "|||" + T + "|25600.00|50.00|1150.00|24400.00"};
        QTest::newRow("a miscellaneous receipt counts")
            << qint64(2) << qint64(1) << QStringList{"5|B201|Esha|John Paul|14400|0|50.5|14349.5", "|||" + T + "|14400.00|0.00|50.50|14349.50"};
        // Students without a plan are still listed, with zeros, and so the totals row is there
        // too. The dues lists leave such students out.
        QTest::newRow("no plans") << qint64(2) << qint64(2)
                                  << QStringList{"6|B202|Farah|Zaid Ali|0|0|0|0", "7|B203|Gita|Ram Sen|0|0|0|0",
                                                 "|||" + T + "|0.00|0.00|0.00|0.00"};
        // Here 0 stands for nothing chosen and lists nobody, whereas in the fees dues filter it
        // means all.
        QTest::newRow("nothing chosen") << qint64(0) << qint64(0) << QStringList{};
    }
    void receivable()
    {
        QFETCH(qint64, classId);
        QFETCH(qint64, categoryId);
        QFETCH(QStringList, rows);
        const ListTable t = feesReceivableList(db(), classId, categoryId);
        QCOMPARE(headers(t), (QStringList{"ID", "Regn No.", "Name", "Father", "Total Fees", "Concession", "Fees Received", "Balance"}));
        QCOMPARE(joined(t), rows);
        QCOMPARE(joined(PerStudent::feesReceivableList(db(), classId, categoryId)), rows);
    }

    void olderFileGetsTheDuesIndexes()
    {
        // An older file lists the same without the indexes of the dues lists, and gets them when it is brought
        // up to date; a second time adds nothing.
        const auto lists = [this] { return joined(feesReceivableList(db(), 1, 1)) + joined(balanceFeesList(db(), {}).table); };
        const QStringList before = lists();
        // The receivable list alone gives three rows, two students and the totals, so the
        // comparisons below cannot pass on empty lists.
        QVERIFY(before.size() > 2);
        db().exec(QStringLiteral("DROP INDEX IF EXISTS ix_Student_ClassCategory"));
        db().exec(QStringLiteral("DROP INDEX IF EXISTS ix_FeesVoucher_StudentSums"));
        QCOMPARE(lists(), before);
        // Returns true when it had something to add and false when nothing was missing; the pair
        // of calls checks both answers.
        QVERIFY(Schema::addMissingLookupIndexes(db().fileName()));
        QVERIFY(!Schema::addMissingLookupIndexes(db().fileName()));
        // Lists the columns of an index by their position in it. The order is checked and not just
        // the set, because SQLite can use an index for a lookup only from its first column on.
        const auto columns = [this](const QString &index) {
            QStringList c;
            for (const Row &r : db().query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index}))
                c << r.text(QStringLiteral("name"));
            return c;
        };
        QCOMPARE(columns(QStringLiteral("ix_Student_ClassCategory")), (QStringList{"ClassID", "CategoryID"}));
        // With the student first, the rows of one student lie together. An index that holds every
        // column a query reads lets SQLite answer from the index without visiting the table.
        QCOMPARE(columns(QStringLiteral("ix_FeesVoucher_StudentSums")),
                 (QStringList{"StudentID", "ReceiptAmt", "ConcessionAmt", "OT1", "BalAmt", "OldBalance"}));
        QCOMPARE(lists(), before);
    }

    // Each case fills the six search boxes; an empty box does not narrow the list. Bilal, at 0,
    // and Esha, at -100, are not among the students listed.
    void balance_data()
    {
        QTest::addColumn<QStringList>("boxes");   // class, section, roll no., admission no., route, name
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        const QString asha = "1|Asha Rao|Ravi Rao|0135-1|I|A|A101|1|600.00";
        const QString gita = "7|Gita Sen|Ram Sen|0135-7|II|A|B203|3|1234.50";
        QTest::newRow("all boxes empty") << QStringList{"", "", "", "", "", ""} << QStringList{asha, gita} << "1,834.50";
        QTest::newRow("prefix, any case") << QStringList{"i", "", "", "", "", ""} << QStringList{asha, gita} << "1,834.50";
        QTest::newRow("class II") << QStringList{"II", "", "", "", "", ""} << QStringList{gita} << "1,234.50";
        // All boxes must match at once. Asha passes each of them, and Gita fails already on the
        // admission number, since B203 does not begin with A1.
        QTest::newRow("every box") << QStringList{"I", "a", "1", "A1", "bus", "as"} << QStringList{asha} << "600.00";
        // The quote must reach the query as a character; the result is an empty list with a total
        // of 0.00, not an error.
        QTest::newRow("a quote matches itself") << QStringList{"", "", "", "", "", "O'"} << QStringList{} << "0.00";
        QTest::newRow("percent is no wildcard") << QStringList{"%", "", "", "", "", ""} << QStringList{} << "0.00";
        QTest::newRow("star is any run") << QStringList{"", "", "", "*", "", ""} << QStringList{asha, gita} << "1,834.50";
        // If the underscore stood for any character, A_0 would match the start of A101 and list
        // Asha.
        QTest::newRow("underscore is no wildcard") << QStringList{"", "", "", "A_0", "", ""} << QStringList{} << "0.00";
    }
    void balance()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        // The boxes are handed over by position: class, section, roll no., admission no., route,
        // name.
        const BalanceSearch s{boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5]};
        const BalanceList b = balanceFeesList(db(), s);
        QCOMPARE(headers(b.table), (QStringList{"StudentID", "Name", "Father", "Mobile", "Class", "Section", "Adm. No", "Roll No.", "Balance"}));
        QCOMPARE(joined(b.table), rows);
        QCOMPARE(b.totalText, total);
        // This list carries its sum beside the table, in totalText, and has no totals row of its
        // own.
        QVERIFY(!b.table.hasTotals);
        const BalanceList slow = PerStudent::balanceFeesList(db(), s);
        QCOMPARE(joined(slow.table), rows);
        QCOMPARE(slow.totalText, total);
    }

    void exportFeesDues()
    {
        const ListTable t = feesDuesList(db(), {0, 0, 0, {4, 5, 6}, "", "", false});
        // The sheet drops the ID column and puts a serial number in A, so the month is in B and
        // the total in J. Rows 1 to 3 hold title and headings, the seven students take rows 4 to
        // 10, and the totals stand in row 11.
        const QString file = SpreadsheetExport::write(feesDuesSheet(t, "<All Classes>", {"Apr", "May", "Jun"}), "Fees Dues");
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(file);
        QVERIFY(wb.ok);
        QCOMPARE(wb.cellText("C1"), QStringLiteral("FEES DUES REPORT FOR THE CLASS : <All Classes>   FOR THE MONTH OF Apr, May, Jun, "));
        QVERIFY(wb.cells["C1"].bold);
        QCOMPARE(wb.cellText("A2"), QStringLiteral("Fees -->"));
        const QStringList heads{"Month", "Adm. No.", "Roll No.", "Name", "Father", "Admission", "Tuition", "Transport", "Total"};
        for (int k = 0; k < heads.size(); ++k)
            QCOMPARE(wb.cellText(XlsxReadBack::ref(2, k + 2)), heads[k]);
        QCOMPARE(wb.cellText("B3"), QStringLiteral("Month"));
        // Seven student rows from row 4 with their serial numbers; the totals row has none.
        for (int r = 1; r <= 7; ++r)
            QCOMPARE(wb.cellText(XlsxReadBack::ref(r + 3, 1)), QString::number(r));
        QVERIFY(!wb.has("A11"));
        QCOMPARE(wb.cellText("B4"), QStringLiteral("Apr"));
        QCOMPARE(wb.cellText("C4"), QStringLiteral("A102"));
        QCOMPARE(wb.cellText("E4"), QStringLiteral("Bilal "));
        QCOMPARE(wb.cellText("G4"), QStringLiteral("500"));
        // The amount must arrive as a number and not as text, or the spreadsheet could not
        // calculate with it.
        QVERIFY(wb.cells["G4"].isNumber);
        // Bilal has no transport in April, and the empty cell of the list stays empty here.
        QCOMPARE(wb.cellText("I4"), QString());
        QCOMPARE(wb.cellText("J4"), QStringLiteral("1500"));
        QCOMPARE(wb.cellText("C11"), T);
        QCOMPARE(wb.cellText("J11"), QStringLiteral("8000"));
        // The cell holds 8000 and the format makes it show as 8000.00, so the two decimals of the
        // list are kept without turning the amount into text.
        QCOMPARE(wb.cells["J11"].numberFormat, QStringLiteral("0.00"));
        QVERIFY(wb.cells["J11"].bold);
        QCOMPARE(wb.lastRow(), 11);

        // An empty list still makes the form with its title and headings; no month ticked ends the title.
        const ListTable empty = feesDuesList(db(), {0, 0, 0, {}, "", "", false});
        const XlsxReadBack::Workbook e = XlsxReadBack::read(SpreadsheetExport::write(feesDuesSheet(empty, "I", {}), "Fees Dues"));
        QCOMPARE(e.cellText("C1"), QStringLiteral("FEES DUES REPORT FOR THE CLASS : I   FOR THE MONTH OF "));
        QCOMPARE(e.cellText("B3"), QStringLiteral("Month"));
        QCOMPARE(e.lastRow(), 3);
    }

    // This form has its headings twice, in rows 2 and 3, with the students from row 4. The serial
    // number again takes the place of the ID, so the balance is in H.
    void exportReceivable()
    {
        const ListTable t = feesReceivableList(db(), 2, 1);
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(SpreadsheetExport::write(receivableSheet(t, "II"), "Fees Receivable"));
        QCOMPARE(wb.cellText("C1"), QStringLiteral("FEES RECEIVABLE REPORT FOR THE CLASS : II "));
        // A2 exists but holds no text, which is why its presence and its text are checked
        // separately.
        QVERIFY(wb.has("A2"));
        QCOMPARE(wb.cellText("A2"), QString());
        QCOMPARE(wb.cellText("B2"), QStringLiteral("Regn No."));
        QCOMPARE(wb.cellText("H2"), QStringLiteral("Balance"));
        QCOMPARE(wb.cellText("B3"), QStringLiteral("Regn No."));
        QCOMPARE(wb.cellText("A4"), QStringLiteral("1"));
        QCOMPARE(wb.cellText("B4"), QStringLiteral("B201"));
        QCOMPARE(wb.cellText("G4"), QStringLiteral("50.5"));
        QCOMPARE(wb.cellText("H4"), QStringLiteral("14349.5"));
        QVERIFY(!wb.has("A5"));
        QCOMPARE(wb.cellText("D5"), T);
        QCOMPARE(wb.cellText("H5"), QStringLiteral("14349.5"));
        QCOMPARE(wb.cells["H5"].numberFormat, QStringLiteral("0.00"));
    }

    void exportDefaulters()
    {
        const ListTable t = mergeDefaulterRows(db(), unpaidMonthRows(db(), {1, 2}, {4, 5, 6}, false), "", "");
        // This form has no serial number: the ID is dropped and the month moves to A. The three
        // students take rows 4 to 6 and the totals row 7.
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(SpreadsheetExport::write(defaultersSheet(t), "Defaulters List"));
        QCOMPARE(wb.cellText("A1"), QStringLiteral("DEFAULTERS "));
        QCOMPARE(wb.cellText("B1"), QStringLiteral("LIST"));
        const QStringList heads{"Month", "Regn No.", "Roll No.", "Name", "Father", "Class", "Sec", "Phone", "Mobile", "Pending Amt"};
        for (int k = 0; k < heads.size(); ++k)
            QCOMPARE(wb.cellText(XlsxReadBack::ref(3, k + 1)), heads[k]);
        QCOMPARE(wb.cellText("A4"), QStringLiteral("Apr, May"));
        QCOMPARE(wb.cellText("B4"), QStringLiteral("A102"));
        QCOMPARE(wb.cellText("J4"), QStringLiteral("2500"));
        QCOMPARE(wb.cells["J4"].numberFormat, QStringLiteral("0.00"));
        QCOMPARE(wb.cellText("B7"), T);
        QCOMPARE(wb.cellText("J7"), QStringLiteral("8000"));
        QCOMPARE(wb.lastRow(), 7);
        // One cell each from the title, the headings, a student row and the totals, because the
        // whole form is bold.
        for (const QString &r : {"A1", "A3", "D5", "J7"})
            QVERIFY2(wb.cells[r].bold, qPrintable(r));
        // The name column is as wide as its longest text.
        QVERIFY(wb.widths.value(4) >= QStringLiteral("Esha Paul").size());
    }

    void exportDemandRegister()
    {
        const ListTable t = Dues::demandRegister(db(), 1);
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(SpreadsheetExport::write(demandRegisterSheet(t, "Jan"), "Demand Register"));
        // The title is spread over six cells, A1 to F1, blanks included, with the month in the
        // last one.
        const QStringList title{"DEMAND", "REGISTER", "FOR THE ", "MONTH ", " OF ", "Jan"};
        for (int k = 0; k < title.size(); ++k)
            QCOMPARE(wb.cellText(XlsxReadBack::ref(1, k + 1)), title[k]);
        QCOMPARE(wb.cellText("A3"), QStringLiteral("Class"));
        QCOMPARE(wb.cellText("F3"), QStringLiteral("Total"));
        QCOMPARE(wb.cellText("A4"), QStringLiteral("I"));
        QCOMPARE(wb.cellText("B4"), QStringLiteral("A"));
        // Admission is not charged in January, so its cell stays empty. The four class sections
        // fill rows 4 to 7 and the totals follow in row 8: 1800 + 1200 = 3000.
        QCOMPARE(wb.cellText("C4"), QString());
        QCOMPARE(wb.cellText("D4"), QStringLiteral("1800"));
        QCOMPARE(wb.cellText("B8"), T);
        QCOMPARE(wb.cellText("F8"), QStringLiteral("3000"));
        QCOMPARE(wb.lastRow(), 8);
    }
};

// No window is used here, so a plain core application is enough and no display is needed. The moc
// file is included below because the test class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Dues)
#include "tst_dues.moc"
