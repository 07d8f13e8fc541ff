/*
 * Runs small SELECT queries and turns their rows into plain values, so that callers need not
 * handle missing rows themselves. The functions in the namespace work on the database passed in;
 * the caption text at the end takes the current company's.
 */
#include "RecordLookups.h"
#include "AppState.h"
#include "Database.h"

namespace RecordLookups {

// Max and Min over an empty table still give one row, holding Null, so a school without receipts
// reaches dateFrom as a Null value.
QDate lastReceiptDate(Database &db) { return dateFrom(db.scalar(QStringLiteral("SELECT Max(Date) AS a FROM FeesVoucher"))); }
QDate firstReceiptDate(Database &db) { return dateFrom(db.scalar(QStringLiteral("SELECT Min(Date) AS a FROM FeesVoucher"))); }

QString studentPhoto(Database &db, qint64 studentId)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT Photo FROM Student WHERE StudentID = ?"), {studentId});
    return v.isNull() ? QString() : v.toString();
}

std::optional<bool> isMiscReceipt(Database &db, qint64 voucherId)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT VoucherID, OT1 FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
    if (!r)
        return std::nullopt;
    // The comparison minds case: "misc" counts as an ordinary receipt. A receipt that is not there
    // has already left as std::nullopt, so false here means an existing one.
    return r->text(QStringLiteral("OT1")) == QLatin1String("Misc");
}

bool voucherExists(Database &db, qint64 voucherId)
{
    return db.hasRows(QStringLiteral("SELECT VoucherID FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

bool voucherHasLines(Database &db, qint64 voucherId)
{
    return db.hasRows(QStringLiteral("SELECT VoucherID FROM Tran WHERE VoucherID = ?"), {voucherId});
}

QVector<RegisterRow> registerRows(Database &companies)
{
    QVector<RegisterRow> rows;
    for (const Row &r : companies.query(QStringLiteral("SELECT CompanyID, Path FROM Company ORDER BY CompanyID")))
        if (!r.isNull(QStringLiteral("Path")))
            rows.push_back({r.id(QStringLiteral("CompanyID")), r.text(QStringLiteral("Path"))});
    return rows;
}

QString defaultPath(Database &companies)
{
    const std::optional<Row> r = companies.first(QStringLiteral("SELECT DefaultPath FROM Path"));
    return r ? r->text(QStringLiteral("DefaultPath")) : QString();
}

SessionFacts sessionFacts(Database &db)
{
    // The two tables are read independently: a missing row in one leaves its fields at their
    // defaults and the other is still filled in.
    SessionFacts f;
    if (const std::optional<Row> c = db.first(QStringLiteral("SELECT SessionName FROM Company")))
        f.sessionName = c->text(QStringLiteral("SessionName"));
    if (const std::optional<Row> fy = db.first(QStringLiteral("SELECT StartDate, EndDate FROM FinancialYear"))) {
        f.startDate = dateFrom(fy->value(QStringLiteral("StartDate")));
        f.endDate = dateFrom(fy->value(QStringLiteral("EndDate")));
    }
    return f;
}

} // namespace RecordLookups

QString schoolCaptionSuffix()
{
    // Without a Company row the text is still built, as " [School Name: , ]".
    const std::optional<Row> r = App::CompanyDatabase().first(QStringLiteral("SELECT CompanyName, City FROM Company"));
    QString name, city;
    if (r) {
        name = r->text(QStringLiteral("CompanyName"));
        city = r->text(QStringLiteral("City"));
    }
    return QStringLiteral(" [School Name: ") + name + QStringLiteral(", ") + city + QStringLiteral("]");
}
