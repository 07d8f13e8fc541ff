#pragma once
// A small school whose registers are worked out by hand: three fee heads, two routes, four
// receipts in April and May 2024 (one with Null section and route, one miscellaneous with a quote
// in its admission number, one whose class "V*A" holds a star) and one in March, plus plans and
// concessions. The figures the tests expect are written beside the rows.
#include "AppState.h"
#include "Database.h"
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <QDate>
#include <memory>

namespace RegistersFixture {

struct School {
    std::unique_ptr<OpenSchool> open;
    Database &db() { return App::CompanyDatabase(); }
};

inline void addFee(Database &db, int id, const char *name, const char *frequency, std::initializer_list<int> months)
{
    SchoolBuilder(db).feeHead(id, QString::fromLatin1(name), QString::fromLatin1(frequency), QVector<int>(months));
}

inline void addRoute(Database &db, int id, const char *name, std::initializer_list<int> months)
{
    SchoolBuilder(db).route(id, QString::fromLatin1(name), QStringLiteral("Monthly"), QVector<int>(months));
}

struct Receipt {
    int id;
    const char *date;
    int receiptNo;
    const char *first, *last, *father, *cls, *section, *route, *regn, *roll, *months;
    double total, late, concession, net, received, balance;
    const char *ot1;
    int categoryId;
    const char *category;
};

inline QVariant text(const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString)); }

// One line of a receipt, dated as its receipt.
struct Line {
    int voucherId, feesId;
    const char *feesName, *month;
    double value;
};

inline Record lineOf(const Receipt &r, const Line &l)
{
    return Record()
        .set("VoucherID", l.voucherId)
        .set("Date", QString::fromLatin1(r.date))
        .set("FeesID", l.feesId)
        .set("FeesName", QString::fromLatin1(l.feesName))
        .set("Month", QString::fromLatin1(l.month))
        .set("FeesValue", l.value);
}

// The receipt and those of `lines` that are its own.
template <std::size_t N> void addReceipt(Database &db, const Receipt &r, const Line (&lines)[N])
{
    QVector<Record> own;
    for (const Line &l : lines)
        if (l.voucherId == r.id)
            own.push_back(lineOf(r, l));
    SchoolBuilder(db).receipt(Record()
                                  .set("VoucherID", r.id)
                                  .set("Date", QString::fromLatin1(r.date))
                                  .set("ReceiptNo", r.receiptNo)
                                  .name(text(r.first))
                                  .set("LastName", text(r.last))
                                  .father(text(r.father))
                                  .set("ClassName", text(r.cls))
                                  .set("SectionName", text(r.section))
                                  .set("RouteName", text(r.route))
                                  .regn(text(r.regn))
                                  .set("RollNo", text(r.roll))
                                  .set("MonthsSelected", text(r.months))
                                  .set("TotalFees", r.total)
                                  .set("LateFees", r.late)
                                  .set("ConcessionAmt", r.concession)
                                  .set("NetFees", r.net)
                                  .set("ReceiptAmt", r.received)
                                  .set("BalAmt", r.balance)
                                  .status(text(r.ot1))
                                  .category(r.categoryId, text(r.category)),
                              own);
}

// Receipts of 01-04-2024 .. 31-05-2024, in register order:
//   id 5  05-04-2024 no 1  Asha Rawat   II  A  Bus 1  A-101  1500 late 10 conc 100 net 1410 rec 1234.50 bal 175.50
//         lines Tuition 500 + 500, Annual 300, Transport 200
//   id 2  05-04-2024 no 2  Bela Negi    II  -  -      A-102   800                      net 800 rec 800
//         lines Tuition 500, Exam 300                          (section and route Null)
//   id 3  05-05-2024 no 3  Dev O'Neil   I   B  Bus 2  O'10    250                      net 250 rec 250.25  (Misc)
//         lines Exam 250
//   id 6  06-05-2024 no 4  Chand Bisht  V*A A  Bus 1  A-103   100       conc 150  net -50  rec 0   (category name Null)
//         lines Tuition 100
// and id 7 on 31-03-2024 (outside), Tuition 999.
inline School makeSchool()
{
    School s;
    s.open = std::make_unique<OpenSchool>();
    Database &db = s.db();
    addFee(db, 1, "Tuition", "Monthly", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    addFee(db, 2, "Annual", "Yearly", {4});
    addFee(db, 3, "Exam", "Half Yearly", {9, 3});
    addRoute(db, 1, "Bus 1", {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12});
    addRoute(db, 2, "Bus 2", {4});

    const Receipt receipts[] = {
        {5, "2024-04-05", 1, "Asha", "Rawat", "Mohan Rawat", "II", "A", "Bus 1", "A-101", "1", "Apr May ", 1500, 10, 100, 1410, 1234.5,
         175.5, "", 1, "General"},
        {2, "2024-04-05", 2, "Bela", "Negi", "Hari Negi", "II", nullptr, nullptr, "A-102", "2", "Apr ", 800, 0, 0, 800, 800, 0, "", 2,
         "Staff"},
        {3, "2024-05-05", 3, "Dev", "O'Neil", "Sean O'Neil", "I", "B", "Bus 2", "O'10", "4", nullptr, 250, 0, 0, 250, 250.25, 0, "Misc",
         1, "General"},
        {6, "2024-05-06", 4, "Chand", "Bisht", nullptr, "V*A", "A", "Bus 1", "A-103", "3", "May ", 100, 0, 150, -50, 0, 0, "", 1, nullptr},
        {7, "2024-03-31", 9, "Asha", "Rawat", "Mohan Rawat", "II", "A", "Bus 1", "A-101", "1", "Mar ", 999, 0, 0, 999, 999, 0, "", 1,
         "General"},
    };
    const Line lines[] = {
        {5, 1, "Tuition", "Apr", 500}, {5, 1, "Tuition", "May", 500}, {5, 2, "Annual", "Apr", 300}, {5, 0, "Transport Fees", "Apr", 200},
        {2, 1, "Tuition", "Apr", 500}, {2, 3, "Exam", "", 300},       {3, 3, "Exam", "", 250},       {6, 1, "Tuition", "May", 100},
        {7, 1, "Tuition", "Mar", 999},
    };
    for (const Receipt &r : receipts)
        addReceipt(db, r, lines);

    SchoolBuilder b(db);
    // Plans of class II (id 2), category General (id 1); fee head 9 is gone.
    b.feePlans({"FeesPlanID", "FeesID", "FeesName", "FeesValue", "ClassID", "CategoryID"},
               {{1, 1, "Tuition", 500, 2, 1}, {2, 2, "Annual", 300, 2, 1}, {3, 9, "Old Head", 100, 2, 1}, {4, 1, "Tuition", 450, 2, 2}});
    b.routePlans({"RoutePlanID", "RouteID", "RouteName", "RouteValue", "ClassID", "CategoryID"},
                 {{1, 1, "Bus 1", 200, 2, 1}, {2, 2, "Bus 2", 150, 2, 1}, {3, 5, "Gone Road", 90, 2, 1}});

    // Students and their concessions; student 99 is gone.
    b.students({"StudentID", "RegnNo", "FirstName", "ClassName", "SectionName"},
               {{1, "A-101", "Asha", "II", "A"}, {2, "A-102", "Bela", "II", "B"}});
    b.concessions({"FeesConcessionID", "StudentID", "FirstName", "RegnNo", "FeesID", "FeesName", "ClassName", "FeesValue", "ConcessionRate",
                   "ConcessionAmt", "ActualValue", "Reason"},
                  {{1, 1, "Asha", "A-101", 1, "Tuition", "II", 500, 10, 50, 450, "Staff ward"},
                   {2, 1, "Asha", "A-101", 2, "Annual", "II", 300, 50, 150, 150, QVariant()},
                   {3, 99, "Ghost", "G-1", 1, "Tuition", "III", 500, 20, 100, 400, "Sibling"},
                   {4, 2, "Bela", "A-102", 3, "Exam", "II", 300, 10.08, 30.25, 269.75, "Merit"}});
    return s;
}

inline QDate d(int y, int m, int day) { return QDate(y, m, day); }

} // namespace RegistersFixture
