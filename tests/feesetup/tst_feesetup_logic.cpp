// The rules of the fee set-up, called directly: frequencies and month counts, the keys of fee
// heads and routes (never given twice), the lists and their filters, plans with their skipped
// pairs and their one-transaction saves and updates, and concessions.
#include "FeeArithmetic.h"
#include "FeeSetup.h"
#include "FeeSetupFixture.h"

#include <QTest>

using namespace FeeSetup;
using namespace FeeSetupFixture;

namespace {

MasterRow head(const QString &name, const QString &frequency, std::initializer_list<int> months)
{
    MasterRow r;
    r.name = name;
    r.frequency = frequency;
    for (int m : months)
        r.months[size_t(m - 1)] = 1;
    return r;
}

const std::initializer_list<int> kAllMonths{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

PlanEntry plan(qint64 masterId, const QString &masterName, double value, QVector<Pick> classes, QVector<Pick> categories)
{
    PlanEntry e;
    e.master = {masterId, masterName};
    e.value = value;
    e.classes = std::move(classes);
    e.categories = std::move(categories);
    return e;
}

const Pick I{1, "I"}, II{2, "II"}, III{3, "III"}, IV{4, "IV"};
const Pick General{1, "General"}, Staff{2, "Staff"}, Sibling{3, "Sibling"};

int count(Database &db, const QString &sql, const QVariantList &p = {}) { return db.scalar(sql, p).toInt(); }

} // namespace

class TestFeeSetupLogic : public QObject {
    Q_OBJECT
private slots:
    void monthCounts_data();
    void monthCounts();

    void keysAreNeverGivenTwice_data();
    void keysAreNeverGivenTwice();
    void ledgerMadeForOlderCompanies();
    void failedAddLeavesNothing();
    void refusedRowsAreNotWritten();
    void masterListFilters();
    void flagsReadBackAsNumbers();
    void updateAndDelete();

    void planWritesEveryPairOnce_data();
    void planWritesEveryPairOnce();
    void planWithNothingToWriteTakesNoNumber();
    void planNumbers();
    void planUpdateIsOneUnit();
    void planUpdateKeepsRowsOfSharedClass();
    void planOfDeletedHead();
    void planListFilters();

    void concessionArithmetic_data();
    void concessionArithmetic();
    void typedAmounts_data();
    void typedAmounts();
    void concessionSaveChecks();
    void concessionUpdateKeepsKey();
    void headsOpenToStudent();
    void concessionSearch();
};

void TestFeeSetupLogic::monthCounts_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("annual one") << "Annual" << 1 << "";
    QTest::newRow("annual none") << "Annual" << 0 << "Please Select Any One Month";
    QTest::newRow("bi monthly six") << "Bi Monthly" << 6 << "";
    QTest::newRow("bi monthly two") << "Bi Monthly" << 2 << "Please Select Any Six Months";
    QTest::newRow("half yearly two") << "Half Yearly" << 2 << "";
    QTest::newRow("monthly eleven") << "Monthly" << 11 << "Please Select All Months";
    QTest::newRow("monthly twelve") << "Monthly" << 12 << "";
    QTest::newRow("one time none") << "One Time" << 0 << "Please Select Any One Months";
    QTest::newRow("quarterly four") << "Quarterly" << 4 << "";
    QTest::newRow("quarterly five") << "Quarterly" << 5 << "Please Select Any Four Months";
    QTest::newRow("four monthly three") << "Four Monthly" << 3 << "";
    QTest::newRow("four monthly four") << "Four Monthly" << 4 << "Please Select Any Three Months";
    QTest::newRow("unknown frequency") << "Weekly" << 7 << "";
}

void TestFeeSetupLogic::monthCounts()
{
    QFETCH(QString, frequency);
    QFETCH(int, ticked);
    QFETCH(QString, refusal);
    const std::optional<Refusal> r = monthCountRefusal(frequency, ticked);
    QCOMPARE(r ? r->message : QString(), refusal);
    if (r) {
        // Told in a plain box of the program, about the ticked months.
        QCOMPARE(r->title, Refusal::Title::Program);
        QCOMPARE(r->field, QStringLiteral("Months"));
    }
    QCOMPARE(frequencies().size(), 7);
    QCOMPARE(frequencies()[1].hint, QStringLiteral("Select Any Six Months"));
    QCOMPARE(frequencies()[6].hint, QStringLiteral("Select Any Three Month"));
}

// --- Fee heads and routes ------------------------------------------------------------------------

void TestFeeSetupLogic::keysAreNeverGivenTwice_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("fee heads") << int(MasterKind::Fees);
    QTest::newRow("routes") << int(MasterKind::Route);
}

void TestFeeSetupLogic::keysAreNeverGivenTwice()
{
    QFETCH(int, kind);
    const auto k = MasterKind(kind);
    School s = makeSchool();
    Database &db = s.db();
    const MasterSettings &set = masterSettings(k);
    QCOMPARE(peekLedgerKey(db, set.table, set.idColumn), 1);
    QCOMPARE(addMaster(db, k, head("One", "Monthly", kAllMonths)), 1);
    QCOMPARE(addMaster(db, k, head("Two", "Annual", {4})), 2);
    QCOMPARE(addMaster(db, k, head("Three", "Annual", {5})), 3);
    // Deleting the largest id does not give it again: a plan or student still carrying 3 must
    // never attach to the next head or route.
    deleteMaster(db, k, 3);
    QCOMPARE(peekLedgerKey(db, set.table, set.idColumn), 4);
    QCOMPARE(addMaster(db, k, head("Four", "Annual", {6})), 4);
    deleteMaster(db, k, 4);
    deleteMaster(db, k, 2);
    QCOMPARE(addMaster(db, k, head("Five", "Annual", {7})), 5);
    // A row written with a larger id by other means (a new session's copy) moves the key on.
    db.exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\") VALUES (40, 'Copied', 'Annual')")
                .arg(set.table, set.idColumn, set.nameColumn, set.frequencyColumn));
    QCOMPARE(addMaster(db, k, head("Six", "Annual", {8})), 41);
    QCOMPARE(db.scalar("SELECT LastKey FROM KeyLedger WHERE TableName = ?", {set.table}).toLongLong(), 41);
}

void TestFeeSetupLogic::ledgerMadeForOlderCompanies()
{
    School s = makeSchool();
    Database &db = s.db();
    db.exec("DROP TABLE KeyLedger");
    db.exec("INSERT INTO Fees (FeesID, FeesName, FeesFrequency) VALUES (7, 'Old', 'Annual')");
    QCOMPARE(peekLedgerKey(db, "Fees", "FeesID"), 8);
    QCOMPARE(addMaster(db, MasterKind::Fees, head("New", "Annual", {4})), 8);
    QVERIFY(db.tableExists("KeyLedger"));
    db.exec("DELETE FROM Fees WHERE FeesID = 8");
    QCOMPARE(addMaster(db, MasterKind::Fees, head("Newer", "Annual", {4})), 9);
}

void TestFeeSetupLogic::failedAddLeavesNothing()
{
    School s = makeSchool();
    Database &db = s.db();
    QCOMPARE(addMaster(db, MasterKind::Fees, head("Tuition Fee", "Monthly", kAllMonths)), 1);
    failInserts(db, "Fees", "FeesName", "Boom");
    QVERIFY_THROWS_EXCEPTION(DbError, addMaster(db, MasterKind::Fees, head("Boom", "Annual", {4})));
    QVERIFY(!db.inTransaction());
    // Neither the row nor the key was taken.
    QCOMPARE(count(db, "SELECT count(*) FROM Fees"), 1);
    QCOMPARE(db.scalar("SELECT LastKey FROM KeyLedger WHERE TableName = 'Fees'").toLongLong(), 1);
    stopFailing(db, "Fees");
    QCOMPARE(addMaster(db, MasterKind::Fees, head("Boom", "Annual", {4})), 2);
}

void TestFeeSetupLogic::refusedRowsAreNotWritten()
{
    School s = makeSchool();
    Database &db = s.db();
    auto refusal = [&](MasterKind k, const MasterRow &r) -> QString {
        try {
            addMaster(db, k, r);
        } catch (const Refused &e) {
            return e.message();
        }
        return QString();
    };
    QCOMPARE(refusal(MasterKind::Fees, head("", "Annual", {4})), QStringLiteral("Fill up Fees Name"));
    QCOMPARE(refusal(MasterKind::Route, head("", "Annual", {4})), QStringLiteral("Fill up Route Name"));
    QCOMPARE(refusal(MasterKind::Fees, head("Bus", "Monthly", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})),
             QStringLiteral("Please Select All Months"));
    QCOMPARE(refusal(MasterKind::Route, head("Bus", "Quarterly", {1, 2, 3})), QStringLiteral("Please Select Any Four Months"));
    QCOMPARE(count(db, "SELECT count(*) FROM Fees") + count(db, "SELECT count(*) FROM Route"), 0);
    QVERIFY(!db.tableExists("KeyLedger") || count(db, "SELECT count(*) FROM KeyLedger") == 0);
    // Any four months pass for "Quarterly".
    QCOMPARE(refusal(MasterKind::Fees, head("Exam", "Quarterly", {1, 2, 3, 4})), QString());
    // Each refusal names its field and its title.
    for (const auto &[row, field, title] : {std::tuple{head("", "Annual", {4}), "RouteName", Refusal::Title::Window},
                                            std::tuple{head("Bus", "Annual", {}), "Months", Refusal::Title::Program}}) {
        try {
            addMaster(db, MasterKind::Route, row);
            QFAIL("not refused");
        } catch (const Refused &e) {
            QCOMPARE(e.field(), QString::fromLatin1(field));
            QCOMPARE(e.refusal().title, title);
        }
    }
}

void TestFeeSetupLogic::masterListFilters()
{
    School s = makeSchool();
    Database &db = s.db();
    addMaster(db, MasterKind::Fees, head("Tuition Fee", "Monthly", kAllMonths));
    addMaster(db, MasterKind::Fees, head("Admission", "One Time", {4}));
    addMaster(db, MasterKind::Fees, head("tuck shop", "Annual", {5}));
    addMaster(db, MasterKind::Fees, head("Lab 100%", "Annual", {6}));
    auto names = [&](const QString &n, const QString &f) {
        QStringList out;
        for (const MasterRow &r : listMasters(db, MasterKind::Fees, n, f))
            out << r.name;
        return out;
    };
    QCOMPARE(names("", ""), (QStringList{"Admission", "Lab 100%", "tuck shop", "Tuition Fee"}));
    QCOMPARE(names("tu", ""), (QStringList{"tuck shop", "Tuition Fee"}));
    QCOMPARE(names("", "M"), (QStringList{"Tuition Fee"}));
    QCOMPARE(names("", "One"), (QStringList{"Admission"}));
    QCOMPARE(names("tu", "a"), (QStringList{"tuck shop"}));
    // Typed text is a value, never SQL: a quote finds nothing, a % matches itself.
    QCOMPARE(names("", "O'"), QStringList());
    QCOMPARE(names("%", ""), QStringList());
    QCOMPARE(names("Lab 100%", ""), (QStringList{"Lab 100%"}));
    QVERIFY(masterNameExists(db, MasterKind::Fees, "TUITION fee"));
    QVERIFY(!masterNameExists(db, MasterKind::Fees, "Tuition"));
}

void TestFeeSetupLogic::flagsReadBackAsNumbers()
{
    School s = makeSchool();
    Database &db = s.db();
    const qint64 id = addMaster(db, MasterKind::Route, head("North", "Half Yearly", {4, 10}));
    const auto r = db.first("SELECT * FROM Route WHERE RouteID = ?", {id});
    QVERIFY(r);
    // The flag of calendar month m is the column at position m + 2, and reads 1 both ways.
    QCOMPARE(r->value(4 + 2).toString(), QStringLiteral("1"));
    QCOMPARE(r->value(10 + 2).toInt(), 1);
    QCOMPARE(r->value(5 + 2).toString(), QStringLiteral("0"));
    QCOMPARE(RouteMonthList(id, db), QStringLiteral("Apr, Oct, "));
    QCOMPARE(RouteMonthCount(id, db), 2);
}

void TestFeeSetupLogic::updateAndDelete()
{
    School s = makeSchool();
    Database &db = s.db();
    const qint64 a = addMaster(db, MasterKind::Fees, head("Tuition Fee", "Monthly", kAllMonths));
    const qint64 b = addMaster(db, MasterKind::Fees, head("Exam", "Half Yearly", {9, 3}));
    // A rename to an existing name is accepted; the plan rows keep the old copy.
    db.exec("INSERT INTO FeesPlan (FeesPlanID, FeesID, FeesName, FeesValue, ClassID, CategoryID) VALUES (1, ?, 'Exam', 300, 1, 1)", {b});
    MasterRow r = *loadMaster(db, MasterKind::Fees, b);
    r.name = "Tuition Fee";
    r.frequency = "Annual";
    r.months = {};
    r.months[3] = 1;
    updateMaster(db, MasterKind::Fees, r);
    const MasterRow back = *loadMaster(db, MasterKind::Fees, b);
    QCOMPARE(back.name, QStringLiteral("Tuition Fee"));
    QCOMPARE(back.tickedMonths(), 1);
    QCOMPARE(back.months[3], 1);
    QCOMPARE(loadMaster(db, MasterKind::Fees, a)->tickedMonths(), 12);
    QCOMPARE(db.scalar("SELECT FeesName FROM FeesPlan").toString(), QStringLiteral("Exam"));
    // A row deleted meanwhile is not silently "updated".
    deleteMaster(db, MasterKind::Fees, b);
    QVERIFY_THROWS_EXCEPTION(Refused, updateMaster(db, MasterKind::Fees, r));
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan"), 1);
}

// --- Plans ---------------------------------------------------------------------------------------

void TestFeeSetupLogic::planWritesEveryPairOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("fee plans") << int(PlanKind::Fees);
    QTest::newRow("route plans") << int(PlanKind::Route);
}

void TestFeeSetupLogic::planWritesEveryPairOnce()
{
    QFETCH(int, kind);
    const auto k = PlanKind(kind);
    const PlanSettings &set = planSettings(k);
    School s = makeSchool();
    Database &db = s.db();
    // Two classes and three categories for a head with no plans: six rows, one number, one amount.
    PlanOutcome o = savePlan(db, k, plan(5, "Tuition", 1250.5, {I, II}, {General, Staff, Sibling}));
    QCOMPARE(o.planId, 1);
    QCOMPARE(o.written, 6);
    QVERIFY(o.skipped.isEmpty());
    QCOMPARE(count(db, QStringLiteral("SELECT count(DISTINCT \"%1\") FROM \"%2\"").arg(set.valueColumn, set.table)), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Sum(\"%1\") FROM \"%2\"").arg(set.valueColumn, set.table)).toDouble(), 6 * 1250.5);
    // Plan 2 for the same head over II and III: the pairs of II are held by plan 1 and skipped in
    // class order, then category order.
    o = savePlan(db, k, plan(5, "Tuition", 900, {II, III}, {General, Sibling}));
    QCOMPARE(o.planId, 2);
    QCOMPARE(o.written, 2);
    QCOMPARE(o.skipped.size(), 2);
    QCOMPARE(o.skipped[0].first, II);
    QCOMPARE(o.skipped[0].second, General);
    QCOMPARE(o.skipped[1].second, Sibling);
    // The same pair for another head or route is its own plan.
    o = savePlan(db, k, plan(6, "Other", 10, {I}, {General}));
    QCOMPARE(o.written, 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(set.table)), 9);
    // At most one row per head, class and category.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM (SELECT \"%1\", ClassID, CategoryID FROM \"%2\" GROUP BY 1, 2, 3 "
                                      "HAVING count(*) > 1)").arg(set.masterIdColumn, set.table)),
             0);
    // No head chosen: refused with the window's message.
    try {
        savePlan(db, k, plan(0, "", 10, {I}, {General}));
        QFAIL("saved without a head");
    } catch (const Refused &r) {
        QCOMPARE(r.message(), set.noMaster);
    }
}

void TestFeeSetupLogic::planWithNothingToWriteTakesNoNumber()
{
    School s = makeSchool();
    Database &db = s.db();
    PlanOutcome o = savePlan(db, PlanKind::Fees, plan(1, "Tuition", 100, {I}, {}));
    QCOMPARE(o.written, 0);
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan"), 0);
    QCOMPARE(savePlan(db, PlanKind::Fees, plan(1, "Tuition", 100, {I}, {General})).planId, 1);
    // Every pair already planned: nothing written, and the number stays free.
    o = savePlan(db, PlanKind::Fees, plan(1, "Tuition", 200, {I}, {General}));
    QCOMPARE(o.written, 0);
    QCOMPARE(o.skipped.size(), 1);
    QCOMPARE(nextPlanNumber(db, PlanKind::Fees), 2);
    // An empty value box saves 0; an amount is kept to the paisa.
    QCOMPARE(savePlan(db, PlanKind::Fees, plan(1, "Tuition", leadingNumber(""), {II}, {General})).planId, 2);
    QCOMPARE(db.scalar("SELECT FeesValue FROM FeesPlan WHERE FeesPlanID = 2").toDouble(), 0.0);
    savePlan(db, PlanKind::Fees, plan(1, "Tuition", leadingNumber("100.005"), {III}, {General}));
    QCOMPARE(db.scalar("SELECT FeesValue FROM FeesPlan WHERE FeesPlanID = 3").toDouble(), 100.01);
}

void TestFeeSetupLogic::planNumbers()
{
    School s = makeSchool();
    Database &db = s.db();
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(savePlan(db, PlanKind::Route, plan(i, "R", 100, {I}, {General})).planId, i);
    deletePlan(db, PlanKind::Route, 3);
    QCOMPARE(nextPlanNumber(db, PlanKind::Route), 6);
    deletePlan(db, PlanKind::Route, 5);
    QCOMPARE(nextPlanNumber(db, PlanKind::Route), 5);
    QCOMPARE(planName(db, PlanKind::Route, 1), QString());
}

void TestFeeSetupLogic::planUpdateIsOneUnit()
{
    School s = makeSchool();
    Database &db = s.db();
    savePlan(db, PlanKind::Fees, plan(1, "Tuition", 100, {I, II}, {General, Staff}));
    // The re-save fails half-way (on class II): the plan is left exactly as it was.
    failInserts(db, "FeesPlan", "ClassID", 2);
    PlanEntry e = plan(1, "Tuition", 150, {I, II}, {General});
    e.planId = 1;
    QVERIFY_THROWS_EXCEPTION(DbError, updatePlan(db, PlanKind::Fees, e));
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan WHERE FeesPlanID = 1 AND FeesValue = 100"), 4);
    stopFailing(db, "FeesPlan");
    // Nothing ticked: the plan is kept, not emptied.
    PlanEntry none = e;
    none.classes.clear();
    QCOMPARE(updatePlan(db, PlanKind::Fees, none).written, 0);
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan"), 4);
    // Unticking Staff and changing the amount rewrites the plan under its number.
    const PlanOutcome o = updatePlan(db, PlanKind::Fees, e);
    QCOMPARE(o.written, 2);
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan WHERE FeesPlanID = 1 AND FeesValue = 150 AND CategoryID = 1"), 2);
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan"), 2);
}

void TestFeeSetupLogic::planUpdateKeepsRowsOfSharedClass()
{
    School s = makeSchool();
    Database &db = s.db();
    const Pick X = I, Y = II, A = General, B = Staff;
    QCOMPARE(addMaster(db, MasterKind::Fees, head("H", "Annual", {4})), 1);
    savePlan(db, PlanKind::Fees, plan(1, "H", 100, {X}, {B}));
    const PlanOutcome o = savePlan(db, PlanKind::Fees, plan(1, "H", 200, {X, Y}, {A, B}));
    QCOMPARE(o.written, 3);   // (X, A), (Y, A), (Y, B); (X, B) belongs to plan 1
    const LoadedPlan p = loadPlan(db, PlanKind::Fees, 2);
    QVERIFY(p.found && p.masterExists);
    QCOMPARE(p.value, 200.0);
    // Class X is covered by plan 1 too, yet it is offered because plan 2 covers it as well.
    QCOMPARE(p.classesOffered.size(), 4);
    QVERIFY(p.classIds.contains(X.id) && p.classIds.contains(Y.id));
    QVERIFY(p.categoryIds.contains(A.id) && p.categoryIds.contains(B.id));
    // Classes only another plan of the head covers are not offered.
    const LoadedPlan p1 = loadPlan(db, PlanKind::Fees, 1);
    QCOMPARE(p1.classesOffered.size(), 3);   // II (plan 2 covers it) is left out; I is plan 1's own
    // Updating plan 2 with what the window shows loses no row.
    PlanEntry e = plan(1, "H", 200, {X, Y}, {A, B});
    e.planId = 2;
    QCOMPARE(updatePlan(db, PlanKind::Fees, e).written, 3);
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan WHERE FeesPlanID = 2"), 3);
    QCOMPARE(count(db, "SELECT count(*) FROM FeesPlan WHERE FeesPlanID = 2 AND ClassID = 1 AND CategoryID = 1"), 1);
}

void TestFeeSetupLogic::planOfDeletedHead()
{
    School s = makeSchool();
    Database &db = s.db();
    const qint64 h = addMaster(db, MasterKind::Fees, head("Exam", "Annual", {4}));
    savePlan(db, PlanKind::Fees, plan(h, "Exam", 300, {I}, {General}));
    QVERIFY(loadPlan(db, PlanKind::Fees, 1).masterExists);
    deleteMaster(db, MasterKind::Fees, h);
    const LoadedPlan p = loadPlan(db, PlanKind::Fees, 1);
    QVERIFY(p.found);
    QVERIFY(!p.masterExists);
    QVERIFY(!loadPlan(db, PlanKind::Fees, 9).found);
}

void TestFeeSetupLogic::planListFilters()
{
    School s = makeSchool();
    Database &db = s.db();
    const double values[] = {15, 150, 1500, 15.5, 115};
    int planId = 0;
    for (double v : values) {
        ++planId;
        savePlan(db, PlanKind::Fees, plan(planId, QStringLiteral("Head %1").arg(planId), v, {I}, {General}));
    }
    savePlan(db, PlanKind::Fees, plan(9, "Bus", 15, {II}, {Staff}));
    auto values_ = [&](const QString &cls, const QString &head, const QString &cat, const QString &value) {
        QStringList out;
        for (const PlanLine &l : listPlans(db, PlanKind::Fees, cls, head, cat, value))
            out << plainNumber(l.value);
        return out;
    };
    QCOMPARE(values_("i", "", "", "15"), (QStringList{"15", "150", "1500", "15.5", "15"}));
    QCOMPARE(values_("I", "", "", "15"), (QStringList{"15", "150", "1500", "15.5", "15"}));   // II begins with I as well
    QCOMPARE(values_("II", "", "", ""), QStringList{"15"});
    QCOMPARE(values_("", "head", "gen", "15."), QStringList{"15.5"});
    QCOMPARE(values_("", "", "", "11"), QStringList{"115"});
    QCOMPARE(values_("'", "", "", ""), QStringList());
    // The value filter takes the search pattern as the other filters do.
    QCOMPARE(values_("", "", "", "1?5"), QStringList{"115"});
    QCOMPARE(values_("", "head", "", "#5"), (QStringList{"15", "150", "1500", "15.5"}));
    QCOMPARE(values_("", "", "", "1[!5]"), QStringList{"115"});
    QCOMPARE(values_("", "", "", "15*5"), QStringList{"15.5"});
    // An unclosed set is refused, rows or none.
    for (const QString &cls : {QString(), QStringLiteral("no such class")}) {
        try {
            listPlans(db, PlanKind::Fees, cls, "", "", "1[5");
            QFAIL("an unclosed set was taken");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), qint64(93));
        }
    }
}

// --- Concessions ---------------------------------------------------------------------------------

void TestFeeSetupLogic::concessionArithmetic_data()
{
    QTest::addColumn<qint64>("value");    // paise
    QTest::addColumn<double>("rate");     // percent
    QTest::addColumn<qint64>("amount");   // paise
    QTest::addColumn<qint64>("actual");   // paise
    QTest::newRow("10% of 1250") << qint64(125000) << 10.0 << qint64(12500) << qint64(112500);
    QTest::newRow("12.5% of 1000") << qint64(100000) << 12.5 << qint64(12500) << qint64(87500);
    QTest::newRow("33.333% of 100") << qint64(10000) << 33.333 << qint64(3333) << qint64(6667);
    QTest::newRow("half paisa goes to even") << qint64(25) << 50.0 << qint64(12) << qint64(13);
    QTest::newRow("no rate") << qint64(100000) << 0.0 << qint64(0) << qint64(100000);
    // A half paisa goes to the even paisa, also where the rate has no exact binary form.
    QTest::newRow("12.5% of 1001.00: 125.125") << qint64(100100) << 12.5 << qint64(12512) << qint64(87588);
    QTest::newRow("12.5% of 1003.00: 125.375") << qint64(100300) << 12.5 << qint64(12538) << qint64(87762);
    QTest::newRow("0.1% of 25.00: 0.025") << qint64(2500) << 0.1 << qint64(2) << qint64(2498);
    QTest::newRow("1.1% of 45.00: 0.495") << qint64(4500) << 1.1 << qint64(50) << qint64(4450);
    QTest::newRow("0.3% of 0.50: 0.0015") << qint64(50) << 0.3 << qint64(0) << qint64(50);
    QTest::newRow("0.7% of 2.50: 0.0175") << qint64(250) << 0.7 << qint64(2) << qint64(248);
    QTest::newRow("a rate of 1E-07") << qint64(100000) << 1e-7 << qint64(0) << qint64(100000);
    // Fifteen digits of the amount, beyond what a double holds to the paisa.
    QTest::newRow("7.5% of 1234567890123.45") << qint64(123456789012345) << 7.5 << qint64(9259259175926)
                                              << qint64(114197529836419);
    QTest::newRow("100%") << qint64(125000) << 100.0 << qint64(125000) << qint64(0);
    QTest::newRow("120%: more than the fee") << qint64(125000) << 120.0 << qint64(150000) << qint64(-25000);
    QTest::newRow("negative rate") << qint64(100100) << -12.5 << qint64(-12512) << qint64(112612);
    QTest::newRow("a rate of 1E+20 is the largest amount") << qint64(100) << 1e20 << Money::kMaxPaise << qint64(100) - Money::kMaxPaise;
}

void TestFeeSetupLogic::concessionArithmetic()
{
    QFETCH(qint64, value);
    QFETCH(double, rate);
    QFETCH(qint64, amount);
    QFETCH(qint64, actual);
    QCOMPARE(concessionFromRate(value, rate), amount);
    QCOMPARE(actualValue(value, amount), actual);
}

// Amounts typed in a box, in paise: to the nearest paisa, a half away from zero, worked out on the
// decimal digits typed; texts that begin with no number are 0.
void TestFeeSetupLogic::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("paise");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole rupees") << "1250" << qint64(125000) << "1250.00";
    QTest::newRow("two decimals") << "125.13" << qint64(12513) << "125.13";
    QTest::newRow("a half paisa") << "125.125" << qint64(12513) << "125.13";
    QTest::newRow("below a half paisa") << "125.1249" << qint64(12512) << "125.12";
    QTest::newRow("2.675, no exact double") << "2.675" << qint64(268) << "2.68";
    QTest::newRow("1.005, no exact double") << "1.005" << qint64(101) << "1.01";
    QTest::newRow("a half paisa of a negative amount") << "-0.005" << qint64(-1) << "-0.01";
    QTest::newRow("a paisa below zero") << "-0.01" << qint64(-1) << "-0.01";
    QTest::newRow("empty") << "" << qint64(0) << "0.00";
    QTest::newRow("not a number") << "abc" << qint64(0) << "0.00";
    QTest::newRow("a number and text") << "12abc" << qint64(1200) << "12.00";
    QTest::newRow("blanks before") << "  5" << qint64(500) << "5.00";
    QTest::newRow("an exponent") << "1.5E2" << qint64(15000) << "150.00";
    QTest::newRow("beyond any amount") << "1e20" << Money::kMaxPaise << "9999999999999.99";
    QTest::newRow("beyond any amount, negative") << "-1e20" << -Money::kMaxPaise << "-9999999999999.99";
}

void TestFeeSetupLogic::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(qint64, paise);
    QFETCH(QString, shown);
    QCOMPARE(typedPaise(typed), paise);
    QCOMPARE(Money::text(paise), shown);
    // What a box shows reads back to the same amount.
    QCOMPARE(typedPaise(shown), paise);
    QCOMPARE(Money::rupees(paise), Numbers::leadingNumber(shown));
}

void TestFeeSetupLogic::concessionSaveChecks()
{
    School s = makeSchool();
    Database &db = s.db();
    Concession c;
    c.studentId = 1;
    c.firstName = "Asha Rawat";
    c.regnNo = "A-101";
    c.feesId = 3;
    c.feesName = "Tuition";
    c.valuePaise = 100000;
    c.amountPaise = 20000;
    c.actualPaise = 100000;   // stale: the window's box was never left
    QCOMPARE(addConcession(db, c), 1);
    const auto row = db.first("SELECT * FROM FeesConcession WHERE FeesConcessionID = 1");
    QVERIFY(row);
    QCOMPARE(row->amount("ActualValue"), 800.0);
    QCOMPARE(row->amount("ConcessionRate"), 0.0);
    QCOMPARE(row->text("ClassName"), QStringLiteral("II"));
    QCOMPARE(row->id("SectionID"), 1);
    QCOMPARE(row->text("HouseName"), QStringLiteral("Blue"));
    QCOMPARE(row->text("CasteName"), QStringLiteral("Open"));

    auto refusal = [&](const Concession &x) -> QString {
        try {
            addConcession(db, x);
        } catch (const Refused &r) {
            return r.message();
        }
        return QString();
    };
    // A second concession of the student for the same head.
    QVERIFY(refusal(c).contains("already has a concession"));
    // More than the fee's value, or less than nothing.
    Concession big = c;
    big.feesId = 4;
    big.amountPaise = 100001;
    QVERIFY(refusal(big).contains("can not be more than the Fees Value"));
    big.amountPaise = -100;
    QVERIFY(refusal(big).contains("less than 0"));
    big.amountPaise = 100000;   // the whole value may be conceded
    QCOMPARE(refusal(big), QString());
    // A student who no longer exists.
    Concession gone = c;
    gone.studentId = 99;
    gone.feesId = 5;
    QVERIFY(!refusal(gone).isEmpty());
    QCOMPARE(count(db, "SELECT count(*) FROM FeesConcession"), 2);
    // Keys: the largest stored plus one.
    db.exec("DELETE FROM FeesConcession WHERE FeesConcessionID = 2");
    Concession next = c;
    next.feesId = 6;
    QCOMPARE(addConcession(db, next), 2);
}

void TestFeeSetupLogic::concessionUpdateKeepsKey()
{
    School s = makeSchool();
    Database &db = s.db();
    Concession c;
    c.studentId = 2;
    c.firstName = "Bela Negi";
    c.regnNo = "A-102";
    c.feesId = 1;
    c.feesName = "Tuition";
    c.valuePaise = 50000;
    c.rate = 10;
    c.amountPaise = 5000;
    addConcession(db, c);
    c.feesId = 2;
    c.feesName = "Exam";
    const qint64 id2 = addConcession(db, c);
    Concession u = *loadConcession(db, id2);
    // Changing the second concession onto the first one's head is refused; both stay.
    u.feesId = 1;
    QVERIFY_THROWS_EXCEPTION(Refused, updateConcession(db, u));
    QCOMPARE(count(db, "SELECT count(*) FROM FeesConcession"), 2);
    // A failing write leaves the stored row as it was.
    failInserts(db, "FeesConcession", "ConcessionAmt", 75);
    u.feesId = 2;
    u.amountPaise = 7500;
    QVERIFY_THROWS_EXCEPTION(DbError, updateConcession(db, u));
    QCOMPARE(loadConcession(db, id2)->amountPaise, 5000);
    stopFailing(db, "FeesConcession");
    updateConcession(db, u);
    const Concession back = *loadConcession(db, id2);
    QCOMPARE(back.id, id2);
    QCOMPARE(back.amountPaise, 7500);
    QCOMPARE(back.actualPaise, 42500);
    deleteConcession(db, id2);
    QVERIFY_THROWS_EXCEPTION(Refused, updateConcession(db, u));
}

void TestFeeSetupLogic::headsOpenToStudent()
{
    School s = makeSchool();
    Database &db = s.db();
    savePlan(db, PlanKind::Fees, plan(1, "Tuition", 1000, {II}, {General, Staff}));
    savePlan(db, PlanKind::Fees, plan(2, "Exam", 300, {II}, {General}));
    savePlan(db, PlanKind::Fees, plan(3, "Lab", 200, {III}, {General}));
    QCOMPARE(headsOpenTo(db, 1, 2, 1).size(), 2);
    Concession c;
    c.studentId = 1;
    c.feesId = 1;
    c.feesName = "Tuition";
    c.valuePaise = 100000;
    addConcession(db, c);
    const QVector<OpenHead> open = headsOpenTo(db, 1, 2, 1);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].feesName, QStringLiteral("Exam"));
    QCOMPARE(open[0].valuePaise, 30000);
    QCOMPARE(headsOpenTo(db, 2, 2, 2).size(), 1);   // another student of the class keeps every head
    // Admission numbers are looked up as values: a quote is just a character.
    const auto dev = StudentSummary::byRegnNo(db, "O'10");
    QVERIFY(dev);
    QCOMPARE(dev->firstName, QStringLiteral("Dev O'Neil"));
    QVERIFY(!StudentSummary::byRegnNo(db, "' OR '1'='1"));
}

void TestFeeSetupLogic::concessionSearch()
{
    School s = makeSchool();
    Database &db = s.db();
    const struct { int student; const char *regn; int fees; const char *name; } rows[] = {
        {1, "A-101", 1, "Tuition"}, {2, "A-102", 1, "Tuition"}, {3, "A-103", 2, "Exam"}, {4, "O'10", 2, "Exam"}};
    for (const auto &r : rows) {
        Concession c;
        c.studentId = r.student;
        c.regnNo = QString::fromLatin1(r.regn);
        c.feesId = r.fees;
        c.feesName = QString::fromLatin1(r.name);
        c.valuePaise = 10000;
        addConcession(db, c);
    }
    auto regns = [&](const QString &col, const QString &text) {
        QStringList out;
        for (const ConcessionLine &l : searchConcessions(db, col, text))
            out << l.regnNo;
        return out;
    };
    QCOMPARE(regns("RegnNo", ""), (QStringList{"A-101", "A-102", "A-103", "O'10"}));
    QCOMPARE(regns("FeesName", "ex"), (QStringList{"A-103", "O'10"}));
    QCOMPARE(regns("RegnNo", "A-10?"), (QStringList{"A-101", "A-102", "A-103"}));
    QCOMPARE(regns("RegnNo", "*3"), (QStringList{"A-103"}));
    QCOMPARE(regns("RegnNo", "O'"), (QStringList{"O'10"}));
    QCOMPARE(regns("ClassName", "III"), (QStringList{"A-103"}));
    QVERIFY_THROWS_EXCEPTION(Refused, searchConcessions(db, "RegnNo; DROP TABLE Student", ""));
    QVERIFY(db.tableExists("Student"));
}

QTEST_GUILESS_MAIN(TestFeeSetupLogic)
#include "tst_feesetup_logic.moc"
