#pragma once
// A small school whose dues are worked out by hand in the tests.
//
// Fee heads (by name): Admission (April only), Tuition (every month). Route 1 "Bus 1" runs in April and
// May. Plans: class I, category 1: Admission 500, Tuition 1000, route 1 300. Class II, category 1:
// Tuition 1200 (no admission plan, no route plan). Category 2 has no plans.
//
//   id  name          class sec cat route status        ON1     receipts
//   1   Asha Rao      I     A   1   1     Active        200     April paid: 1150 received, 50 conceded,
//                                                               600 left, 200 old balance taken; Tuition
//                                                               concession: ActualValue 800, ConcessionAmt 200
//   2   Bilal (none)  I     A   1   0     Active        Null    a June line for transport of value 0
//   3   Chitra Das    I     B   1   1     Discontinued  500
//   4   Dev Roy       I     A   1   0     (Null)        500
//   5   Esha Paul     II    A   1   1     Active        -100    a miscellaneous receipt of 50.5
//   6   Farah Ali     II    B   2   0     Active        75      (RouteName Null)
//   7   Gita Sen      II    A   2   0     Active        1234.5
//
// And a receipt line for May without a student.
#include "Database.h"

#include <QVariant>

namespace DuesFixture {

inline void fill(Database &db)
{
    const QVariant nul;
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'I'), (2, 'II')"));
    db.exec(QStringLiteral("INSERT INTO Section (SectionID, SectionName) VALUES (1, 'A'), (2, 'B')"));
    db.exec(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName) VALUES (1, 'General'), (2, 'Staff Ward')"));
    db.exec(QStringLiteral("INSERT INTO Fees (FeesID, FeesName, FeesFrequency, Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec) "
                           "VALUES (2, 'Tuition', 'Monthly', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), "
                           "(1, 'Admission', 'One Time', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO Route (RouteID, RouteName, RouteFrequency, Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, "
                           "Dec) VALUES (1, 'Bus 1', 'Two Months', 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, FeesID, FeesName, FeesValue, ClassID, CategoryID) VALUES "
                           "(1, 1, 'Admission', 500, 1, 1), (2, 2, 'Tuition', 1000, 1, 1), (3, 2, 'Tuition', 1200, 2, 1)"));
    db.exec(QStringLiteral("INSERT INTO RoutePlan (RoutePlanID, RouteID, RouteName, RouteValue, ClassID, CategoryID) VALUES "
                           "(1, 1, 'Bus 1', 300, 1, 1)"));
    db.exec(QStringLiteral("INSERT INTO FeesConcession (FeesConcessionID, StudentID, FeesID, FeesValue, ConcessionAmt, ActualValue) "
                           "VALUES (1, 1, 2, 1000, 200, 800)"));
    const QString student = QStringLiteral(
        "INSERT INTO Student (StudentID, RegnNo, RollNo, FirstName, LastName, FName, ClassID, ClassName, SectionID, SectionName, "
        "CategoryID, RouteID, RouteName, Phone1, FMobile, OT1, ON1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(student, {1, "A101", "1", "Asha", "Rao", "Ravi Rao", 1, "I", 1, "A", 1, 1, "Bus 1", "0135-1", "98100", "Active", 200});
    db.exec(student, {2, "A102", "2", "Bilal", nul, "Imran Khan", 1, "I", 1, "A", 1, 0, "", "0135-2", "98200", "Active", nul});
    db.exec(student, {3, "A103", "3", "Chitra", "Das", "Amit Das", 1, "I", 2, "B", 1, 1, "Bus 1", "", "", "Discontinued", 500});
    db.exec(student, {4, "A104", "4", "Dev", "Roy", "Anil Roy", 1, "I", 1, "A", 1, 0, "", "", "", nul, 500});
    db.exec(student, {5, "B201", "1", "Esha", "Paul", "John Paul", 2, "II", 1, "A", 1, 1, "Bus 1", "0135-5", "98500", "Active", -100});
    db.exec(student, {6, "B202", "2", "Farah", "Ali", "Zaid Ali", 2, "II", 2, "B", 2, 0, nul, "", "", "Active", 75});
    db.exec(student, {7, "B203", "3", "Gita", "Sen", "Ram Sen", 2, "II", 1, "A", 2, 0, "", "0135-7", "98700", "Active", 1234.5});

    db.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, Date, ReceiptNo, StudentID, ReceiptAmt, ConcessionAmt, BalAmt, OldBalance, OT1) "
                           "VALUES (1, '2024-04-10', 1, 1, 1150, 50, 600, 200, NULL), (2, '2024-05-02', 2, 5, 50.5, 0, 0, 0, 'Misc')"));
    const QString line = QStringLiteral("INSERT INTO FeesTransaction (VoucherID, StudentID, Month, FeesName, FeesValue) VALUES (?, ?, ?, ?, ?)");
    db.exec(line, {1, 1, "Apr", "Admission", 500});
    db.exec(line, {1, 1, "Apr", "Tuition", 800});
    db.exec(line, {1, 1, "Apr", "Transport", 300});
    db.exec(line, {3, 2, "Jun", "Transport", 0});
    db.exec(line, {4, nul, "May", "Tuition", 1000});
    tx.commit();
}

} // namespace DuesFixture
