#pragma once
// Subjects with their maximum marks and, under each, the activities of formative assessment.
// Every save, rewrite and delete is one transaction.
#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace Subjects {

struct ActivityLine {
    QString name;
    QString maxMarks;          // as typed or as stored
    qint64 activityId = 0;     // 0 for a line not stored yet
};

struct Subject {
    qint64 id = 0;
    QString name;
    QString maxMarks;
    QVector<ActivityLine> lines;
};

// The search fields, in list order: "SubjectName", "ActivityName".
const QStringList &searchFields();

struct ListRow {
    qint64 subjectId = 0;
    QString subjectName, maxMarks, activityName, activityMaxMarks;
};
// One row per activity and one per subject without activities, by subject name and activity
// name; `fieldIndex` picks the searched column from the fixed list, `prefix` its beginning.
QVector<ListRow> list(Database &db, int fieldIndex, const QString &prefix);

bool nameTaken(Database &db, const QString &name, qint64 exceptId = 0);
// Writes a new subject and its lines; returns its id, or 0 (nothing written) when the name is taken.
qint64 addSubject(Database &db, const QString &name, const QString &maxMarks, const QVector<ActivityLine> &lines);
// Rewrites a subject and its lines; stored activities keep their ids. False when the subject is gone.
bool rewriteSubject(Database &db, qint64 id, const QString &name, const QString &maxMarks, const QVector<ActivityLine> &lines);
std::optional<Subject> load(Database &db, qint64 id);
bool subjectInUse(Database &db, qint64 id);        // a Marks row
bool activityInUse(Database &db, qint64 activityId); // an FA row
// Deletes a subject and its activities; false (nothing deleted) when Marks rows use it.
bool deleteSubject(Database &db, qint64 id);

} // namespace Subjects
