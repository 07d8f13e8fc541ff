#pragma once
// The fee set-up: fee heads and transport routes with their frequency and month flags, fee plans
// and route plans by class and category, and concessions of single students.
//
// The windows of this folder map their controls to these functions and back; every rule lives
// here: what a row must hold before it is written, how keys are given, which pairs a plan may
// write. Each function works on the database it is given and throws DbError for a failure of the
// engine and FeeSetup::Refused for a row that may not be written (with the message the clerk
// reads). A function that writes several rows writes them in one transaction: all or nothing.
#include "Database.h"
#include "FeeArithmetic.h"
#include "Numbers.h"
#include "Refusal.h"
#include "StudentSummary.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <array>
#include <optional>
#include <stdexcept>

namespace FeeSetup {

// A row that may not be written is refused with Refused (Refusal.h); its message is the text of the
// box that tells the clerk why.

// --- Numbers as the boxes and lists show them --------------------------------------------------
// The number a text begins with and a number's plain form: Numbers.h.
using Numbers::leadingNumber;
using Numbers::plainNumber;

// --- Frequencies ------------------------------------------------------------------------------
struct Frequency {
    QString text;       // as stored and as listed
    int months;         // the exact number of months that must be ticked
    QString hint;       // shown under the frequency box when it is chosen
    QString refusal;    // the box when the count differs
};
// The seven frequencies in the order of the frequency boxes.
const QVector<Frequency> &frequencies();
const Frequency *findFrequency(const QString &text);
// The refusal of `ticked` months for `frequency`, about the field "Months" (the month boxes) and
// told in a plain box with no title of its own; nothing when the count is right or the text is none
// of the seven.
std::optional<Refusal> monthCountRefusal(const QString &frequency, int ticked);

// --- Keys that are never given twice ------------------------------------------------------------
// The table "KeyLedger" (TableName, LastKey) holds the last key given per table. A fee head or
// route takes one above the largest key ever given, so a row that still carries the id of a
// deleted head or route never attaches to a new one.
inline const char *kKeyLedger = "KeyLedger";
// Creates the ledger when a company made before it lacks it.
void ensureKeyLedger(Database &db);
// The key the next row of `table` will take: one above both the largest stored `column` and the
// last key the ledger records.
qint64 peekLedgerKey(Database &db, const QString &table, const QString &column);
// Takes that key and records it. Call it inside the transaction that inserts the row.
qint64 takeLedgerKey(Database &db, const QString &table, const QString &column);

// --- Fee heads and routes -----------------------------------------------------------------------
enum class MasterKind { Fees, Route };

struct MasterSettings {
    QString window, header, table, idColumn, nameColumn, frequencyColumn;
    QString idBox, idLabel, nameBox, nameLabel, frequencyBox, frame, frameCaption, monthsInstruction;
    QString listFrame, nameFilterLabel, gridNameCaption;
    bool orderByName;            // the list is ordered by name (fee heads) or as stored (routes)
    QString duplicateTitle, emptyName, added, deleteQuestionLead, deleteQuestion, deleted, nothingToDelete,
        nothingToUpdate, updated;
    bool updateDeleteAfterAdd;     // Update and Delete are enabled after a successful add
    bool updateDeleteAfterCancel;  // ... and after a confirmed cancel
    bool selectNameOnLoad;         // a double-clicked row has its whole name selected
    bool disableWindowWhileSaving; // the whole window is disabled while the new row is written
};
const MasterSettings &masterSettings(MasterKind kind);

struct MasterRow {
    qint64 id = 0;
    QString name;
    QString frequency;
    std::array<int, 12> months{};   // January first; 1 ticked, 0 not
    int tickedMonths() const;
};

// The list: rows whose name and frequency begin with the two filters (case ignored).
QVector<MasterRow> listMasters(Database &db, MasterKind kind, const QString &nameFilter, const QString &frequencyFilter);
std::optional<MasterRow> loadMaster(Database &db, MasterKind kind, qint64 id);
// True when a row has this name (case ignored).
bool masterNameExists(Database &db, MasterKind kind, const QString &name);
// Refuses an empty name (field: the name column, the window's title) or a wrong number of months
// (monthCountRefusal) with the window's own message.
void validateMaster(MasterKind kind, const MasterRow &row);
// Adds a new row in one transaction under a key never given before; returns the key.
qint64 addMaster(Database &db, MasterKind kind, const MasterRow &row);
// Rewrites the row of `row.id` (no duplicate-name test). Refuses a row that no longer exists.
void updateMaster(Database &db, MasterKind kind, const MasterRow &row);
// Returns the number of rows deleted: 0 when the record was gone already.
qint64 deleteMaster(Database &db, MasterKind kind, qint64 id);

// --- Fee plans and route plans ------------------------------------------------------------------
enum class PlanKind { Fees, Route };

struct PlanSettings {
    QString window, header, heading1, heading2, rightsEntry;
    QString table, planIdColumn, planIdBox, planIdLabel;
    QString masterTable, masterIdColumn, masterNameColumn, masterBox, masterLabel;
    QString valueColumn, valueBox, valueLabel, frame, listFrame, masterListCaption;
    QString masterFilterLabel, planNameColumn;
    QString saved, noMaster, deleteLead, deleteQuestion, deleted, nothingToDelete, updated, noMasterOnUpdate,
        nothingToUpdate, duplicateLead, duplicateTail, duplicateTitle, nothingWritten, nothingWrittenOnUpdate;
    bool updateDeleteAtOpening;   // Update and Delete start enabled (fee plans) or disabled (route plans)
};
const PlanSettings &planSettings(PlanKind kind);

struct Pick {
    qint64 id = 0;
    QString name;
    bool operator==(const Pick &o) const { return id == o.id && name == o.name; }
};

// The heads or routes of the master box, by name; classes and categories by name.
QVector<Pick> masters(Database &db, PlanKind kind);
QVector<Pick> allClasses(Database &db);
QVector<Pick> allCategories(Database &db);

struct PlanLine {
    qint64 planId = 0;
    QString className, categoryName, masterName;
    double value = 0;
};
// The plan list: rows whose class, head (or route) and category names begin with their filters
// and whose value, in its plain form, begins with the value filter.
QVector<PlanLine> listPlans(Database &db, PlanKind kind, const QString &classFilter, const QString &masterFilter,
                            const QString &categoryFilter, const QString &valueFilter);

struct PlanEntry {
    qint64 planId = 0;
    Pick master;
    double value = 0;
    QVector<Pick> classes;      // ticked, in list order
    QVector<Pick> categories;   // ticked, in list order
};

struct PlanOutcome {
    qint64 planId = 0;
    int written = 0;
    QVector<QPair<Pick, Pick>> skipped;   // (class, category) pairs another plan holds
};

qint64 nextPlanNumber(Database &db, PlanKind kind);
// Amounts are stored to the paisa (a half away from zero).
// Writes a new plan in one transaction under a new plan number: one row per ticked class and
// category, skipping the pairs that already have a row for the head. When nothing would be
// written the transaction is given up and no number is taken (outcome.written == 0).
PlanOutcome savePlan(Database &db, PlanKind kind, const PlanEntry &entry);
// Deletes the plan's rows and writes them again from `entry` under the same number, in one
// transaction. When nothing would be written the plan is left as it was (outcome.written == 0).
PlanOutcome updatePlan(Database &db, PlanKind kind, const PlanEntry &entry);
// Returns the number of rows deleted: 0 when the plan was gone already.
qint64 deletePlan(Database &db, PlanKind kind, qint64 planId);
// The plan-name column of the plan's first row (empty when there is none or it is Null).
QString planName(Database &db, PlanKind kind, qint64 planId);

struct LoadedPlan {
    bool found = false;
    qint64 planId = 0;
    qint64 masterId = 0;
    bool masterExists = false;
    double value = 0;
    QVector<Pick> classesOffered;   // by name: every class no other plan of the head covers, and every class this plan covers
    QSet<qint64> classIds;          // the plan's classes and categories (ticked)
    QSet<qint64> categoryIds;
};
LoadedPlan loadPlan(Database &db, PlanKind kind, qint64 planId);

// --- Concessions --------------------------------------------------------------------------------
// The student of a concession: the one summary of StudentSummary.h, read by StudentSummary::byId
// and StudentSummary::byRegnNo.
using StudentInfo = StudentSummary;

struct OpenHead {
    qint64 planId = 0, feesId = 0;
    QString feesName;
    qint64 valuePaise = 0;
};
// The plan rows of the student's class and category whose head the student has no concession for.
QVector<OpenHead> headsOpenTo(Database &db, qint64 studentId, qint64 classId, qint64 categoryId);
std::optional<OpenHead> planHead(Database &db, qint64 feesPlanId);

// --- Amounts in paise ---------------------------------------------------------------------------
// The concession window keeps the fee value, the amount conceded and what is left to pay in whole
// paise (core's Money). The table keeps them as decimal numbers of rupees to the paisa, as every
// report reads them.
// The amount a box's text begins with, in paise, a half away from zero, reading the number as its 15
// significant decimal digits (1.005 is the half it was typed as; 1000.005 gives 100001); 0 when it
// begins with no number.
qint64 typedPaise(const QString &text);

// The amount conceded for a rate in percent: value x rate / 100, worked out exactly on the rate's
// decimal digits (its 15 significant digits) and rounded to the paisa, a half to the even paisa
// (12.5% of 1001.00 is 125.12, 1.1% of 45.00 is 0.50).
qint64 concessionFromRate(qint64 valuePaise, double rate);
// What is left to pay: the value less the amount, so the two always add up to the value.
qint64 actualValue(qint64 valuePaise, qint64 amountPaise);

struct Concession {
    qint64 id = 0;
    qint64 studentId = 0;
    QString firstName, regnNo;
    QString lastName;   // read back only: the concession's row keeps it, the window never writes it
    qint64 feesId = 0;
    QString feesName;
    qint64 valuePaise = 0;
    double rate = 0;   // percent, as typed
    qint64 amountPaise = 0, actualPaise = 0;
    QString reason;
};
std::optional<Concession> loadConcession(Database &db, qint64 id);
// Adds a concession in one transaction under the next key; returns the key. Refuses a second
// concession of the student for the same head, an amount above the fee's value or below 0, and
// a student who no longer exists. `ActualValue` is worked out here from the value and the amount.
// The amounts are stored as rupees to the paisa (ConcessionAmt 125.13 for 12513 paise).
qint64 addConcession(Database &db, const Concession &c);
// Rewrites the concession under its own key, in one transaction, with the same checks.
void updateConcession(Database &db, const Concession &c);
// Returns the number of rows deleted: 0 when the concession was gone already.
qint64 deleteConcession(Database &db, qint64 id);

// The columns the list may be searched by, in the order of the search box.
const QStringList &concessionSearchColumns();
struct ConcessionLine {
    qint64 id = 0;
    QString className, regnNo, firstName, categoryName, feesName;
    double feesValue = 0, rate = 0, amount = 0, actual = 0;
    QString reason;
};
// Rows whose `column` begins with `text` (case ignored; * and ? in `text` stand for any text and
// any one character), ordered by that column. A column outside the list is refused.
QVector<ConcessionLine> searchConcessions(Database &db, const QString &column, const QString &text);

} // namespace FeeSetup
