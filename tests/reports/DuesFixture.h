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
#include "SchoolBuilder.h"

#include <QVariant>

namespace DuesFixture {

inline void fill(Database &db)
{
    const QVariant nul;
    Transaction tx(db);
    SchoolBuilder b(db);
    b.classes({{1, "I"}, {2, "II"}}).sections({{1, "A"}, {2, "B"}}).categories({{1, "General"}, {2, "Staff Ward"}});
    b.feeHead(2, QStringLiteral("Tuition"), QStringLiteral("Monthly"), SchoolBuilder::everyMonth())
        .feeHead(1, QStringLiteral("Admission"), QStringLiteral("One Time"), {4})
        .route(1, QStringLiteral("Bus 1"), QStringLiteral("Two Months"), {4, 5});
    for (auto [id, fees, name, value, cls] : {std::tuple{1, 1, "Admission", 500, 1}, std::tuple{2, 2, "Tuition", 1000, 1},
                                              std::tuple{3, 2, "Tuition", 1200, 2}})
        b.feePlan(Record()
                      .set("FeesPlanID", id)
                      .set("FeesID", fees)
                      .set("FeesName", QString::fromLatin1(name))
                      .set("FeesValue", value)
                      .set("ClassID", cls)
                      .set("CategoryID", 1));
    b.routePlan(Record().set("RoutePlanID", 1).route(1, QStringLiteral("Bus 1")).set("RouteValue", 300).set("ClassID", 1).set("CategoryID", 1));
    b.concession(Record()
                     .set("FeesConcessionID", 1)
                     .set("StudentID", 1)
                     .set("FeesID", 2)
                     .set("FeesValue", 1000)
                     .set("ConcessionAmt", 200)
                     .set("ActualValue", 800));
    struct S {
        int id;
        const char *regn, *roll;
        QVariant first, last;
        const char *father;
        int cls;
        const char *className;
        int sec;
        const char *secName;
        int cat, route;
        QVariant routeName;
        const char *phone, *mobile;
        QVariant status, on1;
    };
    const S students[] = {
        {1, "A101", "1", "Asha", "Rao", "Ravi Rao", 1, "I", 1, "A", 1, 1, "Bus 1", "0135-1", "98100", "Active", 200},
        {2, "A102", "2", "Bilal", nul, "Imran Khan", 1, "I", 1, "A", 1, 0, "", "0135-2", "98200", "Active", nul},
        {3, "A103", "3", "Chitra", "Das", "Amit Das", 1, "I", 2, "B", 1, 1, "Bus 1", "", "", "Discontinued", 500},
        {4, "A104", "4", "Dev", "Roy", "Anil Roy", 1, "I", 1, "A", 1, 0, "", "", "", nul, 500},
        {5, "B201", "1", "Esha", "Paul", "John Paul", 2, "II", 1, "A", 1, 1, "Bus 1", "0135-5", "98500", "Active", -100},
        {6, "B202", "2", "Farah", "Ali", "Zaid Ali", 2, "II", 2, "B", 2, 0, nul, "", "", "Active", 75},
        {7, "B203", "3", "Gita", "Sen", "Ram Sen", 2, "II", 1, "A", 2, 0, "", "0135-7", "98700", "Active", 1234.5},
    };
    for (const S &t : students)
        b.student(Record()
                      .set("StudentID", t.id)
                      .regn(t.regn)
                      .set("RollNo", t.roll)
                      .name(t.first)
                      .set("LastName", t.last)
                      .father(t.father)
                      .inClass(t.cls, t.className)
                      .section(t.sec, t.secName)
                      .set("CategoryID", t.cat)
                      .route(t.route, t.routeName)
                      .set("Phone1", t.phone)
                      .set("FMobile", t.mobile)
                      .status(t.status)
                      .set("ON1", t.on1));

    const auto line = [](const QVariant &student, const char *month, const char *fees, double value) {
        return Record().set("StudentID", student).set("Month", month).set("FeesName", fees).set("FeesValue", value);
    };
    b.receipt(Record()
                  .set("VoucherID", 1)
                  .set("Date", "2024-04-10")
                  .set("ReceiptNo", 1)
                  .set("StudentID", 1)
                  .set("ReceiptAmt", 1150)
                  .set("ConcessionAmt", 50)
                  .set("BalAmt", 600)
                  .set("OldBalance", 200)
                  .set("OT1", nul),
              {line(1, "Apr", "Admission", 500), line(1, "Apr", "Tuition", 800), line(1, "Apr", "Transport", 300)});
    b.receipt(Record()
                  .set("VoucherID", 2)
                  .set("Date", "2024-05-02")
                  .set("ReceiptNo", 2)
                  .set("StudentID", 5)
                  .set("ReceiptAmt", 50.5)
                  .set("ConcessionAmt", 0)
                  .set("BalAmt", 0)
                  .set("OldBalance", 0)
                  .set("OT1", "Misc"));
    // Lines of no stored receipt.
    b.insert(QStringLiteral("FeesTransaction"), line(2, "Jun", "Transport", 0).set("VoucherID", 3));
    b.insert(QStringLiteral("FeesTransaction"), line(nul, "May", "Tuition", 1000).set("VoucherID", 4));
    tx.commit();
}

} // namespace DuesFixture
