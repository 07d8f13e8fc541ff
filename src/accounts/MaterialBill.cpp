#include "MaterialBill.h"
#include "AmountInWords.h"
#include "AppState.h"
#include "ReceiptLogic.h"

#include <QDir>
#include <QLocale>

namespace Accounts {

Fields billHeading(Database &company)
{
    static const QVector<QPair<const char *, const char *>> map{{"C1", "CompanyName"}, {"C2", "Address"}, {"C3", "Address2"},
                                                                 {"C4", "City"},        {"C5", "Phone"},   {"C6", "Mobile"},
                                                                 {"C7", "Email"},       {"C8", "TINNo"},   {"C9", "CSTNo"},
                                                                 {"C13", "DealsIn"}};
    const auto r = company.first(QStringLiteral("SELECT * FROM Company LIMIT 1"));
    Fields out;
    for (const auto &[col, field] : map)
        out << qMakePair(QString::fromLatin1(col), QVariant(r ? r->text(QString::fromLatin1(field)) : QString()));
    return out;
}

QVector<Fields> billRows(const MaterialVoucher &v, const Fields &heading)
{
    using Receipts::fixed2;
    using Receipts::plain;
    QVector<Fields> out;
    const StudentCopy &s = v.student;
    const QString date = QLocale::c().toString(v.date, QStringLiteral("dd-MMM-yyyy"));
    const double total = rupees(v.totalPaise());
    const QString words = AmountInWords(plain(total));
    int n = 0;
    for (const MaterialLine &l : v.lines) {
        Fields f{{QStringLiteral("T1"), s.firstName},
                 {QStringLiteral("T2"), s.fatherName},
                 {QStringLiteral("T3"), s.className},
                 {QStringLiteral("T4"), s.categoryName},
                 {QStringLiteral("T5"), s.regnNo},
                 {QStringLiteral("T6"), v.terms},
                 {QStringLiteral("T9"), date},
                 {QStringLiteral("T10"), QStringLiteral(" ") + v.vchNoText},
                 {QStringLiteral("T11"), s.className},
                 {QStringLiteral("T12"), s.categoryName},
                 {QStringLiteral("T13"), s.houseName},
                 {QStringLiteral("T14"), s.sectionName},
                 {QStringLiteral("N1"), ++n},
                 {QStringLiteral("T15"), l.itemName},
                 {QStringLiteral("T16"), plain(l.qty)},
                 {QStringLiteral("T17"), fixed2(rupees(l.pricePaise))},
                 {QStringLiteral("T18"), fixed2(rupees(l.amountPaise))},
                 {QStringLiteral("T24"), plain(v.totalQty())},
                 {QStringLiteral("T30"), fixed2(total)},
                 {QStringLiteral("M7"), words},
                 {QStringLiteral("M10"), v.narration}};
        f += heading;
        out << f;
    }
    return out;
}

void fillBillPrintTable(Database &companies, const QVector<Fields> &rows)
{
    Transaction tx(companies);
    companies.exec(QStringLiteral("DELETE FROM Printing"));
    for (const Fields &f : rows) {
        QStringList cols, marks;
        QVariantList values;
        for (const auto &[c, v] : f) {
            cols << QStringLiteral("\"%1\"").arg(c);
            marks << QStringLiteral("?");
            values << v;
        }
        companies.exec(QStringLiteral("INSERT INTO Printing (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), values);
    }
    tx.commit();
}

QString billLayoutFile() { return QDir(App::ProgramFolder()).filePath(QStringLiteral("StudentBill.rpt")); }

} // namespace Accounts
