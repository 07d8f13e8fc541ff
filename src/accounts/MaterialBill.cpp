/*
 * Turns a material voucher into bill print lines and hands them to the slip printer. billLines
 * works out the date, the total and the total in words once, then builds one row per item line
 * that repeats the student, terms and totals beside that line's own item, quantity and price.
 * printBill passes those rows on with the number of item lines and returns the printer's answer.
 */
#include "MaterialBill.h"
#include "AmountInWords.h"
#include "ReceiptLogic.h"
#include "SlipRun.h"

#include <QLocale>

namespace Accounts {

Reports::PrintLines billLines(const MaterialVoucher &v)
{
    using Receipts::fixed2;
    using Receipts::plain;
    Reports::PrintLines out;
    const StudentCopy &s = v.student;
    // The C locale keeps the month name in English whatever the system language, so 5 April 2024
    // prints as 05-Apr-2024.
    const QString date = QLocale::c().toString(v.date, QStringLiteral("dd-MMM-yyyy"));
    const double total = Money::rupees(v.totalPaise());
    const QString words = AmountInWords(plain(total));
    // Counted up before use, so N1 runs from 1 in the order of the voucher's lines.
    int n = 0;
    for (const MaterialLine &l : v.lines)
        out << Reports::PrintLine()
                   .set(QStringLiteral("T1"), s.firstName)
                   .set(QStringLiteral("T2"), s.fatherName)
                   .set(QStringLiteral("T3"), s.className)
                   .set(QStringLiteral("T4"), s.categoryName)
                   .set(QStringLiteral("T5"), s.regnNo)
                   .set(QStringLiteral("T6"), v.terms)
                   .set(QStringLiteral("T9"), date)
                   .set(QStringLiteral("T10"), QStringLiteral(" ") + Numbers::typedWholeText(v.vchNoText))
                   .set(QStringLiteral("T11"), s.className)
                   .set(QStringLiteral("T12"), s.categoryName)
                   .set(QStringLiteral("T13"), s.houseName)
                   .set(QStringLiteral("T14"), s.sectionName)
                   .set(QStringLiteral("N1"), ++n)
                   .set(QStringLiteral("T15"), l.itemName)
                   .set(QStringLiteral("T16"), plain(l.qty))
                   .set(QStringLiteral("T17"), fixed2(l.price))
                   .set(QStringLiteral("T18"), fixed2(Money::rupees(l.amountPaise)))
                   .set(QStringLiteral("T24"), plain(v.totalQty()))
                   .set(QStringLiteral("T30"), fixed2(total))
                   .set(QStringLiteral("M7"), words)
                   .set(QStringLiteral("M10"), v.narration);
    return out;
}

bool printBill(const MaterialVoucher &v)
{
    return Reports::PrintSlip(QString::fromLatin1(Reports::kBillFile), Reports::SlipDestination::Preview, int(v.lines.size()),
                              billLines(v));
}

} // namespace Accounts
