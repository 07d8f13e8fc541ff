// The pattern of a search box: the look-up's pattern characters, matched from the start of a value
// with the case of letters ignored, the text always bound, and an unclosed set refused.
#include "Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Checks how text typed in a search box becomes a GLOB pattern, and what that pattern then
// matches. The typed text goes through likePrefix, and the result is bound as a parameter beside
// the value, both lowered by the engine. The matching rows are tried on the engine and on
// matchesPattern, which have to agree. The other tests run against one small Student table, made
// once before the first test and only read after that.
class TestSearchPattern : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after the folder so that it is destroyed first: its file lies in there.
    std::unique_ptr<Database> db;

    bool matches(const QString &value, const QString &typed)
    {
        // GLOB minds the case of letters, so both sides are lowered, the letters inside a set too:
        // [A]sh is matched as [a]sh.
        return db->scalar(QStringLiteral("SELECT lower(?) GLOB lower(?)"), {value, likePrefix(typed)}).toInt() == 1;
    }

private slots:
    void initTestCase();
    void cleanupTestCase() { db.reset(); }
    void matching_data();
    void matching();
    void nullNeverMatches();
    void unclosedSetIsRefused_data();
    void unclosedSetIsRefused();
    void typedTextIsNeverSql();
};

// The later tests count on these rows: five in all, four of them with a name. A row added here
// changes both numbers.
void TestSearchPattern::initTestCase()
{
    db = std::make_unique<Database>(QStringLiteral("search-pattern"));
    db->create(QDir(dir.path()).filePath(QStringLiteral("p.db")));
    db->exec(QStringLiteral("CREATE TABLE Student (StudentID INTEGER, FirstName TEXT)"));
    db->exec(QStringLiteral("INSERT INTO Student VALUES (1, 'Asha'), (2, 'ashok'), (3, NULL), (4, 'Bilal'), (5, 'A*ha')"));
}

void TestSearchPattern::matching_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("match");

    QTest::newRow("empty matches anything") << "" << "Asha" << true;
    QTest::newRow("empty matches empty") << "" << "" << true;
    QTest::newRow("prefix") << "As" << "Asha" << true;
    QTest::newRow("prefix only, not inside") << "sha" << "Asha" << false;
    QTest::newRow("case ignored") << "aSH" << "Asha" << true;
    QTest::newRow("case ignored in a set") << "[A]sh" << "asha" << true;
    QTest::newRow("* any run") << "A*a" << "Ashwini Rana" << true;
    QTest::newRow("* no run") << "A*sha" << "Asha" << true;
    QTest::newRow("? one character") << "A?ha" << "Asha" << true;
    // The ? takes the s, and the s typed after it then meets the h.
    QTest::newRow("? not none") << "A?sha" << "Asha" << false;
    QTest::newRow("# one digit") << "A#" << "A7 room" << true;
    QTest::newRow("# not a letter") << "A#" << "AB" << false;
    QTest::newRow("set") << "[BC]il" << "Bilal" << true;
    QTest::newRow("set misses") << "[CD]il" << "Bilal" << false;
    QTest::newRow("range") << "[a-c]il" << "Bilal" << true;
    QTest::newRow("negated set") << "[!CD]il" << "Bilal" << true;
    QTest::newRow("negated set misses") << "[!AB]il" << "Bilal" << false;
    QTest::newRow("* in a set is itself") << "A[*]" << "A*ha" << true;
    QTest::newRow("* in a set is no wildcard") << "A[*]" << "Asha" << false;
    QTest::newRow("[ in a set") << "[[]x" << "[x]" << true;
    QTest::newRow("^ first in a set is itself") << "[^]" << "^a" << true;
    QTest::newRow("^ first of several") << "[^b]x" << "^x" << true;
    // This row tells the two readings of ^ apart. GLOB takes a leading ^ as negation, and "not b"
    // would match the a here; the row above passes either way.
    QTest::newRow("^ set misses others") << "[^b]x" << "ax" << false;
    QTest::newRow("! alone in a set is itself") << "[!]" << "!" << true;
    // The brackets drop out, leaving Asha as the pattern.
    QTest::newRow("empty set stands for nothing") << "A[]sha" << "Asha" << true;
    QTest::newRow("] alone is itself") << "a]" << "a]b" << true;
    QTest::newRow("% is itself") << "50%" << "50% off" << true;
    QTest::newRow("% is no wildcard") << "5%" << "50" << false;
    QTest::newRow("_ is itself") << "a_b" << "a_bc" << true;
    QTest::newRow("_ is no wildcard") << "a_b" << "axb" << false;
    QTest::newRow("backslash is itself") << "a\\b" << "a\\b" << true;
    QTest::newRow("backslash escapes nothing") << "a\\%" << "a%" << false;
    QTest::newRow("quote is itself") << "D'Souza" << "d'souza r" << true;
    // Amounts as the lists show them ("1500", "15.5"), as the plan lists filter them.
    QTest::newRow("amount prefix") << "15" << "1500" << true;
    QTest::newRow("amount prefix, not inside") << "50" << "1500" << false;
    QTest::newRow("amount with its point") << "15." << "15.5" << true;
    QTest::newRow("amount, point is no wildcard") << "15." << "1505" << false;
    QTest::newRow("amount, ? one digit") << "1?0" << "150" << true;
    QTest::newRow("amount, * any run") << "1*5" << "1215.5" << true;
    QTest::newRow("amount, # one digit") << "#5" << "15" << true;
    QTest::newRow("amount, # not the point") << "15#" << "15.5" << false;
    QTest::newRow("amount, set") << "[12]5" << "250" << true;
    QTest::newRow("amount, negated set") << "[!1]5" << "150" << false;
    QTest::newRow("amount longer than the value") << "1500" << "150" << false;
    // Only the Z differs in case; the ë is small on both sides, so the row does not show how a
    // capital Ë is treated.
    QTest::newRow("letters beyond ASCII") << "Zoë" << "zoë" << true;
}

void TestSearchPattern::matching()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(bool, match);
    QCOMPARE(matches(value, typed), match);
    // The program's own test on a value in hand (an amount as a list shows it) agrees with the engine's.
    QCOMPARE(matchesPattern(value, likePrefix(typed)), match);
}

// An empty search matches every name there is, yet the row without one stays out: lower(NULL) GLOB
// anything is NULL, which WHERE does not take. Four rows also show that a null QString still gives
// a usable pattern.
void TestSearchPattern::nullNeverMatches()
{
    const Rows rows = db->query(QStringLiteral("SELECT StudentID FROM Student WHERE lower(FirstName) GLOB lower(?) ORDER BY StudentID"),
                                {likePrefix(QString())});
    QCOMPARE(rows.size(), 4);
    for (const Row &r : rows)
        QVERIFY(r.id(QStringLiteral("StudentID")) != 3);
}

void TestSearchPattern::unclosedSetIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("alone") << "[";
    QTest::newRow("after text") << "As[h";
    QTest::newRow("negated") << "[!a";
    // The first set is closed, so a check that merely looks for some ] in the text would let this
    // through.
    QTest::newRow("after a closed set") << "[a]b[c";
}

void TestSearchPattern::unclosedSetIsRefused()
{
    QFETCH(QString, typed);
    try {
        likePrefix(typed);
        // Reached only when likePrefix returns without throwing.
        QFAIL("an unclosed set was taken");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(93));
        QCOMPARE(e.text(), QStringLiteral("Invalid pattern string"));
    }
}

// Pasted between quotes, this text would close the literal and the call, and 1=1 would then select
// every row. Bound, it is only a pattern that no name fits, and the count shows the table still
// whole.
void TestSearchPattern::typedTextIsNeverSql()
{
    const QString typed = QStringLiteral("x') OR 1=1 OR ('");
    const Rows rows = db->query(QStringLiteral("SELECT StudentID FROM Student WHERE lower(FirstName) GLOB lower(?)"), {likePrefix(typed)});
    QVERIFY(rows.isEmpty());
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 5);
}

QTEST_GUILESS_MAIN(TestSearchPattern)
#include "tst_search_pattern.moc"
