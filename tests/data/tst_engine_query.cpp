// The fast reader of long lists: bound parameters by type, Null and each kind of column, the
// shared texts of repeated values, and every failure as a DbError.
#include "Database.h"
#include "EngineQuery.h"

#include <QDate>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestEngineQuery : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

private slots:
    void init();
    void cleanup() { db.reset(); }
    void readsEachKindOfColumn();
    void bindsByType_data();
    void bindsByType();
    void typedTextIsNeverSql();
    void sameConnectionAsTheDatabase();
    void sharedTextEqualsText();
    void failures_data();
    void failures();
    void failingStep();
    void aggregateOfOurOwn();
    void functionReadsThePointerBound();
};

namespace {

// The product of the whole numbers of a column, Null when there are none.
void productStep(sqlite3_context *c, int, sqlite3_value **v)
{
    auto *p = static_cast<qint64 *>(sqlite3_aggregate_context(c, sizeof(qint64) * 2));
    if (!p[1]) {
        p[0] = 1;
        p[1] = 1;
    }
    p[0] *= sqlite3_value_int64(v[0]);
}

void productFinal(sqlite3_context *c)
{
    auto *p = static_cast<qint64 *>(sqlite3_aggregate_context(c, 0));
    if (p && p[1])
        sqlite3_result_int64(c, p[0]);
    else
        sqlite3_result_null(c);
}

const EngineQuery::Function kProduct{"TestProduct", 1, nullptr, productStep, productFinal};

// TestWanted(?, Id): true when the set bound as the first parameter holds the id.
constexpr const char *kWantedIds = "WantedIds";
void wanted(sqlite3_context *c, int, sqlite3_value **v)
{
    const auto *ids = static_cast<const QSet<qint64> *>(sqlite3_value_pointer(v[0], kWantedIds));
    if (!ids) {
        sqlite3_result_error(c, "TestWanted needs its ids", -1);
        return;
    }
    sqlite3_result_int(c, ids->contains(sqlite3_value_int64(v[1])));
}

} // namespace

void TestEngineQuery::init()
{
    db = std::make_unique<Database>(QStringLiteral("engine-query"));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("t%1.db").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')) +
                                                   QString::fromLatin1(QTest::currentTestFunction()));
    db->create(file);
    db->exec(QStringLiteral("CREATE TABLE T (Id INTEGER, Name TEXT COLLATE NOCASE, Amount REAL, Class TEXT)"));
    db->exec(QStringLiteral("INSERT INTO T VALUES (1, 'Asha', 12.5, 'V'), (2, NULL, NULL, 'V'), (3, ?, -0.01, NULL), "
                            "(9007199254740993, '', 3, 'IV')"),
             {QStringLiteral("Śrī Devī")});
}

void TestEngineQuery::readsEachKindOfColumn()
{
    EngineQuery q(*db, QStringLiteral("SELECT Id, Name, Amount, Class FROM T ORDER BY rowid"));
    QCOMPARE(q.columnCount(), 4);
    QVERIFY(q.next());
    QCOMPARE(q.id(0), 1);
    QCOMPARE(q.text(1), QStringLiteral("Asha"));
    QCOMPARE(q.amount(2), 12.5);
    QCOMPARE(q.text(2), QStringLiteral("12.5"));   // a number read as text
    QVERIFY(!q.isNull(1));
    QVERIFY(q.next());
    // Null: no text, empty QString, 0.
    QVERIFY(q.isNull(1) && q.isNull(2));
    QVERIFY(q.rawText(1) == nullptr);
    QVERIFY(q.text(1).isNull());
    QCOMPARE(q.amount(2), 0.0);
    QVERIFY(q.next());
    QCOMPARE(q.text(1), QStringLiteral("Śrī Devī"));
    QCOMPARE(q.rawText(1) ? QByteArray(reinterpret_cast<const char *>(q.rawText(1)), q.bytes(1)) : QByteArray(),
             QStringLiteral("Śrī Devī").toUtf8());
    QCOMPARE(q.amount(2), -0.01);
    QVERIFY(q.next());
    QCOMPARE(q.id(0), Q_INT64_C(9007199254740993));   // beyond a double's exact range
    QVERIFY(!q.isNull(1));
    QVERIFY(q.text(1).isEmpty() && !q.text(1).isNull());   // empty text is not Null
    QVERIFY(!q.next());
    QVERIFY(!q.next());   // stays at the end: the statement is not run again
}

void TestEngineQuery::bindsByType_data()
{
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("int") << QVariant(5) << "integer" << "5";
    QTest::newRow("qint64 beyond a double") << QVariant(Q_INT64_C(9007199254740993)) << "integer" << "9007199254740993";
    QTest::newRow("bool") << QVariant(true) << "integer" << "1";
    QTest::newRow("double") << QVariant(2.25) << "real" << "2.25";
    QTest::newRow("text") << QVariant(QStringLiteral("O'Brien")) << "text" << "O'Brien";
    QTest::newRow("digits typed as text stay text") << QVariant(QStringLiteral("5")) << "text" << "5";
    QTest::newRow("non-ASCII text") << QVariant(QStringLiteral("Śrī")) << "text" << "Śrī";
    QTest::newRow("null") << QVariant() << "null" << "";
    QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::QString)) << "null" << "";
    QTest::newRow("date as stored") << dateValue(QDate(2024, 6, 1)) << "text" << "2024-06-01";
}

void TestEngineQuery::bindsByType()
{
    QFETCH(QVariant, param);
    QFETCH(QString, type);
    QFETCH(QString, value);
    EngineQuery q(*db, QStringLiteral("SELECT typeof(?1), ?1"), {param});
    QVERIFY(q.next());
    QCOMPARE(q.text(0), type);
    QCOMPARE(q.text(1), value);
    QCOMPARE(q.isNull(1), type == QLatin1String("null"));
}

void TestEngineQuery::typedTextIsNeverSql()
{
    // A typed value with quotes and SQL in it is a value: it matches nothing and changes nothing.
    const QString typed = QStringLiteral("x' OR '1'='1'; DROP TABLE T; --");
    {
        EngineQuery q(*db, QStringLiteral("SELECT Id FROM T WHERE Name = ?"), {typed});
        QVERIFY(!q.next());
    }
    // The column's own rules still apply to a bound value: the name compares without case.
    EngineQuery q(*db, QStringLiteral("SELECT Id FROM T WHERE Name = ? AND Id = ?"), {QStringLiteral("ASHA"), 1});
    QVERIFY(q.next());
    QCOMPARE(q.id(0), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 4);
}

void TestEngineQuery::sameConnectionAsTheDatabase()
{
    // Rows written in an open transaction of the Database are seen; a rollback takes them back.
    db->begin();
    db->exec(QStringLiteral("INSERT INTO T (Id, Name) VALUES (?, ?)"), {10, QStringLiteral("Bala")});
    {
        EngineQuery q(*db, QStringLiteral("SELECT Name FROM T WHERE Id = ?"), {10});
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("Bala"));
    }
    db->rollback();
    EngineQuery q(*db, QStringLiteral("SELECT Name FROM T WHERE Id = ?"), {10});
    QVERIFY(!q.next());
}

void TestEngineQuery::sharedTextEqualsText()
{
    // Values that repeat, that come back after others, that are prefixes of each other, empty
    // and Null: the shared text of every row is its own text.
    db->exec(QStringLiteral("DELETE FROM T"));
    const QVariantList classes{QStringLiteral("V"), QStringLiteral("V"), QStringLiteral("VI"), QStringLiteral("V"), QVariant(),
                               QStringLiteral(""), QStringLiteral("VI"), QStringLiteral("v"), QStringLiteral("Śrī"), QStringLiteral("V")};
    for (int i = 0; i < classes.size(); ++i)
        db->exec(QStringLiteral("INSERT INTO T (Id, Class) VALUES (?, ?)"), {i, classes[i]});
    EngineQuery q(*db, QStringLiteral("SELECT Class FROM T ORDER BY Id"));
    EngineQuery::Seen seen;
    QStringList shared, plain;
    while (q.next()) {
        shared << q.sharedText(0, seen);
        plain << q.text(0);
    }
    QCOMPARE(shared, plain);
    QCOMPARE(plain.size(), classes.size());
    QVERIFY(shared[8] == QStringLiteral("Śrī") && shared[4].isNull() && !shared[5].isNull());
}

void TestEngineQuery::failures_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("syntax") << "SELEC Id FROM T" << QVariantList{} << false << qint64(1) << "syntax error";
    QTest::newRow("no such table") << "SELECT * FROM Nowhere" << QVariantList{} << false << qint64(1) << "no such table: Nowhere";
    QTest::newRow("no such column") << "SELECT Nope FROM T" << QVariantList{} << false << qint64(1) << "no such column: Nope";
    QTest::newRow("too few parameters") << "SELECT ? + ?" << QVariantList{1} << false << qint64(25) << "Parameter count mismatch";
    QTest::newRow("too many parameters") << "SELECT 1" << QVariantList{1} << false << qint64(25) << "Parameter count mismatch";
    QTest::newRow("empty statement") << "  " << QVariantList{} << false << qint64(21) << "The statement is empty.";
    QTest::newRow("closed connection") << "SELECT 1" << QVariantList{} << true << qint64(3420) << "Object invalid or no longer set.";
}

void TestEngineQuery::failures()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(bool, closed);
    QFETCH(qint64, number);
    QFETCH(QString, text);
    if (closed)
        db->close();
    try {
        EngineQuery q(*db, sql, params);
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), number);
        QVERIFY2(e.text().contains(text), qPrintable(e.text()));
    }
    if (!closed)   // the connection is still good after the failure
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 4);
}

void TestEngineQuery::failingStep()
{
    // A statement that prepares but fails on a later row: the rows before it are read, then the
    // failure comes as a DbError, not as the end of the list.
    EngineQuery q(*db, QStringLiteral("SELECT abs(CASE WHEN Id = 3 THEN ? ELSE Id END) FROM T ORDER BY rowid"),
                  {std::numeric_limits<qint64>::min()});
    int read = 0;
    try {
        while (q.next())
            ++read;
        QFAIL("the overflow ended the list silently");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), 1);
        QVERIFY2(e.text().contains(QStringLiteral("integer overflow")), qPrintable(e.text()));
    }
    QCOMPARE(read, 2);
}

void TestEngineQuery::aggregateOfOurOwn()
{
    // Unknown to the engine until a statement asks for it.
    try {
        EngineQuery q(*db, QStringLiteral("SELECT TestProduct(Id) FROM T"));
        QFAIL("an unknown function was run");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("no such function: TestProduct")), qPrintable(e.text()));
    }
    const auto product = [&](const QString &sql, const QVariantList &params) {
        EngineQuery q(*db, sql, params, {kProduct});
        return q.next() && !q.isNull(0) ? q.id(0) : -1;
    };
    const QString sql = QStringLiteral("SELECT TestProduct(Id) FROM T WHERE Id < ?");
    QCOMPARE(product(sql, {4}), 6);
    QCOMPARE(product(sql, {3}), 2);   // registered once, used again
    QCOMPARE(product(sql, {1}), -1);
    // Once there, a statement without the list finds it too; the connection's own reads go on.
    {
        EngineQuery q(*db, QStringLiteral("SELECT TestProduct(Id) FROM T WHERE Id <= 2"));
        QVERIFY(q.next());
        QCOMPARE(q.id(0), 2);
    }
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 4);
    // Another fault of a statement that calls it is reported as it is.
    try {
        product(QStringLiteral("SELECT TestProduct(Id) FROM Nowhere"), {});
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("no such table: Nowhere")), qPrintable(e.text()));
    }
    // A new connection to the file gets it again.
    const QString file = db->fileName();
    db->close();
    db->open(file);
    QCOMPARE(product(sql, {4}), 6);
}

void TestEngineQuery::functionReadsThePointerBound()
{
    const EngineQuery::Function fn{"TestWanted", 2, wanted, nullptr, nullptr};
    QSet<qint64> ids{1, 3};
    const auto read = [&](const QVariant &first) {
        EngineQuery q(*db, QStringLiteral("SELECT Id FROM T WHERE TestWanted(?, Id) AND Id < ? ORDER BY Id"), {first, 100}, {fn});
        QList<qint64> out;
        while (q.next())
            out << q.id(0);
        return out;
    };
    QCOMPARE(read(QVariant::fromValue(EngineQuery::Pointer{&ids, kWantedIds})), (QList<qint64>{1, 3}));
    ids = {2};
    QCOMPARE(read(QVariant::fromValue(EngineQuery::Pointer{&ids, kWantedIds})), (QList<qint64>{2}));
    // Anything else in its place, a number or a pointer of another kind, reads as no pointer at all.
    for (const QVariant &other : {QVariant(qint64(quintptr(&ids))), QVariant::fromValue(EngineQuery::Pointer{&ids, "Other"})}) {
        try {
            read(other);
            QFAIL("the function ran without its ids");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("TestWanted needs its ids"));
        }
    }
}

QTEST_GUILESS_MAIN(TestEngineQuery)
#include "tst_engine_query.moc"
