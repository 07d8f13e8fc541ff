/*
 * Moves payment and receipt vouchers between the Voucher value a window edits and the rows of the
 * Voucher and Tran tables, and holds the checks made on the way. A line gets its student from
 * lookupStudent and is checked by lineRefusal; rowsOf then lays the whole voucher out as columns,
 * which save passes to the Accounts writer, and load reads them back. Keys, transactions and
 * browsing order belong to Accounts, so this layer opens no transaction of its own. Amounts stay
 * whole paise in memory and become decimal values only at the database edge.
 */
#include "CombinedVoucher.h"
#include "AccountRules.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace CombinedVoucher {

QString headerOf(Kind kind) { return kind == Kind::Payment ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT"); }
QString storedKind(Kind kind) { return kind == Kind::Payment ? QStringLiteral("Payment") : QStringLiteral("Receipt"); }

QStringList storedKinds(Kind kind) { return kind == Kind::Payment ? Accounts::paymentKinds() : Accounts::receiptKinds(); }

// The match is exact, so a differently spelled kind yields nothing; save then leaves automatic
// numbering off, because no number series is known for it.
std::optional<Kind> kindOfStored(const QString &t)
{
    if (Accounts::paymentKinds().contains(t))
        return Kind::Payment;
    if (Accounts::receiptKinds().contains(t))
        return Kind::Receipt;
    return std::nullopt;
}

QString debitCredit(const QString &tranType) { return Accounts::debitCreditOf(tranType); }

// Adds integers, so the total stored in the header cannot drift from its lines by rounding; a
// voucher without lines gives 0.
qint64 Voucher::totalPaise() const
{
    qint64 t = 0;
    for (const StudentLine &l : lines)
        t += l.amountPaise;
    return t;
}

// --- Students -----------------------------------------------------------------------------------

LookupResult lookupStudent(Database &db, const QString &regnNo, StudentLine *line)
{
    const std::optional<Accounts::StudentCopy> st = StudentSummary::byRegnNo(db, regnNo);
    if (!st)
        return LookupResult::NotFound;
    // Leaves before `line` is touched, so a failed lookup keeps whatever student the line held.
    if (st->discontinued())
        return LookupResult::Discontinued;
    if (line) {
        // A reference into the caller's line: only the student part is replaced, while remark and
        // amount stay.
        StudentSummary &kept = line->student;
        kept = *st;
        // The line carries the admission number as typed, not as the student row returned it.
        kept.regnNo = regnNo;
        // What a Tran row does not store, the line does not keep either.
        kept.lastName.clear();
        kept.rollNo.clear();
        kept.rollNoNull = true;
        kept.status.clear();
        kept.photo.clear();
    }
    return LookupResult::Found;
}

// --- Amounts ------------------------------------------------------------------------------------

std::optional<qint64> parseAmount(const QString &typed)
{
    // Zero passes, so a line of amount 0 can be added. load also reads stored amounts through
    // here.
    const std::optional<qint64> paise = Numbers::leadingPaise(typed);
    if (!paise || *paise < 0)
        return std::nullopt;   // no number, or none a line can hold
    return paise;
}

QString plainAmount(qint64 paise)
{
    // The sign is set aside first, so that the division and remainder work on a plain magnitude;
    // it goes back in front at the end.
    const bool negative = paise < 0;
    const quint64 a = negative ? quint64(-paise) : quint64(paise);
    QString s = QString::number(a / 100);
    const quint64 p = a % 100;
    if (p) {
        // Padding to two digits keeps 1205 as "12.05"; without it the text would read "12.5",
        // which is 1250 paise.
        s += QLatin1Char('.') + QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
        // At most one zero can go, since p is not 0 here: 1250 gives "12.50", then "12.5".
        if (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    return negative ? QLatin1Char('-') + s : s;
}

// The student is checked before the amount, so with both wrong the user is sent back to "RegnNo".
// The amount is judged from the typed text; line.amountPaise is not looked at.
std::optional<Refusal> lineRefusal(const StudentLine &line, const QString &typedAmount)
{
    if (line.student.studentId == 0)
        return Refusal{QStringLiteral("Student is not Valid"), QStringLiteral("RegnNo"), Refusal::Title::Program};
    if (!parseAmount(typedAmount))
        return Refusal{QStringLiteral("Amount is not Valid"), QStringLiteral("Amount"), Refusal::Title::Program};
    return std::nullopt;
}

// --- Numbering ----------------------------------------------------------------------------------

QString numberingSetting(Database &db, Kind kind)
{
    return Accounts::numberingText(db, kind == Kind::Payment ? QStringLiteral("Payment") : QStringLiteral("Receipt"));
}

// Combined and plain vouchers of a kind share one number series. The result reserves nothing:
// another save may take the number first, which is why save can check again.
qint64 proposeNumber(Database &db, Kind kind) { return Accounts::nextVchNoOfKinds(db, storedKinds(kind)); }

bool numberTaken(Database &db, Kind kind, qint64 vchNo) { return Accounts::vchNoUsedOfKinds(db, storedKinds(kind), vchNo); }

// --- Financial year -----------------------------------------------------------------------------

std::optional<Refusal> financialYearRefusal(Database &db, const QDate &date)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT StartDate, EndDate FROM FinancialYear"));
    // Missing or unreadable limits are thrown as database errors rather than returned as a
    // refusal, because no other date the user picks would help.
    if (!r)
        throw DbError(3021, QStringLiteral("No current record."));
    const QDate start = dateFrom(r->value(QStringLiteral("StartDate")));
    const QDate end = dateFrom(r->value(QStringLiteral("EndDate")));
    if (!start.isValid() || !end.isValid())
        throw DbError(94, QStringLiteral("Invalid use of Null"));
    // An invalid date fails this test too and gets the same refusal as one outside the limits.
    if (date.isValid() && date >= start && date <= end)
        return std::nullopt;
    return Refusal{QStringLiteral("The selected Date does not fall within current Financial Year Limits.\rDate must be within ") +
                       start.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" and ") + end.toString(QStringLiteral("dd-MM-yyyy")),
                   QStringLiteral("Date"), Refusal::Title::Program};
}

// --- Browsing -----------------------------------------------------------------------------------

std::optional<qint64> browse(Database &db, Step step, Kind windowKind, qint64 shownId, const QString &shownTranType)
{
    // From a shown voucher the candidates are of its own stored kind; otherwise of the kind new
    // vouchers of the window are stored with.
    const QStringList kinds{shownId != 0 ? shownTranType : storedKind(windowKind)};
    // The cast goes by position, so Step and Accounts::Browse must list their values in the same
    // order; reordering one alone would make the buttons browse wrongly without a compile error.
    return Accounts::browseVoucher(db, kinds, shownId, Accounts::Browse(int(step)));
}

std::optional<Voucher> load(Database &db, qint64 id)
{
    const std::optional<Row> h = db.first(
        QStringLiteral("SELECT VoucherID, TransactionType, VchNo, Date, LongNarration FROM Voucher WHERE VoucherID = ?"), {id});
    if (!h)
        return std::nullopt;
    Voucher v;
    v.id = id;
    v.tranType = h->text(QStringLiteral("TransactionType"));
    v.vchNo = Accounts::storedVchNo(h->value(QStringLiteral("VchNo")));
    v.date = dateFrom(h->value(QStringLiteral("Date")));
    v.longNarration = h->text(QStringLiteral("LongNarration"));
    // Ordering by rowid gives the lines back in the order they were written.
    for (const Row &r : db.query(QStringLiteral("SELECT StudentID, RegnNo, Student1, Student2, Student3, ShortNarration, Amount, "
                                                "Student4, RouteID, RouteName, CategoryID, CategoryName, ClassID, ClassName, "
                                                "SectionID, SectionName, CasteID, CasteName, HouseID, HouseName "
                                                "FROM Tran WHERE VoucherID = ? ORDER BY rowid"),
                                 {id})) {
        StudentLine l;
        StudentSummary &st = l.student;
        st.studentId = r.id(QStringLiteral("StudentID"));
        st.regnNo = r.text(QStringLiteral("RegnNo"));
        st.firstName = r.text(QStringLiteral("Student1"));
        st.fatherName = r.text(QStringLiteral("Student2"));
        st.className = r.text(QStringLiteral("Student3"));
        l.remarks = r.text(QStringLiteral("ShortNarration"));
        // The stored decimal goes through text with six places, so it is rounded to paise and not
        // cut: 0.29 * 100 is 28.999999999999996 in a double, while "0.290000" parses to 29. An
        // amount parseAmount rejects loads as 0.
        l.amountPaise = parseAmount(QString::number(r.amount(QStringLiteral("Amount")), 'f', 6)).value_or(0);
        st.categoryName = r.text(QStringLiteral("Student4"));
        st.routeId = r.id(QStringLiteral("RouteID"));
        st.routeName = r.text(QStringLiteral("RouteName"));
        st.categoryId = r.id(QStringLiteral("CategoryID"));
        st.classId = r.id(QStringLiteral("ClassID"));
        st.sectionId = r.id(QStringLiteral("SectionID"));
        st.sectionName = r.text(QStringLiteral("SectionName"));
        st.casteId = r.id(QStringLiteral("CasteID"));
        st.casteName = r.text(QStringLiteral("CasteName"));
        st.houseId = r.id(QStringLiteral("HouseID"));
        st.houseName = r.text(QStringLiteral("HouseName"));
        // The category name of the line is kept once (Student4 and CategoryName carry the same).
        if (st.categoryName.isEmpty())
            st.categoryName = r.text(QStringLiteral("CategoryName"));
        v.lines.push_back(l);
    }
    return v;
}

// --- Narration ----------------------------------------------------------------------------------

std::optional<QString> lastNarration(Database &db, Kind kind)
{
    const std::optional<Row> o = db.first(QStringLiteral("SELECT BillFooter3 FROM Options"));
    if (!o || o->text(QStringLiteral("BillFooter3")) != QLatin1String("Show Last Voucher Narration"))
        return std::nullopt;
    const QStringList k = storedKinds(kind);
    // The comparison with '' drops Null narrations as well, since SQL does not count Null <> '' as
    // true. The two placeholders rely on storedKinds returning two kinds.
    const std::optional<Row> r = db.first(QStringLiteral("SELECT LongNarration FROM Voucher WHERE LongNarration <> '' AND "
                                                         "TransactionType IN (?, ?) ORDER BY VoucherID DESC LIMIT 1"),
                                          {k[0], k[1]});
    if (!r)
        return std::nullopt;
    return r->text(QStringLiteral("LongNarration"));
}

// --- Saving -------------------------------------------------------------------------------------

static double amountOf(qint64 paise) { return double(paise) / 100.0; }

// Lays out a voucher for both new and repeated saves. VoucherID is left out because the writer
// adds it to every row. Date, number and kind are repeated on each line, so they must come from
// the same Voucher as the header.
static Accounts::VoucherRows rowsOf(const Voucher &v)
{
    Accounts::VoucherRows rows;
    // On a repeated save only the columns named here change in the stored header; adding one makes
    // every such save overwrite it.
    rows.header = {{QStringLiteral("TransactionType"), v.tranType},
                   {QStringLiteral("VchNo"), v.vchNo},
                   {QStringLiteral("Date"), dateValue(v.date)},
                   {QStringLiteral("LongNarration"), v.longNarration},
                   {QStringLiteral("TotalAmount"), amountOf(v.totalPaise())}};
    const QString dc = debitCredit(v.tranType);
    for (const StudentLine &l : v.lines) {
        const StudentSummary &st = l.student;
        Accounts::Fields f{{QStringLiteral("Date"), dateValue(v.date)},
                           {QStringLiteral("VchNo"), v.vchNo},
                           {QStringLiteral("TranType"), v.tranType},
                           {QStringLiteral("AccountID"), st.studentId}};
        // For a kind that is neither payment nor receipt the column is not named at all, instead
        // of being written as an empty text.
        if (!dc.isEmpty())
            f.push_back({QStringLiteral("DC"), dc});
        // Class and category names each go into two columns. load takes the class from Student3
        // and the category from Student4 first, so both copies must be written from the same
        // value.
        f += {{QStringLiteral("StudentID"), st.studentId},
              {QStringLiteral("RegnNo"), st.regnNo},
              {QStringLiteral("Student1"), st.firstName},
              {QStringLiteral("Student2"), st.fatherName},
              {QStringLiteral("Student3"), st.className},
              {QStringLiteral("ShortNarration"), l.remarks},
              {QStringLiteral("Amount"), amountOf(l.amountPaise)},
              {QStringLiteral("Student4"), st.categoryName},
              {QStringLiteral("RouteID"), st.routeId},
              {QStringLiteral("RouteName"), st.routeName},
              {QStringLiteral("CategoryID"), st.categoryId},
              {QStringLiteral("CategoryName"), st.categoryName},
              {QStringLiteral("ClassID"), st.classId},
              {QStringLiteral("ClassName"), st.className},
              {QStringLiteral("SectionID"), st.sectionId},
              {QStringLiteral("SectionName"), st.sectionName},
              {QStringLiteral("CasteID"), st.casteId},
              {QStringLiteral("CasteName"), st.casteName},
              {QStringLiteral("HouseID"), st.houseId},
              {QStringLiteral("HouseName"), st.houseName}};
        rows.accountLines.push_back(f);
    }
    return rows;
}

Saved save(Database &db, const Voucher &v, bool autoNumber)
{
    // Both checks run before any database call, so a rejected voucher takes no key and no number.
    if (v.lines.isEmpty())
        throw std::invalid_argument("No Entry to Save");
    if (!v.date.isValid())
        throw DbError(13, QStringLiteral("Type mismatch"));
    // Starts with the caller's key and number; for a new voucher the steps below replace what was
    // assigned while saving.
    Saved saved{v.id, v.vchNo};
    if (v.id == 0) {
        Accounts::VoucherRows rows = rowsOf(v);
        const auto kind = kindOfStored(v.tranType);
        if (autoNumber && kind) {
            // Runs inside the writer's transaction, after the key is taken and before the rows are
            // written. `saved` is captured by reference, which holds because saveNewVoucher calls
            // this before save returns.
            rows.atSave = [&saved, kind = *kind](Database &d, Accounts::VoucherRows &r) {
                // A free number the caller supplied is kept. If 12 was proposed but a voucher
                // stored meanwhile took it as the largest, 13 goes into the header, every line and
                // the returned value.
                if (saved.vchNo == 0 || numberTaken(d, kind, saved.vchNo)) {
                    saved.vchNo = proposeNumber(d, kind);
                    Accounts::setEverywhere(r, QStringLiteral("VchNo"), saved.vchNo);
                }
            };
        }
        saved.id = Accounts::saveNewVoucher(db, rows);
        return saved;
    }
    // A voucher that already has a key keeps its number, whatever `autoNumber` says.
    Accounts::saveVoucherAgain(db, v.id, rowsOf(v), Accounts::HeaderWrite::EditInPlace);
    return saved;
}

// The count of removed rows is dropped, so deleting a voucher that is already gone passes
// silently.
void remove(Database &db, qint64 id) { Accounts::deleteVoucher(db, id); }

} // namespace CombinedVoucher
