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
// - Operations that report their own failures (old balance, yearly receivable, total receipts,
//   items balance) show the standard error box in its short form and return 0; the others
//   throw DbError to their caller.
#include "AppState.h"
#include "Database.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace Money {
// The nearest paisa, a half away from zero (the rule of amounts shown as "0.00").
double roundPaise(double amount);
// The nearest paisa, a half to the even paisa (concession amounts: 0.125 -> 0.12).
double roundPaiseHalfEven(double amount);
} // namespace Money

namespace FeeMonths {
// Three-letter names, index 1 = "Jan" ... 12 = "Dec" (index 0 is empty).
QString name(int monthNo);
// The calendar month numbers in fee-year order: 4, 5, ... 12, 1, 2, 3.
const int *feeYearOrder();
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
double GetStudentMonthDue(qint64 studentId, int monthNo, Database &db = App::CompanyDatabase());

// The balance brought forward: Student.ON1 plus, over the student's receipts that are not
// miscellaneous (OT1 is not exactly "Misc"; a Null OT1 is an ordinary receipt), the sum of
// BalAmt less the sum of OldBalance.
double GetStudentOldBalance(qint64 studentId, Database &db = App::CompanyDatabase());

// The fees of a whole year of an active student: every FeesPlan row of the class and category
// times the number of months its head is charged, plus every RoutePlan row of the class,
// category and route times the route's number of months. Concessions are not applied. A student
// who is discontinued, has no status or has no row reports "No current record." and gives 0.
double GetStudentYearlyReceivable(qint64 studentId, Database &db = App::CompanyDatabase());

// Sums of ReceiptAmt and of ConcessionAmt over all the student's receipts, miscellaneous included.
double GetStudentTotalReceipts(qint64 studentId, Database &db = App::CompanyDatabase());
double GetStudentTotalConcession(qint64 studentId, Database &db = App::CompanyDatabase());

// The student's account balance up to and including `asOfDate`: Tran amounts of the kinds
// "Payment", "Combined Payment" and "Material" less those of "Receipt" and "Combined Receipt".
double GetStudentItemsBalance(qint64 studentId, const QDate &asOfDate, Database &db = App::CompanyDatabase());

// The charged months of a fee head or route: "Apr, Oct, " (every month but December is followed
// by ", "; December by nothing), and their number. An id without its row is charged in no month
// ("" and 0).
QString FeesMonthList(qint64 feesId, Database &db = App::CompanyDatabase());
int FeesMonthCount(qint64 feesId, Database &db = App::CompanyDatabase());
QString RouteMonthList(qint64 routeId, Database &db = App::CompanyDatabase());
int RouteMonthCount(qint64 routeId, Database &db = App::CompanyDatabase());
