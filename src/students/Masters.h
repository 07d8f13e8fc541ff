#pragma once
// The five lookup lists that classify students (class, section, caste, category, house): listing,
// adding, renaming (with the name copy in Student) and deleting entries no student uses.
#include "Database.h"
#include "Refusal.h"

#include <QString>
#include <QVector>
#include <optional>

namespace Masters {

enum class Kind { Class, Section, Caste, Category, House };

struct Definition {
    Kind kind;
    QString word;            // "Class": in queries, messages and labels
    QString windowName;      // "frmClass"
    QString caption;         // window caption and the title of its messages ("Class Entry")
    QString header;          // "CLASS ENTRY"
    QString nameLabel;       // "Class Name"
    QString searchLabel;     // "Find Class"
    bool studentUpdateBeforeMessage = false;   // the section window says "Updated" after the students
    bool searchBeforeClose = true;             // tab order after the grid
    QString table() const { return word; }
    QString idColumn() const { return word + QStringLiteral("ID"); }
    QString nameColumn() const { return word + QStringLiteral("Name"); }
};

const Definition &definition(Kind k);
const QVector<Kind> &kinds();

struct Entry {
    qint64 id = 0;
    QString name;
};

// Entries whose name begins with `prefix` (letter case ignored; typed pattern characters match
// themselves), by name.
QVector<Entry> list(Database &db, Kind k, const QString &prefix);
std::optional<Entry> find(Database &db, Kind k, qint64 id);
// True when an entry other than `exceptId` has this name (letter case ignored).
bool nameTaken(Database &db, Kind k, const QString &name, qint64 exceptId = 0);

// The refusals, each with the title of its box: a name another entry has (back to the name
// column), and an entry a student carries (nothing to go back to).
Refusal duplicateRefusal(Kind k);
Refusal inUseRefusal(Kind k);
// Adds an entry under the next id (returned in `id`); refused when the name is stored.
std::optional<Refusal> add(Database &db, Kind k, const QString &name, qint64 *id = nullptr);
// Renames an entry and the copy of its name in every Student row that carries it, in one
// transaction; refused when another entry has the name. DbError (No current record) when the
// entry is gone.
std::optional<Refusal> rename(Database &db, Kind k, qint64 id, const QString &name);
// True when some student carries the entry.
bool inUse(Database &db, Kind k, qint64 id);
// Deletes the entry unless a student carries it (checked inside the transaction); an entry
// already gone is no refusal.
std::optional<Refusal> remove(Database &db, Kind k, qint64 id);

} // namespace Masters
