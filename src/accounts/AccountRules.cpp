/*
 * Numbers, saves, reads, deletes and browses vouchers in SQL. A voucher is one row in Voucher plus
 * its lines in the tables Transaction and Tran, tied together by VoucherID. Callers hand over
 * column and value pairs; the insert and update helpers check the column names, put them into the
 * SQL text and bind the values as parameters. Each save or delete covers the three tables under
 * one Transaction object and takes effect at its commit. New numbers follow the highest stored
 * one: material issues look in the Transaction table, lists of kinds in Voucher.
 */
#include "AccountRules.h"
#include "NextNumber.h"
#include "Numbers.h"

#include <cmath>

namespace Accounts {

namespace {

// "?, ?, ?" for n values.
QString marks(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

// The column names come from the program's own code, never from typed text; they are checked
// anyway so that a slip shows as a clear error instead of reaching SQL.
bool isColumnName(const QString &c)
{
    if (c.isEmpty() || c.size() > 64)
        return false;
    // The limit to ASCII is needed because isLetterOrNumber also accepts accented and non-Latin
    // letters. "VchNo" passes; a name with a space or a double quote fails, so it can't end the
    // quoted name in the SQL.
    for (QChar ch : c)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('_'))
            return false;
    return true;
}

// A text is written as a text: an empty one is stored empty, never as Null (the registers match
// their filters on these columns, and Null matches no pattern).
QVariant stored(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    // Everything but a null text passes unchanged, so an invalid QVariant isn't turned into an
    // empty text.
    return v;
}

void insertRow(Database &db, const QString &table, qint64 voucherId, const Fields &fields)
{
    // VoucherID leads both lists, so columns and values stay in step: two fields give three
    // columns and three marks. That is also why a field called VoucherID, in any case, is refused
    // below. The table name is not checked, so it must stay a literal from this code.
    QString cols = QStringLiteral("\"VoucherID\"");
    QVariantList values{voucherId};
    for (const auto &[c, v] : fields) {
        if (!isColumnName(c) || c.compare(QLatin1String("VoucherID"), Qt::CaseInsensitive) == 0)
            throw DbError(3265, QStringLiteral("Item not found in this collection."));
        cols += QStringLiteral(", \"%1\"").arg(c);
        values << stored(v);
    }
    db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, cols, marks(values.size())), values);
}

void editHeader(Database &db, qint64 voucherId, const Fields &fields)
{
    // Columns missing from fields keep their stored values, unlike a delete followed by insertRow.
    QStringList sets;
    QVariantList values;
    for (const auto &[c, v] : fields) {
        if (!isColumnName(c) || c.compare(QLatin1String("VoucherID"), Qt::CaseInsensitive) == 0)
            throw DbError(3265, QStringLiteral("Item not found in this collection."));
        sets << QStringLiteral("\"%1\" = ?").arg(c);
        values << stored(v);
    }
    if (sets.isEmpty())
        return;
    // The id is bound last because its mark in the WHERE clause comes after those of the SET list.
    values << voucherId;
    db.exec(QStringLiteral("UPDATE Voucher SET %1 WHERE VoucherID = ?").arg(sets.join(QStringLiteral(", "))), values);
}

void writeLines(Database &db, qint64 voucherId, const VoucherRows &rows)
{
    // voucherItems and voucherAccountLines read back by rowid, so the rows are inserted in the
    // order of the lists.
    for (const Fields &f : rows.items)
        insertRow(db, QStringLiteral("Transaction"), voucherId, f);
    for (const Fields &f : rows.accountLines)
        insertRow(db, QStringLiteral("Tran"), voucherId, f);
}

void requireLines(const VoucherRows &rows)
{
    // Either kind of line is enough; the header alone is not.
    if (rows.items.isEmpty() && rows.accountLines.isEmpty())
        throw Refused(QStringLiteral("A voucher without lines is not saved."));
}

QString kindList(const QStringList &kinds, QVariantList &params)
{
    // The kinds are appended to params, not put in place of what it holds, so the caller must add
    // its values in the order of the marks in the statement.
    for (const QString &k : kinds)
        params << k;
    return marks(kinds.size());
}

} // namespace

const QStringList &paymentKinds()
{
    static const QStringList k{kCombinedPayment, kPayment};
    return k;
}

const QStringList &receiptKinds()
{
    static const QStringList k{kCombinedReceipt, kReceipt};
    return k;
}

QString debitCreditOf(const QString &kind)
{
    // A kind in neither list falls through to an empty text, so callers must allow for a third
    // result besides D and C.
    if (paymentKinds().contains(kind))
        return QStringLiteral("D");
    if (receiptKinds().contains(kind))
        return QStringLiteral("C");
    return QString();
}

bool isChargeKind(const QString &kind) { return kind == kMaterial || paymentKinds().contains(kind); }

// --- Keys -------------------------------------------------------------------------------------------

qint64 nextVoucherId(Database &db) { return db.nextKey(QStringLiteral("Voucher"), QStringLiteral("VoucherID")); }

qint64 nextItemId(Database &db) { return db.nextKey(QStringLiteral("Items"), QStringLiteral("ItemId")); }

// --- Numbering ------------------------------------------------------------------------------------

QString numberingText(Database &db, const QString &column)
{
    // The column goes into the SQL text as a name and can't be bound, so just these exact
    // spellings are let through.
    static const QStringList allowed{QStringLiteral("Sale"), QStringLiteral("Payment"), QStringLiteral("Receipt")};
    if (!allowed.contains(column))
        throw DbError(3265, QStringLiteral("Item not found in this collection."));
    const auto r = db.first(QStringLiteral("SELECT \"%1\" FROM VoucherNumbering1 LIMIT 1").arg(column));
    // A missing settings row gives an empty text, which numberingOf turns into Manual.
    return r ? r->text(column) : QString();
}

Numbering numberingOf(const QString &text)
{
    // The comparison is exact: "automatic" in small letters, an empty text or an unknown word all
    // end up as Manual.
    if (text == QLatin1String("Automatic"))
        return Numbering::Automatic;
    if (text == QLatin1String("Daily"))
        return Numbering::Daily;
    if (text == QLatin1String("Not Required"))
        return Numbering::NotRequired;
    return Numbering::Manual;
}

Numbering numberingSetting(Database &db, const QString &column) { return numberingOf(numberingText(db, column)); }

std::optional<qint64> proposeMaterialVchNo(Database &db, Numbering setting, const QDate &date)
{
    // Automatic continues one series over all dates, while Daily looks at the given date alone.
    // With 40 as the highest number overall and 3 as the highest on that date, Automatic passes on
    // 40 and Daily 3. Other settings propose nothing.
    if (setting == Numbering::Automatic)
        return NextNumber::after({db.scalar(QStringLiteral("SELECT Max(VchNo) AS a FROM \"Transaction\" WHERE TransactionType = ?"),
                                              {kMaterial})});
    if (setting == Numbering::Daily)
        return NextNumber::after({db.scalar(
            QStringLiteral("SELECT Max(VchNo) AS a FROM \"Transaction\" WHERE TransactionType = ? AND Date = ?"),
            {kMaterial, dateValue(date)})});
    return std::nullopt;
}

bool materialVchNoUsed(Database &db, qint64 vchNo)
{
    // The date plays no part here: a number found on any day counts as used.
    return db.hasRows(QStringLiteral("SELECT 1 FROM \"Transaction\" WHERE TransactionType = ? AND VchNo = ? LIMIT 1"),
                      {kMaterial, vchNo});
}

qint64 nextVchNoOfKinds(Database &db, const QStringList &kinds)
{
    QVariantList p;
    const QString in = kindList(kinds, p);
    return NextNumber::after({db.scalar(QStringLiteral("SELECT Max(VchNo) AS a FROM Voucher WHERE TransactionType IN (%1)").arg(in), p)});
}

bool vchNoUsedOfKinds(Database &db, const QStringList &kinds, qint64 vchNo)
{
    QVariantList p;
    const QString in = kindList(kinds, p);
    // The number is added after the kinds because its mark follows the IN list.
    p << vchNo;
    return db.hasRows(QStringLiteral("SELECT 1 FROM Voucher WHERE TransactionType IN (%1) AND VchNo = ? LIMIT 1").arg(in), p);
}

std::optional<qint64> typedVchNo(const QString &text)
{
    // An empty box counts as 0, whereas a text that isn't a usable whole number gives no value.
    // Callers must therefore tell 0 from nullopt.
    const Numbers::TypedWhole n = Numbers::typedWhole(text);
    if (n.kind == Numbers::TypedWhole::Kind::Empty)
        return qint64(0);
    return n.isWhole() ? std::optional<qint64>(n.value) : std::nullopt;
}

std::optional<Refusal> vchNoRefusal(const QString &text)
{
    using Kind = Numbers::TypedWhole::Kind;
    const Numbers::TypedWhole n = Numbers::typedWhole(text);
    // Being a whole number isn't enough: NextNumber must also be able to go on from it, or the
    // next proposal would have no number to give.
    if (n.kind == Kind::Empty || (n.isWhole() && NextNumber::canFollow(n.value)))
        return std::nullopt;
    QString message;
    // A whole number that gets this far has failed canFollow, so it shares the message with those
    // too large to read.
    if (n.isWhole() || n.kind == Kind::TooLarge)
        message = QStringLiteral("Vch No %1 is too large: no further Vch No could follow it. Please enter a smaller Vch No.")
                      .arg(Numbers::quoted(text));
    else if (n.kind == Kind::Negative)
        message = QStringLiteral("Vch No can not be below 0.");
    else
        message = QStringLiteral("Vch No must be a whole number.");
    return Refusal{message, QStringLiteral("VchNo"), Refusal::Title::Program};
}

qint64 storedVchNo(const QVariant &v)
{
    // A whole number as the engine returns it, exactly; a fraction an older file may hold, rounded.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    // Null or a text that isn't a number becomes 0 here, and 2.5 becomes 3. The bound is 2 to the
    // power 63, the first value past the qint64 range; infinite, NaN and larger values give 0
    // instead of an undefined conversion.
    const double d = v.toDouble();
    return std::isfinite(d) && std::fabs(d) < 9223372036854775808.0 ? qint64(std::llround(d)) : 0;
}

// --- Students -----------------------------------------------------------------------------------------

Fields studentPairFields(const StudentCopy &s)
{
    return {{QStringLiteral("ClassID"), s.classId},       {QStringLiteral("ClassName"), s.className},
            {QStringLiteral("SectionID"), s.sectionId},   {QStringLiteral("SectionName"), s.sectionName},
            {QStringLiteral("RouteID"), s.routeId},       {QStringLiteral("RouteName"), s.routeName},
            {QStringLiteral("HouseID"), s.houseId},       {QStringLiteral("HouseName"), s.houseName},
            {QStringLiteral("CasteID"), s.casteId},       {QStringLiteral("CasteName"), s.casteName},
            {QStringLiteral("CategoryID"), s.categoryId}, {QStringLiteral("CategoryName"), s.categoryName}};
}

Fields studentNameFields(const StudentCopy &s)
{
    // Class and category names also appear in studentPairFields under their own columns, so a
    // change to either source must suit both sets.
    return {{QStringLiteral("Student1"), s.firstName},
            {QStringLiteral("Student2"), s.fatherName},
            {QStringLiteral("Student3"), s.className},
            {QStringLiteral("Student4"), s.categoryName}};
}

// --- Writing ----------------------------------------------------------------------------------------

void setEverywhere(VoucherRows &rows, const QString &column, const QVariant &value)
{
    // Only fields already present are changed; none is added. An item line without the column
    // stays without it, and a column present twice is set twice.
    auto put = [&](Fields &f) {
        for (auto &p : f)
            if (p.first.compare(column, Qt::CaseInsensitive) == 0)
                p.second = value;
    };
    put(rows.header);
    for (Fields &f : rows.items)
        put(f);
    for (Fields &f : rows.accountLines)
        put(f);
}

qint64 saveNewVoucher(Database &db, VoucherRows rows)
{
    // Checked before the transaction begins, so a voucher without lines is refused without
    // touching the database.
    requireLines(rows);
    Transaction tx(db);
    // The key is worked out inside the transaction that inserts it, and the hook below runs in it
    // too, so it can settle values against the current data. Since rows is a copy, the caller's
    // own set stays as it was.
    const qint64 id = nextVoucherId(db);
    if (rows.atSave)
        rows.atSave(db, rows);
    // Checked again in case the hook has taken lines away.
    requireLines(rows);
    insertRow(db, QStringLiteral("Voucher"), id, rows.header);
    writeLines(db, id, rows);
    tx.commit();
    return id;
}

void saveVoucherAgain(Database &db, qint64 voucherId, const VoucherRows &rows, HeaderWrite mode)
{
    requireLines(rows);
    if (voucherId <= 0)
        throw Refused(QStringLiteral("No voucher is shown to save again."));
    Transaction tx(db);
    // An edit needs an existing header: without one the UPDATE would match no row and the new
    // lines would have no voucher. A missing header is therefore inserted even when the mode asks
    // for an edit.
    const bool stored = db.hasRows(QStringLiteral("SELECT 1 FROM Voucher WHERE VoucherID = ?"), {voucherId});
    if (mode == HeaderWrite::Rewrite || !stored) {
        // Deleting the header drops every column that rows.header doesn't supply. The voucher
        // keeps its id.
        db.exec(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {voucherId});
        db.exec(QStringLiteral("DELETE FROM \"Transaction\" WHERE VoucherID = ?"), {voucherId});
        db.exec(QStringLiteral("DELETE FROM Tran WHERE VoucherID = ?"), {voucherId});
        insertRow(db, QStringLiteral("Voucher"), voucherId, rows.header);
    } else {
        // Here the other header columns survive, but the lines are still replaced as a whole, so
        // rows must hold all of them and not just the changed ones.
        editHeader(db, voucherId, rows.header);
        db.exec(QStringLiteral("DELETE FROM \"Transaction\" WHERE VoucherID = ?"), {voucherId});
        db.exec(QStringLiteral("DELETE FROM Tran WHERE VoucherID = ?"), {voucherId});
    }
    writeLines(db, voucherId, rows);
    tx.commit();
}

qint64 deleteVoucher(Database &db, qint64 voucherId)
{
    Transaction tx(db);
    // The result adds up the three deletes: a header with two item lines and one account line
    // gives 4, and an id found nowhere gives 0.
    qint64 n = db.exec(QStringLiteral("DELETE FROM Tran WHERE VoucherID = ?"), {voucherId});
    n += db.exec(QStringLiteral("DELETE FROM \"Transaction\" WHERE VoucherID = ?"), {voucherId});
    n += db.exec(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {voucherId});
    tx.commit();
    return n;
}

// --- Reading -----------------------------------------------------------------------------------------

std::optional<Row> voucherHeader(Database &db, qint64 voucherId)
{
    return db.first(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

Rows voucherItems(Database &db, qint64 voucherId)
{
    // The table name is quoted because TRANSACTION is a keyword in SQL.
    return db.query(QStringLiteral("SELECT * FROM \"Transaction\" WHERE VoucherID = ? ORDER BY rowid"), {voucherId});
}

Rows voucherAccountLines(Database &db, qint64 voucherId)
{
    return db.query(QStringLiteral("SELECT * FROM Tran WHERE VoucherID = ? ORDER BY rowid"), {voucherId});
}

// --- Browsing -----------------------------------------------------------------------------------------

std::optional<qint64> browseVoucher(Database &db, const QStringList &kinds, qint64 shownId, Browse step)
{
    QVariantList p;
    const QString in = kindList(kinds, p);
    QString where = QStringLiteral("TransactionType IN (%1)").arg(in);
    // An id of 0 means no voucher is shown, so no limit applies: First and Next then both find the
    // earliest voucher, Previous and Last the latest.
    if (shownId != 0) {
        const bool before = step == Browse::First || step == Browse::Previous;
        where += before ? QStringLiteral(" AND VoucherID < ?") : QStringLiteral(" AND VoucherID > ?");
        p << shownId;
    }
    // The id limits the candidates, but the date ranks them. With voucher 7 shown, Previous takes
    // the latest by date, number and id among ids below 7, and First the earliest among them. The
    // id comes last in the order to settle ties.
    const bool takeFirst = step == Browse::First || step == Browse::Next;
    const QString order = takeFirst ? QStringLiteral("Date, VchNo, VoucherID") : QStringLiteral("Date DESC, VchNo DESC, VoucherID DESC");
    const QVariant v = db.scalar(QStringLiteral("SELECT VoucherID FROM Voucher WHERE %1 ORDER BY %2 LIMIT 1").arg(where, order), p);
    // Nothing lies on that side of the shown voucher, so the caller gets no id to move to.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace Accounts
