#pragma once
// A small school for the material voucher tests:
//   - students A-1 (class I, section A, route City Loop, house Red, caste OBC, category General),
//     B-2 (discontinued), O'Neil (a quote in the admission number, no father's name) and
//     Z-9 with the id 5000000000;
//   - items Pencil (1, 5), Notebook (2, 12.5), Uniform (3, 450) and an item 4 without a name;
//   - material numbering as given (the template says "Automatic").
#include "AccountRules.h"
#include "AppState.h"
#include "Database.h"
#include "MaterialVoucher.h"
#if __has_include(<QMessageBox>)
#include "Messages.h"   // the window tests answer boxes
#endif
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <memory>

namespace SaleFixture {

inline void addStudent(Database &d, qint64 id, const QString &regn, const QVariant &first, const QVariant &father,
                       const QString &status)
{
    SchoolBuilder(d).student(Record()
                                 .set("StudentID", id)
                                 .regn(regn)
                                 .name(first)
                                 .father(father)
                                 .inClass(1, QStringLiteral("I"))
                                 .category(1, QStringLiteral("General"))
                                 .route(1, QStringLiteral("City Loop"))
                                 .section(1, QStringLiteral("A"))
                                 .caste(1, QStringLiteral("OBC"))
                                 .house(2, QStringLiteral("Red"))
                                 .status(status));
}

inline void fill(Database &d)
{
    Transaction tx(d);
    addStudent(d, 1, QStringLiteral("A-1"), QStringLiteral("Asha"), QStringLiteral("Ravi"), QStringLiteral("Active"));
    addStudent(d, 2, QStringLiteral("B-2"), QStringLiteral("Bela"), QStringLiteral("Mohan"), QStringLiteral("Discontinued"));
    addStudent(d, 3, QStringLiteral("O'Neil"), QStringLiteral("Owen"), QVariant(), QStringLiteral("Active"));
    addStudent(d, Q_INT64_C(5000000000), QStringLiteral("Z-9"), QStringLiteral("Zoya"), QStringLiteral("Zaid"), QStringLiteral("Active"));
    d.exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice) VALUES (1, 'Pencil', 5), (2, 'Notebook', 12.5), "
                          "(3, 'Uniform', 450), (4, NULL, 9)"));
    d.exec(QStringLiteral("UPDATE Company SET CompanyName = 'Test School', Address = '1 Mall Road', City = 'Dehradun', "
                          "DealsIn = 'Books', Phone = NULL"));
    tx.commit();
}

struct School : OpenSchool {
    explicit School(const QString &numbering = QStringLiteral("Automatic"))
    {
        fill(db());
        setNumbering(numbering);
    }
    void setNumbering(const QString &sale) { db().exec(QStringLiteral("UPDATE VoucherNumbering1 SET Sale = ?"), {sale}); }
};

// A voucher for A-1 of the lines (item, qty, price): amounts worked out as the window does.
inline Accounts::MaterialVoucher voucherFor(Database &db, const QString &regn, const QString &terms,
                                            const QVector<std::tuple<qint64, double, double>> &lines,
                                            const QDate &date = QDate(2024, 6, 5))
{
    using namespace Accounts;
    MaterialVoucher v;
    v.date = date;
    v.terms = terms;
    v.student = *StudentSummary::byRegnNo(db, regn);
    v.narration = QStringLiteral("Session kit");
    for (const auto &[id, qty, price] : lines) {
        const auto item = readItem(db, id);
        v.lines << MaterialLine{id, item ? item->name : QString(), qty, price, lineAmountPaise(qty, price)};
    }
    return v;
}

} // namespace SaleFixture

namespace SaleFixture {

// The first way in which the stored material vouchers are not whole, or an empty text: every
// voucher has at least one item line, lines and account line share its key, number and date, its
// total is the sum of its lines, a credit voucher has exactly one account line with that total and
// a cash voucher none; no key is used twice; no line belongs to no voucher.
inline QString materialFaults(Database &db)
{
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT VoucherID FROM Voucher GROUP BY VoucherID HAVING COUNT(*) > 1)"))
            .toLongLong() > 0)
        return QStringLiteral("a key used twice");
    if (db.hasRows(QStringLiteral("SELECT 1 FROM \"Transaction\" t WHERE NOT EXISTS (SELECT 1 FROM Voucher v WHERE v.VoucherID = t.VoucherID)")))
        return QStringLiteral("an item line without its voucher");
    if (db.hasRows(QStringLiteral("SELECT 1 FROM Tran t WHERE NOT EXISTS (SELECT 1 FROM Voucher v WHERE v.VoucherID = t.VoucherID)")))
        return QStringLiteral("an account line without its voucher");
    const Rows bad = db.query(QStringLiteral(
        "SELECT v.VoucherID, v.Terms, v.TotalAmount, "
        "(SELECT COUNT(*) FROM \"Transaction\" t WHERE t.VoucherID = v.VoucherID) AS n, "
        "(SELECT COUNT(*) FROM \"Transaction\" t WHERE t.VoucherID = v.VoucherID AND (t.VchNo IS NOT v.VchNo OR t.Date IS NOT v.Date)) AS odd, "
        "(SELECT ROUND(SUM(Subtotal) * 100) FROM \"Transaction\" t WHERE t.VoucherID = v.VoucherID) AS lines, "
        "(SELECT COUNT(*) FROM Tran r WHERE r.VoucherID = v.VoucherID) AS tn, "
        "(SELECT ROUND(SUM(Amount) * 100) FROM Tran r WHERE r.VoucherID = v.VoucherID) AS ta "
        "FROM Voucher v WHERE v.TransactionType = 'Material'"));
    for (const Row &r : bad) {
        const qint64 total = qint64(std::llround(r.amount(QStringLiteral("TotalAmount")) * 100));
        const QString id = QString::number(r.id(QStringLiteral("VoucherID")));
        if (r.id(QStringLiteral("n")) < 1)
            return QStringLiteral("voucher %1 without lines").arg(id);
        if (r.id(QStringLiteral("odd")) > 0)
            return QStringLiteral("voucher %1 with lines of another number or date").arg(id);
        if (qint64(r.amount(QStringLiteral("lines"))) != total)
            return QStringLiteral("voucher %1: total is not the sum of its lines").arg(id);
        const bool credit = r.text(QStringLiteral("Terms")) == QLatin1String("Credit");
        if (r.id(QStringLiteral("tn")) != (credit ? 1 : 0))
            return QStringLiteral("voucher %1: %2 account lines").arg(id).arg(r.id(QStringLiteral("tn")));
        if (credit && qint64(r.amount(QStringLiteral("ta"))) != total)
            return QStringLiteral("voucher %1: account line is not the total").arg(id);
    }
    return QString();
}

} // namespace SaleFixture
