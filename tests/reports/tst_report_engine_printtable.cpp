// The company print table: one transaction per print, rows in list order, the title and the company heading on
// every row, failures that leave the previous report whole; the hand-off that sets the report code.
#include "AppState.h"
#include "PrintTable.h"
#include "Report.h"
#include "ReportHandOff.h"
#include "TestSupport.h"
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

using Reports::Heading;
using Reports::PrintLine;
using Reports::PrintLines;

namespace {
// `n` characters outside the Basic Multilingual Plane, each two UTF-16 units.
QString emoji(int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QString::fromUcs4(U"\U0001F600", 1);
    return out;
}
} // namespace

class TestPrintTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsKeepOrderTitleAndHeading_data();
    void rowsKeepOrderTitleAndHeading();
    void aLineSettingAColumnTwiceKeepsTheLastValue();
    void aLongPrintKeepsEveryLineInOrder();
    void everyLineHasItsOwnTitleAndHeading_data();
    void everyLineHasItsOwnTitleAndHeading();
    void failedFillKeepsThePreviousReport_data();
    void failedFillKeepsThePreviousReport();
    void handOffOfNoLines_data();
    void handOffOfNoLines();
    void handOffSetsCodeAndShowsViewer();
    void handOffFailureKeepsCodeAndShowsNothing();
    void twoCopiesPrintingAtOnceEachReadTheirOwn();
    void printedValuesReadAsAStoredTableKeepsThem();
    void statementsOnThePrintNeverHarmIt();
    void everyLayoutReadsWhatThePrintShows();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    int m_viewerShown = 0;
    Database &db() { return App::CompanyDatabase(); }
    QStringList column(const QString &c)
    {
        QStringList out;
        for (const Row &r : db().query(QStringLiteral("SELECT %1 FROM Printing ORDER BY rowid").arg(c)))
            out << (r.isNull(c) ? QStringLiteral("<null>") : r.text(c));
        return out;
    }
};

void TestPrintTable::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    db().exec("UPDATE Company SET Address = ?, Address2 = NULL, Phone = ?, Mobile = '', Email = ?, TINNo = ?, CSTNo = ?, DealsIn = ?",
              {"12 Rajpur Road", "0135-2740000", "office@school.in", "TIN-9", "CST-4", "Books and uniforms"});
    m_viewerShown = 0;
    Reports::setViewerOpener([this] { ++m_viewerShown; });
}

void TestPrintTable::cleanup()
{
    Reports::setViewerOpener({});
    m_pf.reset();
}

void TestPrintTable::rowsKeepOrderTitleAndHeading_data()
{
    QTest::addColumn<int>("heading");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("c1");
    QTest::addColumn<QStringList>("c13");
    const QStringList school(3, "Test School"), deals(3, "Books and uniforms"), nulls(3, "<null>");
    QTest::newRow("company") << int(Heading::Company) << "FEES REGISTER FROM 01-04-2026 TO 31-03-2027" << school << nulls;
    QTest::newRow("with deals in") << int(Heading::CompanyWithDealsIn) << "BALANCE FEES REPORT" << school << deals;
    QTest::newRow("no heading, no title") << int(Heading::None) << "" << nulls << nulls;
}

void TestPrintTable::rowsKeepOrderTitleAndHeading()
{
    QFETCH(int, heading);
    QFETCH(QString, title);
    QFETCH(QStringList, c1);
    QFETCH(QStringList, c13);
    // A previous report of more rows is replaced, not added to.
    Reports::fillPrintTable(db(), PrintLines(5, PrintLine().set("T1", "old")), "OLD", Heading::Company);

    PrintLines lines;
    for (const char *name : {"Zoya", "Aman", "Meera"})
        lines << PrintLine().set("t1", name).set("N1", 1500.5).set("M1", QString(1000, 'x'));
    Reports::fillPrintTable(db(), lines, title, Heading(heading));

    QCOMPARE(column("T1"), (QStringList{"Zoya", "Aman", "Meera"}));
    QCOMPARE(column("N1"), QStringList(3, "1500.5"));
    QCOMPARE(column("T16"), title.isEmpty() ? QStringList(3, "<null>") : QStringList(3, title));
    QCOMPARE(column("C1"), c1);
    QCOMPARE(column("C13"), c13);
    if (Heading(heading) != Heading::None) {
        QCOMPARE(column("C2"), QStringList(3, "12 Rajpur Road"));
        QCOMPARE(column("C3"), QStringList(3, "<null>"));   // a Null company field stays Null
        QCOMPARE(column("C4"), QStringList(3, "Dehradun"));
        QCOMPARE(column("C5"), QStringList(3, "0135-2740000"));
        QCOMPARE(column("C6"), QStringList(3, ""));
        QCOMPARE(column("C7"), QStringList(3, "office@school.in"));
        QCOMPARE(column("C8"), QStringList(3, "TIN-9"));
        QCOMPARE(column("C9"), QStringList(3, "CST-4"));
    }
}

void TestPrintTable::aLineSettingAColumnTwiceKeepsTheLastValue()
{
    Reports::fillPrintTable(db(), {PrintLine().set("T1", "first").set("t1", "second").set("T16", "own title")}, "TITLE",
                            Heading::None);
    QCOMPARE(column("T1"), QStringList{"second"});
    QCOMPARE(column("T16"), QStringList{"own title"});   // a line's own T16 is not overwritten by the title

    // A line made in one go is the line set cell by cell: a column named twice keeps its first place and its
    // last value, and each kind of value stays as given.
    using Reports::PrintColumn;
    const PrintLine byCells = PrintLine().set("T1", "first").set("N2", 2.5).set("t1", "second").set("N3", 7).set("T4", QString());
    const PrintLine inOneGo = PrintLine::of({{PrintColumn("T1"), "first"},
                                             {PrintColumn("N2"), 2.5},
                                             {PrintColumn("t1"), "second"},
                                             {PrintColumn("N3"), 7},
                                             {PrintColumn("T4"), QString()}});
    QCOMPARE(inOneGo.cells(), byCells.cells());
    QCOMPARE(inOneGo.packed(), byCells.packed());
    const QVector<QPair<QString, QVariant>> expected{{"T1", "second"}, {"N2", 2.5}, {"N3", 7}, {"T4", QString()}};
    QCOMPARE(inOneGo.cells(), expected);
    QCOMPARE(PrintLine::of({{PrintColumn("N1"), 1}, {PrintColumn("T2"), "x"}}).packed(), PrintLine().set("N1", 1).set("T2", "x").packed());
}

void TestPrintTable::aLongPrintKeepsEveryLineInOrder()
{
    // Runs of lines that set the same columns, longer and shorter than the engine writes in one step, with
    // runs of other columns between them.
    PrintLines lines;
    QStringList t1, n1, t2;
    auto run = [&](int count, bool own) {
        for (int i = 0; i < count; ++i) {
            const int k = int(lines.size());
            if (own) {
                lines << PrintLine().set("T1", QStringLiteral("Line %1").arg(k)).set("N1", k % 3 == 0 ? QVariant(k) : QVariant(k + 0.25));
                t1 << QStringLiteral("Line %1").arg(k);
                n1 << (k % 3 == 0 ? QString::number(k) : QString::number(k + 0.25));
                t2 << "<null>";
            } else {
                lines << PrintLine().set("T2", k % 2 ? QString() : QStringLiteral("Other %1").arg(k));
                t1 << "<null>";
                n1 << "<null>";
                t2 << (k % 2 ? "<null>" : QStringLiteral("Other %1").arg(k));
            }
        }
    };
    run(150, true);
    run(3, false);
    run(64, true);
    run(70, false);
    run(1, true);
    Reports::fillPrintTable(db(), lines, "LONG", Heading::None);
    QCOMPARE(column("T1"), t1);
    QCOMPARE(column("N1"), n1);
    QCOMPARE(column("T2"), t2);
    QCOMPARE(column("T16"), QStringList(lines.size(), "LONG"));
}

void TestPrintTable::everyLineHasItsOwnTitleAndHeading_data()
{
    // Runs of lines that set the column themselves (a count above 0) and lines that take it from the print
    // (below 0), all setting T1 besides: runs shorter and longer than the engine writes in one step.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVector<int>>("runs");
    QTest::newRow("its own title, then the print's") << "T16" << QVector<int>{1, -1};
    QTest::newRow("the print's title, then its own, then the print's") << "T16" << QVector<int>{-1, 1, -2};
    QTest::newRow("its own school name, then the heading's") << "C1" << QVector<int>{1, -1, 1};
    QTest::newRow("long runs of each") << "T16" << QVector<int>{70, -130, 3, -64, 65, -1};
    QTest::newRow("long runs of each, the heading") << "C1" << QVector<int>{-65, 64, -3, 129};
}

void TestPrintTable::everyLineHasItsOwnTitleAndHeading()
{
    QFETCH(QString, column);
    QFETCH(QVector<int>, runs);
    PrintLines lines;
    QStringList expected, t1;
    for (int run : runs)
        for (int i = 0; i < std::abs(run); ++i) {
            const QString name = QStringLiteral("line %1").arg(lines.size() + 1);
            PrintLine line = PrintLine().set("T1", name);
            if (run > 0)
                line.set(column, QStringLiteral("OWN %1").arg(lines.size() + 1));
            expected << (run > 0 ? QStringLiteral("OWN %1").arg(lines.size() + 1) : column == "C1" ? QStringLiteral("Test School")
                                                                                                        : QStringLiteral("TITLE"));
            t1 << name;
            lines << line;
        }
    Reports::fillPrintTable(db(), lines, "TITLE", Heading::Company);
    QCOMPARE(this->column("T1"), t1);
    QCOMPARE(this->column(column), expected);
    // The layouts read the same.
    const Reports::ReportData data = Reports::readReportData(db(), Reports::layoutForKind(rptFeesRegister));
    const int at = int(data.columns.indexOf(column));
    QVERIFY(at >= 0);
    for (int r = 0; r < data.rows.size(); ++r)
        QCOMPARE(data.rows[r][at].toString(), expected[r]);
}

void TestPrintTable::failedFillKeepsThePreviousReport_data()
{
    QTest::addColumn<PrintLines>("lines");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("emptyCompany");
    QTest::addColumn<QString>("fault");
    const PrintLine good = PrintLine().set("T1", "new");
    QTest::newRow("unknown column") << PrintLines{good, PrintLine().set("T99", "x")} << "" << false << "T99";
    QTest::newRow("title over 255") << PrintLines{good} << QString(256, 'A') << false << "T16";
    QTest::newRow("T36 over 50") << PrintLines{good, good, PrintLine().set("T36", QString(51, 'b'))} << "" << false << "T36";
    QTest::newRow("T1 over 255 among many lines")
        << (PrintLines(100, good) << PrintLine().set("T1", QString(256, 'd')) << PrintLines(100, good)) << "" << false << "T1";
    // A limit counts characters, not the bytes the file keeps them in.
    QTest::newRow("T2 over 255 characters of three bytes") << PrintLines{PrintLine().set("T2", QString(256, QChar(0x0928)))} << "" << false << "T2";
    // ... and a character outside the Basic Multilingual Plane as one.
    QTest::newRow("T3 over 255 characters of two UTF-16 units") << PrintLines{PrintLine().set("T3", emoji(256))} << "" << false << "T3";
    QTest::newRow("title over 255 characters of two UTF-16 units") << PrintLines{good} << emoji(256) << false << "T16";
    QTest::newRow("T37 over 50 characters of two UTF-16 units") << PrintLines{PrintLine().set("T37", emoji(51))} << "" << false << "T37";
    QTest::newRow("C40 over 255") << PrintLines{PrintLine().set("C40", QString(300, 'c'))} << "" << false << "C40";
    QTest::newRow("no company row") << PrintLines{good} << "" << true << "Company";
}

void TestPrintTable::failedFillKeepsThePreviousReport()
{
    QFETCH(PrintLines, lines);
    QFETCH(QString, title);
    QFETCH(bool, emptyCompany);
    QFETCH(QString, fault);
    Reports::fillPrintTable(db(), {PrintLine().set("T1", "a"), PrintLine().set("T1", "b")}, "PREVIOUS", Heading::Company);
    if (emptyCompany)
        db().exec("DELETE FROM Company");
    try {
        Reports::fillPrintTable(db(), lines, title, Heading::Company);
        QFAIL("the fill should have failed");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(fault), qPrintable(e.text()));
    }
    QVERIFY(!db().inTransaction());
    QCOMPARE(column("T1"), (QStringList{"a", "b"}));
    QCOMPARE(column("T16"), QStringList(2, "PREVIOUS"));
    // Exactly 255 and 50 characters are taken.
    Reports::fillPrintTable(db(), {PrintLine().set("T36", QString(50, 'x')).set("T2", QString(255, QChar(0x0928)))}, QString(255, 'A'),
                            Heading::None);
    QCOMPARE(column("T16"), QStringList{QString(255, 'A')});
    QCOMPARE(column("T2"), QStringList{QString(255, QChar(0x0928))});
    Reports::fillPrintTable(db(), {PrintLine().set("T37", emoji(50)).set("T3", emoji(255))}, emoji(255), Heading::None);
    QCOMPARE(column("T16"), QStringList{emoji(255)});
    QCOMPARE(column("T3"), QStringList{emoji(255)});
    QCOMPARE(column("T37"), QStringList{emoji(50)});
}

void TestPrintTable::handOffOfNoLines_data()
{
    QTest::addColumn<bool>("emptyReport");
    // A window with nothing to print leaves everything as it was.
    QTest::newRow("nothing to print") << false;
    // An empty report (a summary of only its totals row, an empty register): the earlier report's rows go,
    // and the viewer opens on the empty report of this kind.
    QTest::newRow("empty report") << true;
}

void TestPrintTable::handOffOfNoLines()
{
    QFETCH(bool, emptyReport);
    Reports::fillPrintTable(db(), {PrintLine().set("T1", "kept")}, "", Heading::Company);
    App::ReportCode = rptFeesCard;
    const bool shown = ShowCompiledReport(rptFeesSummary, PrintLines(), "FEES SUMMARY", Heading::Company,
                                          emptyReport ? Reports::WhenEmpty::ShowEmptyReport : Reports::WhenEmpty::DoNothing);
    QCOMPARE(shown, emptyReport);
    QCOMPARE(m_viewerShown, emptyReport ? 1 : 0);
    QCOMPARE(App::ReportCode, emptyReport ? rptFeesSummary : rptFeesCard);
    QCOMPARE(column("T1"), emptyReport ? QStringList() : QStringList{"kept"});
}

void TestPrintTable::handOffSetsCodeAndShowsViewer()
{
    QVERIFY(ShowCompiledReport(rptBalanceFeesReport, {PrintLine().set("T1", "one")}, "BALANCE FEES REPORT"));
    QCOMPARE(App::ReportCode, rptBalanceFeesReport);
    QCOMPARE(m_viewerShown, 1);
    QVERIFY(ShowCompiledReport(rptClassReport, {PrintLine().set("T1", "two"), PrintLine().set("T1", "three")}, ""));
    QCOMPARE(App::ReportCode, rptClassReport);
    QCOMPARE(m_viewerShown, 2);
    QCOMPARE(column("T1"), (QStringList{"two", "three"}));
    QCOMPARE(column("T16"), QStringList(2, "<null>"));
}

void TestPrintTable::handOffFailureKeepsCodeAndShowsNothing()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, {PrintLine().set("T1", "one")}, "FIRST"));
    QVERIFY_THROWS_EXCEPTION(DbError, ShowCompiledReport(rptFeesCard, {PrintLine().set("NoSuchColumn", 1)}, "SECOND"));
    QCOMPARE(App::ReportCode, rptFeesRegister);
    QCOMPARE(m_viewerShown, 1);
    QCOMPARE(column("T16"), QStringList{"FIRST"});
}

void TestPrintTable::twoCopiesPrintingAtOnceEachReadTheirOwn()
{
    // A second copy of the program on the same school: its own connection to the school, to the same file.
    const QString file = db().fileName();
    Database other(QStringLiteral("company"));
    other.open(file);
    const qint64 sizeBefore = QFileInfo(file).size();
    auto print = [](const QString &who, int n) {
        PrintLines lines;
        for (int i = 1; i <= n; ++i)
            lines << PrintLine().set("T1", QStringLiteral("%1 %2").arg(who).arg(i)).set("M1", QString(400, who[0]));
        return lines;
    };
    auto printed = [](Database &d) {
        QStringList out;
        for (const Row &r : d.query(QStringLiteral("SELECT T1, T16 FROM Printing ORDER BY rowid")))
            out << r.text("T1") + QLatin1Char('/') + r.text("T16");
        return out;
    };
    auto whole = [](const QString &who, const QString &title, int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("%1 %2/%3").arg(who).arg(i).arg(title);
        return out;
    };

    // One after the other: each copy reads its own print, not the one printed last.
    Reports::fillPrintTable(db(), print("mine", 3000), "MINE", Heading::Company);
    Reports::fillPrintTable(other, print("theirs", 2000), "THEIRS", Heading::Company);
    QCOMPARE(printed(db()), whole("mine", "MINE", 3000));
    QCOMPARE(printed(other), whole("theirs", "THEIRS", 2000));

    // At once: while this copy's print is being made, the other prints whole and saves a change to the school
    // without waiting for it; this copy reads its previous print until the new one is put in place.
    {
        auto again = std::make_unique<Reports::PrintFile>();
        again->write(print("again", 2500), Reports::printTableExtras(db(), "AGAIN", Heading::Company));
        Reports::fillPrintTable(other, print("theirs", 1000), "THEIRS", Heading::Company);
        other.exec(QStringLiteral("UPDATE Company SET City = 'Dehradun'"));
        QCOMPARE(printed(db()), whole("mine", "MINE", 3000));
        Reports::PrintFile::putInPlace(std::move(again), db());
    }
    QCOMPARE(printed(db()), whole("again", "AGAIN", 2500));
    QCOMPARE(printed(other), whole("theirs", "THEIRS", 1000));
    QCOMPARE(db().scalar("SELECT City FROM Company").toString(), QStringLiteral("Dehradun"));

    // Nothing of either print went into the school's file (nor so into its backup), which is no larger.
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM main.Printing").toInt(), 0);
    other.close();
    QCOMPARE(QFileInfo(file).size(), sizeBefore);
}

void TestPrintTable::printedValuesReadAsAStoredTableKeepsThem()
{
    // Each kind of value a print sets, in a text, an amount and a date column, read back from `Printing` as a
    // table of the engine with those columns keeps it when a statement writes it: the same kind, the same value;
    // the columns the print does not set read as Null, the rows in written order.
    const QVariantList values{QVariant(), QString(), QString(""), QString("text"), QString("12.50"), QString("0012"),
                              QString::fromUtf8("\u0928\u093e\u092e \U0001F600"), QString(255, 'w'), 7, qlonglong(9007199254740993LL),
                              1234.5, 100.0, -0.25, 1e300, QDate(2026, 4, 1), QDateTime(QDate(2026, 4, 1), QTime(9, 30)), true};
    db().exec("CREATE TEMP TABLE Stored (T1 TEXT COLLATE NOCASE, N1 REAL, FromDate TEXT)");
    PrintLines lines;
    for (const QVariant &v : values) {
        lines << PrintLine().set("T1", v).set("N1", v).set("FromDate", v);
        db().exec("INSERT INTO Stored (T1, N1, FromDate) VALUES (?, ?, ?)", {v, v, v});
    }
    Reports::fillPrintTable(db(), lines, "", Heading::None);
    auto read = [&](const QString &table) {
        QStringList out;
        for (const Row &r : db().query(QStringLiteral("SELECT rowid, typeof(T1), T1, typeof(N1), N1, typeof(FromDate), FromDate FROM %1 "
                                                      "ORDER BY rowid").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << r.value(i).toString();
            out << cells.join('|');
        }
        return out;
    };
    QCOMPARE(read("Printing"), read("Stored"));
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Printing WHERE T2 IS NULL AND N40 IS NULL AND M40 IS NULL AND C1 IS NULL").toInt(),
             int(values.size()));
    // A column of the school's print table the print does not set is there to read, Null.
    QCOMPARE(db().columns("Printing").mid(0, 3), (QStringList{"FromDate", "ToDate", "T1"}));
}

void TestPrintTable::statementsOnThePrintNeverHarmIt()
{
    // The print is read through the engine's own table: a statement that tries to change it is refused plainly,
    // within a savepoint or a transaction or on its own, and the print reads as it was.
    Reports::fillPrintTable(db(), PrintLines(300, PrintLine().set("T1", "kept").set("N2", 2.5)), "KEPT", Heading::Company);
    const QStringList before = column("T1") + column("N2") + column("T16");
    const QStringList scripts[] = {
        {"SAVEPOINT a", "INSERT INTO Printing (T1) VALUES ('x')", "ROLLBACK TO a", "RELEASE a"},
        {"BEGIN", "UPDATE Printing SET T1 = 'changed', rowid = NULL", "ROLLBACK"},
        {"DELETE FROM Printing WHERE rowid > 100"},
        {"INSERT INTO Printing (rowid, T1) VALUES (100000000, 'far')"},
    };
    for (const QStringList &script : scripts) {
        for (const QString &sql : script) {
            QSqlQuery q(db().handle());
            q.exec(sql);   // refused or done: never a crash
        }
        if (db().handle().driver()->hasFeature(QSqlDriver::Transactions))
            QSqlQuery(db().handle()).exec("ROLLBACK");
        QCOMPARE(column("T1") + column("N2") + column("T16"), before);
    }
    QCOMPARE(db().scalar("SELECT MIN(rowid) || '-' || MAX(rowid) FROM Printing").toString(), QStringLiteral("1-300"));
}

void TestPrintTable::everyLayoutReadsWhatThePrintShows()
{
    // The title and the heading are kept once in a print, the lines in the columns they set: every layout reads
    // each row as `Printing` shows it, a line's own T16 before the title, Null where nothing is set.
    PrintLines lines;
    lines << PrintLine().set("T1", "first").set("N2", 12.5).set("N1", 1)
          << PrintLine().set("T1", "second").set("T16", "its own title").set("C13", "its own dealings")
          << PrintLine().set("T2", QString::fromUtf8("\u0928\u093e\u092e")).set("N3", 7);
    Reports::fillPrintTable(db(), lines, "THE TITLE", Heading::CompanyWithDealsIn);
    for (ReportKind kind : kReportKinds) {
        const Reports::Layout layout = Reports::layoutForKind(int(kind));
        const Reports::ReportData data = Reports::readReportData(db(), layout);
        QCOMPARE(data.rows.size(), lines.size());
        const Rows shown = db().query(QStringLiteral("SELECT %1 FROM Printing ORDER BY rowid").arg(layout.usedColumns().join(", ")));
        for (int r = 0; r < data.rows.size(); ++r)
            for (int c = 0; c < data.columns.size(); ++c) {
                const QVariant read = data.rows[r][c], view = shown[r].value(c);
                const QString where = QStringLiteral("kind %1, row %2, %3").arg(int(kind)).arg(r).arg(data.columns[c]);
                QVERIFY2(read.isNull() == view.isNull(), qPrintable(where));
                QVERIFY2(read.toString() == view.toString(), qPrintable(where + ": " + read.toString() + " / " + view.toString()));
            }
    }
    QCOMPARE(column("T16"), (QStringList{"THE TITLE", "its own title", "THE TITLE"}));
    QCOMPARE(column("C13"), (QStringList{"Books and uniforms", "its own dealings", "Books and uniforms"}));
    QCOMPARE(column("C1"), QStringList(3, "Test School"));
}

QTEST_GUILESS_MAIN(TestPrintTable)
#include "tst_report_engine_printtable.moc"
