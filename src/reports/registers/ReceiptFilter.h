#pragma once
// The receipt choice of the receipt book and the fees day book: a date range (both days
// included) and five prefix filters typed by the user.
//
// Each box is a prefix of its column, compared without regard to case; what is typed matches
// itself ("*", "?", "%", "_" and a quote are plain characters) and reaches the query as a bound
// parameter. A receipt whose column holds no value counts as holding empty text, so an empty box
// never hides a receipt and the register counts every receipt of the period.
#include <QDate>
#include <QString>
#include <QVariantList>

namespace Registers {

struct ReceiptFilter {
    QDate from;
    QDate to;
    QString className;    // txtSearch
    QString regnNo;       // txtSearch1
    QString routeName;    // txtSearch2
    QString firstName;    // txtSearch3
    QString sectionName;  // txtSearch4
};

// The WHERE condition over FeesVoucher (columns qualified by `alias` when not empty) and its
// parameters, in order.
QString receiptCondition(const QString &alias = QString());
QVariantList receiptParams(const ReceiptFilter &f);

} // namespace Registers
