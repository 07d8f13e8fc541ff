#include "CombinedVoucher.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace CombinedVoucher {

std::optional<Kind> kindOfHeader(const QString &header)
{
    if (header == QLatin1String("PAYMENT"))
        return Kind::Payment;
    if (header == QLatin1String("RECEIPT"))
        return Kind::Receipt;
    return std::nullopt;
}

QString headerOf(Kind kind) { return kind == Kind::Payment ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT"); }
QString storedKind(Kind kind) { return kind == Kind::Payment ? QStringLiteral("Payment") : QStringLiteral("Receipt"); }

QStringList storedKinds(Kind kind)
{
    return kind == Kind::Payment ? QStringList{QStringLiteral("Combined Payment"), QStringLiteral("Payment")}
                                 : QStringList{QStringLiteral("Combined Receipt"), QStringLiteral("Receipt")};
}

std::optional<Kind> kindOfStored(const QString &t)
{
    if (t == QLatin1String("Payment") || t == QLatin1String("Combined Payment"))
        return Kind::Payment;
    if (t == QLatin1String("Receipt") || t == QLatin1String("Combined Receipt"))
        return Kind::Receipt;
    return std::nullopt;
}

QString debitCredit(const QString &tranType)
{
    const auto k = kindOfStored(tranType);
    if (!k)
        return QString();
    return *k == Kind::Payment ? QStringLiteral("D") : QStringLiteral("C");
}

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
    const std::optional<Row> r = db.first(
        QStringLiteral("SELECT StudentID, OT1, FirstName, FName, ClassID, ClassName, CategoryID, CategoryName, RouteID, RouteName, "
                       "CasteID, CasteName, SectionID, SectionName, HouseID, HouseName FROM Student WHERE RegnNo = ?"),
        {regnNo});
    if (!r)
        return LookupResult::NotFound;
    if (r->text(QStringLiteral("OT1")) == QLatin1String("Discontinued"))
        return LookupResult::Discontinued;
    if (line) {
        StudentLine &l = *line;
        l.studentId = r->id(QStringLiteral("StudentID"));
        l.regnNo = regnNo;
        l.name = r->text(QStringLiteral("FirstName"));
        l.father = r->text(QStringLiteral("FName"));
        l.className = r->text(QStringLiteral("ClassName"));
        l.categoryName = r->text(QStringLiteral("CategoryName"));
        l.classId = r->id(QStringLiteral("ClassID"));
        l.categoryId = r->id(QStringLiteral("CategoryID"));
        l.routeId = r->id(QStringLiteral("RouteID"));
        l.routeName = r->text(QStringLiteral("RouteName"));
        l.casteId = r->id(QStringLiteral("CasteID"));
        l.casteName = r->text(QStringLiteral("CasteName"));
        l.sectionId = r->id(QStringLiteral("SectionID"));
        l.sectionName = r->text(QStringLiteral("SectionName"));
        l.houseId = r->id(QStringLiteral("HouseID"));
        l.houseName = r->text(QStringLiteral("HouseName"));
    }
    return LookupResult::Found;
}

// --- Amounts ------------------------------------------------------------------------------------

static QString leadingNumberText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]*\\.?[0-9]*)"));
    const QString m = number.match(text).captured(1);
    // A lone point (or nothing) is no number.
    for (QChar c : m)
        if (c.isDigit())
            return m;
    return QString();
}

double leadingNumber(const QString &text)
{
    const QString m = leadingNumberText(text);
    return m.isEmpty() ? 0.0 : m.toDouble();
}

std::optional<qint64> parseAmount(const QString &typed)
{
    const QString m = leadingNumberText(typed);
    if (m.isEmpty())
        return std::nullopt;
    // Work on the digits themselves: 0.125 is an exact half, whatever its binary value.
    const int point = m.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? m : m.left(point);
    const QString frac = point < 0 ? QString() : m.mid(point + 1);
    if (whole.size() > 13)
        return std::nullopt;   // beyond any amount a school books
    qint64 paise = whole.toLongLong() * 100 + frac.left(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    const QString rest = frac.mid(2);
    if (!rest.isEmpty()) {
        const QString half = QStringLiteral("5").leftJustified(rest.size(), QLatin1Char('0'));
        const int cmp = QString::compare(rest, half);
        if (cmp > 0 || (cmp == 0 && paise % 2 == 1))
            ++paise;
    }
    return paise;
}

QString plainNumber(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

QString plainAmount(qint64 paise)
{
    const bool negative = paise < 0;
    const quint64 a = negative ? quint64(-paise) : quint64(paise);
    QString s = QString::number(a / 100);
    const quint64 p = a % 100;
    if (p) {
        s += QLatin1Char('.') + QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
        if (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    return negative ? QLatin1Char('-') + s : s;
}

QString lineRefusal(const StudentLine &line, const QString &typedAmount)
{
    if (line.studentId == 0)
        return QStringLiteral("Student is not Valid");
    if (!parseAmount(typedAmount))
        return QStringLiteral("Amount is not Valid");
    return QString();
}

// --- Numbering ----------------------------------------------------------------------------------

QString numberingSetting(Database &db, Kind kind)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT Payment, Receipt FROM VoucherNumbering1"));
    if (!r)
        return QString();
    return r->text(kind == Kind::Payment ? QStringLiteral("Payment") : QStringLiteral("Receipt"));
}

qint64 proposeNumber(Database &db, Kind kind)
{
    const QStringList k = storedKinds(kind);
    const QVariant a = db.scalar(QStringLiteral("SELECT MAX(VchNo) FROM Voucher WHERE TransactionType IN (?, ?)"), {k[0], k[1]});
    if (a.isNull())
        return 1;
    return std::llround(a.toDouble()) + 1;
}

bool numberTaken(Database &db, Kind kind, double vchNo)
{
    const QStringList k = storedKinds(kind);
    return db.hasRows(QStringLiteral("SELECT VoucherID FROM Voucher WHERE TransactionType IN (?, ?) AND VchNo = ?"),
                      {k[0], k[1], vchNo});
}

// --- Financial year -----------------------------------------------------------------------------

QString financialYearRefusal(Database &db, const QDate &date)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT StartDate, EndDate FROM FinancialYear"));
    if (!r)
        throw DbError(3021, QStringLiteral("No current record."));
    const QDate start = dateFrom(r->value(QStringLiteral("StartDate")));
    const QDate end = dateFrom(r->value(QStringLiteral("EndDate")));
    if (!start.isValid() || !end.isValid())
        throw DbError(94, QStringLiteral("Invalid use of Null"));
    if (date.isValid() && date >= start && date <= end)
        return QString();
    return QStringLiteral("The selected Date does not fall within current Financial Year Limits.\rDate must be within ") +
           start.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" and ") + end.toString(QStringLiteral("dd-MM-yyyy"));
}

// --- Browsing -----------------------------------------------------------------------------------

std::optional<qint64> browse(Database &db, Step step, Kind windowKind, qint64 shownId, const QString &shownTranType)
{
    const bool takeFirst = step == Step::First || step == Step::Next;
    const QString order = takeFirst ? QStringLiteral(" ORDER BY Date, VchNo, VoucherID")
                                    : QStringLiteral(" ORDER BY Date DESC, VchNo DESC, VoucherID DESC");
    QVariant v;
    if (shownId != 0) {
        const QString cmp = (step == Step::First || step == Step::Previous) ? QStringLiteral("<") : QStringLiteral(">");
        v = db.scalar(QStringLiteral("SELECT VoucherID FROM Voucher WHERE VoucherID %1 ? AND TransactionType = ?").arg(cmp) + order +
                          QStringLiteral(" LIMIT 1"),
                      {shownId, shownTranType});
    } else {
        v = db.scalar(QStringLiteral("SELECT VoucherID FROM Voucher WHERE TransactionType = ?") + order + QStringLiteral(" LIMIT 1"),
                      {storedKind(windowKind)});
    }
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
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
    v.vchNo = h->amount(QStringLiteral("VchNo"));
    v.date = dateFrom(h->value(QStringLiteral("Date")));
    v.longNarration = h->text(QStringLiteral("LongNarration"));
    for (const Row &r : db.query(QStringLiteral("SELECT StudentID, RegnNo, Student1, Student2, Student3, ShortNarration, Amount, "
                                                "Student4, RouteID, RouteName, CategoryID, CategoryName, ClassID, ClassName, "
                                                "SectionID, SectionName, CasteID, CasteName, HouseID, HouseName "
                                                "FROM Tran WHERE VoucherID = ? ORDER BY rowid"),
                                 {id})) {
        StudentLine l;
        l.studentId = r.id(QStringLiteral("StudentID"));
        l.regnNo = r.text(QStringLiteral("RegnNo"));
        l.name = r.text(QStringLiteral("Student1"));
        l.father = r.text(QStringLiteral("Student2"));
        l.className = r.text(QStringLiteral("Student3"));
        l.remarks = r.text(QStringLiteral("ShortNarration"));
        l.amountPaise = parseAmount(QString::number(r.amount(QStringLiteral("Amount")), 'f', 6)).value_or(0);
        l.categoryName = r.text(QStringLiteral("Student4"));
        l.routeId = r.id(QStringLiteral("RouteID"));
        l.routeName = r.text(QStringLiteral("RouteName"));
        l.categoryId = r.id(QStringLiteral("CategoryID"));
        l.classId = r.id(QStringLiteral("ClassID"));
        l.sectionId = r.id(QStringLiteral("SectionID"));
        l.sectionName = r.text(QStringLiteral("SectionName"));
        l.casteId = r.id(QStringLiteral("CasteID"));
        l.casteName = r.text(QStringLiteral("CasteName"));
        l.houseId = r.id(QStringLiteral("HouseID"));
        l.houseName = r.text(QStringLiteral("HouseName"));
        // The category name of the line is kept once (Student4 and CategoryName carry the same).
        if (l.categoryName.isEmpty())
            l.categoryName = r.text(QStringLiteral("CategoryName"));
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
    const std::optional<Row> r = db.first(QStringLiteral("SELECT LongNarration FROM Voucher WHERE LongNarration <> '' AND "
                                                         "TransactionType IN (?, ?) ORDER BY VoucherID DESC LIMIT 1"),
                                          {k[0], k[1]});
    if (!r)
        return std::nullopt;
    return r->text(QStringLiteral("LongNarration"));
}

// --- Saving -------------------------------------------------------------------------------------

static double amountOf(qint64 paise) { return double(paise) / 100.0; }

static void writeLines(Database &db, qint64 id, const Voucher &v)
{
    const QString dc = debitCredit(v.tranType);
    for (const StudentLine &l : v.lines) {
        Recordset rs(db, QStringLiteral("Tran"));
        rs.addNew();
        rs.set(QStringLiteral("VoucherID"), id);
        rs.set(QStringLiteral("Date"), dateValue(v.date));
        rs.set(QStringLiteral("VchNo"), v.vchNo);
        rs.set(QStringLiteral("TranType"), v.tranType);
        rs.set(QStringLiteral("AccountID"), l.studentId);
        if (!dc.isEmpty())
            rs.set(QStringLiteral("DC"), dc);
        rs.set(QStringLiteral("StudentID"), l.studentId);
        rs.set(QStringLiteral("RegnNo"), l.regnNo);
        rs.set(QStringLiteral("Student1"), l.name);
        rs.set(QStringLiteral("Student2"), l.father);
        rs.set(QStringLiteral("Student3"), l.className);
        rs.set(QStringLiteral("ShortNarration"), l.remarks);
        rs.set(QStringLiteral("Amount"), amountOf(l.amountPaise));
        rs.set(QStringLiteral("Student4"), l.categoryName);
        rs.set(QStringLiteral("RouteID"), l.routeId);
        rs.set(QStringLiteral("RouteName"), l.routeName);
        rs.set(QStringLiteral("CategoryID"), l.categoryId);
        rs.set(QStringLiteral("CategoryName"), l.categoryName);
        rs.set(QStringLiteral("ClassID"), l.classId);
        rs.set(QStringLiteral("ClassName"), l.className);
        rs.set(QStringLiteral("SectionID"), l.sectionId);
        rs.set(QStringLiteral("SectionName"), l.sectionName);
        rs.set(QStringLiteral("CasteID"), l.casteId);
        rs.set(QStringLiteral("CasteName"), l.casteName);
        rs.set(QStringLiteral("HouseID"), l.houseId);
        rs.set(QStringLiteral("HouseName"), l.houseName);
        rs.update();
    }
}

static void writeHeader(Recordset &rs, qint64 id, const Voucher &v)
{
    rs.set(QStringLiteral("VoucherID"), id);
    rs.set(QStringLiteral("TransactionType"), v.tranType);
    rs.set(QStringLiteral("VchNo"), v.vchNo);
    rs.set(QStringLiteral("Date"), dateValue(v.date));
    rs.set(QStringLiteral("LongNarration"), v.longNarration);
    rs.set(QStringLiteral("TotalAmount"), amountOf(v.totalPaise()));
}

qint64 save(Database &db, const Voucher &v)
{
    if (v.lines.isEmpty())
        throw std::invalid_argument("No Entry to Save");
    if (!v.date.isValid())
        throw DbError(13, QStringLiteral("Type mismatch"));
    Transaction tx(db);
    qint64 id = v.id;
    if (id == 0) {
        id = db.nextKey(QStringLiteral("Voucher"), QStringLiteral("VoucherID"));
        Recordset rs(db, QStringLiteral("Voucher"));
        rs.addNew();
        writeHeader(rs, id, v);
        rs.update();
    } else {
        Recordset rs(db, QStringLiteral("Voucher"));
        rs.edit(QStringLiteral("VoucherID = ?"), {id});
        writeHeader(rs, id, v);
        if (rs.update() == 0)
            throw DbError(3021, QStringLiteral("No current record."));
        db.exec(QStringLiteral("DELETE FROM Tran WHERE VoucherID = ?"), {id});
    }
    writeLines(db, id, v);
    tx.commit();
    return id;
}

void remove(Database &db, qint64 id)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM Tran WHERE VoucherID = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {id});
    tx.commit();
}

} // namespace CombinedVoucher
