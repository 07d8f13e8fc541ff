#pragma once
// The payment and receipt voucher: one voucher of either kind covering many students, one line
// per student with its own amount. A voucher is one Voucher row (key, kind, number, date,
// narration, total) and one Tran row per student line; a payment charges each student ("D"), a
// receipt credits him ("C").
//
// Plain rules over the company database; frmCombinedPayment maps its boxes to these values.
// Amounts are whole paise. Every function throws DbError on a database failure.
#include "AccountRules.h"
#include "Database.h"
#include "Numbers.h"
#include "Refusal.h"
#include "StudentSummary.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace CombinedVoucher {

enum class Kind { Payment, Receipt };

QString headerOf(Kind kind);                // "PAYMENT", "RECEIPT"
QString storedKind(Kind kind);              // the kind new vouchers are stored with: "Payment", "Receipt"
QStringList storedKinds(Kind kind);         // {"Combined Payment", "Payment"} / {"Combined Receipt", "Receipt"}
// The window kind a stored kind belongs to ("Combined Receipt" -> Receipt); none for others.
std::optional<Kind> kindOfStored(const QString &tranType);
// "D" for the payment kinds, "C" for the receipt kinds, empty (not written) for any other.
QString debitCredit(const QString &tranType);

// One student line: the student looked up by admission number, the line's remark and amount.
struct StudentLine {
    // The student as the line keeps him: key, admission number, first name, father, class,
    // section, category, route, caste and house (no last name, roll number, status or photo).
    StudentSummary student;
    QString remarks;
    qint64 amountPaise = 0;
    bool operator==(const StudentLine &) const = default;
};

struct Voucher {
    qint64 id = 0;            // 0 for a voucher not saved yet
    QString tranType;         // the stored kind
    qint64 vchNo = 0;         // the voucher number (0 when none was given)
    QDate date;
    QString longNarration;
    QVector<StudentLine> lines;
    qint64 totalPaise() const;
};

// --- Students -----------------------------------------------------------------------------------
enum class LookupResult { Found, NotFound, Discontinued };
// The student with this admission number exactly as typed (no trimming). `line` receives the
// student's part of a line (remark and amount untouched) only when Found.
LookupResult lookupStudent(Database &db, const QString &regnNo, StudentLine *line);

// --- Amounts ------------------------------------------------------------------------------------
// The amount of a line as typed: the number the text begins with (Numbers.h), rounded to paise with
// a half going to the even paisa (0.125 -> 12). std::nullopt for a text that begins with no number
// (empty, ".", "abc"), a negative amount or one beyond 13 digits before the point.
std::optional<qint64> parseAmount(const QString &typed);
// The voucher number box as typed, and why it is refused: AccountRules.h.
using Accounts::typedVchNo;
using Accounts::vchNoRefusal;
// Paise as plain decimal text: 125050 -> "1250.5", 0 -> "0".
QString plainAmount(qint64 paise);

// Why a line cannot be added (back to "RegnNo" or "Amount"); nothing when it can. Checks the student
// was looked up and the amount.
std::optional<Refusal> lineRefusal(const StudentLine &line, const QString &typedAmount);

// --- Numbering ----------------------------------------------------------------------------------
// The numbering setting of the kind (column Payment or Receipt of the first VoucherNumbering1
// row): "Automatic", "Manual", "Not Required" or any other text; empty when there is no row.
QString numberingSetting(Database &db, Kind kind);
// One more than the largest number of the kind's vouchers (both stored kinds), rounded to a
// whole number; 1 for the first.
qint64 proposeNumber(Database &db, Kind kind);
// True when a voucher of the kind (either stored kind) already carries this number.
bool numberTaken(Database &db, Kind kind, qint64 vchNo);

// --- Financial year -----------------------------------------------------------------------------
// The refusal of a date outside the financial year, with both limits (back to "Date"); nothing when
// the date lies within (both limits included). DbError when there is no FinancialYear row.
std::optional<Refusal> financialYearRefusal(Database &db, const QDate &date);

// --- Browsing -----------------------------------------------------------------------------------
enum class Step { First, Previous, Next, Last };
// The voucher a browse button shows. With a saved voucher shown (`shownId` not 0) the candidates
// are the vouchers of its stored kind with a smaller key (First, Previous) or a larger key (Next,
// Last); otherwise every voucher of the window's kind as new vouchers are stored. Candidates are
// ordered by date, number, key; First and Next take the first, Previous and Last the last.
// std::nullopt when there is none.
std::optional<qint64> browse(Database &db, Step step, Kind windowKind, qint64 shownId, const QString &shownTranType);

// The saved voucher with its lines in stored order; std::nullopt when it is gone.
std::optional<Voucher> load(Database &db, qint64 id);

// --- Narration ----------------------------------------------------------------------------------
// The narration of the kind's voucher with the largest key among those with one, when the
// company's option asks for it ("Show Last Voucher Narration"); std::nullopt otherwise.
std::optional<QString> lastNarration(Database &db, Kind kind);

// --- Saving -------------------------------------------------------------------------------------
// Saves `v` in one transaction. A voucher with id 0 gets a new key from the one voucher sequence;
// a saved voucher keeps its key: its header row is edited in place and its lines replaced (one
// deleted meanwhile is written whole again under its key). On any failure nothing is changed and
// DbError is thrown. Returns the key and the number stored. Throws std::invalid_argument
// for a voucher without lines (nothing is written).
// `autoNumber` (a new voucher under "Automatic" numbering): a number left at 0, or one that
// another voucher of the kind took meanwhile, is replaced by the next number of the kind, taken in
// the same transaction as the key.
struct Saved {
    qint64 id = 0;
    qint64 vchNo = 0;
};
Saved save(Database &db, const Voucher &v, bool autoNumber = false);
// Deletes the voucher's lines and header in one transaction.
void remove(Database &db, qint64 id);

} // namespace CombinedVoucher
