/*
 * Stores subjects in Subject and their activities in Activity, and reads them back for the list
 * and the entry page. Maximum marks travel as text outside and as numbers in the tables. The
 * writing functions open the transaction and share writeLines(), which relies on its caller for
 * that. Leaving a writing function before the commit is how it reports a taken name, a missing
 * subject or one in use.
 */
#include "Subjects.h"
#include "StudentRegister.h"
#include "SearchClause.h"

namespace Subjects {

const QStringList &searchFields()
{
    static const QStringList f{QStringLiteral("SubjectName"), QStringLiteral("ActivityName")};
    return f;
}

// Null gives empty text, so marks that were not entered do not show as 0.
static QString numberText(const QVariant &v) { return v.isNull() ? QString() : Students::plainNumber(v.toDouble()); }

// The left join keeps subjects without activities, with empty activity texts. Index 1 searches the
// activity name and other values, such as -1 for no choice, the subject name; this must agree with
// the order of searchFields(). The column goes into the SQL text from these two literals, while
// the typed prefix is bound.
QVector<ListRow> list(Database &db, int fieldIndex, const QString &prefix)
{
    const QString col = fieldIndex == 1 ? QStringLiteral("a.ActivityName") : QStringLiteral("s.SubjectName");
    QString sql = QStringLiteral("SELECT s.SubjectID, s.SubjectName, s.MaxMarks, a.ActivityName, a.ActivityMaxMarks "
                                 "FROM Subject s LEFT JOIN Activity a ON a.SubjectID = s.SubjectID");
    QVariantList params;
    if (!prefix.isEmpty()) {
        const SearchClause searched(col, prefix, SearchClause::NeverMatches);
        sql += QStringLiteral(" WHERE ") + searched.sql();
        params << searched.value();
    }
    sql += QStringLiteral(" ORDER BY s.SubjectName, a.ActivityName, a.ActivityID");
    QVector<ListRow> out;
    QSqlQuery q = db.cursor(sql, params);
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), numberText(q.value(2)), q.value(3).toString(),
                       numberText(q.value(4))});
    return out;
}

bool nameTaken(Database &db, const QString &name, qint64 exceptId)
{
    return db.hasRows(QStringLiteral("SELECT SubjectID FROM Subject WHERE SubjectName = ? AND SubjectID <> ?"), {name, exceptId});
}

// Subject name and marks are repeated on the activity rows, so a change to the subject has to
// rewrite its lines too. A line with id 0 gets a new key; others are inserted under the key they
// carry, so their old rows must be gone by then.
static void writeLines(Database &db, qint64 id, const QString &name, double maxMarks, const QVector<ActivityLine> &lines)
{
    for (const ActivityLine &l : lines) {
        const qint64 aid = l.activityId != 0 ? l.activityId : db.nextKey(QStringLiteral("Activity"), QStringLiteral("ActivityID"));
        db.exec(QStringLiteral("INSERT INTO Activity (SubjectID, SubjectName, MaxMarks, ActivityName, ActivityMaxMarks, ActivityID) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {id, name, maxMarks, l.name, Students::leadingNumber(l.maxMarks), aid});
    }
}

qint64 addSubject(Database &db, const QString &name, const QString &maxMarks, const QVector<ActivityLine> &lines)
{
    Transaction tx(db);
    if (nameTaken(db, name))
        return 0;
    const qint64 id = db.nextKey(QStringLiteral("Subject"), QStringLiteral("SubjectID"));
    const double marks = Students::leadingNumber(maxMarks);
    db.exec(QStringLiteral("INSERT INTO Subject (SubjectID, SubjectName, MaxMarks) VALUES (?, ?, ?)"), {id, name, marks});
    // A new subject must not take over keys from lines that came from a stored one, so the ids are
    // set to 0 on a copy.
    QVector<ActivityLine> fresh = lines;
    for (ActivityLine &l : fresh)
        l.activityId = 0;
    writeLines(db, id, name, marks, fresh);
    tx.commit();
    return id;
}

bool rewriteSubject(Database &db, qint64 id, const QString &name, const QString &maxMarks, const QVector<ActivityLine> &lines)
{
    Transaction tx(db);
    const double marks = Students::leadingNumber(maxMarks);
    if (db.exec(QStringLiteral("UPDATE Subject SET SubjectName = ?, MaxMarks = ? WHERE SubjectID = ?"), {name, marks, id}) == 0)
        return false;
    db.exec(QStringLiteral("DELETE FROM Activity WHERE SubjectID = ?"), {id});
    writeLines(db, id, name, marks, lines);
    tx.commit();
    return true;
}

std::optional<Subject> load(Database &db, qint64 id)
{
    auto r = db.first(QStringLiteral("SELECT SubjectID, SubjectName, MaxMarks FROM Subject WHERE SubjectID = ?"), {id});
    if (!r)
        return std::nullopt;
    Subject s;
    s.id = r->id(QStringLiteral("SubjectID"));
    s.name = r->text(QStringLiteral("SubjectName"));
    s.maxMarks = numberText(r->value(QStringLiteral("MaxMarks")));
    for (const Row &a : db.query(QStringLiteral("SELECT ActivityName, ActivityMaxMarks, ActivityID FROM Activity "
                                                "WHERE SubjectID = ? ORDER BY ActivityID"), {id}))
        s.lines.push_back({a.text(QStringLiteral("ActivityName")), numberText(a.value(QStringLiteral("ActivityMaxMarks"))),
                           a.id(QStringLiteral("ActivityID"))});
    return s;
}

bool subjectInUse(Database &db, qint64 id)
{
    return db.hasRows(QStringLiteral("SELECT SubjectID FROM Marks WHERE SubjectID = ?"), {id});
}

// Id 0 marks a line that is not stored, so it is answered without a query.
bool activityInUse(Database &db, qint64 activityId)
{
    return activityId != 0 && db.hasRows(QStringLiteral("SELECT ActivityID FROM FA WHERE ActivityID = ?"), {activityId});
}

bool deleteSubject(Database &db, qint64 id)
{
    Transaction tx(db);
    if (subjectInUse(db, id))
        return false;
    db.exec(QStringLiteral("DELETE FROM Subject WHERE SubjectID = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM Activity WHERE SubjectID = ?"), {id});
    tx.commit();
    return true;
}

} // namespace Subjects
