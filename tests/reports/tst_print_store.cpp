// The report print table the program keeps for its connection: to every statement and to the report reader it
// is the stored table it stands for. Each case is run against an engine table of the same columns, made beside
// it, and the two must agree value for value: what kind each value is kept as, the rows and their order, what a
// transaction keeps or undoes.
#include "AppState.h"
#include "Layout.h"
#include "PrintTable.h"
#include "Report.h"
#include "TestSupport.h"
#include <QDate>
#include <QDateTime>
#include <QTest>

using Reports::Heading;
using Reports::PrintLine;
using Reports::PrintLines;

namespace {
// The columns the cases look at: texts (NOCASE and plain), amounts.
const QStringList kColumns{"T1", "T2", "N1", "N2", "FromDate", "T16"};
} // namespace

class TestPrintStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valuesAreKeptAsAStoredTableKeepsThem_data();
    void valuesAreKeptAsAStoredTableKeepsThem();
    void statementsSeeAStoredTable_data();
    void statementsSeeAStoredTable();
    void transactionsKeepOrUndoTheRows();
    void reportReaderReadsWhatTheEngineReads();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    Database &db() { return App::CompanyDatabase(); }
    // Every row of `table`: its rowid, and per column the kind and value the engine hands over.
    QStringList contents(const QString &table)
    {
        QStringList cells;
        for (const QString &c : kColumns)
            cells << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c);
        QStringList out;
        for (const Row &r : db().query(QStringLiteral("SELECT rowid AS r, %1 FROM \"%2\" ORDER BY rowid").arg(cells.join(", "), table))) {
            QStringList line{r.text("r")};
            for (int i = 0; i < kColumns.size(); ++i)
                line << r.value(i + 1).toString();
            out << line.join(" | ");
        }
        return out;
    }
    // Runs `sql` on `table`: the rows it returns, or "failed".
    QStringList run(const QString &sql, const QString &table)
    {
        QStringList out;
        try {
            for (const Row &r : db().query(QString(sql).replace("{T}", QStringLiteral("\"%1\"").arg(table)))) {
                QStringList line;
                for (int i = 0; i < r.size(); ++i)
                    line << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
                out << line.join(" | ");
            }
        } catch (const DbError &) {
            out << QStringLiteral("failed");
        }
        return out;
    }
};

void TestPrintStore::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    // The engine table to compare with: the file's own print table as stored, made again in the
    // connection's temporary schema under another name.
    QString create = db().scalar("SELECT sql FROM main.sqlite_master WHERE name = 'Printing'").toString();
    create.replace(QRegularExpression(QStringLiteral("^CREATE TABLE \"?Printing\"?")), QStringLiteral("CREATE TEMP TABLE \"Stored\""));
    db().exec(create);
}

void TestPrintStore::cleanup() { m_pf.reset(); }

void TestPrintStore::valuesAreKeptAsAStoredTableKeepsThem_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    const QVector<QPair<const char *, QVariant>> values{
        {"text", QStringLiteral("Rāma Fee ✓")},
        {"empty text", QString("")},
        {"null text", QString()},
        {"nothing", QVariant()},
        {"whole", 7},
        {"long whole", qlonglong(9007199254740993LL)},
        {"fraction", 2.5},
        {"whole fraction", 1.0},
        {"minus zero", -0.0},
        {"large", 1e20},
        {"number text", QStringLiteral(" 12 ")},
        {"exponent text", QStringLiteral("1e5")},
        {"number and letters", QStringLiteral("12abc")},
        {"hex text", QStringLiteral("0x10")},
        {"date", QDate(2026, 4, 1)},
        {"null date", QDate()},
        {"time", QDateTime(QDate(2026, 4, 1), QTime(9, 30))},
        {"flag", true},
        {"bytes", QByteArray("ab\0c", 4)},
    };
    for (const char *column : {"T1", "N1", "FromDate"})
        for (const auto &v : values)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(column, v.first))) << QString(column) << v.second;
}

void TestPrintStore::valuesAreKeptAsAStoredTableKeepsThem()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // Written by a print, with a title on every line, and by a statement of its own.
    const PrintLines lines{PrintLine().set(column, value), PrintLine().set("T2", "next").set(column, value)};
    Reports::fillPrintTable(db(), lines, "TITLE", Heading::None);
    Reports::fillTable(db(), "Stored", lines, {{"T16", "TITLE"}}, {});
    db().exec(QStringLiteral("INSERT INTO Printing (%1) VALUES (?)").arg(column), {value});
    db().exec(QStringLiteral("INSERT INTO Stored (%1) VALUES (?)").arg(column), {value});
    QCOMPARE(contents("Printing"), contents("Stored"));
}

void TestPrintStore::statementsSeeAStoredTable_data()
{
    QTest::addColumn<QStringList>("statements");
    const QStringList fill{"INSERT INTO {T} (T1, N1) VALUES ('b', 2), ('A', 1.5), ('c', NULL), ('D', 4)",
                           "INSERT INTO {T} (T2) VALUES ('only T2')"};
    QTest::newRow("reads") << (fill + QStringList{"SELECT COUNT(*), SUM(N1), MAX(rowid) FROM {T}",
                                                  "SELECT rowid, T1 FROM {T} WHERE rowid > 2 ORDER BY rowid",
                                                  "SELECT rowid FROM {T} WHERE rowid >= 2 AND rowid < 4",
                                                  "SELECT rowid FROM {T} WHERE rowid > 1.5 AND rowid <= 3.5",
                                                  "SELECT rowid FROM {T} WHERE rowid > '2'",
                                                  "SELECT rowid FROM {T} WHERE rowid = 3",
                                                  "SELECT rowid FROM {T} WHERE rowid = 99",
                                                  "SELECT rowid FROM {T} WHERE rowid IN (1, 4)",
                                                  "SELECT rowid, T1 FROM {T} ORDER BY rowid DESC LIMIT 2",
                                                  "SELECT T1 FROM {T} WHERE T1 = 'a'",
                                                  "SELECT T1 FROM {T} WHERE T1 IS NOT NULL ORDER BY T1",
                                                  "SELECT T1 FROM {T} WHERE N1 > 1 ORDER BY N1 DESC"});
    QTest::newRow("changes") << (fill + QStringList{"UPDATE {T} SET N2 = N1 * 2, T1 = upper(T1) WHERE N1 IS NOT NULL",
                                                    "UPDATE {T} SET rowid = 10 WHERE rowid = 2",
                                                    "DELETE FROM {T} WHERE T1 LIKE 'c%'",
                                                    "INSERT INTO {T} (T1, N1, T2) SELECT T1, N1 + 100, 'copy' FROM {T}",
                                                    "SELECT rowid, T1, N1, T2 FROM {T} ORDER BY rowid"});
    QTest::newRow("rowids after deleting the last rows")
        << (fill + QStringList{"DELETE FROM {T} WHERE rowid >= 4", "INSERT INTO {T} (T1) VALUES ('after')",
                               "DELETE FROM {T} WHERE rowid = 2", "INSERT INTO {T} (T1) VALUES ('again')",
                               "INSERT INTO {T} (rowid, T1) VALUES (9, 'numbered')", "INSERT INTO {T} (T1) VALUES ('last')"});
    QTest::newRow("a failing statement changes nothing")
        << (fill + QStringList{"INSERT INTO {T} (rowid, T1) VALUES (20, 'new'), (1, 'taken')",
                               "UPDATE {T} SET rowid = 1 WHERE rowid = 3",
                               "INSERT INTO {T} (rowid, T1) VALUES ('x', 'not a number')"});
    QTest::newRow("emptied") << (fill + QStringList{"DELETE FROM {T}", "SELECT COUNT(*) FROM {T}",
                                                    "INSERT INTO {T} (T1) VALUES ('first again')"});
}

void TestPrintStore::statementsSeeAStoredTable()
{
    QFETCH(QStringList, statements);
    for (const QString &sql : statements) {
        QCOMPARE(run(sql, "Printing"), run(sql, "Stored"));
        QCOMPARE(contents("Printing"), contents("Stored"));
    }
}

void TestPrintStore::transactionsKeepOrUndoTheRows()
{
    const PrintLines earlier{PrintLine().set("T1", "earlier 1"), PrintLine().set("T1", "earlier 2")};
    Reports::fillPrintTable(db(), earlier, "EARLIER", Heading::None);
    const QStringList kept = contents("Printing");
    QCOMPARE(kept.size(), 2);
    // A print rolled back, whether written by the print's writer or by statements.
    {
        Transaction tx(db(), db().printWrites());
        Reports::writePrintTable(db(), PrintLines(500, PrintLine().set("T1", "new")), "NEW", Heading::None);
        db().exec("INSERT INTO Printing (T1) VALUES ('more')");
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Printing").toInt(), 501);   // seen within the transaction
    }
    QCOMPARE(contents("Printing"), kept);
    // Savepoints: the part rolled back goes, the rest stays.
    db().begin(db().printWrites());
    db().exec("INSERT INTO Printing (T1) VALUES ('kept')");
    db().exec("SAVEPOINT part");
    db().exec("DELETE FROM Printing");
    db().exec("INSERT INTO Printing (T1) VALUES ('undone')");
    db().exec("ROLLBACK TO part");
    db().exec("RELEASE part");
    db().commit();
    QCOMPARE(db().scalar("SELECT group_concat(T1, ',') FROM Printing").toString(), QStringLiteral("earlier 1,earlier 2,kept"));
    // A change of the file's tables rolled back makes the engine read its schema again: the rows stay.
    db().begin();
    db().exec("CREATE TABLE Scratch (a)");
    db().rollback();
    QCOMPARE(db().scalar("SELECT group_concat(T1, ',') FROM Printing").toString(), QStringLiteral("earlier 1,earlier 2,kept"));
    // A print committed replaces the rows; the next connection starts empty.
    Reports::fillPrintTable(db(), PrintLines(3, PrintLine().set("T1", "last")), "LAST", Heading::None);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Printing").toInt(), 3);
    const QString file = db().fileName();
    db().close();
    db().open(file);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Printing").toInt(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM main.Printing").toInt(), 0);
}

void TestPrintStore::reportReaderReadsWhatTheEngineReads()
{
    // A long print with lines of mixed kinds, read by a report in parts: the rows kept here and the
    // engine's rows give the report the same values, each of the same kind.
    PrintLines lines;
    for (int i = 0; i < 20000; ++i) {
        PrintLine l;
        l.set("T1", i % 7 == 0 ? QVariant(i) : QVariant(QStringLiteral("Name %1 ✓").arg(i % 50)));
        if (i % 3)
            l.set("N1", i % 5 ? QVariant(i * 0.25) : QVariant(i));
        l.set("FromDate", QDate(2026, 4, 1).addDays(i % 365));
        lines << l;
    }
    Reports::fillPrintTable(db(), lines, "LONG", Heading::Company);
    Reports::fillTable(db(), "Stored", lines, Reports::printTableExtras(db(), "LONG", Heading::Company), {});
    const Reports::Layout layout = Reports::parseLayout(
        "orchardine-layout 1\npaper A4 portrait\nmargins 10 10 10 10\nfont \"Liberation Sans\" 8\n"
        "band pageheader\ntext center 14 bold : {C1}\ntext center 10 : {T16}\nband detail\ntext left 8 : {T1} {N1} {FromDate} {T2}\n",
        "test.layout");
    const Reports::ReportData kept = Reports::readReportData(db(), layout);
    const Reports::ReportData stored = Reports::readReportData(db(), layout, "Stored");
    QCOMPARE(kept.columns, stored.columns);
    QCOMPARE(kept.rows.size(), qsizetype(lines.size()));
    for (qsizetype r = 0; r < kept.rows.size(); ++r)
        for (qsizetype c = 0; c < kept.columns.size(); ++c) {
            const QVariant &a = kept.rows[r][c], &b = stored.rows[r][c];
            if (a.typeId() != b.typeId() || a != b)
                QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 (%4) against %5 (%6)")
                                     .arg(r).arg(kept.columns[c], a.toString(), a.typeName(), b.toString(), b.typeName())));
        }
}

QTEST_MAIN(TestPrintStore)
#include "tst_print_store.moc"
