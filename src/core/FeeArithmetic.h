#pragma once
// The fee arithmetic shared by the receipt, dues, receivable, structure and balance windows:
// what one student is charged, has received and owes, straight from the current company's
// tables. Nothing is cached; every call reads the tables afresh.
//
// The fee year runs April to March, but months are addressed by their calendar number
// (1 = January ... 12 = December). A fee head or route is charged in a month when that month's
// flag reads 1. The flag of month m is read by position (column m + 2, counting from 0, after
// the id, the name and the frequency) where the due arithmetic reads it, by its name elsewhere.
//
// Rules every operation keeps:
// - A Null amount (FeesValue, RouteValue, ActualValue, BalAmt, OldBalance, ReceiptAmt,
//   ConcessionAmt, ON1, Amount) counts as 0, and a Null id as 0: one bad row never stops a
//   whole list.
// - Where several concession, plan or route-plan rows match one key, the first row counts:
//   the one with the smallest FeesConcessionID, FeesPlanID or RoutePlanID.
// - Every result is a sum of money rounded to paise (a half away from zero).
// - Every operation takes the database it reads and throws DbError to its caller when a query
//   fails. The windows that show the standard error box and go on with 0 call the forms of
//   FeeArithmeticTrapped.h.
#include "Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Money {
// The nearest paisa, a half away from zero (the rule of amounts shown as "0.00").
double roundPaise(double amount);
// The nearest paisa, a half to the even paisa (concession amounts: 0.125 -> 0.12).
double roundPaiseHalfEven(double amount);

// Amounts kept in whole paise. The tables keep amounts as decimal numbers of rupees; these read them
// into paise with the rounding above (a half away from zero, or to the even paisa). An amount that is
// not a number reads 0; the largest amount has thirteen digits before the point, and larger ones are
// taken as it (of their sign): no fee comes near it.
inline constexpr qint64 kMaxPaise = 999'999'999'999'999;
qint64 paise(double rupees);
qint64 paiseHalfEven(double rupees);
inline double rupees(qint64 paise) { return double(paise) / 100.0; }
// The text of an amount as the windows and lists show it: two decimals, no grouping, "-" for
// negatives (12500 gives "125.00", -5 gives "-0.05").
QString text(qint64 paise);
// The same with the whole rupees in groups of three digits parted by commas, as the printed lists and
// totals show amounts (123456789 gives "1,234,567.89", -100000 gives "-1,000.00", 5 gives "0.05").
QString grouped(qint64 paise);
// Commas between the groups of three digits of a written number's whole part, whatever its decimals
// ("1234567.125" gives "1,234,567.125", "-1234" gives "-1,234"). A text that does not begin with
// digits (after a "-") comes back as it is.
QString groupThousands(const QString &number);
} // namespace Money

namespace FeeMonths {
// The one month table of the program. Months are addressed by their calendar number (1 = January);
// their names are the month columns of the Fees and Route tables (Schema::monthColumns).
// Three-letter names, 1 = "Jan" ... 12 = "Dec"; an empty text for any other number.
QString name(int monthNo);
// The three-letter names in calendar order, "Jan" ... "Dec".
const QStringList &names();
// The calendar month of a three-letter name, letters compared without regard to case (blanks around
// it are not part of the name); 0 for any other text. Fast: lists call it for every line.
int number(const QString &name);
// The calendar month numbers in fee-year order: 4, 5, ... 12, 1, 2, 3.
const int *feeYearOrder();
const QVector<int> &feeYear();
// A month flag as the due arithmetic reads it: set when its text is "1".
bool flagSet(const QVariant &flag);
// A month flag as the month lists and counts read it: set when its number equals 1.
bool flagIsOne(const QVariant &flag);
} // namespace FeeMonths

// What the student is charged for calendar month `monthNo` (1-12): for every fee head charged in
// that month, the student's concession (ActualValue of the first FeesConcession row of the
// student and head) or else the plan of the student's class and category (FeesValue of the
// first FeesPlan row), or nothing; plus, when the student's route is charged that month, the
// route plan's RouteValue. Nothing paid is subtracted; the student's status is not looked at.
// Throws DbError 3021 for a student id without a Student row, 3265 for a month outside 1-12.
double GetStudentMonthDue(qint64 studentId, int monthNo, Database &db);

// The balance brought forward: Student.ON1 plus, over the student's receipts that are not
// miscellaneous (OT1 is not exactly "Misc"; a Null OT1 is an ordinary receipt), the sum of
// BalAmt less the sum of OldBalance.
double GetStudentOldBalance(qint64 studentId, Database &db);

// The fees of a whole year of an active student: every FeesPlan row of the class and category
// times the number of months its head is charged, plus every RoutePlan row of the class,
// category and route times the route's number of months. Concessions are not applied. A student
// who is discontinued, has no status or has no row throws DbError 3021 "No current record.".
double GetStudentYearlyReceivable(qint64 studentId, Database &db);

// Sums of ReceiptAmt and of ConcessionAmt over all the student's receipts, miscellaneous included.
double GetStudentTotalReceipts(qint64 studentId, Database &db);
double GetStudentTotalConcession(qint64 studentId, Database &db);

// The student's account balance up to and including `asOfDate`: Tran amounts of the kinds
// "Payment", "Combined Payment" and "Material" less those of "Receipt" and "Combined Receipt".
// An invalid date throws DbError 13 "Type mismatch".
double GetStudentItemsBalance(qint64 studentId, const QDate &asOfDate, Database &db);

// The charged months of a fee head or route: "Apr, Oct, " (every month but December is followed
// by ", "; December by nothing), and their number. An id without its row is charged in no month
// ("" and 0).
QString FeesMonthList(qint64 feesId, Database &db);
int FeesMonthCount(qint64 feesId, Database &db);
QString RouteMonthList(qint64 routeId, Database &db);
int RouteMonthCount(qint64 routeId, Database &db);
