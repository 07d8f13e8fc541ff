/*
 * Reads, checks and writes rows of the Student table, and finds the key a browse button moves to.
 * One column list sets the order of the SQL parameters, and the same small column tests decide how
 * a value is converted on the way in and on the way back. A save runs the checks, opens a
 * transaction, looks up the admission number again, writes and commits; a refusal or error leaves
 * before the commit. A delete looks for receipts and vouchers inside its transaction in the same
 * way.
 */
#include "StudentRegister.h"
#include "TypedDate.h"

#include <QRegularExpression>

namespace Students {

namespace {
const QString kDateInvalid = QStringLiteral("Date not valid!!!");

bool isIdColumn(const QString &c)
{
    static const QStringList ids{QStringLiteral("StudentID"), QStringLiteral("CasteID"), QStringLiteral("HouseID"),
                                 QStringLiteral("SectionID"), QStringLiteral("CategoryID"), QStringLiteral("RouteID"),
                                 QStringLiteral("ClassID")};
    return ids.contains(c);
}
bool isFlagColumn(const QString &c)
{
    static const QStringList flags{QStringLiteral("ReportC"), QStringLiteral("CC"), QStringLiteral("TC"),
                                   QStringLiteral("DOBCertificate")};
    return flags.contains(c);
}
bool isDateColumn(const QString &c) { return c == QLatin1String("DOB") || c == QLatin1String("DOR"); }

// Gives an empty string when there is no valid date, so a missing date reads as blank. Capital MM
// is the month in Qt's formats; small mm would be minutes.
QString dmy(const QVariant &stored)
{
    const QDate d = dateFrom(stored);
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}
} // namespace

// The order here is the order of the SQL parameters: columnsFor() and toColumns() both walk this
// list. The literal is split at single spaces, so the space that ends a piece matters; without it
// SectionName and CategoryID would join into one name.
const QStringList &writtenColumns()
{
    static const QStringList cols = QStringLiteral(
        "FormNo RegnNo RollNo StudentID FirstName Sex DOB CasteID CasteName HouseID HouseName SectionID SectionName "
        "CategoryID CategoryName RouteID RouteName ClassID ClassName Address1 Address2 City1 Phone1 Email DOR ReportC "
        "CC TC DOBCertificate Remarks1 FName FQualification FOccupation FMobile MName MQualification MOccupation "
        "MMobile SName Remarks2 LastExam Year Status Marks Board Photo OT1 OT2 OT3 OT4 OT5 ON1 OT6 OT7")
                                        .split(QLatin1Char(' '));
    return cols;
}

bool isTypedTextColumn(const QString &c)
{
    return !isIdColumn(c) && !isFlagColumn(c) && !isDateColumn(c) && c != QLatin1String("ON1") &&
           c != QLatin1String("Sex");
}

bool admissionNumberInUse(Database &db, const QString &regnNo, qint64 ownId)
{
    return db.hasRows(QStringLiteral("SELECT StudentID FROM Student WHERE RegnNo = ? AND StudentID <> ?"), {regnNo, ownId});
}

// Stops at the first failure. A required column missing from the entry reads as empty text or 0,
// so it is refused just like a control left blank.
std::optional<Refusal> checkStudent(Database &db, const StudentEntry &e, qint64 ownId)
{
    if (e.text(QStringLiteral("FirstName")).isEmpty())
        return Refusal{QStringLiteral("Fill up Student Name"), QStringLiteral("FirstName")};
    if (e.text(QStringLiteral("RegnNo")).isEmpty())
        return Refusal{QStringLiteral("Fill up Admission No."), QStringLiteral("RegnNo")};
    if (e[QStringLiteral("ClassID")].toLongLong() == 0)
        return Refusal{QStringLiteral("Select Class"), QStringLiteral("ClassID")};
    if (e[QStringLiteral("SectionID")].toLongLong() == 0)
        return Refusal{QStringLiteral("Select Section"), QStringLiteral("SectionID")};
    if (e[QStringLiteral("CategoryID")].toLongLong() == 0)
        return Refusal{QStringLiteral("Select Category"), QStringLiteral("CategoryID")};
    if (admissionNumberInUse(db, e.text(QStringLiteral("RegnNo")), ownId))
        return Refusal{QStringLiteral("Regn No. Already exists"), QStringLiteral("RegnNo"), Refusal::Title::Program};
    // Both dates may be left out: blanks pass here, and toColumns() trims in the same way and
    // stores Null. Other text must parse, because toColumns() throws on a date it cannot read.
    const QString dob = e.text(QStringLiteral("DOB")).trimmed();
    if (!dob.isEmpty() && !parseTypedDate(dob).isValid())
        return Refusal{kDateInvalid, QStringLiteral("DOB"), Refusal::Title::Program};
    const QString doa = e.text(QStringLiteral("DOR")).trimmed();
    if (!doa.isEmpty() && !parseTypedDate(doa).isValid())
        return Refusal{kDateInvalid, QStringLiteral("DOR"), Refusal::Title::Program};
    return std::nullopt;
}

// Yields its values in the order of writtenColumns(). It has to leave out exactly what
// columnsFor() leaves out, since values are bound by position and one extra would shift those
// after it.
QVariantList toColumns(const StudentEntry &e, bool includeSex)
{
    QVariantList out;
    for (const QString &c : writtenColumns()) {
        if (c == QLatin1String("Sex") && !includeSex)
            continue;
        const QVariant v = e[c];
        if (isIdColumn(c)) {
            out << QVariant(v.toLongLong());
        } else if (isFlagColumn(c)) {
            // An exact 1 counts as set; 2, empty text or a missing key is stored as 0.
            out << QVariant(v.toInt() == 1 ? 1 : 0);
        } else if (isDateColumn(c)) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty()) {
                out << QVariant(QMetaType::fromType<QString>());
            } else {
                const QDate d = parseTypedDate(t);
                if (!d.isValid())
                    throw DbError(13, QStringLiteral("Type mismatch"));
                out << dateValue(d);
            }
        } else if (c == QLatin1String("ON1")) {
            out << QVariant(leadingNumber(v.toString()));
        } else if (c == QLatin1String("OT1")) {
            const QString s = v.toString();
            // A blank OT1 is stored as Active, so reading the row back gives Active where the
            // entry had nothing.
            out << QVariant(s.isEmpty() ? QStringLiteral("Active") : s);
        } else {
            out << QVariant(v.toString());
        }
    }
    return out;
}

static QStringList columnsFor(bool includeSex)
{
    QStringList cols = writtenColumns();
    if (!includeSex)
        cols.removeAll(QStringLiteral("Sex"));
    return cols;
}

// The checks run before the transaction opens, so an ordinary refusal does not hold up other
// writers. The id is returned after the commit and so belongs to a stored row.
qint64 addStudent(Database &db, const StudentEntry &entry)
{
    if (auto r = checkStudent(db, entry, 0))
        throw Refused(*r);
    StudentEntry e = entry;
    const bool sex = !e.text(QStringLiteral("Sex")).isEmpty();
    Transaction tx(db);
    // Checked again under the write lock, so two offices cannot give one number twice.
    if (admissionNumberInUse(db, e.text(QStringLiteral("RegnNo")), 0))
        throw Refused(Refusal{QStringLiteral("Regn No. Already exists"), QStringLiteral("RegnNo"), Refusal::Title::Program});
    const qint64 id = db.nextKey(QStringLiteral("Student"), QStringLiteral("StudentID"));
    e.set(QStringLiteral("StudentID"), id);
    const QStringList cols = columnsFor(sex);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO Student (%1) VALUES (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            toColumns(e, sex));
    tx.commit();
    return id;
}

// Rewrites the row from the entry, so a key missing from it does not keep the stored value but
// replaces it with a blank, 0 or the column's default. Sex is the exception: when empty it is left
// out of the statement.
void updateStudent(Database &db, qint64 studentId, const StudentEntry &entry)
{
    if (auto r = checkStudent(db, entry, studentId))
        throw Refused(*r);
    StudentEntry e = entry;
    e.set(QStringLiteral("StudentID"), studentId);
    const bool sex = !e.text(QStringLiteral("Sex")).isEmpty();
    const QStringList cols = columnsFor(sex);
    QStringList sets;
    for (const QString &c : cols)
        sets << c + QStringLiteral(" = ?");
    QVariantList params = toColumns(e, sex);
    // The last placeholder is the one in the WHERE clause, so the key has to follow the column
    // values.
    params << studentId;
    Transaction tx(db);
    if (admissionNumberInUse(db, e.text(QStringLiteral("RegnNo")), studentId))
        throw Refused(Refusal{QStringLiteral("Regn No. Already exists"), QStringLiteral("RegnNo"), Refusal::Title::Program});
    const qint64 n = db.exec(QStringLiteral("UPDATE Student SET %1 WHERE StudentID = ?").arg(sets.join(QStringLiteral(", "))), params);
    // No row matched, so the student is gone; throwing here leaves before the name is copied and
    // before the commit.
    if (n == 0)
        throw DbError(3021, QStringLiteral("No current record."));
    const QString name = e.text(QStringLiteral("FirstName"));
    // These tables hold their own copy of the name. A table name cannot be bound as a parameter,
    // so it is put into the text from this fixed list, in quotes because Transaction is an SQL
    // keyword.
    for (const char *table : {"FeesVoucher", "FeesTransaction", "Voucher", "Transaction", "Tran"})
        db.exec(QStringLiteral("UPDATE \"%1\" SET FirstName = ? WHERE StudentID = ?").arg(QLatin1String(table)), {name, studentId});
    tx.commit();
}

std::optional<Row> studentRow(Database &db, qint64 studentId)
{
    return db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {studentId});
}

// The way back from toColumns(). A Null id becomes 0, which checkStudent() refuses for class,
// section and category, so a row with such a gap must be completed before it can be saved again.
StudentEntry entryFromRow(const Row &r)
{
    StudentEntry e;
    for (const QString &c : writtenColumns()) {
        const QVariant v = r.value(c);
        if (isIdColumn(c))
            e.set(c, v.isNull() ? qint64(0) : v.toLongLong());
        else if (isFlagColumn(c))
            e.set(c, v.toInt() == 1 ? 1 : 0);
        else if (isDateColumn(c))
            e.set(c, dmy(v));
        else if (c == QLatin1String("ON1"))
            e.set(c, v.isNull() ? QString() : plainNumber(v.toDouble()));
        else
            e.set(c, v.isNull() ? QString() : v.toString());
    }
    return e;
}

// Looks in receipts, then material issues, then payment and receipt vouchers, and reports one row
// from the first that matches. No order is asked for, so with several rows the database decides
// which one is named.
std::optional<Refusal> deleteRefusal(Database &db, qint64 studentId)
{
    const QString cr = QStringLiteral("\r");
    const auto refusal = [](const QString &message) { return Refusal{message, QString(), Refusal::Title::Program}; };
    if (auto r = db.first(QStringLiteral("SELECT ReceiptNo, Date FROM FeesTransaction WHERE StudentID = ?"), {studentId}))
        return refusal(QStringLiteral("Fees Receipt Entries exists against this student.") + cr + QStringLiteral("Receipt No. = ") +
                      r->text(QStringLiteral("ReceiptNo")) + QStringLiteral(" Dated: ") + dmy(r->value(QStringLiteral("Date"))) + cr + cr +
                      QStringLiteral("Student can not be deleted, You need to delete Fees entries and try again"));
    if (auto r = db.first(QStringLiteral("SELECT VchNo, Date FROM \"Transaction\" WHERE TransactionType = 'Material' AND StudentID = ?"),
                          {studentId}))
        return refusal(QStringLiteral("Material Issue Entries exists against this student.") + cr + QStringLiteral("Entry No. = ") +
                      r->text(QStringLiteral("VchNo")) + QStringLiteral(" Dated: ") + dmy(r->value(QStringLiteral("Date"))) + cr + cr +
                      QStringLiteral("Student can not be deleted, You need to delete these entries and try again"));
    if (auto r = db.first(QStringLiteral("SELECT VchNo, Date FROM Voucher WHERE TransactionType IN "
                                         "('Payment','Combined Payment','Receipt','Combined Receipt') AND StudentID = ?"),
                          {studentId}))
        return refusal(QStringLiteral("Payment / Receipt Entries exists against this student.") + cr + QStringLiteral("Entry No. = ") +
                      r->text(QStringLiteral("VchNo")) + QStringLiteral(" Dated: ") + dmy(r->value(QStringLiteral("Date"))) + cr + cr +
                      QStringLiteral("Student can not be deleted, You need to delete these entries and try again"));
    return std::nullopt;
}

// False covers both a student that something refers to and one that no longer exists; a caller who
// needs the reason asks deleteRefusal().
bool deleteStudent(Database &db, qint64 studentId)
{
    Transaction tx(db);
    if (deleteRefusal(db, studentId))
        return false;
    const qint64 n = db.exec(QStringLiteral("DELETE FROM Student WHERE StudentID = ?"), {studentId});
    tx.commit();
    return n > 0;
}

// Latest goes by key, not by the number itself: if student 7 has number 120 and student 8 has 95,
// the answer is 95. With no such student the inner Max is Null, which equals nothing, so no row
// comes back.
std::optional<QString> latestAdmissionNumber(Database &db)
{
    auto r = db.first(QStringLiteral("SELECT RegnNo FROM Student WHERE StudentID = "
                                     "(SELECT Max(StudentID) FROM Student WHERE RegnNo <> '')"));
    if (!r)
        return std::nullopt;
    return r->text(QStringLiteral("RegnNo"));
}

// Pairs an aggregate with a comparison. From 5 among 2, 3, 5, 8 and 9, First takes the Min below
// (2), Prev the Max below (3), Next the Min above (8) and Last the Max above (9). On the lowest
// key, First and Prev find nothing.
std::optional<qint64> browseTarget(Database &db, Browse b, qint64 current)
{
    QString sql;
    QVariantList params;
    const bool lowest = b == Browse::First || b == Browse::Next;
    const QString agg = lowest ? QStringLiteral("Min") : QStringLiteral("Max");
    // With no student shown there is nothing to compare with: First and Next open the lowest key,
    // Prev and Last the highest.
    if (current == 0) {
        sql = QStringLiteral("SELECT %1(StudentID) FROM Student").arg(agg);
    } else {
        const QString cmp = (b == Browse::First || b == Browse::Prev) ? QStringLiteral("<") : QStringLiteral(">");
        sql = QStringLiteral("SELECT %1(StudentID) FROM Student WHERE StudentID %2 ?").arg(agg, cmp);
        params << current;
    }
    const QVariant v = db.scalar(sql, params);
    // Min and Max over no rows still return one row, holding Null.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace Students
