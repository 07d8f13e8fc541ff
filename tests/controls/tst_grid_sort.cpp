// Sorting, filtering, searching, bulk alignment and the column totals of the grid.
#include "ZereZive.h"
#include <QCollator>
#include <QDate>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace ZereZiveDefs;

namespace {

// One grid with five columns, built afresh by each test, so rows, selection and sort keys never
// carry over from one test to the next. The positions of columns 0 to 3 equal their sort type
// codes, which lets the quicksort comparison pass a column number to referenceSort as the type.
struct Fixture {
    ZereZive g;
    // Columns: 0 text, 1 number, 2 date, 3 check box, 4 custom.
    Fixture()
    {
        g.resize(500, 300);
        g.SetRedraw(false);
        // The last argument is the sort type: 1 number, 2 date and 3 check box, the same codes
        // that referenceSort switches on. Type 5 is the column whose comparisons go to the
        // CustomSort signal.
        g.AddColumn("Text", 1500);
        g.AddColumn("Number", 1000, 6, 1);
        g.AddColumn("Date", 1200, 4, 2);
        g.AddColumn("Done", 600, 5, 3);
        g.AddColumn("Custom", 1000, 4, 5);
    }
    // The cells travel as one tab-separated line in column order, so a tab inside an argument
    // would push the later cells one column on. The check box cell defaults to "0", not to an
    // empty text.
    void add(const QString &text, const QString &number = QString(), const QString &date = QString(),
             const QString &check = QStringLiteral("0"), const QString &custom = QString())
    {
        g.AddItem(text + '\t' + number + '\t' + date + '\t' + check + '\t' + custom);
    }
    // Reads by display position, so the result shows the order after a sort. An empty cell leaves
    // an empty part: the numbers -1, empty, 0 read as "-1,,0".
    QString column(int c) const
    {
        QStringList l;
        for (int r = 0; r < g.Rows(); ++r)
            l << g.CellText(r, c);
        return l.join(',');
    }
};

// The order as the sort is laid down: a recursive quicksort over display positions, pivot the
// middle position moved to the front, a one-way partition by "comes before", then both parts.
// It compares the texts afresh each time, with no prepared keys and no shortcuts.
void referenceSort(std::vector<int> &order, const std::vector<QString> &texts, const std::vector<bool> &checked,
                   int type, int state, int lo, int hi)
{
    // A part with one row or none is finished. Empty parts do occur: when the pivot ends up at lo,
    // the left call gets hi = lo - 1.
    if (lo >= hi)
        return;
    // Built once, at the first call, from the default locale of that moment. initTestCase has set
    // it by then, and a later change of the default does not reach this collator.
    static QCollator coll = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Tells whether record a must move ahead of the pivot record p. State 1 puts larger keys
    // first, any other state smaller ones. Equal numbers, texts and check marks give false and
    // stay behind the pivot, which settles the order of ties.
    auto before = [&](int a, int p) {
        const bool desc = state == 1;
        switch (type) {
        case 1: {
            const double x = ZereZive::rVal(texts[size_t(a)]), y = ZereZive::rVal(texts[size_t(p)]);
            return desc ? x > y : x < y;
        }
        case 2: {
            QDate da, dp;
            const bool ia = ZereZive::TextToDate(texts[size_t(a)], da), ip = ZereZive::TextToDate(texts[size_t(p)], dp);
            // Cells that are not dates go first when ascending and last when descending. Two such
            // cells are treated differently by direction: ascending, the first test already gives
            // true, so they all move ahead of a pivot that is no date; descending gives false. The
            // relation is therefore no strict ordering, and std::sort could not replace this
            // routine.
            return desc ? (ia && (!ip || da > dp)) : (!ia || (ip && da < dp));
        }
        case 3: {
            // A checked box counts as -1 and an unchecked one as 0, so "smaller first" puts the
            // checked rows on top.
            const int x = checked[size_t(a)] ? -1 : 0, y = checked[size_t(p)] ? -1 : 0;
            return desc ? x > y : x < y;
        }
        default: {
            const int c = coll.compare(texts[size_t(a)], texts[size_t(p)]);
            return desc ? c > 0 : c < 0;
        }
        }
    };
    // Halves go to the even neighbour: positions 0 and 3 give 1.5 and then 2, while 0 and 1 give
    // 0.5 and then 0. Integer division would take 1 in the first case, choose another pivot and
    // leave equal keys in another order.
    const int mid = ZereZive::RoundEven((double(lo) + hi) / 2);
    std::swap(order[size_t(lo)], order[size_t(mid)]);
    // Positions lo + 1 to last hold the records that come before the pivot, and those from last +
    // 1 to j - 1 the rest. With keys 3, 2, 1 the pivot 2 moves to the front, giving 2, 3, 1; key 1
    // then changes places with 3, giving 2, 1, 3, and the final swap gives 1, 2, 3.
    int last = lo;
    for (int j = lo + 1; j <= hi; ++j)
        if (before(order[size_t(j)], order[size_t(lo)]))
            std::swap(order[size_t(++last)], order[size_t(j)]);
    // Puts the pivot at its final position, which is why both calls below leave out last.
    std::swap(order[size_t(lo)], order[size_t(last)]);
    // When all keys tie, each call settles just one row, so the depth grows with the number of
    // rows. That is bearable for the 1200 rows compared with it, but not for the 200,000 of
    // longRunsOfEqualKeys, which checks the result in another way.
    referenceSort(order, texts, checked, type, state, lo, last - 1);
    referenceSort(order, texts, checked, type, state, last + 1, hi);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each table row, and initTestCase runs before all of
// them.
class TestGridSort : public QObject {
    Q_OBJECT
private slots:
    // Fixes the locale so that text order does not depend on the machine's settings. It has to run
    // before the first referenceSort call, whose collator keeps the default it finds.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void sortOrders_data();
    void sortOrders();
    void textIgnoresCaseInEveryLocale_data();
    void textIgnoresCaseInEveryLocale();
    void sameOrderAsTheLaidDownQuicksort_data();
    void sameOrderAsTheLaidDownQuicksort();
    void longRunsOfEqualKeys_data();
    void longRunsOfEqualKeys();
    void threeClicksRestore();
    void secondKeySortsRunsOnly();
    void currentRecordStaysCurrent();
    void customSortComparesCopies();
    void sortErrors();

    void filter_data();
    void filter();
    void filterTwiceThenOff();
    void findItem_data();
    void findItem();
    void alignmentOfABlock();
    void formatCells_data();
    void formatCells();
    void totals();
    void deleteSelected();
    void selectRowRangeStaysInsideTheRows();
};

// State 1 means larger first and state 2 smaller first. The expected texts also fix the order of
// equal keys, which comes from the swaps of the quicksort and not from the order of entry.
void TestGridSort::sortOrders_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("numbers, larger first") << 1 << 1 << QStringList{"10", "9", "25", ""} << "25,10,9,";
    QTest::newRow("numbers, smaller first") << 1 << 2 << QStringList{"10", "9", "25", "-3"} << "-3,9,10,25";
    // An empty cell counts as 0, so the two empty cells tie with "0" and end up on both sides of
    // it through the pivot swaps.
    QTest::newRow("mixed empty and number cells") << 1 << 2 << QStringList{"5", "", "-1", "", "0", "2"}
                                                  << "-1,,0,,2,5";
    QTest::newRow("dates, smaller first: texts before dates")
        << 2 << 2 << QStringList{"05-03-2012", "text", "01-03-2012"} << "text,01-03-2012,05-03-2012";
    QTest::newRow("dates, larger first: texts after dates")
        << 2 << 1 << QStringList{"05-03-2012", "text", "01-03-2012"} << "05-03-2012,01-03-2012,text";
    // The order within a tie follows from the pivots. "cherry" is the first one and goes last,
    // leaving Banana, Apple, banana, apple. The next pivot is position 2, "banana", and its
    // partition gives apple, Apple, banana, Banana, although "Apple" was entered before "apple".
    QTest::newRow("text ignores case") << 0 << 2 << QStringList{"banana", "Apple", "cherry", "apple", "Banana"}
                                       << "apple,Apple,banana,Banana,cherry";
    QTest::newRow("text, larger first") << 0 << 1 << QStringList{"b", "C", "a"} << "C,b,a";
}

void TestGridSort::sortOrders()
{
    QFETCH(int, col);
    QFETCH(int, state);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    Fixture f;
    for (const QString &v : values) {
        // Only the tested column gets a value; the others stay empty and the check box unchecked.
        QStringList cells{"", "", "", "0", ""};
        cells[col] = v;
        f.g.AddItem(cells.join('\t'));
    }
    // Attached after the rows are in and just before the sort, so the count of 1 belongs to Sort
    // alone.
    QSignalSpy done(&f.g, &ZereZive::SortComplete);
    f.g.Sort(col, state);
    QCOMPARE(f.column(col), expected);
    QCOMPARE(done.count(), 1);
    QCOMPARE(f.g.Columns[size_t(col)].SortType, state);
}

void TestGridSort::textIgnoresCaseInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    for (const char *loc : {"C", "en_IN", "hi_IN", "en_GB"}) {
        QTest::addRow("%s ascending", loc) << QString::fromLatin1(loc) << 2 << "a,a,b,b";
        QTest::addRow("%s descending", loc) << QString::fromLatin1(loc) << 1 << "b,b,a,a";
    }
}

// The program may start with LANG=C.UTF-8, C, en_IN or hi_IN: texts equal apart from letter case
// sort together in each.
void TestGridSort::textIgnoresCaseInEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, state);
    QFETCH(QString, expected);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    Fixture f;
    for (const char *v : {"apple", "Banana", "banana", "Apple"})
        f.g.AddItem(QStringLiteral("%1\t\t\t0\t").arg(QLatin1String(v)));
    f.g.Sort(0, state);
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the tested locale as the default for the tests that follow.
    QLocale::setDefault(before);
    // Folds "apple" and "Apple" to "a" and both bananas to "b". The test asks that they stand
    // together, not which spelling comes first.
    QCOMPARE(f.column(0).toLower().replace(QLatin1String("apple"), QLatin1String("a")).replace(QLatin1String("banana"), QLatin1String("b")),
             expected);
}

void TestGridSort::sameOrderAsTheLaidDownQuicksort_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("distinct");
    for (int state : {1, 2}) {
        // Few keys give long runs of ties, where the order depends on each swap; 400 keys give
        // mostly short runs.
        for (int distinct : {2, 7, 400}) {
            QTest::addRow("text state %d, %d keys", state, distinct) << 0 << state << distinct;
            QTest::addRow("number state %d, %d keys", state, distinct) << 1 << state << distinct;
            QTest::addRow("date state %d, %d keys", state, distinct) << 2 << state << distinct;
        }
        QTest::addRow("check box state %d", state) << 3 << state << 2;
    }
}

// Sorts the same random rows with the grid and with referenceSort and compares the record numbers.
// Ties must agree as well, so a sort that is correct but swaps equal rows differently fails here.
void TestGridSort::sameOrderAsTheLaidDownQuicksort()
{
    QFETCH(int, col);
    QFETCH(int, state);
    QFETCH(int, distinct);
    Fixture f;
    // The seed is built from the table row, so each case gets the same rows on every run and a
    // failure can be repeated.
    QRandomGenerator rng(1234 + col * 10 + state + distinct);
    const int n = col == 2 ? 300 : 1200;
    std::vector<QString> texts;
    std::vector<bool> checked;
    static const char *words[] = {"apple", "Apple", "banana", "Cherry", "cherry", "date", "Elder", "fig"};
    for (int i = 0; i < n; ++i) {
        const int k = int(rng.bounded(distinct));
        QString t;
        switch (col) {
        // With 2 keys the texts are only "apple" and "Apple", so the whole column is a single tie.
        // Keys from 8 up are scattered so that text order differs from key order: 8 gives 63352 %
        // 1000, hence "w352".
        case 0: t = k < 8 ? QString::fromLatin1(words[k]) : QStringLiteral("w%1").arg(k * 7919 % 1000); break;
        // Key 0 is an empty cell. The others run from -50 to 50: key 1 gives 37 - 50 = -13, and
        // key 3 gives 111 % 101 - 50 = -40. With 400 keys, different keys therefore share numbers.
        case 1: t = k == 0 ? QString() : QString::number((k * 37) % 101 - 50); break;
        // Every third key is a text that is no date, so both branches of the date comparison are
        // used. Key 4 gives 05-01-2012.
        case 2: t = k % 3 == 0 ? QStringLiteral("n/a") : QDate(2012, 1, 1).addDays(k).toString("dd-MM-yyyy"); break;
        default: t = QString::number(k); break;
        }
        QStringList cells{"", "", "", "0", ""};
        cells[col] = t;
        f.g.AddItem(cells.join('\t'));
        texts.push_back(t);
        // Mirrors the "0" or "1" written to the check box cell, since referenceSort reads this
        // list and not the text for type 3.
        checked.push_back(col == 3 && k != 0);
    }
    // Starts as 0, 1, 2 and so on, because newly added rows show their records in order of entry.
    std::vector<int> expected(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        expected[size_t(i)] = i;
    referenceSort(expected, texts, checked, col, state, 0, n - 1);
    f.g.Sort(col, state);
    // RowOrder can be longer than the number of rows, so only its first n entries are compared.
    const std::vector<int> actual(f.g.RowOrder.begin(), f.g.RowOrder.begin() + n);
    QCOMPARE(actual, expected);
}

void TestGridSort::longRunsOfEqualKeys_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("state");
    QTest::newRow("equal texts") << 0 << 2;
    QTest::newRow("equal numbers, larger first") << 1 << 1;
    // Empty cells are not dates, and in the laid down comparison these come before one another
    // when ascending but not when descending. Both directions are therefore worth a row.
    QTest::newRow("empty date cells") << 2 << 2;
    QTest::newRow("empty date cells, larger first") << 2 << 1;
}

void TestGridSort::longRunsOfEqualKeys()
{
    QFETCH(int, col);
    QFETCH(int, state);
    // 200,000 rows with one key and a single different row: neither the stack nor the time grows
    // with the run.
    Fixture f;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        QStringList cells{"same", "7", "", "0", ""};
        // The one different row is record 66666, away from both ends.
        if (i == n / 3) {
            cells[0] = "other";
            cells[1] = "8";
            cells[2] = "01-01-2012";
        }
        f.g.AddItem(cells.join('\t'));
    }
    QElapsedTimer t;
    t.start();
    f.g.Sort(col, state);
    QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
    // Every record is still there exactly once.
    std::vector<int> seen(static_cast<size_t>(n), 0);
    // Counts how often each record number appears in the display order. A lost record would show
    // as 0 and a doubled one as 2.
    for (int p = 0; p < n; ++p)
        ++seen[size_t(f.g.RowOrder[size_t(p)])];
    QVERIFY(std::all_of(seen.begin(), seen.end(), [](int c) { return c == 1; }));
}

// Without a state, the first sort goes smaller first. Sort(-1) repeats the last sorted column with
// the next state, larger first, and the third call returns to the order of entry and clears both
// sort columns.
void TestGridSort::threeClicksRestore()
{
    Fixture f;
    for (const char *t : {"b", "c", "a"})
        f.add(t);
    f.g.Sort(0);
    QCOMPARE(f.column(0), QString("a,b,c"));
    QCOMPARE(f.g.Columns[0].SortType, 2);
    f.g.Sort(-1);
    QCOMPARE(f.column(0), QString("c,b,a"));
    QCOMPARE(f.g.Columns[0].SortType, 1);
    f.g.Sort(-1);
    QCOMPARE(f.column(0), QString("b,c,a"));
    QCOMPARE(f.g.SortColumn1, -1);
    QCOMPARE(f.g.SortColumn2, -1);
}

void TestGridSort::secondKeySortsRunsOnly()
{
    Fixture f;
    f.add("A", "5");
    f.add("B", "9");
    f.add("C", "0");
    f.add("B", "1");
    f.add("D", "-4");
    // Column 0 is the first key and column 1 the second. Only the two "B" rows form a run, so 9
    // and 1 change places, while "D" stays last despite its -4.
    f.g.Sort(0, 2, 1, 2);
    QStringList pairs;
    for (int r = 0; r < f.g.Rows(); ++r)
        pairs << f.g.CellText(r, 0) + f.g.CellText(r, 1);
    QCOMPARE(pairs.join(','), QString("A5,B1,B9,C0,D-4"));
    QCOMPARE(f.g.Columns[1].SortType, 2); // the second key takes the first key's direction
    // Runs compare exactly: "b" and "B" are different runs, so the number does not order them.
    Fixture g;
    g.add("b", "1");
    g.add("B", "0");
    g.g.Sort(0, 2, 1, 1);
    // Ignoring case the texts tie, so the first key leaves the rows as entered. Taken as one run,
    // sorted smaller first by number, they would read "01".
    QCOMPARE(g.g.CellText(0, 1) + g.g.CellText(1, 1), QString("10"));
    // The same column twice drops the second key.
    f.g.Sort(1, 2, 1);
    QCOMPARE(f.g.SortColumn2, -1);
}

void TestGridSort::currentRecordStaysCurrent()
{
    // The current row follows its record, not its position: "d" moves from row 0 to row 3, and the
    // current row and the selection go with it.
    Fixture f;
    for (const char *t : {"d", "a", "c", "b"})
        f.add(t);
    f.g.RowColSet(0, 0); // "d"
    f.g.Sort(0, 2);
    QCOMPARE(f.g.Row(), 3);
    QCOMPARE(f.g.CellText(f.g.Row(), 0), QString("d"));
    QVERIFY(f.g.RowSelected(3));
}

void TestGridSort::customSortComparesCopies()
{
    Fixture f;
    for (const char *t : {"3", "1", "2"})
        f.add("", "", "", "0", t);
    int calls = 0;
    // A QCOMPARE or QVERIFY that fails in here leaves only the handler; the sort runs on, but the
    // test is still marked as failed.
    QObject::connect(&f.g, &ZereZive::CustomSort, [&](bool &asc, int &col, QString &v1, QString &v2, bool &swap) {
        ++calls;
        QCOMPARE(col, 4);
        QVERIFY(!asc);
        // Setting swap to true says that v1 belongs ahead of v2, so this handler sorts smaller
        // numbers first.
        swap = v1.toInt() < v2.toInt();
        v1 = "changed"; // the handler's copies, not the cells
        v2 = "changed";
    });
    f.g.Sort(4, 2);
    QCOMPARE(f.column(4), QString("1,2,3"));
    // Three rows cannot be put in order with fewer than two comparisons.
    QVERIFY(calls >= 2);
}

void TestGridSort::sortErrors()
{
    Fixture f;
    f.g.Sort(0); // no rows: nothing, no error
    f.add("x");
    try {
        // -1 means the column sorted last, and nothing has been sorted yet: the call on the empty
        // grid above does not count. With a row present this is error 9.
        f.g.Sort(-1);
        // QFAIL returns from the test, so a call that does not throw ends it here as a failure.
        QFAIL("expected an error");
    } catch (const ZereZiveError &e) {
        QCOMPARE(e.number(), 9);
    }
    try {
        f.g.Sort(12);
        QFAIL("expected an error");
    } catch (const ZereZiveError &e) {
        QCOMPARE(e.number(), 9);
    }
}

void TestGridSort::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("startingRow");
    QTest::addColumn<QString>("visible"); // one letter per row: y shown, n hidden

    // Rows: BANANA, CAB, cherry, "", Melon, m
    QTest::newRow("equal") << "CAB" << 0 << false << 0 << "nynnnn";
    QTest::newRow("equal, empty text keeps empty cells") << "" << 0 << false << 0 << "nnnynn";
    QTest::newRow("at or after, any case") << "M" << 1 << false << 0 << "nnnnyy";
    QTest::newRow("contains") << "AN" << 2 << false << 0 << "ynnnnn";
    QTest::newRow("contains, case matters") << "an" << 2 << true << 0 << "nnnnnn";
    QTest::newRow("never") << "x" << 3 << false << 0 << "nnnnnn";
    // "cherry" does not contain "CA" but has the same first letter and sorts after it, so it
    // stays. "Melon" also sorts after it but starts with another letter.
    QTest::newRow("near match") << "CA" << 4 << false << 0 << "nyynnn";
    QTest::newRow("near match, empty text hides all") << "" << 4 << false << 0 << "nnnnnn";
    QTest::newRow("begins with") << "ch" << 5 << false << 0 << "nnynnn";
    QTest::newRow("begins with, empty text keeps all") << "" << 5 << false << 0 << "yyyyyy";
    QTest::newRow("ends with") << "on" << 6 << false << 0 << "nnnnyn";
    QTest::newRow("unknown mode") << "x" << 9 << false << 0 << "nnnnnn";
    // Rows before the starting row are not examined: rows 0 to 3 stay visible although none equals
    // "zzz".
    QTest::newRow("from a starting row") << "zzz" << 0 << false << 4 << "yyyynn";
    QTest::newRow("starting row beyond the last does nothing") << "zzz" << 0 << false << 9 << "yyyyyy";
}

void TestGridSort::filter()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, matchCase);
    QFETCH(int, startingRow);
    QFETCH(QString, visible);
    Fixture f;
    for (const char *t : {"BANANA", "CAB", "cherry", "", "Melon", "m"})
        f.add(t);
    f.g.FilterOn(text, 0, mode, matchCase, startingRow);
    QString shown;
    for (int r = 0; r < f.g.Rows(); ++r)
        shown += f.g.RowVisible(r) ? 'y' : 'n';
    QCOMPARE(shown, visible);
}

void TestGridSort::filterTwiceThenOff()
{
    Fixture f;
    for (const char *t : {"apple pie", "apple", "pie", "plum"})
        f.add(t);
    f.g.RowColSet(2, -1);
    // All four texts contain a "p" when case is ignored, so this pass hides nothing. The next one
    // keeps only rows 0 and 2.
    f.g.FilterOn("P", 0, 2);
    f.g.FilterOn("PIE", 0, 2);
    QCOMPARE(f.g.RowVisible(0), true);
    QCOMPARE(f.g.RowVisible(1), false);
    QCOMPARE(f.g.RowVisible(2), true);
    QCOMPARE(f.g.RowVisible(3), false);
    QCOMPARE(f.g.Row(), 2); // the current row and the selection stay
    // Shows the rows from 2 on again, so row 3 returns while row 1 stays hidden. A negative start,
    // as below, covers all rows.
    f.g.FilterOff(2);
    QCOMPARE(f.g.RowVisible(1), false);
    QCOMPARE(f.g.RowVisible(3), true);
    f.g.FilterOff(-5);
    QCOMPARE(f.g.RowVisible(1), true);
    try {
        f.g.FilterOn("x", 7);
        QFAIL("expected an error");
    } catch (const ZereZiveError &e) {
        QCOMPARE(e.number(), 9);
    }
}

void TestGridSort::findItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("found");

    // Rows: BANANA, CAB, CHERRY (hidden), cab
    QTest::newRow("near match skips a wrong first letter") << "CA" << 0 << 4 << false << 0 << 1;
    QTest::newRow("hidden rows are found") << "CHERRY" << 0 << 0 << true << 0 << 2;
    // Row 1 holds "CAB" and would match without regard to case, but the search starts at row 2 and
    // finds row 3.
    QTest::newRow("never before the starting row") << "cab" << 0 << 0 << false << 2 << 3;
    QTest::newRow("case matters") << "cab" << 0 << 0 << true << 0 << 3;
    // Unlike FilterOn, where an empty text in mode 5 keeps all rows, a search for an empty text
    // finds nothing.
    QTest::newRow("empty text") << "" << 0 << 5 << false << 0 << -1;
    QTest::newRow("mode 3") << "CAB" << 0 << 3 << false << 0 << -1;
    // Column -1 stands for the grid's own search column, which here leads to the texts in column
    // 0.
    QTest::newRow("search column property") << "CAB" << -1 << 0 << false << 0 << 1;
    QTest::newRow("a starting row beyond the last searches from 0") << "BANANA" << 0 << 0 << false << 40 << 0;
}

void TestGridSort::findItem()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, mode);
    QFETCH(bool, matchCase);
    QFETCH(int, start);
    QFETCH(int, found);
    Fixture f;
    for (const char *t : {"BANANA", "CAB", "CHERRY", "cab"})
        f.add(t);
    f.g.SetRowVisible(2, false);
    QCOMPARE(f.g.FindItem(text, column, mode, matchCase, start), found);
}

void TestGridSort::alignmentOfABlock()
{
    Fixture f;
    for (int i = 0; i < 4; ++i)
        f.add("x");
    // The arguments are first row, last row, first column, last column and the new alignment.
    f.g.FormatCellsAlignment(1, 2, 0, 1, 6);
    QCOMPARE(f.g.CellAlignment(0, 0), 4);
    QCOMPARE(f.g.CellAlignment(1, 0), 6);
    QCOMPARE(f.g.CellAlignment(2, 1), 6);
    QCOMPARE(f.g.CellAlignment(2, 2), 4);
    try {
        // Only rows 0 to 3 exist. Rows 2 and 3 are set before row 4 raises the error, and nothing
        // is rolled back.
        f.g.FormatCellsAlignment(2, 9, 0, 0, 1);
        QFAIL("expected an error");
    } catch (const ZereZiveError &e) {
        QCOMPARE(e.number(), 9);
    }
    QCOMPARE(f.g.CellAlignment(3, 0), 1); // the cells before the bad row keep their new value
    QCOMPARE(f.g.GetInfo(0x1001), QString("English"));
    QCOMPARE(f.g.GetInfo(0x7FFF), QString());
}

using CellRead = std::function<QVariant(const ZereZive &, int, int)>;
// Lets Qt store the reader functions in a test table, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(CellRead)

void TestGridSort::formatCells_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rowTo");
    QTest::addColumn<CellRead>("read");
    QTest::addColumn<QVariant>("expected"); // invalid: the block keeps its old look

    // Each reader returns one property of a cell as a QVariant, so a single test body serves all
    // modes. Colours are widened to qlonglong because 0x80000012 does not fit in a positive int.
    const CellRead back = [](const ZereZive &g, int r, int c) { return QVariant(qlonglong(g.CellBackColor(r, c))); };
    const CellRead fore = [](const ZereZive &g, int r, int c) { return QVariant(qlonglong(g.CellForeColor(r, c))); };
    const CellRead image = [](const ZereZive &g, int r, int c) { return QVariant(g.CellImage(r, c)); };
    const CellRead font = [](const ZereZive &g, int r, int c) { return QVariant(g.CellFontName(r, c)); };
    const CellRead bold = [](const ZereZive &g, int r, int c) { return QVariant(g.CellFontBold(r, c)); };
    const CellRead italic = [](const ZereZive &g, int r, int c) { return QVariant(g.CellFontItalic(r, c)); };
    const CellRead underline = [](const ZereZive &g, int r, int c) { return QVariant(g.CellFontUnderline(r, c)); };
    const CellRead hand = [](const ZereZive &g, int r, int c) { return QVariant(g.CellHandPointer(r, c)); };
    const CellRead align = [](const ZereZive &g, int r, int c) { return QVariant(g.CellAlignment(r, c)); };

    QTest::newRow("back colour as hex text") << 1 << "&HFF" << 2 << back << QVariant(qlonglong(255));
    QTest::newRow("text colour") << 4 << "32768" << 2 << fore << QVariant(qlonglong(32768));
    QTest::newRow("system colour as hex text") << 4 << "&H80000012" << 2 << fore << QVariant(qlonglong(0x80000012));
    QTest::newRow("colour too large is refused") << 1 << "1E20" << 2 << back << QVariant();
    QTest::newRow("image") << 8 << "3" << 2 << image << QVariant(3);
    QTest::newRow("font name") << 16 << "Courier" << 2 << font << QVariant(QString("Courier"));
    QTest::newRow("blank font name changes nothing") << 16 << "   " << 2 << font << QVariant();
    QTest::newRow("bold") << 32 << "1" << 2 << bold << QVariant(true);
    QTest::newRow("italic by True") << 64 << "True" << 2 << italic << QVariant(true);
    QTest::newRow("underline") << 128 << "-1" << 2 << underline << QVariant(true);
    QTest::newRow("hand pointer") << 256 << "1" << 2 << hand << QVariant(true);
    QTest::newRow("alignment from its own argument") << 512 << "" << 2 << align << QVariant(6);
    QTest::newRow("a mode outside the table does nothing") << 2 << "&HFF" << 2 << back << QVariant();
    // The last row is the largest int, so the grid has to stop at its own last row, 3. A plain
    // count up to this limit would overflow.
    QTest::newRow("rows past the end are skipped") << 1 << "&HFF0000" << std::numeric_limits<int>::max() << back
                                                   << QVariant(qlonglong(0xFF0000));
}

void TestGridSort::formatCells()
{
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(int, rowTo);
    QFETCH(CellRead, read);
    QFETCH(QVariant, expected);
    Fixture f;
    for (int i = 0; i < 4; ++i)
        f.add("x", "1");
    // A snapshot of rows 0 to 3 and columns 0 to 2, one column more than the block covers, so that
    // a change outside the block shows up too.
    QVariant before[4][3];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            before[r][c] = read(f.g, r, c);
    // Rows 1 to rowTo, columns 0 and 1.
    f.g.FormatCells(1, rowTo, 0, 1, mode, value, 6);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // An invalid expected value makes this false everywhere, and each cell must then equal
            // its snapshot.
            const bool inside = r >= 1 && r <= rowTo && c <= 1 && expected.isValid();
            QCOMPARE(read(f.g, r, c), inside ? expected : before[r][c]);
        }
    }
}

void TestGridSort::totals()
{
    Fixture f;
    f.g.show();
    f.add("12 apples", "10");
    f.add("x", "2.5");
    f.add("y", "");
    QCOMPARE(f.g.TotalsCol(1), 12.5);
    // Only the number at the start of a text counts: "12 apples" adds 12, "x" and "y" add 0.
    QCOMPARE(f.g.TotalsCol(0), 12.0);
    QCOMPARE(f.g.TotalsCol(99), 0.0);
    f.g.SetTotalsLineShow(true);
    f.g.SetTotalsLineCaption(1, "Total");
    QCOMPARE(f.g.TotalsText(1), QString("Total 12.5"));
    f.g.SetTotalsLineColAvg(1, true);
    // 12.5 divided by 3 rows: the row with the empty cell counts too. The text carries 15
    // significant digits.
    QCOMPARE(f.g.TotalsText(1, false), QString("Total 4.16666666666667"));
    // A caption or average set for a column that does not exist is ignored; reading one is an error.
    f.g.SetTotalsLineCaption(99, "x");
    f.g.SetTotalsLineColAvg(-1, true);
    // Each call is wrapped in a function so that it runs inside its own try block; the first error
    // would otherwise skip the second call.
    for (const auto &read : std::initializer_list<std::function<void()>>{
             [&] { f.g.TotalsLineCaption(99); }, [&] { f.g.TotalsLineColAvg(-1); }}) {
        try {
            read();
            QFAIL("expected an error");
        } catch (const ZereZiveError &e) {
            QCOMPARE(e.number(), 9);
        }
    }
    // An interactive edit and the Delete key keep the sums.
    f.g.SetAllowEdit(true);
    f.g.ForceCellEdit(2, 1);
    f.g.txtEdit->setText("7.5");
    QVERIFY(f.g.UpdateCell());
    // The empty cell became 7.5, so 12.5 grows to 20. The later steps build on this: deleting the
    // 10 leaves 10, and removing the row with 2.5 leaves 7.5.
    QCOMPARE(f.g.TotalsCol(1), 20.0);
    f.g.SetAllowDelete(true);
    f.g.SetFocusRectMode(2);
    f.g.RowColSet(0, 1);
    // Checked before the key press, so that the change marks tested below can only come from the
    // Delete key.
    QVERIFY(!f.g.CellChanged(0, 1));
    QTest::keyClick(&f.g, Qt::Key_Delete);
    QCOMPARE(f.g.CellText(0, 1), QString());
    QVERIFY(f.g.CellChanged(0, 1));
    QVERIFY(f.g.RowChanged(0));
    QCOMPARE(f.g.TotalsCol(1), 10.0);
    f.g.RemoveRow(1);
    QCOMPARE(f.g.TotalsCol(1), 7.5);
    f.g.Clear();
    QCOMPARE(f.g.TotalsCol(1), 0.0);
}

void TestGridSort::deleteSelected()
{
    Fixture f;
    for (const char *t : {"a", "b", "c", "d", "e", "f"})
        f.add(t);
    f.g.SetMultiSelect(1);
    // Rows at the start and at the end are chosen, so positions shift while rows go: "f" is no
    // longer at 5 once "a" and "b" have been removed.
    for (int r : {0, 1, 5})
        f.g.SetRowSelected(r, true);
    f.g.DeleteSelected();
    QCOMPARE(f.column(0), QString("c,d,e"));
    QCOMPARE(f.g.Row(), 0);
    QVERIFY(f.g.RowSelected(0));
    // Single selection: the current row goes, whatever else is selected.
    f.g.SetMultiSelect(0);
    // The current row is "e" and "c" is selected as well; only "e" may go.
    f.g.RowColSet(2, -1);
    f.g.SetRowSelected(0, true);
    f.g.DeleteSelected();
    QCOMPARE(f.column(0), QString("c,d"));
}

void TestGridSort::selectRowRangeStaysInsideTheRows()
{
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.add("x");
    // Without spare records the loop over the records from 3 on would have nothing to check.
    QVERIFY(f.g.RowOrder.size() > 3); // spare records beyond the last row
    // -1 for both ends selects the whole grid. The ends are passed by reference, and the last row
    // really used, 2, is written back.
    int from = -1, to = -1;
    QVERIFY(f.g.SelectRowRange(true, from, to));
    QCOMPARE(to, 2);
    QCOMPARE(f.g.SelectedCount(), 3);
    // The records past the last row must not be marked as selected; SelectedCount alone need not
    // reveal such marks.
    for (size_t r = 3; r < f.g.RowRecords.size(); ++r)
        QVERIFY(!(f.g.RowRecords[r].Flags & FlagSelected));
    // The range starts past the last row and runs backwards.
    int a = 3, b = 1;
    QVERIFY(!f.g.SelectRowRange(true, a, b)); // already selected: no change reported
}

// Supplies main with the application object that a widget such as the grid needs. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGridSort)
#include "tst_grid_sort.moc"
