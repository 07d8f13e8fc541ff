// The paged lists: the page scheme, the address book's filters, birth month and sort keys, and the
// student search, on the plain functions.
#include "StudentFixture.h"
#include "StudentLists.h"

#include <QTest>

// Checks the paged lists below the windows. The page scheme is pure arithmetic and is tested
// without a database, while the filter and search tests each build the same five students with
// school() and compare the order of the rows as well as their choice. The last test makes its own
// large register to check the second step of paging, where rows are read by keys found earlier.
class TestStudentLists : public QObject {
    Q_OBJECT
private slots:
    // There is no init(): tests that need data fill s themselves, and for the others this resets
    // an empty pointer, which does nothing.
    void cleanup() { s.reset(); }

    void paging_data();
    void paging();
    void linkTargets();

    void addressFilters_data();
    void addressFilters();
    void addressSortAndCells();
    void addressColumnsFromFixedList();
    void searchPrefixes_data();
    void searchPrefixes();
    void pageRowsFollowKeys();

private:
    void school();
    std::unique_ptr<SmallSchool> s;
};

void TestStudentLists::paging_data()
{
    QTest::addColumn<int>("rows");
    // Pages are counted from 0 here, although the links show them from 1.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("showing");
    QTest::addColumn<QString>("links");   // the current page in brackets
    // No rows means no link at all, not even one for page 1.
    QTest::newRow("empty") << 0 << 0 << "0" << "";
    QTest::newRow("18 rows") << 18 << 0 << "1 - 18" << "[1]";
    QTest::newRow("19 rows, page 1") << 19 << 0 << "1 - 18" << "[1] 2";
    QTest::newRow("19 rows, page 2") << 19 << 1 << "19 - 19" << "1 [2]";
    QTest::newRow("40 rows, page 3") << 40 << 2 << "37 - 40" << "1 2 [3]";
    // 90 is exactly 5 * 18, the edge at which "->>" must not appear yet. One more row, as below,
    // needs a sixth page and with it the link.
    QTest::newRow("90 rows: five pages, no next group") << 90 << 0 << "1 - 18" << "[1] 2 3 4 5";
    QTest::newRow("91 rows") << 91 << 0 << "1 - 18" << "[1] 2 3 4 5 ->>";
    // Links come in groups of five pages. Page 6 begins the second group, so "<<-" replaces the
    // first five.
    QTest::newRow("91 rows, page 6") << 91 << 5 << "91 - 91" << "<<- [6]";
    QTest::newRow("100 rows, page 5") << 100 << 4 << "73 - 90" << "1 2 3 4 [5] ->>";
    // 130 rows make 8 pages, as 7 * 18 = 126 leaves 4 over. Page 7 covers 6 * 18 + 1 = 109 to 126,
    // and its group ends at 8, so there is no "->>".
    QTest::newRow("130 rows, page 7") << 130 << 6 << "109 - 126" << "<<- 6 [7] 8";
    // 200 rows make 12 pages, so the third group holds only 11 and 12. Page 11 begins at row 10 *
    // 18 + 1 = 181.
    QTest::newRow("200 rows, page 11") << 200 << 10 << "181 - 198" << "<<- [11] 12";
}

void TestStudentLists::paging()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    QFETCH(QString, showing);
    QFETCH(QString, links);
    QCOMPARE(Paging::showingText(rows, page), showing);
    QStringList got;
    for (const auto &l : Paging::links(rows, page))
        got << (l.current ? QLatin1Char('[') + l.caption + QLatin1Char(']') : l.caption);
    QCOMPARE(got.join(QLatin1Char(' ')), links);
}

void TestStudentLists::linkTargets()
{
    // A link is addressed by its place in the list, and the answer is a page, both counted from 0.
    const auto first = Paging::links(100, 0);   // 1..5 ->>
    QCOMPARE(Paging::pageOfLink(first, 5), 5);  // "->>" shows page 6
    QCOMPARE(Paging::pageOfLink(first, 1), 1);  // "2"
    const auto last = Paging::links(100, 5);    // <<- 6
    // Going back lands on the last page of the previous group, next to where the user was, and not
    // on its first.
    QCOMPARE(Paging::pageOfLink(last, 0), 4);   // "<<-" shows page 5
}

// Five students for the filter tests, chosen for their edge cases: an apostrophe, a percent sign,
// a missing date of birth, and Null columns. The expected lists in the data functions depend on
// these names, numbers and classes, so a change here has to be carried over there.
void TestStudentLists::school()
{
    s = std::make_unique<SmallSchool>();
    Database &db = s->db();
    auto add = [&](const QString &name, const QString &regn, const QString &father, const QString &dob, int classId) {
        Students::StudentEntry e = SmallSchool::entry(name, regn);
        e.set(QStringLiteral("FName"), father);
        e.set(QStringLiteral("DOB"), dob);
        e.set(QStringLiteral("ClassID"), classId);
        // The class name is a copy stored beside the class id, and the tests filter and sort by
        // that name.
        e.set(QStringLiteral("ClassName"), classId == 1 ? QStringLiteral("I") : QStringLiteral("II"));
        return Students::addStudent(db, e);
    };
    add(QStringLiteral("Asha"), QStringLiteral("10"), QStringLiteral("Ravi"), QStringLiteral("05-03-2015"), 1);
    add(QStringLiteral("Arjun"), QStringLiteral("11"), QStringLiteral("Mohan"), QStringLiteral("20-03-2014"), 2);
    add(QStringLiteral("Bina D'Cruz"), QStringLiteral("12"), QStringLiteral("Ravi"), QString(), 1);
    add(QStringLiteral("50% Kumar"), QStringLiteral("13"), QStringLiteral("Anil"), QStringLiteral("11-07-2015"), 2);
    const qint64 noFather = add(QStringLiteral("Chandni"), QStringLiteral("14"), QString(), QStringLiteral("01-03-2016"), 1);
    // Columns left Null, as rows carried over from elsewhere hold them.
    db.exec(QStringLiteral("UPDATE Student SET FName = NULL, ClassName = NULL, MName = NULL WHERE StudentID = ?"), {noFather});
}

void TestStudentLists::addressFilters_data()
{
    // Each of the three filters pairs a field index with a text at the same place in the second
    // list.
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("regnNos");   // in the default order: class, section, admission number
    // Student 14 has a Null class name, and SQLite sorts Null before any text. Then come 10 and 12
    // of class I, and 11 and 13 of class II.
    QTest::newRow("empty filters hide nobody, Nulls included")
        << QList<int>{0, 1, 7} << QStringList{"", "", ""} << 0 << QStringList{"14", "10", "12", "11", "13"};
    QTest::newRow("name prefix, other case") << QList<int>{0, 1, 7} << QStringList{"", "a", ""} << 0 << QStringList{"10", "11"};
    QTest::newRow("apostrophe") << QList<int>{0, 1, 7} << QStringList{"", "Bina D'", ""} << 0 << QStringList{"12"};
    QTest::newRow("percent is a character") << QList<int>{0, 1, 7} << QStringList{"", "50%", ""} << 0 << QStringList{"13"};
    // As a wildcard a single percent sign would match everyone. The row above could not show this,
    // as "50%" fits 50% Kumar either way.
    QTest::newRow("percent alone matches none") << QList<int>{0, 1, 7} << QStringList{"", "%", ""} << 0 << QStringList{};
    // The filters must all hold. The "1" fits every admission number and the "I" also begins "II",
    // so it is the father who narrows the result to 10 and 12.
    QTest::newRow("three filters") << QList<int>{2, 7, 0} << QStringList{"Ravi", "I", "1"} << 0 << QStringList{"10", "12"};
    // Dates are stored as day-month-year. The 5th, 20th and 1st of March count whatever the year,
    // and 11-07-2015 is July.
    QTest::newRow("birth month March") << QList<int>{0, 1, 7} << QStringList{"", "", ""} << 3 << QStringList{"14", "10", "11"};
    QTest::newRow("birth month without date of birth") << QList<int>{0, 1, 7} << QStringList{"", "B", ""} << 3 << QStringList{};
    // A Null father drops out only once the father filter has a text; with an empty text, as in
    // the first row, he hides nobody.
    QTest::newRow("father filter skips a Null father") << QList<int>{2, 1, 7} << QStringList{"R", "", ""} << 0 << QStringList{"10", "12"};
    QTest::newRow("date of birth typed as shown") << QList<int>{10, 1, 7} << QStringList{"05-03", "", ""} << 0 << QStringList{"10"};
    // The text is empty, so choosing the date of birth as a field sets no condition, and student
    // 12, who has none, is listed too.
    QTest::newRow("date of birth by year") << QList<int>{10, 1, 7} << QStringList{"", "", ""} << 0
                                           << QStringList{"14", "10", "12", "11", "13"};
    // The date stands in the second filter here, to show that any field works in either place.
    QTest::newRow("date of birth, whole date") << QList<int>{1, 10, 7} << QStringList{"", "11-07-2015", ""} << 0 << QStringList{"13"};
}

void TestStudentLists::addressFilters()
{
    QFETCH(QList<int>, fields);
    QFETCH(QStringList, texts);
    QFETCH(int, month);
    QFETCH(QStringList, regnNos);
    school();
    AddressBook::Query q;
    for (int i = 0; i < 3; ++i) {
        q.filterField[i] = fields[i];
        q.filterText[i] = texts[i];
    }
    q.birthMonth = month;
    QStringList got;
    for (const auto &l : AddressBook::run(s->db(), q))
        got << l.cells()[1];
    QCOMPARE(got, regnNos);
}

void TestStudentLists::addressSortAndCells()
{
    school();
    AddressBook::Query q;
    // Sort keys use the same field numbers as the filters, where 1 is the name.
    q.sortField[0] = 1;   // name, descending
    q.descending[0] = true;
    const auto lines = AddressBook::run(s->db(), q);
    QStringList names;
    for (const auto &l : lines)
        names << l.cells()[2];
    // Digits sort before letters, so descending puts "50% Kumar" last.
    QCOMPARE(names, (QStringList{"Chandni", "Bina D'Cruz", "Asha", "Arjun", "50% Kumar"}));
    const auto &asha = lines[2];
    QCOMPARE(asha.cells().size(), 16);
    QCOMPARE(asha.cells()[0], QString::number(asha.id));
    QCOMPARE(asha.cells()[7], QStringLiteral("05-03-2015"));
    QCOMPARE(asha.cells()[15], QStringLiteral("0"));
    QCOMPARE(lines[0].cells()[4], QString());   // a Null mother's name is an empty cell
}

void TestStudentLists::addressColumnsFromFixedList()
{
    // Only the statement is built and nothing is run, so no school is needed.
    AddressBook::Query q;
    q.filterField[0] = 99;            // not in the list: no condition
    q.filterText[0] = QStringLiteral("x");
    q.sortField[1] = -1;
    QVariantList params;
    const QString sql = AddressBook::statement(q, &params);
    // Holds only while the rest of the statement has no small x in it. A column or alias with that
    // letter would fail this check without any filter text having slipped in.
    QVERIFY(!sql.contains(QLatin1String("x")));
    QCOMPARE(params.size(), 0);
    // Each caption offered to the user needs a column behind it, or choosing it would build a
    // broken statement.
    for (int i = 0; i < AddressBook::fieldCaptions().size(); ++i)
        QVERIFY(!AddressBook::fieldColumn(i).isEmpty());
    QCOMPARE(AddressBook::fieldColumn(10), QStringLiteral("DOB"));
    QCOMPARE(AddressBook::fieldCaptions().value(14), QStringLiteral("Category"));
}

void TestStudentLists::searchPrefixes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("father");
    QTest::addColumn<QStringList>("names");   // ordered by class name, name
    // Chandni leads because her class name is Null. Within class II "50% Kumar" comes before
    // "Arjun", as digits sort before letters.
    QTest::newRow("empty boxes find everyone, Null father too")
        << "" << "" << "" << QStringList{"Chandni", "Asha", "Bina D'Cruz", "50% Kumar", "Arjun"};
    // The class box is a prefix too, so "I" also lets in Arjun of class II.
    QTest::newRow("name A, class I") << "A" << "I" << "" << QStringList{"Asha", "Arjun"};
    QTest::newRow("class II") << "" << "II" << "" << QStringList{"50% Kumar", "Arjun"};
    QTest::newRow("apostrophe in the name") << "bina d'" << "" << "" << QStringList{"Bina D'Cruz"};
    QTest::newRow("father") << "" << "" << "Ra" << QStringList{"Asha", "Bina D'Cruz"};
    // As a wildcard the underscore would match every name.
    QTest::newRow("underscore is a character") << "_" << "" << "" << QStringList{};
}

void TestStudentLists::searchPrefixes()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, father);
    QFETCH(QStringList, names);
    school();
    QStringList got;
    for (const auto &l : StudentSearch::run(s->db(), name, className, father))
        got << l.name;
    QCOMPARE(got, names);
}

// A page reads its rows by key after the search: in the order of the keys, across the chunks in
// which the keys are asked for, leaving out a student removed since.
void TestStudentLists::pageRowsFollowKeys()
{
    s = std::make_unique<SmallSchool>();
    Database &db = s->db();
    {
        // One transaction around all inserts, as SQLite would otherwise commit 450 times.
        Transaction tx(db);
        // The key, the admission number and the number in the name are all the same, so each row
        // read back can be checked by itself.
        for (int i = 1; i <= 450; ++i)
            db.exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName, ClassName, FName) VALUES (?, ?, ?, 'I', 'F')"),
                    {i, QString::number(i), QStringLiteral("S%1").arg(i)});
        tx.commit();
    }
    QVector<qint64> ids;
    // The keys are asked for from 450 down, an order the table would not give by itself.
    for (int i = 450; i >= 1; --i)
        ids << i;
    // Both keys stay in the list that is asked for, as they would if another user deleted the
    // students between search and paging.
    db.exec(QStringLiteral("DELETE FROM Student WHERE StudentID IN (7, 300)"));
    const auto book = AddressBook::lines(db, ids);
    QCOMPARE(book.size(), 448);
    QCOMPARE(book.first().id, 450);
    // Place 149 holds 450 - 149 = 301. With 300 missing, the next place has to close up without
    // leaving an empty line.
    QCOMPARE(book[149].id, 301);
    QCOMPARE(book[150].id, 299);   // 300 is gone
    QCOMPARE(book.last().id, 1);
    QCOMPARE(book[150].cells()[2], QStringLiteral("S299"));
    // Student 7 is gone, so 250 moves up to the second place, still between 5 and 3 as asked.
    const auto found = StudentSearch::lines(db, {5, 7, 250, 3});
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[1].id, 250);
    QCOMPARE(found[1].regnNo, QStringLiteral("250"));
    // The keys come in the order of the full list.
    const auto keys = StudentSearch::matchingIds(db, QStringLiteral("S4"), QString(), QString());
    QStringList names;
    for (const auto &l : StudentSearch::run(db, QStringLiteral("S4"), QString(), QString()))
        names << l.name;
    // Finding the keys and reading them a chunk at a time has to give the same names in the same
    // order as the full search. "S4" fits 62 students: S4 itself, S40 to S49 and S400 to S450.
    QStringList byKey;
    for (const auto &l : StudentSearch::lines(db, keys))
        byKey << l.name;
    QCOMPARE(byKey, names);
}

// Lists are checked as data only, so no display is needed.
QTEST_GUILESS_MAIN(TestStudentLists)
#include "tst_student_lists.moc"
