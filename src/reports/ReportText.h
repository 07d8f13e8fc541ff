#pragma once
#include "FeeArithmetic.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Texts of the report lists: amounts shown "0.00", read back as exact paise.
namespace ReportText {
// An amount in paise as the lists show it: "0.00" (Money::text).
inline QString amount(qint64 paise) { return Money::text(paise); }
// The number a text begins with, in paise (Numbers::leadingPaise): "1500.00" gives 150000, "12abc"
// 1200, "" or "abc" 0. Digits beyond the second decimal are rounded half to even.
qint64 paise(const QString &text);
// The number a text begins with (the id of a hidden column); 0 when it begins with none.
qint64 leadingInteger(const QString &text);
// A stored date ('yyyy-MM-dd', or a date value) read quickly, for lists of many rows; an invalid
// QDate for Null or anything else.
QDate storedDate(const QVariant &v);
// A date as the lists and titles show it, "dd-MM-yyyy"; empty for an invalid date.
QString date(const QDate &d);
} // namespace ReportText
