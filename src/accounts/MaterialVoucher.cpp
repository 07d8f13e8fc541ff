/*
 * Keeps the item master, and stores and reloads vouchers that issue items to a student. The item
 * functions work straight on the Items table. For a voucher, saveMaterialVoucher first checks
 * student, lines and number, then lets materialRows spread the voucher over header, item and
 * account rows, and passes these on to be saved as a new voucher or as a rewrite.
 * loadMaterialVoucher goes the other way, from stored rows to a MaterialVoucher. Amounts are added
 * up as whole paise and become rupees only when the rows are built.
 */
#include "MaterialVoucher.h"
#include "FeeArithmetic.h"

#include <cmath>

namespace Accounts {

// --- Items ------------------------------------------------------------------------------------------

namespace {

// Reads the columns by name, so a SELECT whose rows come here has to return ItemId, ItemName and
// SalePrice under exactly these names.
Item itemOf(const Row &r)
{
    return Item{r.id(QStringLiteral("ItemId")), r.text(QStringLiteral("ItemName")), r.amount(QStringLiteral("SalePrice"))};
}

} // namespace

QVector<Item> listItems(Database &db)
{
    QVector<Item> out;
    for (const Row &r : db.query(QStringLiteral("SELECT ItemId, ItemName, SalePrice FROM Items ORDER BY ItemName, rowid")))
        out << itemOf(r);
    return out;
}

std::optional<Item> readItem(Database &db, qint64 id)
{
    const auto r = db.first(QStringLiteral("SELECT ItemId, ItemName, SalePrice FROM Items WHERE ItemId = ?"), {id});
    if (!r)
        return std::nullopt;
    return itemOf(*r);
}

QVector<Item> itemChoices(Database &db)
{
    QVector<Item> out;
    for (const Row &r : db.query(QStringLiteral("SELECT ItemId, ItemName, SalePrice FROM Items WHERE ItemName IS NOT NULL "
                                                "AND ItemName <> '' ORDER BY ItemName, rowid")))
        out << itemOf(r);
    return out;
}

qint64 addItem(Database &db, const QString &name, double salePrice)
{
    // Tested before the transaction opens. Only an empty name is turned down; one made of blanks
    // passes, as nothing here trims it.
    if (name.isEmpty())
        throw Refused(QStringLiteral("Fill up Item Name"));
    Transaction tx(db);
    const qint64 id = nextItemId(db);
    db.exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice) VALUES (?, ?, ?)"), {id, name, salePrice});
    tx.commit();
    return id;
}

bool updateItem(Database &db, qint64 id, const QString &name, double salePrice)
{
    if (name.isEmpty())
        throw Refused(QStringLiteral("Fill up Item Name"));
    // The id is bound twice: once to write ItemId back with its own value, once to find the row.
    return db.exec(QStringLiteral("UPDATE Items SET ItemId = ?, ItemName = ?, SalePrice = ? WHERE ItemId = ?"),
                   {id, name, salePrice, id}) > 0;
}

bool deleteItem(Database &db, qint64 id) { return db.exec(QStringLiteral("DELETE FROM Items WHERE ItemId = ?"), {id}) > 0; }

// --- Line arithmetic ---------------------------------------------------------------------------------

qint64 lineAmountPaise(double qty, double price) { return Money::paiseHalfEven(qty * price); }

std::optional<qint64> priceForAmountPaise(double qty, double amount)
{
    if (qty == 0.0)
        return std::nullopt;
    return Money::paiseHalfEven(amount / qty);
}

// --- The voucher --------------------------------------------------------------------------------------

qint64 MaterialVoucher::totalPaise() const
{
    // Whole paise add up exactly, where rupee fractions held as doubles could drift: 33.33 and
    // 66.67 are 3333 + 6667 = 10000.
    qint64 t = 0;
    for (const MaterialLine &l : lines)
        t += l.amountPaise;
    return t;
}

double MaterialVoucher::totalQty() const
{
    double q = 0;
    for (const MaterialLine &l : lines)
        q += l.qty;
    return q;
}

qint64 MaterialVoucher::vchNo() const { return typedVchNo(vchNoText).value_or(0); }

VoucherRows materialRows(const MaterialVoucher &v)
{
    const StudentCopy &s = v.student;
    // The kind has to stay the first field, because the account line below copies this list from
    // index 1.
    Fields common{{QStringLiteral("TransactionType"), kMaterial},
                  {QStringLiteral("VchNo"), v.vchNo()},
                  {QStringLiteral("Date"), dateValue(v.date)},
                  {QStringLiteral("Terms"), v.terms},
                  {QStringLiteral("StudentID"), s.studentId},
                  {QStringLiteral("RegnNo"), s.regnNo},
                  {QStringLiteral("FirstName"), s.firstName}};
    common += studentPairFields(s);
    common << qMakePair(QStringLiteral("LongNarration"), QVariant(v.narration));
    const Fields names = studentNameFields(s);
    // Converted once, so the header's TotalAmount and the account line's Amount carry the same
    // figure.
    const double total = Money::rupees(v.totalPaise());

    VoucherRows rows;
    rows.header = common;
    rows.header << qMakePair(QStringLiteral("TotalAmount"), QVariant(total));
    rows.header += names;
    for (const MaterialLine &l : v.lines) {
        Fields f = common + names;
        f << qMakePair(QStringLiteral("ItemId"), QVariant(l.itemId)) << qMakePair(QStringLiteral("ItemName"), QVariant(l.itemName))
          << qMakePair(QStringLiteral("Qty"), QVariant(l.qty)) << qMakePair(QStringLiteral("Price"), QVariant(l.price))
          << qMakePair(QStringLiteral("Subtotal"), QVariant(Money::rupees(l.amountPaise)));
        rows.items << f;
    }
    // With lines of 100.00 and 50.50, a credit voucher makes one header, two item rows and one
    // account line of 150.50; on cash terms accountLines stays empty.
    if (v.terms == kCredit) {
        Fields f{{QStringLiteral("TranType"), kMaterial}};
        for (int i = 1; i < common.size(); ++i)   // the header values after the kind
            f << common[i];
        f << qMakePair(QStringLiteral("Amount"), QVariant(total));
        f += names;
        rows.accountLines << f;
    }
    return rows;
}

MaterialSaved saveMaterialVoucher(Database &db, const MaterialVoucher &v, Numbering setting)
{
    if (v.student.studentId == 0)
        throw Refused(QStringLiteral("Student is not Valid"));
    if (v.lines.isEmpty())
        throw Refused(QStringLiteral("No Items has been entered"));
    if (auto bad = vchNoRefusal(v.vchNoText))
        throw Refused(*bad);
    VoucherRows rows = materialRows(v);
    MaterialSaved saved;
    saved.vchNo = v.vchNo();
    // A stored voucher keeps its key and is written with the number in the box; atSave is not set
    // on this path, so no number is proposed.
    if (v.voucherId != 0) {
        saveVoucherAgain(db, v.voucherId, rows, HeaderWrite::Rewrite);
        saved.voucherId = v.voucherId;
        return saved;
    }
    const QDate date = v.date;
    // Replaces the typed number at saving time. When proposeMaterialVchNo gives a number, say 15
    // over a typed 12, setEverywhere puts it in the rows and saved.vchNo reports it; otherwise the
    // typed number stands. saved is held by reference, so the callback must not run after this
    // function returns.
    rows.atSave = [&saved, setting, date](Database &d, VoucherRows &r) {
        if (const auto n = proposeMaterialVchNo(d, setting, date)) {
            saved.vchNo = *n;
            setEverywhere(r, QStringLiteral("VchNo"), saved.vchNo);
        }
    };
    saved.voucherId = saveNewVoucher(db, std::move(rows));
    return saved;
}

bool askForBillPrinting(Database &db)
{
    const auto o = db.first(QStringLiteral("SELECT AskForBillPrinting FROM Options LIMIT 1"));
    // Without an Options row the answer is no.
    return o && o->text(QStringLiteral("AskForBillPrinting")).toUpper() == QLatin1String("Y");
}

std::optional<MaterialVoucher> loadMaterialVoucher(Database &db, qint64 voucherId)
{
    const auto h = voucherHeader(db, voucherId);
    // A key that belongs to a voucher of another kind is treated like a missing one.
    if (!h || h->text(QStringLiteral("TransactionType")) != kMaterial)
        return std::nullopt;
    MaterialVoucher v;
    v.voucherId = voucherId;
    // A NULL number shows as an empty box, not as 0.
    v.vchNoText = h->isNull(QStringLiteral("VchNo")) ? QString() : QString::number(storedVchNo(h->value(QStringLiteral("VchNo"))));
    v.date = dateFrom(h->value(QStringLiteral("Date")));
    v.terms = h->text(QStringLiteral("Terms"));
    StudentCopy &s = v.student;
    s.studentId = h->id(QStringLiteral("StudentID"));
    s.regnNo = h->text(QStringLiteral("RegnNo"));
    s.firstName = h->text(QStringLiteral("Student1"));
    s.fatherName = h->text(QStringLiteral("Student2"));
    s.classId = h->id(QStringLiteral("ClassID"));
    s.className = h->text(QStringLiteral("ClassName"));
    s.sectionId = h->id(QStringLiteral("SectionID"));
    s.sectionName = h->text(QStringLiteral("SectionName"));
    s.routeId = h->id(QStringLiteral("RouteID"));
    s.routeName = h->text(QStringLiteral("RouteName"));
    s.houseId = h->id(QStringLiteral("HouseID"));
    s.houseName = h->text(QStringLiteral("HouseName"));
    s.casteId = h->id(QStringLiteral("CasteID"));
    s.casteName = h->text(QStringLiteral("CasteName"));
    s.categoryId = h->id(QStringLiteral("CategoryID"));
    s.categoryName = h->text(QStringLiteral("CategoryName"));
    v.narration = h->text(QStringLiteral("LongNarration"));
    // The amount comes from the stored Subtotal and is not worked out again from quantity and
    // price.
    for (const Row &r : voucherItems(db, voucherId))
        v.lines << MaterialLine{r.id(QStringLiteral("ItemId")), r.text(QStringLiteral("ItemName")), r.amount(QStringLiteral("Qty")),
                                r.amount(QStringLiteral("Price")), Money::paiseHalfEven(r.amount(QStringLiteral("Subtotal")))};
    return v;
}

} // namespace Accounts
