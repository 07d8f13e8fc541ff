#pragma once
// Material vouchers: items issued to one student on cash or credit terms, and the item master
// they are priced from.
//
// A material voucher is one Voucher row of kind "Material", one Transaction row per item line in
// line order and, on "Credit" terms only, one Tran row carrying the voucher total (a charge in the
// student's account). Amounts are kept in paise; the total is the sum of the line amounts, and the
// same figure goes to Voucher.TotalAmount and Tran.Amount.
#include "AccountRules.h"
#include "FeeArithmetic.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace Accounts {

// --- Items ------------------------------------------------------------------------------------
struct Item {
    qint64 id = 0;
    QString name;
    double salePrice = 0.0;
};
// Every item by name (equal names in stored order).
QVector<Item> listItems(Database &db);
std::optional<Item> readItem(Database &db, qint64 id);
// The items that can be picked on a voucher: those with a name, by name.
QVector<Item> itemChoices(Database &db);
// Adds an item under the next ItemId (taken in the same transaction); returns the key. The name is
// stored exactly as typed; an empty name is refused (Refused "Fill up Item Name").
qint64 addItem(Database &db, const QString &name, double salePrice);
// Writes name and price of a stored item; false when no item has the key.
bool updateItem(Database &db, qint64 id, const QString &name, double salePrice);
// Removes an item; lines already issued keep its id, name and price. False when there was none.
bool deleteItem(Database &db, qint64 id);

// --- Line arithmetic ----------------------------------------------------------------------------
// A line amount: quantity times price, rounded to paise with an exact half to the even paisa
// (1 x 0.125 gives 0.12).
qint64 lineAmountPaise(double qty, double price);
// The price that an amount typed for a quantity means: amount / quantity rounded the same way.
// std::nullopt for a quantity of 0.
std::optional<qint64> priceForAmountPaise(double qty, double amount);

// --- The voucher ----------------------------------------------------------------------------------
inline const QString kCash = QStringLiteral("Cash");
inline const QString kCredit = QStringLiteral("Credit");

struct MaterialLine {
    qint64 itemId = 0;
    QString itemName;
    double qty = 0.0;
    double price = 0.0;        // as typed (or as the item master gives it): never rounded
    qint64 amountPaise = 0;    // quantity times price, rounded to paise
};

struct MaterialVoucher {
    qint64 voucherId = 0;          // 0 while new
    QString vchNoText;             // the number box as shown
    QDate date;
    QString terms = kCash;         // "Cash" or "Credit"
    StudentCopy student;           // the looked-up student (studentId 0: none)
    QString narration;
    QVector<MaterialLine> lines;

    qint64 totalPaise() const;
    double totalQty() const;
    qint64 vchNo() const;          // the number box as a whole number (typedVchNo; 0 when empty or refused)
};

// The rows a voucher is stored as.
VoucherRows materialRows(const MaterialVoucher &v);

struct MaterialSaved {
    qint64 voucherId = 0;
    qint64 vchNo = 0;
};
// Whether the company asks to print the bill of a material voucher once it is saved
// (Options.AskForBillPrinting "Y", either case).
bool askForBillPrinting(Database &db);

// Saves the voucher: a new one (voucherId 0) under the next key, with the number proposed at the
// moment of saving under "Automatic" and "Daily" numbering (`setting`) for the voucher's date; a
// shown one again under its key and number. One transaction either way.
// Refuses (Refused) a voucher without a student ("Student is not Valid"), without lines
// ("No Items has been entered") or with a number typed that cannot be stored (vchNoRefusal); throws DbError when the database fails, nothing stored changed.
MaterialSaved saveMaterialVoucher(Database &db, const MaterialVoucher &v, Numbering setting);
// The stored voucher with its lines in stored order; std::nullopt when no material voucher has the key.
std::optional<MaterialVoucher> loadMaterialVoucher(Database &db, qint64 voucherId);

} // namespace Accounts
