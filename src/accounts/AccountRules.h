#pragma once
// The rules of the student account tables that every voucher window shares:
//
//   Items              the priced items issued on material vouchers (key ItemId)
//   Voucher            one header row per voucher of any kind (key VoucherID)
//   Transaction        the item lines of material vouchers
//   Tran               the account lines: one per student of a payment or receipt voucher, one for
//                      a material voucher on credit terms
//   VoucherNumbering1  one row: how material, payment and receipt vouchers are numbered
//
// VoucherID is one sequence over every kind: the largest stored key plus one, taken inside the
// transaction that writes the voucher. A save, a save-again and a delete of a voucher each run in
// one transaction that also takes the key: either all rows of the voucher change, or none does.
#include "Database.h"
#include "Refusal.h"
#include "StudentSummary.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>

namespace Accounts {

// --- Kinds of voucher -------------------------------------------------------------------------
inline const QString kMaterial = QStringLiteral("Material");
inline const QString kPayment = QStringLiteral("Payment");
inline const QString kReceipt = QStringLiteral("Receipt");
inline const QString kCombinedPayment = QStringLiteral("Combined Payment");
inline const QString kCombinedReceipt = QStringLiteral("Combined Receipt");

// "Combined Payment" and "Payment" / "Combined Receipt" and "Receipt" (stored kinds of a window kind).
const QStringList &paymentKinds();
const QStringList &receiptKinds();
// The side of an account line: "D" for the payment kinds, "C" for the receipt kinds, an empty text
// for any other kind (exact comparison).
QString debitCreditOf(const QString &kind);
// True for the kinds that charge a student in the ledger: "Combined Payment", "Material", "Payment".
bool isChargeKind(const QString &kind);

// --- Refusals of the rules ----------------------------------------------------------------------
// A voucher the rules will not write (no lines, no student). The windows refuse such a voucher
// before saving; this is the last guard: such a voucher is refused with Refused (Refusal.h).

// --- Keys ---------------------------------------------------------------------------------------
// The next VoucherID: the largest stored one plus one, 1 for an empty Voucher table, whatever the
// kinds. Call it inside the transaction that writes the voucher (saveNewVoucher does).
qint64 nextVoucherId(Database &db);
// The next ItemId: the largest stored one plus one, 1 for an empty Items table.
qint64 nextItemId(Database &db);

// --- Numbering ----------------------------------------------------------------------------------
enum class Numbering { Automatic, Daily, Manual, NotRequired };
// The stored text of a column ("Sale", "Payment" or "Receipt") of the first VoucherNumbering1
// row; an empty text when there is no row or the column is empty.
QString numberingText(Database &db, const QString &column);
// The setting as the windows act on it: "Automatic", "Daily", "Not Required" (exact); any other
// value, an empty one included, reads as Manual (nothing proposed, the typed number kept).
Numbering numberingOf(const QString &text);
Numbering numberingSetting(Database &db, const QString &column);

// Material vouchers are numbered from their item lines (Transaction rows of kind "Material"):
// "Automatic": the largest stored VchNo plus one (1 for the first); "Daily": the same among the
// lines dated `date`. Any other setting proposes nothing (std::nullopt).
std::optional<qint64> proposeMaterialVchNo(Database &db, Numbering setting, const QDate &date);
// True when a stored material voucher (any date) carries the number.
bool materialVchNoUsed(Database &db, qint64 vchNo);
// Payment and receipt vouchers are numbered from their Voucher rows of the given stored kinds
// (paymentKinds() or receiptKinds()): the largest VchNo plus one, 1 for the first.
qint64 nextVchNoOfKinds(Database &db, const QStringList &kinds);
bool vchNoUsedOfKinds(Database &db, const QStringList &kinds, qint64 vchNo);

// Voucher numbers are whole 64-bit numbers, typed, stored and compared as such.
// A Vch No box as typed: an empty box is 0 (no number); a typed whole number (Numbers::typedWhole:
// digits, a "+" first or zeros after a point allowed) is that number exactly. std::nullopt for any
// other text: a fraction, a negative, an exponent, letters, a number beyond 64 bits.
std::optional<qint64> typedVchNo(const QString &text);
// Why a typed Vch No is not stored (back to "VchNo"): not a whole number, below 0, or one after
// which no further number could follow (it would stop every later automatic number). Nothing
// otherwise (an empty box too).
std::optional<Refusal> vchNoRefusal(const QString &text);
// A stored VchNo: a whole number exactly as stored, a stored fraction as its nearest whole number
// (a half away from zero), 0 for Null or no number.
qint64 storedVchNo(const QVariant &v);

// --- The student copied onto a voucher ----------------------------------------------------------
// The one summary of StudentSummary.h, read by StudentSummary::byRegnNo (of equal admission numbers,
// the smallest StudentID).
using StudentCopy = StudentSummary;

// Columns and values in writing order.
using Fields = QVector<QPair<QString, QVariant>>;
// ClassID, ClassName, SectionID, SectionName, RouteID, RouteName, HouseID, HouseName, CasteID,
// CasteName, CategoryID, CategoryName.
Fields studentPairFields(const StudentCopy &s);
// Student1 to Student4: name, father's name, class name, category name.
Fields studentNameFields(const StudentCopy &s);

// --- Writing a voucher --------------------------------------------------------------------------
// The rows of one voucher. VoucherID is not named: the writer puts it first in every row.
struct VoucherRows {
    Fields header;                 // the Voucher row
    QVector<Fields> items;         // Transaction rows, in line order
    QVector<Fields> accountLines;  // Tran rows, in line order
    // Runs inside the transaction, after the key is taken and before anything is written (new
    // vouchers only): a voucher number that is taken at the moment of saving goes in here.
    std::function<void(Database &, VoucherRows &)> atSave;
};
// Sets `column` to `value` in the header and in every line that names it.
void setEverywhere(VoucherRows &rows, const QString &column, const QVariant &value);

// How a shown voucher's header is written again: material vouchers delete and rewrite it; payment
// and receipt vouchers edit the stored row in place (columns they do not name keep their values).
enum class HeaderWrite { Rewrite, EditInPlace };

// Saves a new voucher in one transaction: takes the next VoucherID, runs `atSave`, writes the
// header and the lines. Returns the key. Throws Refused for a voucher without any line and
// DbError when the database fails; nothing is written then.
qint64 saveNewVoucher(Database &db, VoucherRows rows);
// Saves a shown voucher again under the same key, in one transaction: its Transaction and Tran
// rows are replaced by `rows`, its header rewritten or edited (`mode`). A voucher that is no longer
// stored is written anew under its key. On failure the stored voucher is exactly as before.
void saveVoucherAgain(Database &db, qint64 voucherId, const VoucherRows &rows, HeaderWrite mode = HeaderWrite::Rewrite);
// Deletes every row of a voucher (Voucher, Transaction, Tran) in one transaction. Returns the
// number of rows removed (0 when nothing was stored under the key).
qint64 deleteVoucher(Database &db, qint64 voucherId);

// --- Reading a voucher ----------------------------------------------------------------------------
std::optional<Row> voucherHeader(Database &db, qint64 voucherId);
// The item lines / account lines of a voucher, in stored order.
Rows voucherItems(Database &db, qint64 voucherId);
Rows voucherAccountLines(Database &db, qint64 voucherId);

// --- Browsing -------------------------------------------------------------------------------------
enum class Browse { First, Previous, Next, Last };
// The voucher that a browse button shows, among the vouchers of `kinds`: with a voucher shown
// (`shownId` not 0), First and Previous choose among smaller keys, Next and Last among larger ones;
// the candidates are ordered by Date, VchNo, VoucherID, and First and Next take the first of them,
// Previous and Last the last. With no voucher shown every voucher of the kinds is a candidate.
// std::nullopt when there is none ("No More Records").
std::optional<qint64> browseVoucher(Database &db, const QStringList &kinds, qint64 shownId, Browse step);

} // namespace Accounts
