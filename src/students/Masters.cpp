/*
 * Keeps the five simple name lists of the school through one set of queries, with the table,
 * columns and wording taken from the definition of the kind. Changes run in a transaction that
 * checks first and writes after, and a refusal is returned as a value while database errors travel
 * as exceptions. Student rows refer to an entry by id and also hold a copy of its name, so
 * renaming updates them too and removal is refused while one of them uses the entry.
 */
#include "Masters.h"
#include "SearchClause.h"

namespace Masters {

const QVector<Kind> &kinds()
{
    static const QVector<Kind> k{Kind::Class, Kind::Section, Kind::Caste, Kind::Category, Kind::House};
    return k;
}

// The kind's number is the index into the table, so the rows must stand in the order of the Kind
// values. A new kind needs a row here and an entry in kinds().
const Definition &definition(Kind k)
{
    static const Definition defs[] = {
        {Kind::Class, QStringLiteral("Class"), QStringLiteral("frmClass"), QStringLiteral("Class Entry"),
         QStringLiteral("CLASS ENTRY"), QStringLiteral("Class Name"), QStringLiteral("Find Class"), false, false},
        {Kind::Section, QStringLiteral("Section"), QStringLiteral("frmSection"), QStringLiteral("Section entry"),
         QStringLiteral("SECTION ENTRY"), QStringLiteral("Section Name"), QStringLiteral("Section"), true, false},
        {Kind::Caste, QStringLiteral("Caste"), QStringLiteral("frmCaste"), QStringLiteral("Caste Entry"),
         QStringLiteral("CASTE ENTRY"), QStringLiteral("Caste Name"), QStringLiteral("Find Caste"), false, true},
        {Kind::Category, QStringLiteral("Category"), QStringLiteral("frmCategory"), QStringLiteral("Category Entry"),
         QStringLiteral("CATEGORY ENTRY"), QStringLiteral("Category Name"), QStringLiteral("Find Category"), false, true},
        {Kind::House, QStringLiteral("House"), QStringLiteral("frmHouse"), QStringLiteral("House Entry"),
         QStringLiteral("HOUSE ENTRY"), QStringLiteral("House Name"), QStringLiteral("Find House"), false, true},
    };
    return defs[int(k)];
}

QVector<Entry> list(Database &db, Kind k, const QString &prefix)
{
    const Definition &d = definition(k);
    QVector<Entry> out;
    const SearchClause name(d.nameColumn(), prefix, SearchClause::NeverMatches);
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // definition; the search value is bound.
    QSqlQuery q = db.cursor(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %2").arg(d.idColumn(), d.nameColumn(), d.table(), name.sql()),
                            {name.value()});
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

// An unknown id gives an empty result and not an error; rename relies on this.
std::optional<Entry> find(Database &db, Kind k, qint64 id)
{
    const Definition &d = definition(k);
    auto r = db.first(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ?").arg(d.idColumn(), d.nameColumn(), d.table()), {id});
    if (!r)
        return std::nullopt;
    return Entry{r->id(d.idColumn()), r->text(d.nameColumn())};
}

// Leaves out the row exceptId. Renaming entry 3 to the name it already has finds no other row and
// is accepted.
bool nameTaken(Database &db, Kind k, const QString &name, qint64 exceptId)
{
    const Definition &d = definition(k);
    return db.hasRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %1 <> ?").arg(d.idColumn(), d.table(), d.nameColumn()),
                      {name, exceptId});
}

Refusal duplicateRefusal(Kind k)
{
    const Definition &d = definition(k);
    return Refusal{QStringLiteral("%1 Name already exists").arg(d.word), d.nameColumn(), Refusal::Title::Own,
                   QStringLiteral("Duplicate %1 Name").arg(d.word)};
}

// Carries no column name, unlike the duplicate refusal, since no input box is at fault.
Refusal inUseRefusal(Kind k)
{
    const Definition &d = definition(k);
    return Refusal{QStringLiteral("This %1 has been used in Student Entry and can not be deleted").arg(d.word), QString(),
                   Refusal::Title::Own, QStringLiteral("Can Not Delete %1").arg(d.word)};
}

// The name check, the new key and the insert share one transaction. A refusal returns before
// anything is written, and idOut is filled only after the commit, so a failed add leaves it
// untouched.
std::optional<Refusal> add(Database &db, Kind k, const QString &name, qint64 *idOut)
{
    const Definition &d = definition(k);
    Transaction tx(db);
    if (nameTaken(db, k, name))
        return duplicateRefusal(k);
    const qint64 id = db.nextKey(d.table(), d.idColumn());
    db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(d.table(), d.idColumn(), d.nameColumn()), {id, name});
    tx.commit();
    if (idOut)
        *idOut = id;
    return std::nullopt;
}

std::optional<Refusal> rename(Database &db, Kind k, qint64 id, const QString &name)
{
    const Definition &d = definition(k);
    Transaction tx(db);
    // An UPDATE on a missing id would change no row and still look like success, so this is tested
    // first and thrown as an error.
    if (!find(db, k, id))
        throw DbError(3021, QStringLiteral("No current record."));
    if (nameTaken(db, k, name, id))
        return duplicateRefusal(k);
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(d.table(), d.nameColumn(), d.idColumn()), {name, id});
    // Refreshes the name copied into the student rows. It must stay in the same transaction, or a
    // failure between the two updates would leave students with the old name.
    db.exec(QStringLiteral("UPDATE Student SET %1 = ? WHERE %2 = ?").arg(d.nameColumn(), d.idColumn()), {name, id});
    tx.commit();
    return std::nullopt;
}

bool inUse(Database &db, Kind k, qint64 id)
{
    const Definition &d = definition(k);
    return db.hasRows(QStringLiteral("SELECT StudentID FROM Student WHERE %1 = ?").arg(d.idColumn()), {id});
}

// The use check runs inside the transaction, before the delete. An id that does not exist deletes
// nothing and still counts as success, unlike in rename.
std::optional<Refusal> remove(Database &db, Kind k, qint64 id)
{
    const Definition &d = definition(k);
    Transaction tx(db);
    if (inUse(db, k, id))
        return inUseRefusal(k);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.table(), d.idColumn()), {id});
    tx.commit();
    return std::nullopt;
}

} // namespace Masters
