// The search boxes as the program's own statements run them: the look-up's pattern characters,
// matched from the start of a value with the case of letters ignored; each search's rule for a
// column without a value; the typed text always bound; an unclosed set and a text too long for the
// engine refused before any statement runs. The search test is written in one place only.
#include "Database.h"
#include "Maintenance.h"
#include "FeeSetup.h"
#include "Masters.h"
#include "Positions.h"
#include "SchoolBuilder.h"
#include "SearchClause.h"
#include "StudentLists.h"
#include "Subjects.h"
#include "collection/ClassReport.h"
#include "collection/FeesRegister.h"
#include "dues/DuesLists.h"
#include "dues/DuesPerStudent.h"
#include "feereports/FeeReports.h"
#include "registers/FeeHeads.h"
#include "registers/ReceiptBook.h"
#include "summary/MonthlySummary.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

using Found = QList<qint64>;
// A search of the program over the school below: the ids of the rows found for the typed text.
using Search = std::function<Found(Database &, const QString &)>;

const QDate kDay(2024, 6, 10);

template <class Rows, class Id>
Found ids(const Rows &rows, Id id)
{
    Found out;
    for (const auto &r : rows)
        if (const qint64 i = id(r))
            out << i;
    std::sort(out.begin(), out.end());
    return out;
}

// Every searched column holds "Asha" in row 1, "Bilal" in row 2 and nothing (Null) in row 3, and
// every other column a search tests holds a value.
void fillSchool(Database &db)
{
    const QVariant nul;
    SchoolBuilder b(db);
    const QVariant names[] = {QStringLiteral("Asha"), QStringLiteral("Bilal"), nul};
    for (int i = 1; i <= 3; ++i) {
        const QVariant name = names[i - 1];
        b.insert(QStringLiteral("Class"), Record().set("ClassID", i).set("ClassName", name));
        b.insert(QStringLiteral("Category"), Record().set("CategoryID", i).set("CategoryName", name));
        b.insert(QStringLiteral("Subject"), Record().set("SubjectID", i).set("SubjectName", name));
        b.insert(QStringLiteral("Position"), Record().set("PositionId", i).set("PositionName", name));
        b.insert(QStringLiteral("Fees"), Record().set("FeesID", i).set("FeesName", name).set("FeesFrequency", QStringLiteral("Monthly")));
        b.feePlan(Record()
                      .set("FeesPlanID", i)
                      .set("ClassName", name)
                      .set("CategoryName", QStringLiteral("General"))
                      .set("FeesName", QStringLiteral("Tuition"))
                      .set("FeesValue", 1000));
        b.concession(Record()
                         .set("FeesConcessionID", i)
                         .set("StudentID", i)
                         .set("ClassName", name)
                         .set("FirstName", QStringLiteral("F"))
                         .set("FeesName", QStringLiteral("Tuition"))
                         .set("FeesValue", 1000)
                         .set("ConcessionAmt", 100)
                         .set("ActualValue", 900));
        b.student(Record()
                      .set("StudentID", i)
                      .regn(QStringLiteral("R-%1").arg(i))
                      .set("RollNo", QString::number(i))
                      .name(name)
                      .father(QStringLiteral("Father"))
                      .inClass(1, QStringLiteral("I"))
                      .section(1, QStringLiteral("A"))
                      .category(1, QStringLiteral("General"))
                      .route(1, QStringLiteral("Bus 1"))
                      .status(QStringLiteral("Active"))
                      .set("ON1", 500));
        b.receipt(Record()
                      .set("VoucherID", i)
                      .set("Date", dateValue(kDay))
                      .set("ReceiptNo", QString::number(i))
                      .set("StudentID", i)
                      .regn(QStringLiteral("R-%1").arg(i))
                      .name(name)
                      .inClass(1, QStringLiteral("I"))
                      .section(1, QStringLiteral("A"))
                      .route(1, QStringLiteral("Bus 1"))
                      .set("ConcessionAmt", 100)
                      .set("ReceiptAmt", 900));
    }
}

} // namespace

Q_DECLARE_METATYPE(Search)

class TestSearchPattern : public QObject {
    Q_OBJECT
    std::unique_ptr<OpenSchool> school;

    // A value stored as a category's name (for this search only), found by the category list's search.
    bool found(const QString &value, const QString &typed)
    {
        Database &db = school->db();
        db.exec(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName) VALUES (9, ?)"), {value});
        bool in = false;
        for (const Masters::Entry &e : Masters::list(db, Masters::Kind::Category, typed))
            in = in || e.id == 9;
        db.exec(QStringLiteral("DELETE FROM Category WHERE CategoryID = 9"));
        return in;
    }

private slots:
    void initTestCase();
    void cleanupTestCase() { school.reset(); }
    void matching_data();
    void matching();
    void searches_data();
    void searches();
    void unclosedSetIsRefused_data();
    void unclosedSetIsRefused();
    void typedTextIsNeverSql();
    void patternTheEngineTakesIsTaken();
    void onlyTheClauseWritesTheTest();
};

void TestSearchPattern::initTestCase()
{
    school = std::make_unique<OpenSchool>();
    fillSchool(school->db());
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
    QTest::newRow("^ set misses others") << "[^b]x" << "ax" << false;
    QTest::newRow("! alone in a set is itself") << "[!]" << "!" << true;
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
    QTest::newRow("letters beyond ASCII") << "Zoë" << "zoë" << true;
}

void TestSearchPattern::matching()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(bool, match);
    QCOMPARE(found(value, typed), match);
    // The same test on a value in hand (an amount as a list shows it) agrees with the engine's.
    QCOMPARE(SearchClause(QStringLiteral("v"), typed, SearchClause::NeverMatches).matches(value), match);
}

// Every search of the program, over the column that holds "Asha", "Bilal" and Null in the school.
// `blankIsEmptyText`: a row whose column holds nothing counts as empty text (found by "*");
// otherwise it is never found by a box that tests the column. `emptyBoxTestsNothing`: an empty box
// adds no test, so it finds every row.
void TestSearchPattern::searches_data()
{
    QTest::addColumn<Search>("search");
    QTest::addColumn<bool>("blankIsEmptyText");
    QTest::addColumn<bool>("emptyBoxTestsNothing");

    using namespace FeeSetup;
    QTest::newRow("session transfer: class") << Search([](Database &db, const QString &t) {
        return ids(Companies::lookup(db, Companies::LookupKind::Class, t), [](const auto &e) { return e.id; });
    }) << false << false;
    QTest::newRow("fee heads") << Search([](Database &db, const QString &t) {
        return ids(listMasters(db, MasterKind::Fees, t, QString()), [](const auto &m) { return m.id; });
    }) << false << false;
    QTest::newRow("fee plans: class") << Search([](Database &db, const QString &t) {
        return ids(listPlans(db, PlanKind::Fees, t, QString(), QString(), QString()), [](const auto &l) { return l.planId; });
    }) << false << false;
    QTest::newRow("concession settings: class") << Search([](Database &db, const QString &t) {
        return ids(searchConcessions(db, QStringLiteral("ClassName"), t), [](const auto &l) { return l.id; });
    }) << false << false;
    QTest::newRow("positions") << Search([](Database &db, const QString &t) {
        return ids(Positions::search(db, t), [](const PickItem &p) { return p.id; });
    }) << false << false;
    QTest::newRow("category list") << Search([](Database &db, const QString &t) {
        return ids(Masters::list(db, Masters::Kind::Category, t), [](const auto &e) { return e.id; });
    }) << false << false;
    QTest::newRow("subjects") << Search([](Database &db, const QString &t) {
        return ids(Subjects::list(db, 0, t), [](const auto &r) { return r.subjectId; });
    }) << false << true;
    QTest::newRow("address book: name") << Search([](Database &db, const QString &t) {
        AddressBook::Query q;
        q.filterField[0] = 1;   // Student Name
        q.filterText[0] = t;
        return ids(AddressBook::run(db, q), [](const auto &l) { return l.id; });
    }) << false << true;
    QTest::newRow("student search: name") << Search([](Database &db, const QString &t) {
        return ids(StudentSearch::run(db, t, QString(), QString()), [](const auto &l) { return l.id; });
    }) << false << true;
    QTest::newRow("fees register: name") << Search([](Database &db, const QString &t) {
        FeesRegister::Filter f{kDay, kDay};
        f.text1 = t;
        return ids(FeesRegister::listReceipts(db, f), [](const auto &r) { return r.voucherId; });
    }) << false << false;
    QTest::newRow("class report: name") << Search([](Database &db, const QString &t) {
        ClassReport::Choice c;
        c.column1 = QStringLiteral("FirstName");
        c.text1 = t;
        return ids(ClassReport::listStudents(db, c), [](const auto &r) { return r.studentId; });
    }) << false << false;
    QTest::newRow("monthly summary: fee heads") << Search([](Database &db, const QString &t) {
        return ids(Summary::feeHeads(db, t), [](const auto &h) { return h.first; });
    }) << false << false;
    QTest::newRow("receipt book: name") << Search([](Database &db, const QString &t) {
        const Registers::ReceiptFilter f{kDay, kDay, {}, {}, {}, t, {}};
        return ids(Registers::queryReceiptBook(db, f).list.rows, [](const auto &r) { return r.id; });
    }) << true << false;
    QTest::newRow("registers: fee heads") << Search([](Database &db, const QString &t) {
        return ids(Registers::feeHeads(db, t), [](const auto &h) { return h.id; });
    }) << true << false;
    QTest::newRow("head-wise concession: class") << Search([](Database &db, const QString &t) {
        return ids(FeeReports::queryHeadWiseConcession(db, {QString(), t, QString()}).rows, [](const auto &r) { return r.id; });
    }) << true << false;
    QTest::newRow("concession register: name") << Search([](Database &db, const QString &t) {
        return ids(FeeReports::queryConcessionRegister(db, {kDay, kDay, 1, t, 0, {}}).rows, [](const auto &r) { return r.id; });
    }) << true << false;
    QTest::newRow("balance fees: name") << Search([](Database &db, const QString &t) {
        Dues::BalanceSearch s;
        s.name = t;
        return ids(Dues::balanceFeesList(db, s).table.rows, [](const QStringList &r) { return r.value(0).toLongLong(); });
    }) << false << false;
    QTest::newRow("balance fees, student by student: name") << Search([](Database &db, const QString &t) {
        Dues::BalanceSearch s;
        s.name = t;
        return ids(Dues::PerStudent::balanceFeesList(db, s).table.rows, [](const QStringList &r) { return r.value(0).toLongLong(); });
    }) << false << false;
}

void TestSearchPattern::searches()
{
    QFETCH(Search, search);
    QFETCH(bool, blankIsEmptyText);
    QFETCH(bool, emptyBoxTestsNothing);
    Database &db = school->db();
    // A pattern of the look-up, with the case ignored: a pattern bound to another comparison finds nothing.
    QCOMPARE(search(db, QStringLiteral("a*A")), Found({1}));
    QCOMPARE(search(db, QStringLiteral("b")), Found({2}));
    QCOMPARE(search(db, QStringLiteral("bilal%")), Found());
    QCOMPARE(search(db, QStringLiteral("*")), blankIsEmptyText ? Found({1, 2, 3}) : Found({1, 2}));
    QCOMPARE(search(db, QString()), blankIsEmptyText || emptyBoxTestsNothing ? Found({1, 2, 3}) : Found({1, 2}));
    // A text the engine would refuse as a pattern is refused before the statement runs.
    try {
        search(db, QString(10000, QLatin1Char('#')));
        QFAIL("10,000 \"#\" were searched for");
    } catch (const SearchRefused &e) {
        QCOMPARE(e.message(), SearchClause::tooLongMessage());
    }
}

void TestSearchPattern::unclosedSetIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("alone") << "[";
    QTest::newRow("after text") << "As[h";
    QTest::newRow("negated") << "[!a";
    QTest::newRow("after a closed set") << "[a]b[c";
}

void TestSearchPattern::unclosedSetIsRefused()
{
    QFETCH(QString, typed);
    // A box holding it is a pattern still being written; the same text with its set closed is not.
    QVERIFY(SearchClause::unfinished(typed));
    QVERIFY(!SearchClause::unfinished(typed + QLatin1Char(']')));
    try {
        Masters::list(school->db(), Masters::Kind::Category, typed);
        QFAIL("an unclosed set was taken");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(93));
        // What is wrong, and where.
        QVERIFY2(e.text().startsWith(QStringLiteral("Invalid pattern string: the \"[\" at character %1 opens a set of characters "
                                                    "that no \"]\" closes.")
                                         .arg(typed.lastIndexOf(QLatin1Char('[')) + 1)),
                 qPrintable(e.text()));
    }
}

void TestSearchPattern::typedTextIsNeverSql()
{
    Database &db = school->db();
    QVERIFY(StudentSearch::run(db, QStringLiteral("x') OR 1=1 OR ('"), QString(), QString()).isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 3);
}

// The longest pattern the engine takes is taken; one byte more is refused by the program, not the engine.
void TestSearchPattern::patternTheEngineTakesIsTaken()
{
    Database &db = school->db();
    // "#" is a set of five bytes, and the pattern ends in "*".
    const int sets = (SearchClause::kLongestPattern - 1) / 5;
    const QString longest = QString(sets, QLatin1Char('#')) + QString(SearchClause::kLongestPattern - 1 - 5 * sets, QLatin1Char('a'));
    QCOMPARE(SearchClause(QStringLiteral("v"), longest, SearchClause::NeverMatches).value().toString().toUtf8().size(),
             SearchClause::kLongestPattern);
    QVERIFY(StudentSearch::run(db, longest, QString(), QString()).isEmpty());
    QVERIFY_THROWS_EXCEPTION(SearchRefused, StudentSearch::run(db, longest + QLatin1Char('a'), QString(), QString()));
}

// The search test is written in the search clause only: a statement elsewhere cannot pair the
// pattern with another comparison, nor choose its own rule for a blank column.
void TestSearchPattern::onlyTheClauseWritesTheTest()
{
    const QString src = qEnvironmentVariable("ORCH_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY2(QFileInfo(src + QStringLiteral("/data/SearchClause.cpp")).isFile(), qPrintable(src));
    const QRegularExpression glob(QStringLiteral("\\bGLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList writers;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String("/data/SearchClause.cpp")))
            continue;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Statements only: a comment may name the comparison.
        QString code;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            code += line.left(line.indexOf(QLatin1String("//"))) + QLatin1Char('\n');
        if (glob.match(code).hasMatch())
            writers << QDir(src).relativeFilePath(file);
    }
    QVERIFY2(writers.isEmpty(), qPrintable(writers.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestSearchPattern)
#include "tst_search_pattern.moc"
