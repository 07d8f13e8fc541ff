/*
 * Reads and writes fee heads, routes, their plans by class and category, and student concessions.
 * One set of functions serves both heads and routes: the kind picks a settings record whose table
 * and column names are filled into the SQL and whose texts go into the refusals. The add and
 * update functions work inside a transaction and throw Refused when a rule is broken, so a refused
 * entry leaves before the commit. Keys of heads and routes go through the KeyLedger table, while
 * plans and concessions take theirs from db.nextKey. Concession amounts are worked out in whole
 * paise and turned into rupees when stored.
 */
#include "FeeSetup.h"
#include "NextNumber.h"
#include "FeeArithmetic.h"
#include "Schema.h"
#include "SearchClause.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace FeeSetup {

// --- Frequencies --------------------------------------------------------------------------------

const QVector<Frequency> &frequencies()
{
    // The number is how many months must be ticked for that frequency, so it counts due dates in a
    // year, not the months between them: Bi Monthly needs 6 and Four Monthly needs 3. The text
    // doubles as the lookup key in findFrequency, so rewording an entry cuts it off from rows
    // already stored with the old wording.
    static const QVector<Frequency> f{
        {QStringLiteral("Annual"), 1, QStringLiteral("Select Any One Month"), QStringLiteral("Please Select Any One Month")},
        {QStringLiteral("Bi Monthly"), 6, QStringLiteral("Select Any Six Months"), QStringLiteral("Please Select Any Six Months")},
        {QStringLiteral("Half Yearly"), 2, QStringLiteral("Select Any Two Months"), QStringLiteral("Please Select Any Two Months")},
        {QStringLiteral("Monthly"), 12, QStringLiteral("Select All Months"), QStringLiteral("Please Select All Months")},
        {QStringLiteral("One Time"), 1, QStringLiteral("Select Any One Month"), QStringLiteral("Please Select Any One Months")},
        {QStringLiteral("Quarterly"), 4, QStringLiteral("Select Any Four Month"), QStringLiteral("Please Select Any Four Months")},
        {QStringLiteral("Four Monthly"), 3, QStringLiteral("Select Any Three Month"), QStringLiteral("Please Select Any Three Months")},
    };
    return f;
}

// Compares the whole text exactly, including case, and gives null when nothing fits. The pointer
// leads into the static list of frequencies(), so it stays valid after the call and must not be
// deleted.
const Frequency *findFrequency(const QString &text)
{
    for (const Frequency &f : frequencies())
        if (f.text == text)
            return &f;
    return nullptr;
}

// Gives a refusal when the number of ticked months differs from what the frequency asks for, and
// nothing when the entry may pass. Quarterly with 3 ticked is refused, with 4 it passes.
std::optional<Refusal> monthCountRefusal(const QString &frequency, int ticked)
{
    const Frequency *f = findFrequency(frequency);
    // A frequency that is not in the list has no month count to compare with, so it passes here
    // whatever is ticked.
    if (!f || f->months == ticked)
        return std::nullopt;
    return Refusal{f->refusal, QStringLiteral("Months"), Refusal::Title::Program};
}

// --- Key ledger ---------------------------------------------------------------------------------

void ensureKeyLedger(Database &db)
{
    // takeLedgerKey calls this before each key it hands out, so the usual case has to end here
    // without touching the schema.
    if (db.tableExists(QString::fromLatin1(kKeyLedger)))
        return;
    // The company schema's own definition is preferred, with one unique index for each column it
    // marks as unique. The fixed statements below serve when the schema does not list the table.
    if (const Schema::Table *t = Schema::findCompanyTable(QString::fromLatin1(kKeyLedger))) {
        db.exec(Schema::createSql(*t));
        for (const QString &u : t->uniqueColumns)
            db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"ux_%1_%2\" ON \"%1\" (\"%2\")").arg(t->name, u));
    } else {
        // NOCASE on TableName carries over to the unique index, so "Fees" and "fees" count as the
        // same table and cannot get two ledger rows.
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS KeyLedger (TableName TEXT COLLATE NOCASE, LastKey INTEGER)"));
        db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_KeyLedger_TableName ON KeyLedger (TableName)"));
    }
}

// Works out the next key without reserving it: nothing is written, so two calls in a row can give
// the same number. Use takeLedgerKey when the key is really going to be stored.
qint64 peekLedgerKey(Database &db, const QString &table, const QString &column)
{
    // Two sources are combined: the highest key present in the table and the last key recorded as
    // given out. The ledger matters when the newest rows have been deleted, because Max alone
    // would then offer their numbers again. Max over an empty table yields NULL.
    const QVariant stored = db.scalar(QStringLiteral("SELECT Max(\"%1\") FROM \"%2\"").arg(column, table));
    QVariant given;
    // Peeking must also work before the ledger has been created; `given` then stays an invalid
    // QVariant.
    if (db.tableExists(QString::fromLatin1(kKeyLedger)))
        given = db.scalar(QStringLiteral("SELECT LastKey FROM KeyLedger WHERE TableName = ?"), {table});
    return NextNumber::after({stored, given});
}

// Reserves a key by recording it in the ledger. It opens no transaction itself; addMaster calls it
// inside its own, so that the ledger entry and the new row are committed together.
qint64 takeLedgerKey(Database &db, const QString &table, const QString &column)
{
    ensureKeyLedger(db);
    const qint64 key = peekLedgerKey(db, table, column);
    // An update that touches no row means this table has not been given a key through the ledger
    // before, so its row is inserted now. The unique index on TableName relies on this order of
    // update first, insert second.
    if (db.exec(QStringLiteral("UPDATE KeyLedger SET LastKey = ? WHERE TableName = ?"), {key, table}) == 0)
        db.exec(QStringLiteral("INSERT INTO KeyLedger (TableName, LastKey) VALUES (?, ?)"), {table, key});
    return key;
}

// --- Fee heads and routes -----------------------------------------------------------------------

const MasterSettings &masterSettings(MasterKind kind)
{
    // Both records are filled by position, so their values must stay in the order in which
    // MasterSettings declares its fields. Many neighbours are strings, and swapping two of them
    // would still compile.
    static const MasterSettings fees{
        QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING"), QStringLiteral("Fees"), QStringLiteral("FeesID"),
        QStringLiteral("FeesName"), QStringLiteral("FeesFrequency"), QStringLiteral("txtFeesID"), QStringLiteral("Fees ID"),
        QStringLiteral("txtFeesName"), QStringLiteral("Fees Heading"), QStringLiteral("cboFeesFrequency"),
        QStringLiteral("fraFeesInformation"), QStringLiteral("Fees Information"),
        QStringLiteral("Select Months in which this fees becomes due towards student"),
        QStringLiteral("List of Fees Headngs"), QStringLiteral("Fees Name"), QStringLiteral("Fees Heading"), true,
        QStringLiteral("Can Not Create Fees"), QStringLiteral("Fill up Fees Name"), QStringLiteral("New Fees has been Added."),
        QStringLiteral("Fees Name: "), QStringLiteral("Are you sure you want to Delete this Fees?"),
        QStringLiteral("Fees Deleted"), QStringLiteral("No Fees to Delete."), QStringLiteral("No Fees to update"),
        QStringLiteral("Fees Updated"), false, true, false, true};
    static const MasterSettings route{
        QStringLiteral("frmRoute"), QStringLiteral("CREATE ROUTE MASTER"), QStringLiteral("Route"), QStringLiteral("RouteID"),
        QStringLiteral("RouteName"), QStringLiteral("RouteFrequency"), QStringLiteral("txtRouteID"), QStringLiteral("RouteID"),
        QStringLiteral("txtRouteName"), QStringLiteral("Route Name"), QStringLiteral("cboRouteFrequency"),
        QStringLiteral("fraRouteInformation"), QStringLiteral("Route Information"),
        QStringLiteral("Select Months in which this fees becomes due towards student for this route"),
        QStringLiteral("List of Routes"), QStringLiteral("Route Name"), QStringLiteral("Route Heading"), false,
        QStringLiteral("Can Not Create Route"), QStringLiteral("Fill up Route Name"), QStringLiteral("New Route has been Added."),
        QStringLiteral("Route Name: "), QStringLiteral("Are you sure you want to Delete this Route?"),
        QStringLiteral("Route Deleted"), QStringLiteral("No Route to Delete."), QStringLiteral("No Route to update"),
        QStringLiteral("Route Updated"), true, false, true, false};
    // Any kind other than Fees gets the route record, so a new MasterKind would need its own case
    // here. The references point to function statics and may be kept.
    return kind == MasterKind::Fees ? fees : route;
}

// Counts nonzero flags instead of adding them up, so a flag holding a value other than 1 still
// counts as one month.
int MasterRow::tickedMonths() const
{
    int n = 0;
    for (int m : months)
        n += m ? 1 : 0;
    return n;
}

// Turns a table row into a MasterRow, with the settings naming the columns. It is shared by
// listMasters and loadMaster, so the list and the single load read the month flags the same way.
static MasterRow masterFrom(const Row &r, const MasterSettings &s)
{
    MasterRow m;
    m.id = r.id(s.idColumn);
    m.name = r.text(s.nameColumn);
    m.frequency = r.text(s.frequencyColumn);
    const QStringList &months = Schema::monthColumns();
    // Relies on Schema::monthColumns() having at least 12 names, in the same order that
    // writeMasterFields uses; otherwise a month would be read back from another month's column.
    for (int i = 0; i < 12; ++i)
        m.months[size_t(i)] = FeeMonths::flagIsOne(r.value(months[i])) ? 1 : 0;
    return m;
}

// Lists heads or routes that fit both filters. The column names go into the SQL text because
// identifiers cannot be bound, while the filter values are bound as parameters.
QVector<MasterRow> listMasters(Database &db, MasterKind kind, const QString &nameFilter, const QString &frequencyFilter)
{
    const MasterSettings &s = masterSettings(kind);
    const SearchClause name(QStringLiteral("\"%1\"").arg(s.nameColumn), nameFilter, SearchClause::NeverMatches);
    const SearchClause frequency(QStringLiteral("\"%1\"").arg(s.frequencyColumn), frequencyFilter, SearchClause::NeverMatches);
    QString sql = QStringLiteral("SELECT * FROM \"%1\" WHERE %2 AND %3").arg(s.table, name.sql(), frequency.sql());
    if (s.orderByName)
        sql += QStringLiteral(" ORDER BY \"%1\"").arg(s.nameColumn);
    QVector<MasterRow> out;
    // The bound values must follow the order of the clauses in the SQL: name first, then
    // frequency.
    for (const Row &r : db.query(sql, {name.value(), frequency.value()}))
        out.push_back(masterFrom(r, s));
    return out;
}

// An id without a row gives nullopt rather than an empty row, so the caller can tell a deleted
// entry from one with blank fields.
std::optional<MasterRow> loadMaster(Database &db, MasterKind kind, qint64 id)
{
    const MasterSettings &s = masterSettings(kind);
    const auto r = db.first(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(s.table, s.idColumn), {id});
    if (!r)
        return std::nullopt;
    return masterFrom(*r, s);
}

// Neither addMaster nor updateMaster consults this, so a caller that wants to stop or warn about a
// repeated name has to ask before saving.
bool masterNameExists(Database &db, MasterKind kind, const QString &name)
{
    const MasterSettings &s = masterSettings(kind);
    return db.hasRows(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ?").arg(s.table, s.nameColumn), {name});
}

// Throws on the first broken rule and returns quietly otherwise. The name is checked before the
// months, so an entry with both faults is refused for its name.
void validateMaster(MasterKind kind, const MasterRow &row)
{
    const MasterSettings &s = masterSettings(kind);
    if (row.name.isEmpty())
        throw Refused(Refusal{s.emptyName, s.nameColumn, Refusal::Title::Window});
    if (std::optional<Refusal> r = monthCountRefusal(row.frequency, row.tickedMonths()))
        throw Refused(*r);
}

// Sets the fields that adding and updating have in common. The id is left out on purpose:
// addMaster sets it itself and updateMaster must leave it as it is.
static void writeMasterFields(Recordset &rs, const MasterSettings &s, const MasterRow &row)
{
    rs.set(s.nameColumn, row.name);
    rs.set(s.frequencyColumn, row.frequency);
    const QStringList &months = Schema::monthColumns();
    for (int i = 0; i < 12; ++i)
        rs.set(months[i], row.months[size_t(i)] ? 1 : 0);
}

// Checks the row before the transaction starts, so a refused entry uses up no key. The id in `row`
// is ignored; the key actually stored is returned.
qint64 addMaster(Database &db, MasterKind kind, const MasterRow &row)
{
    validateMaster(kind, row);
    const MasterSettings &s = masterSettings(kind);
    Transaction tx(db);
    const qint64 key = takeLedgerKey(db, s.table, s.idColumn);
    Recordset rs(db, s.table);
    rs.addNew();
    rs.set(s.idColumn, key);
    writeMasterFields(rs, s, row);
    rs.update();
    tx.commit();
    return key;
}

// Finds the row by `row.id` and overwrites its name, frequency and month flags. Plan rows carry
// their own copy of the name, and this does not touch them.
void updateMaster(Database &db, MasterKind kind, const MasterRow &row)
{
    validateMaster(kind, row);
    const MasterSettings &s = masterSettings(kind);
    Transaction tx(db);
    Recordset rs(db, s.table);
    rs.edit(QStringLiteral("\"%1\" = ?").arg(s.idColumn), {row.id});
    writeMasterFields(rs, s, row);
    // No row written means the id is not in the table, for instance because the entry was deleted
    // after it was loaded.
    if (rs.update() == 0)
        throw Refused(s.nothingToUpdate);
    tx.commit();
}

// Returns the number of rows deleted, so 0 tells the caller there was nothing to delete. Plans
// that use this head or route stay in place; loadPlan reports that case through masterExists.
qint64 deleteMaster(Database &db, MasterKind kind, qint64 id)
{
    const MasterSettings &s = masterSettings(kind);
    return db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(s.table, s.idColumn), {id});
}

// --- Plans --------------------------------------------------------------------------------------

const PlanSettings &planSettings(PlanKind kind)
{
    // Filled by position like the master settings, so the order must match the fields of
    // PlanSettings. The master table and columns named here must agree with those in
    // masterSettings, because plans refer to heads and routes by that id.
    static const PlanSettings fees{
        QStringLiteral("frmFeesPlan"), QStringLiteral("CONFIGURE FEES PLAN"), QStringLiteral("Design your Fees Structure here"),
        QStringLiteral("Enter Value for selected fees heading and select classes and categories to which this fees value is applicable"),
        QStringLiteral("Fees Plan"), QStringLiteral("FeesPlan"), QStringLiteral("FeesPlanID"), QStringLiteral("txtFeesPlanID"),
        QStringLiteral("Fees Plan ID"), QStringLiteral("Fees"), QStringLiteral("FeesID"), QStringLiteral("FeesName"),
        QStringLiteral("cboFeesName"), QStringLiteral("Select Fees Heading"), QStringLiteral("FeesValue"),
        QStringLiteral("txtFeesValue"), QStringLiteral("Fees Value"), QStringLiteral("fraFeesInformation"),
        QStringLiteral("List of Fees Plans already defined"), QStringLiteral("Fees Head"), QStringLiteral("Fees Heading"),
        QStringLiteral("FeesPlanName"), QStringLiteral("New Fees has been Added."), QStringLiteral("Fill up Fees Name"),
        QStringLiteral("Fees Plan : "), QStringLiteral("Are you sure you want to Delete this Fees Plan?"),
        QStringLiteral("Fees Deleted"), QStringLiteral("No Fees to Delete."), QStringLiteral("Fees Plan Updated"),
        QStringLiteral("Select up Fees Heading"), QStringLiteral("No Fees Plan to update"),
        QStringLiteral("Fees Plan Already Exists For the following "),
        QStringLiteral("Fees Plan Will notbe created for these classes and categories"),
        QStringLiteral("Fees Plan Already Exist"),
        QStringLiteral("No Fees Plan has been saved: tick at least one class and one category that has no plan for this "
                       "fees heading yet."),
        QStringLiteral("The Fees Plan has not been changed: tick at least one class and one category that has no other "
                       "plan for this fees heading (to remove the whole plan, use Delete)."),
        true};
    static const PlanSettings route{
        QStringLiteral("frmRoutePlan"), QStringLiteral("CREATE ROUTE PLAN"),
        QStringLiteral("Design your Transport Fees Structure here"),
        QStringLiteral("Enter Value for selected Route and select classes and categories to which this fees value is applicable"),
        QStringLiteral("Route Plan"), QStringLiteral("RoutePlan"), QStringLiteral("RoutePlanID"), QStringLiteral("txtRoutePlanID"),
        QStringLiteral("Route Plan ID"), QStringLiteral("Route"), QStringLiteral("RouteID"), QStringLiteral("RouteName"),
        QStringLiteral("cboRouteName"), QStringLiteral("Select Route Name"), QStringLiteral("RouteValue"),
        QStringLiteral("txtRouteValue"), QStringLiteral("Value"), QStringLiteral("fraRouteInformation"),
        QStringLiteral("List of Route Plans already defined"), QStringLiteral("Route Name"), QStringLiteral("Route Name"),
        QStringLiteral("RoutePlanName"), QStringLiteral("New Route has been Added."), QStringLiteral("Fill up Route Name"),
        QStringLiteral("Route Plan : "), QStringLiteral("Are you sure you want to Delete this Route Plan?"),
        QStringLiteral("Route Deleted"), QStringLiteral("No Route to Delete."), QStringLiteral("Route Plan Updated"),
        QStringLiteral("Select up Route Heading"), QStringLiteral("No Route Plan to update"),
        QStringLiteral("Route Plan Already Exists For the following "),
        QStringLiteral("Route Plan Will notbe created for these classes and categories"),
        QStringLiteral("Route Plan Already Exist"),
        QStringLiteral("No Route Plan has been saved: tick at least one class and one category that has no plan for this "
                       "route yet."),
        QStringLiteral("The Route Plan has not been changed: tick at least one class and one category that has no other "
                       "plan for this route (to remove the whole plan, use Delete)."),
        false};
    return kind == PlanKind::Fees ? fees : route;
}

// Expects a query whose first column is the id and whose second is the name. Rows with a NULL name
// are dropped, since they would show as blank choices.
static QVector<Pick> picks(Database &db, const QString &sql)
{
    QVector<Pick> out;
    for (const Row &r : db.query(sql))
        if (!r.value(1).isNull())
            out.push_back({r.value(0).toLongLong(), r.value(1).toString()});
    return out;
}

QVector<Pick> masters(Database &db, PlanKind kind)
{
    const PlanSettings &s = planSettings(kind);
    return picks(db, QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\" ORDER BY \"%2\"").arg(s.masterIdColumn, s.masterNameColumn, s.masterTable));
}

QVector<Pick> allClasses(Database &db) { return picks(db, QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassName")); }

QVector<Pick> allCategories(Database &db)
{
    return picks(db, QStringLiteral("SELECT CategoryID, CategoryName FROM Category ORDER BY CategoryName"));
}

// Gives one line for each stored pair of class and category, so a plan for 2 classes and 3
// categories can show as 6 lines with the same plan id. Class, head and category are filtered in
// SQL, the value afterwards in C++.
QVector<PlanLine> listPlans(Database &db, PlanKind kind, const QString &classFilter, const QString &masterFilter,
                            const QString &categoryFilter, const QString &valueFilter)
{
    const PlanSettings &s = planSettings(kind);
    const SearchClause cls(QStringLiteral("ClassName"), classFilter, SearchClause::NeverMatches);
    const SearchClause master(QStringLiteral("\"%1\"").arg(s.masterNameColumn), masterFilter, SearchClause::NeverMatches);
    const SearchClause category(QStringLiteral("CategoryName"), categoryFilter, SearchClause::NeverMatches);
    const SearchClause value(QStringLiteral("\"%1\"").arg(s.valueColumn), valueFilter, SearchClause::NeverMatches);
    const QString sql = QStringLiteral("SELECT \"%1\", ClassName, CategoryName, \"%2\", \"%3\" FROM \"%4\" WHERE "
                                       "%5 AND %6 AND %7 AND \"%3\" IS NOT NULL")
                            .arg(s.planIdColumn, s.masterNameColumn, s.valueColumn, s.table, cls.sql(), master.sql(), category.sql());
    QVector<PlanLine> out;
    for (const Row &r : db.query(sql, {cls.value(), master.value(), category.value()})) {
        // Columns 0, 3 and 4 are read by position, so reordering the SELECT list means changing
        // these indexes too.
        PlanLine l{r.value(0).toLongLong(), r.text(QStringLiteral("ClassName")), r.text(QStringLiteral("CategoryName")),
                   r.value(3).toString(), r.value(4).toDouble()};
        // The value filter is the search pattern on the amount as the list shows it.
        if (!value.matches(plainNumber(l.value)))
            continue;
        out.push_back(l);
    }
    return out;
}

// A number to show before saving. savePlan asks for the key again inside its transaction, so the
// plan may end up with a different number if another one was stored in between.
qint64 nextPlanNumber(Database &db, PlanKind kind)
{
    const PlanSettings &s = planSettings(kind);
    return db.nextKey(s.table, s.planIdColumn);
}

// Writes the ticked pairs under `planId`; the pairs that any row of the head already holds are skipped.
static PlanOutcome writePairs(Database &db, const PlanSettings &s, qint64 planId, const PlanEntry &e)
{
    PlanOutcome out;
    out.planId = planId;
    // Looks at the head, class and category but not at the plan id, so a pair counts as held
    // whichever plan has it, including this one. That is why updatePlan removes its old rows
    // before coming here.
    const QString dup = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? AND ClassID = ? AND CategoryID = ?")
                            .arg(s.table, s.masterIdColumn);
    // With 2 classes and 3 categories ticked, 6 pairs are tried; if one is held already, `written`
    // ends at 5 and `skipped` has that one. If either list is empty, nothing is tried and
    // `written` stays 0.
    for (const Pick &c : e.classes)
        for (const Pick &g : e.categories) {
            // The check runs again for each pair, after the earlier inserts, so a class or
            // category that occurs twice in the entry ends up in `skipped` the second time instead
            // of being stored twice.
            if (db.hasRows(dup, {e.master.id, c.id, g.id})) {
                out.skipped.push_back({c, g});
                continue;
            }
            Recordset rs(db, s.table);
            rs.addNew();
            rs.set(s.planIdColumn, planId);
            rs.set(s.masterIdColumn, e.master.id);
            // Names are stored next to the ids because listPlans filters and shows them straight
            // from the plan table, without a join.
            rs.set(s.masterNameColumn, e.master.name);
            rs.set(s.valueColumn, Money::roundPaise(e.value));
            rs.set(QStringLiteral("ClassName"), c.name);
            rs.set(QStringLiteral("ClassID"), c.id);
            rs.set(QStringLiteral("CategoryName"), g.name);
            rs.set(QStringLiteral("CategoryID"), g.id);
            rs.update();
            ++out.written;
        }
    return out;
}

// Stores the free pairs under a new plan number. Partial success is normal, so the caller must
// look at `written` and `skipped`; an entry whose pairs are all held returns normally with
// `written` at 0.
PlanOutcome savePlan(Database &db, PlanKind kind, const PlanEntry &entry)
{
    const PlanSettings &s = planSettings(kind);
    if (entry.master.id == 0)
        throw Refused(s.noMaster);
    Transaction tx(db);
    // Taken inside the transaction so that the number and the rows that use it belong to the same
    // unit of work.
    const qint64 planId = db.nextKey(s.table, s.planIdColumn);
    PlanOutcome out = writePairs(db, s, planId, entry);
    if (out.written > 0)
        tx.commit();
    return out;
}

// Replaces the whole plan: its rows are deleted and the ticked pairs written again under the same
// number. Pairs no longer ticked thus disappear, and a changed head or value reaches all rows that
// are written.
PlanOutcome updatePlan(Database &db, PlanKind kind, const PlanEntry &entry)
{
    const PlanSettings &s = planSettings(kind);
    if (entry.planId == 0)
        throw Refused(s.nothingToUpdate);
    if (entry.master.id == 0)
        throw Refused(s.noMasterOnUpdate);
    Transaction tx(db);
    // Has to come before writePairs, or the plan's own rows would be found by the duplicate check
    // and its unchanged pairs skipped.
    db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(s.table, s.planIdColumn), {entry.planId});
    PlanOutcome out = writePairs(db, s, entry.planId, entry);
    // When no pair could be written, the function leaves without a commit, because committing
    // would keep the delete and remove the whole plan.
    if (out.written > 0)
        tx.commit();
    return out;
}

// Removes all rows of the plan, so the count returned is the number of class and category pairs,
// not the number of plans.
qint64 deletePlan(Database &db, PlanKind kind, qint64 planId)
{
    const PlanSettings &s = planSettings(kind);
    return db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(s.table, s.planIdColumn), {planId});
}

QString planName(Database &db, PlanKind kind, qint64 planId)
{
    const PlanSettings &s = planSettings(kind);
    return db.scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?").arg(s.planNameColumn, s.table, s.planIdColumn),
                     {planId})
        .toString();
}

// Collects the rows of one plan into the form the window needs for editing. An unknown plan id
// returns with only `planId` filled in by this function, so check `found` first.
LoadedPlan loadPlan(Database &db, PlanKind kind, qint64 planId)
{
    const PlanSettings &s = planSettings(kind);
    LoadedPlan p;
    p.planId = planId;
    const Rows rows = db.query(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(s.table, s.planIdColumn), {planId});
    if (rows.isEmpty())
        return p;
    p.found = true;
    // writePairs gives all rows of a plan the same head and value, so the first row can speak for
    // the rest.
    p.masterId = rows.first().id(s.masterIdColumn);
    p.value = rows.first().amount(s.valueColumn);
    p.masterExists = db.hasRows(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ?").arg(s.masterTable, s.masterIdColumn),
                                {p.masterId});
    // The sets keep classes and categories apart, not the pairs. A plan holding only 1 with A and
    // 2 with B loads as classes {1, 2} and categories {A, B}; saving it again tries all four
    // pairs, and writePairs skips those held elsewhere.
    for (const Row &r : rows) {
        p.classIds.insert(r.id(QStringLiteral("ClassID")));
        p.categoryIds.insert(r.id(QStringLiteral("CategoryID")));
    }
    // Matches a class that some other plan of the same head uses, whatever the category.
    const QString other = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? AND \"%3\" <> ? AND ClassID = ?")
                              .arg(s.table, s.masterIdColumn, s.planIdColumn);
    // The plan's own classes are offered in any case, so they can be shown ticked. A further class
    // is offered only if no other plan of this head uses it.
    for (const Pick &c : allClasses(db))
        if (p.classIds.contains(c.id) || !db.hasRows(other, {p.masterId, planId, c.id}))
            p.classesOffered.push_back(c);
    return p;
}

// --- Concessions --------------------------------------------------------------------------------

QVector<OpenHead> headsOpenTo(Database &db, qint64 studentId, qint64 classId, qint64 categoryId)
{
    QVector<OpenHead> out;
    // The IS NOT NULL in the subquery is needed: in SQL, NOT IN against a list containing NULL is
    // not true for any value, so one concession without a FeesID would empty the whole result.
    const Rows rows = db.query(QStringLiteral("SELECT FeesPlanID, FeesID, FeesName, FeesValue FROM FeesPlan WHERE ClassID = ? "
                                              "AND CategoryID = ? AND FeesID NOT IN (SELECT FeesID FROM FeesConcession "
                                              "WHERE StudentID = ? AND FeesID IS NOT NULL)"),
                               {classId, categoryId, studentId});
    for (const Row &r : rows)
        out.push_back({r.id(QStringLiteral("FeesPlanID")), r.id(QStringLiteral("FeesID")), r.text(QStringLiteral("FeesName")),
                       Money::paise(r.amount(QStringLiteral("FeesValue")))});
    return out;
}

// One plan can have many rows, but they share head and value, so whichever comes first gives the
// answer.
std::optional<OpenHead> planHead(Database &db, qint64 feesPlanId)
{
    const auto r = db.first(QStringLiteral("SELECT FeesPlanID, FeesID, FeesName, FeesValue FROM FeesPlan WHERE FeesPlanID = ?"),
                            {feesPlanId});
    if (!r)
        return std::nullopt;
    return OpenHead{r->id(QStringLiteral("FeesPlanID")), r->id(QStringLiteral("FeesID")), r->text(QStringLiteral("FeesName")),
                    Money::paise(r->amount(QStringLiteral("FeesValue")))};
}

qint64 typedPaise(const QString &text) { return Money::paise(leadingNumber(text)); }

qint64 concessionFromRate(qint64 valuePaise, double rate)
{
    if (valuePaise == 0 || rate == 0.0 || !std::isfinite(rate))
        return 0;
    // The rate as digits x 10^(exponent - 14): its 15 significant decimal digits.
    char buf[40];
    // Fifteen significant digits bring back the decimal rate as typed: 12.1 has no exact binary
    // form, but prints as 1.21000000000000e+01. The sign is dropped here and settled separately.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(rate));
    __int128 digits = 0;
    const char *p = buf;
    // Skips whatever is not a digit, so the decimal separator does not matter. For 12.5 `digits`
    // becomes 125000000000000 and the exponent 1.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    const bool negative = (valuePaise < 0) != (rate < 0);
    const __int128 limit = Money::kMaxPaise;
    // amount = value x digits / 10^(16 - exponent); the value is below 10^15 and the digits below
    // 10^15, so their product fits.
    __int128 n = __int128(valuePaise < 0 ? -valuePaise : valuePaise) * digits;
    // Of the 16, 14 undo the scaling of the digits and 2 turn the percentage into a fraction. For
    // 12.5 the shift is 15: 100000 x 125000000000000 / 10^15 = 12500.
    int shift = 16 - exponent;
    __int128 amount = 0;
    if (shift <= 0) {
        amount = n;
        // Stops as soon as the limit is passed; a huge exponent would otherwise multiply on until
        // the 128-bit number overflowed.
        for (; shift < 0 && amount <= limit; ++shift)
            amount *= 10;
        amount = std::min(amount, limit);
    } else if (shift <= 32) {
        __int128 d = 1;
        for (int i = 0; i < shift; ++i)
            d *= 10;
        amount = n / d;
        // Example for a tie: 25 paise at 10 percent is 2.5, so `amount` is 2 and twice the rest
        // equals `d`; 2 is even and stays. 35 paise gives 3.5 and goes up to 4.
        const __int128 rest = n % d;
        if (2 * rest > d || (2 * rest == d && amount % 2 == 1))
            ++amount;   // a half goes to the even paisa
        amount = std::min(amount, limit);
    }   // else far below half a paisa
    // Rounding was done on the size alone, so a negative value gives the mirror image: -25 paise
    // at 10 percent is -2.
    return negative ? -qint64(amount) : qint64(amount);
}

qint64 actualValue(qint64 valuePaise, qint64 amountPaise) { return valuePaise - amountPaise; }

// Money columns are turned into whole paise here, so that later comparisons and subtractions are
// exact. The stored ActualValue is read as it stands, not recomputed.
std::optional<Concession> loadConcession(Database &db, qint64 id)
{
    const auto r = db.first(QStringLiteral("SELECT * FROM FeesConcession WHERE FeesConcessionID = ?"), {id});
    if (!r)
        return std::nullopt;
    Concession c;
    c.id = r->id(QStringLiteral("FeesConcessionID"));
    c.studentId = r->id(QStringLiteral("StudentID"));
    c.firstName = r->text(QStringLiteral("FirstName"));
    c.regnNo = r->text(QStringLiteral("RegnNo"));
    c.lastName = r->text(QStringLiteral("LastName"));
    c.feesId = r->id(QStringLiteral("FeesID"));
    c.feesName = r->text(QStringLiteral("FeesName"));
    c.valuePaise = Money::paise(r->amount(QStringLiteral("FeesValue")));
    c.rate = r->amount(QStringLiteral("ConcessionRate"));
    c.amountPaise = Money::paise(r->amount(QStringLiteral("ConcessionAmt")));
    c.actualPaise = Money::paise(r->amount(QStringLiteral("ActualValue")));
    c.reason = r->text(QStringLiteral("Reason"));
    return c;
}

// Checks a concession before it is written and writes it under `key`.
static void writeConcession(Database &db, const Concession &c, qint64 key)
{
    // Together with the next check this keeps the amount between 0 and the fee value, so the
    // actual value cannot go below 0. A negative fee value is refused too, as no allowed amount
    // fits under it.
    if (c.amountPaise < 0)
        throw Refused(QStringLiteral("The Concession Amt can not be less than 0."));
    if (c.amountPaise > c.valuePaise)
        throw Refused(QStringLiteral("The Concession Amt (%1) can not be more than the Fees Value (%2).")
                          .arg(Money::text(c.amountPaise), Money::text(c.valuePaise)));
    // Allows one concession per student and head. Leaving out `key` keeps a row stored under the
    // same id from counting as its own duplicate.
    if (db.hasRows(QStringLiteral("SELECT 1 FROM FeesConcession WHERE StudentID = ? AND FeesID = ? AND FeesConcessionID <> ?"),
                   {c.studentId, c.feesId, key}))
        throw Refused(QStringLiteral("This student already has a concession on %1. Double-click it in the list to change it.")
                          .arg(c.feesName));
    const auto student = db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {c.studentId});
    if (!student)
        throw Refused(QStringLiteral("The student of this concession no longer exists; look the admission number up again."));
    Recordset rs(db, QStringLiteral("FeesConcession"));
    rs.addNew();
    rs.set(QStringLiteral("FeesConcessionID"), key);
    rs.set(QStringLiteral("StudentID"), c.studentId);
    rs.set(QStringLiteral("FirstName"), c.firstName);
    rs.set(QStringLiteral("RegnNo"), c.regnNo);
    rs.set(QStringLiteral("FeesID"), c.feesId);
    rs.set(QStringLiteral("FeesName"), c.feesName);
    rs.set(QStringLiteral("FeesValue"), Money::rupees(c.valuePaise));
    rs.set(QStringLiteral("ConcessionRate"), c.rate);
    rs.set(QStringLiteral("ConcessionAmt"), Money::rupees(c.amountPaise));
    // Recomputed from value and amount; `c.actualPaise` is ignored, so the three stored figures
    // agree. The rate is stored as given and is not checked against the amount.
    rs.set(QStringLiteral("ActualValue"), Money::rupees(actualValue(c.valuePaise, c.amountPaise)));
    rs.set(QStringLiteral("Reason"), c.reason);
    // Copies five pairs of columns, such as CategoryID and CategoryName, from the student's
    // current row. Saving a concession again therefore refreshes them. Both tables must have these
    // column names.
    for (const char *n : {"Category", "Class", "Section", "House", "Caste"}) {
        const QString id = QString::fromLatin1(n) + QStringLiteral("ID");
        const QString name = QString::fromLatin1(n) + QStringLiteral("Name");
        rs.set(id, student->value(id));
        rs.set(name, student->value(name));
    }
    rs.update();
}

// The id in `c` is ignored; the new key is returned. If writeConcession refuses, the exception
// leaves before the commit.
qint64 addConcession(Database &db, const Concession &c)
{
    Transaction tx(db);
    const qint64 key = db.nextKey(QStringLiteral("FeesConcession"), QStringLiteral("FeesConcessionID"));
    writeConcession(db, c, key);
    tx.commit();
    return key;
}

void updateConcession(Database &db, const Concession &c)
{
    Transaction tx(db);
    // The old row is deleted and written again under its id. The delete count also shows whether
    // the concession still existed; without this check an update would bring a deleted one back.
    if (db.exec(QStringLiteral("DELETE FROM FeesConcession WHERE FeesConcessionID = ?"), {c.id}) == 0)
        throw Refused(QStringLiteral("No Fees Concession Settings to update: it has been deleted meanwhile."));
    writeConcession(db, c, c.id);
    tx.commit();
}

qint64 deleteConcession(Database &db, qint64 id)
{
    return db.exec(QStringLiteral("DELETE FROM FeesConcession WHERE FeesConcessionID = ?"), {id});
}

// These names serve both as the choices for a search and as the list of columns that
// searchConcessions accepts.
const QStringList &concessionSearchColumns()
{
    static const QStringList c{QStringLiteral("RegnNo"), QStringLiteral("ClassName"), QStringLiteral("FeesName"),
                               QStringLiteral("CategoryName")};
    return c;
}

QVector<ConcessionLine> searchConcessions(Database &db, const QString &column, const QString &text)
{
    // The column name is put into the SQL text, where it cannot be bound as a parameter, so it
    // must be one of the listed names, spelled exactly. Keep this check ahead of building the
    // query.
    if (!concessionSearchColumns().contains(column))
        throw Refused(QStringLiteral("Choose a column to search in."));
    const SearchClause searched(QStringLiteral("\"%1\"").arg(column), text, SearchClause::NeverMatches);
    // The id as second sort key gives rows with the same searched value a fixed order.
    const QString sql = QStringLiteral("SELECT * FROM FeesConcession WHERE %1 ORDER BY \"%2\", FeesConcessionID").arg(searched.sql(), column);
    QVector<ConcessionLine> out;
    for (const Row &r : db.query(sql, {searched.value()}))
        out.push_back({r.id(QStringLiteral("FeesConcessionID")), r.text(QStringLiteral("ClassName")), r.text(QStringLiteral("RegnNo")),
                       r.text(QStringLiteral("FirstName")), r.text(QStringLiteral("CategoryName")), r.text(QStringLiteral("FeesName")),
                       r.amount(QStringLiteral("FeesValue")), r.amount(QStringLiteral("ConcessionRate")),
                       r.amount(QStringLiteral("ConcessionAmt")), r.amount(QStringLiteral("ActualValue")),
                       r.text(QStringLiteral("Reason"))});
    return out;
}

} // namespace FeeSetup
