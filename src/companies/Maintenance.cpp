/*
 * Upkeep work on an open company database: reading and changing the dates of the financial year,
 * copying students into another class, section and session, and filling empty fields in three
 * tables. The functions keep no state between calls; each works through the Database it is given
 * and binds its values as parameters. For a transfer, lookup() and currentSession() supply the ids
 * that listStudents() filters by, and the student ids it lists are what transferStudents() takes.
 * The functions that write do so inside one Transaction, committed as their last database step.
 */
#include "Maintenance.h"
#include "CompanyFiles.h"
#include "SearchClause.h"

#include <QSqlQuery>

namespace Companies {

// --- Financial year ----------------------------------------------------------------------------

FinancialYearDates readFinancialYear(Database &db)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT StartDate, EndDate FROM FinancialYear ORDER BY rowid"));
    if (!r)
        fail(ErrNoCurrentRecord, QStringLiteral("No current record."));
    return {dateFrom(r->value(QStringLiteral("StartDate"))), dateFrom(r->value(QStringLiteral("EndDate")))};
}

// Changes one row only, the one with the lowest rowid, which is also the row readFinancialYear()
// asks for first. Further rows keep their dates. The order of start and end is not checked here.
void resetFinancialYear(Database &db, const QDate &start, const QDate &end)
{
    Transaction t(db);
    // MIN over an empty table still yields one row, holding Null, so an empty FinancialYear shows
    // as a Null value and not as a missing row.
    const QVariant first = db.scalar(QStringLiteral("SELECT MIN(rowid) FROM FinancialYear"));
    if (first.isNull())
        fail(ErrNoCurrentRecord, QStringLiteral("No current record."));
    db.exec(QStringLiteral("UPDATE FinancialYear SET StartDate = ?, EndDate = ? WHERE rowid = ?"),
            {dateValue(start), dateValue(end), first});
    t.commit();
}

// --- Student transfer ------------------------------------------------------------------------------

QVector<LookupEntry> lookup(Database &db, LookupKind kind, const QString &typed)
{
    QString table;
    switch (kind) {
    case LookupKind::Session: table = QStringLiteral("Session"); break;
    case LookupKind::Class: table = QStringLiteral("Class"); break;
    case LookupKind::Section: table = QStringLiteral("Section"); break;
    }
    const SearchClause name(table + QStringLiteral("Name"), typed, SearchClause::NeverMatches);
    // The table name comes from the switch, never from the user; the typed text goes in as a bound
    // value. For Class this selects ClassID AS i and ClassName AS n, sorted by ClassName. Both
    // arguments go into one arg() call, so a percent sign in the clause is not taken for a
    // placeholder.
    const QString sql = QStringLiteral("SELECT %1ID AS i, %1Name AS n FROM %1 WHERE %2 ORDER BY %1Name").arg(table, name.sql());
    QVector<LookupEntry> out;
    for (const Row &r : db.query(sql, {name.value()}))
        out.push_back({r.text(QStringLiteral("n")), r.id(QStringLiteral("i"))});
    return out;
}

// The company row holds the session's name, not its id, so the id is found by matching the name.
// If several sessions share it, the lowest SessionID comes first. An empty name or one without a
// match gives nullopt, not an error.
std::optional<LookupEntry> currentSession(Database &db)
{
    const std::optional<Row> company = db.first(QStringLiteral("SELECT SessionName FROM Company ORDER BY rowid"));
    if (!company || company->text(QStringLiteral("SessionName")).isEmpty())
        return std::nullopt;
    const std::optional<Row> s = db.first(QStringLiteral("SELECT SessionID, SessionName FROM Session WHERE SessionName = ? "
                                                         "ORDER BY SessionID"),
                                          {company->text(QStringLiteral("SessionName"))});
    if (!s)
        return std::nullopt;
    return LookupEntry{s->text(QStringLiteral("SessionName")), s->id(QStringLiteral("SessionID"))};
}

QVector<ListedStudent> listStudents(Database &db, qint64 sessionId, qint64 classId, qint64 sectionId)
{
    QVector<ListedStudent> out;
    // The values are bound in the order of the question marks, class before session, which differs
    // from the order of the parameters.
    for (const Row &r : db.query(QStringLiteral("SELECT StudentID, FirstName, LastName, RegnNo FROM Student "
                                                "WHERE ClassID = ? AND SessionID = ? AND SectionID = ? ORDER BY rowid"),
                                 {classId, sessionId, sectionId}))
        out.push_back({r.text(QStringLiteral("FirstName")) + QLatin1Char(' ') + r.text(QStringLiteral("LastName")),
                       r.id(QStringLiteral("StudentID")), r.text(QStringLiteral("RegnNo"))});
    return out;
}

// Adds copies and leaves the source rows as they are. The new keys come back in the order of
// studentIds; an id given twice is copied twice.
QVector<qint64> transferStudents(Database &db, const QVector<qint64> &studentIds, const TransferTarget &target)
{
    QVector<qint64> made;
    if (studentIds.isEmpty())
        return made;
    // The column list is taken from the database, so columns this code does not know are carried
    // over as well.
    const QStringList cols = db.columns(QStringLiteral("Student"));
    QStringList quotedCols, marks;
    for (const QString &c : cols) {
        // Names read from the file: embedded quotes doubled.
        quotedCols << QLatin1Char('"') + QString(c).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO Student (%1) VALUES (%2)")
                               .arg(quotedCols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Finds a column's position whatever its case. All seven positions are resolved before the
    // transaction opens, so a table lacking one of them is refused before anything is written.
    auto at = [&](const char *name) {
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        fail(ErrNotACompany, QStringLiteral("The Student table has no column %1.").arg(QLatin1String(name)));
    };
    const int iId = at("StudentID"), iClass = at("ClassID"), iClassName = at("ClassName"), iSection = at("SectionID"),
              iSectionName = at("SectionName"), iSession = at("SessionID"), iSessionName = at("SessionName");

    Transaction t(db);
    for (qint64 id : studentIds) {
        // Values are taken by position, so SELECT * must give the columns in the order of cols;
        // the insert and the indexes below rely on the same order.
        const std::optional<Row> src = db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {id});
        if (!src)
            fail(ErrNoCurrentRecord, QStringLiteral("The student with the id %1 is no longer in the register; "
                                                    "no student has been transferred.").arg(id));
        QVariantList v;
        for (int i = 0; i < cols.size(); ++i)
            v << src->value(i);
        // Asked for anew on each pass, after the previous copy has been inserted, and not reserved
        // in advance for the whole list.
        const qint64 key = db.nextKey(QStringLiteral("Student"), QStringLiteral("StudentID"));
        v[iId] = key;
        v[iClass] = target.classId;
        v[iClassName] = target.className;
        v[iSection] = target.sectionId;
        v[iSectionName] = target.sectionName;
        v[iSession] = target.sessionId;
        v[iSessionName] = target.sessionName;
        db.exec(insert, v);
        made << key;
    }
    t.commit();
    return made;
}

// --- Repair of empty fields ------------------------------------------------------------------------------

RepairResult removeNulls(Database &db, const QString &fillText)
{
    struct Fill {
        const char *column;
        bool number;      // 0 instead of the fill text
        bool alsoOne;     // also when the value is exactly "1"
    };
    struct TableFill {
        const char *table;
        QVector<Fill> fills;
    };
    // These names are pasted into the SQL as identifiers, so they must stay fixed literals. The id
    // and amount columns are marked as numbers and get 0 whatever the fill text is.
    const QVector<TableFill> plan{
        {"Voucher", {{"PurchaseBillNo", false, false}, {"PurchaseBillDate", false, false}, {"CashDetails1", false, false},
                     {"CashDetails2", false, false}, {"CashDetails3", false, false}, {"LongNarration", false, false}}},
        {"Account", {{"Address", false, true}, {"City", false, true}, {"Address2", false, true}, {"State", false, true},
                     {"Phone", false, true}, {"ITPAN", false, true}, {"TINNo", false, true}, {"CSTNo", false, true},
                     {"TDSCategoryID", true, false}, {"TDSCategoryName", false, false}, {"PayeeID", true, false},
                     {"PayeeName", false, false}, {"HalfYearlyDR", true, false}, {"AnnualDR", true, false}}},
        {"Items", {{"OT1", false, false}}},
    };
    RepairResult result;
    Transaction t(db);
    for (const TableFill &tf : plan) {
        const QString table = QString::fromLatin1(tf.table);
        // A missing table is reported in the result and the rest of the plan goes on; a missing
        // column is passed over without a report.
        if (!db.tableExists(table)) {
            result.missingTables << table;
            continue;
        }
        const QStringList cols = db.columns(table);
        for (const Fill &f : tf.fills) {
            const QString col = QString::fromLatin1(f.column);
            bool present = false;
            for (const QString &c : cols)
                present = present || c.compare(col, Qt::CaseInsensitive) == 0;
            if (!present)
                continue;
            // An empty text, never Null (a null QString would bind as Null).
            const QVariant value = f.number ? QVariant(0) : QVariant(fillText.isNull() ? QStringLiteral("") : fillText);
            // "1" is compared exactly: as text, so that " 1", "01" and "1 " stay.
            const QString where = f.alsoOne ? QStringLiteral("\"%1\" IS NULL OR CAST(\"%1\" AS TEXT) = '1' COLLATE BINARY").arg(col)
                                            : QStringLiteral("\"%1\" IS NULL").arg(col);
            // One update per column, so the sum counts fields, not rows: an Account row with both
            // City and Phone Null adds 2. Where "1" counts as empty, a stored integer 1 casts to
            // '1' and is replaced too, while 10 stays.
            result.valuesFilled += db.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE %3").arg(table, col, where), {value});
        }
    }
    t.commit();
    return result;
}

} // namespace Companies
