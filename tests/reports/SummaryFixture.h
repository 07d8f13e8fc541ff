#pragma once
// A small school whose collection figures are worked out by hand, for the summary and dashboard tests.
//
// Classes "I" (1) and "II" (2); fee heads "50% Rebate" (5, never paid), "Annual" (2), "D'Souza Fund" (3),
// "Tiffin" (4), "Tuition" (1). The period is 1 April 2024 to 31 March 2025.
//
// receipt  date        no  class sect  mode          lines (head month value)                       late conc total   net     rec     bal old
// 1        2024-04-01  1   I     A     Cash          Tuition Apr 1000, Tuition May 1000, Transport Apr 300   10  50  2300   2260    2000    260  0
// 2        2024-06-15  2   I     AB    Cheque / DD   Annual Jun 500, D'Souza Jun 10.125, D'Souza Jul 0.005    0   0  510.13 510.13  510.13  0  100
// 3        2025-03-31  3   II    Null  ''            Tuition Mar 1200, Tiffin Mar 200, Transport Mar 400     0   0  1800   1800    1800    0    0
// 5 (misc) 2024-09-10  5   II    A     Cash          Annual (no month) 500                                    0   0  500    500     500     0    0
// 6        2025-04-01  6   I     A     Cash          Tuition Apr 999 (after the period)                       5   0  999    1004    1004    0    0
//
// Students: I: three "Active", one "Discontinued", one without status; II: one "Active", one "Left";
// one "Active" without a class. Routes: "North" two on the roll, "South" one, no route three.
#include "AppState.h"
#include "Database.h"
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <QDate>

namespace SummaryFixture {

inline const QDate kFrom(2024, 4, 1);
inline const QDate kTo(2025, 3, 31);

inline void addHead(Database &d, qint64 id, const QString &name)
{
    SchoolBuilder(d).feeHead(id, name, QStringLiteral("Monthly"), SchoolBuilder::everyMonth());
}

struct Line {
    const char *fees;
    qint64 feesId;
    const char *month;   // nullptr: no month
    double value;
};

inline void addReceipt(Database &d, qint64 id, const QDate &date, qint64 classId, const QVariant &section, const QString &mode,
                       const QVector<Line> &lines, double late, double conc, double total, double net, double rec, double bal,
                       double old, const QString &ot1 = QString())
{
    const QString className = classId == 1 ? QStringLiteral("I") : QStringLiteral("II");
    const auto common = [&] {
        return Record().set("Date", dateValue(date)).set("ReceiptNo", id).set("StudentID", 1).inClass(classId, className);
    };
    QVector<Record> rows;
    for (const Line &l : lines)
        rows << common()
                    .set("FeesName", QString::fromUtf8(l.fees))
                    .set("FeesID", l.feesId)
                    .set("Month", l.month ? QVariant(QString::fromLatin1(l.month)) : QVariant())
                    .set("FeesValue", l.value)
                    .set("SectionName", section);
    SchoolBuilder(d).receipt(common()
                                 .set("VoucherID", id)
                                 .set("TotalFees", total)
                                 .set("LateFees", late)
                                 .set("ConcessionAmt", conc)
                                 .set("NetFees", net)
                                 .set("PaymentMode", mode)
                                 .set("ReceiptAmt", rec)
                                 .set("BalAmt", bal)
                                 .set("OldBalance", old)
                                 .set("OT1", ot1.isEmpty() ? QVariant() : QVariant(ot1))
                                 .set("SectionName", section),
                             rows);
}

inline void addStudent(Database &d, qint64 id, const QVariant &className, const QVariant &route, const QVariant &status)
{
    SchoolBuilder(d).student(Record().set("StudentID", id).set("ClassName", className).set("RouteName", route).status(status));
}

inline void fill(Database &d)
{
    Transaction tx(d);
    SchoolBuilder(d).classes({{1, "I"}, {2, "II"}}).sections({{1, "A"}, {2, "AB"}});
    addHead(d, 1, QStringLiteral("Tuition"));
    addHead(d, 2, QStringLiteral("Annual"));
    addHead(d, 3, QStringLiteral("D'Souza Fund"));
    addHead(d, 4, QStringLiteral("Tiffin"));
    addHead(d, 5, QStringLiteral("50% Rebate"));
    const QString cash = QStringLiteral("Cash");
    addReceipt(d, 1, QDate(2024, 4, 1), 1, QStringLiteral("A"), cash,
               {{"Tuition", 1, "Apr", 1000}, {"Tuition", 1, "May", 1000}, {"Transport Fees", 0, "Apr", 300}}, 10, 50, 2300, 2260, 2000,
               260, 0);
    addReceipt(d, 2, QDate(2024, 6, 15), 1, QStringLiteral("AB"), QStringLiteral("Cheque / DD"),
               {{"Annual", 2, "Jun", 500}, {"D'Souza Fund", 3, "Jun", 10.125}, {"D'Souza Fund", 3, "Jul", 0.005}}, 0, 0, 510.13, 510.13,
               510.13, 0, 100);
    addReceipt(d, 3, QDate(2025, 3, 31), 2, QVariant(), QString(),
               {{"Tuition", 1, "Mar", 1200}, {"Tiffin", 4, "Mar", 200}, {"Transport Fees", 0, "Mar", 400}}, 0, 0, 1800, 1800, 1800, 0, 0);
    addReceipt(d, 5, QDate(2024, 9, 10), 2, QStringLiteral("A"), cash, {{"Annual", 2, nullptr, 500}}, 0, 0, 500, 500, 500, 0, 0,
               QStringLiteral("Misc"));
    addReceipt(d, 6, QDate(2025, 4, 1), 1, QStringLiteral("A"), cash, {{"Tuition", 1, "Apr", 999}}, 5, 0, 999, 1004, 1004, 0, 0);
    const QString active = QStringLiteral("Active");
    addStudent(d, 1, QStringLiteral("I"), QStringLiteral("North"), active);
    addStudent(d, 2, QStringLiteral("I"), QStringLiteral("North"), active);
    addStudent(d, 3, QStringLiteral("I"), QVariant(), active);
    addStudent(d, 4, QStringLiteral("I"), QStringLiteral("North"), QStringLiteral("Discontinued"));
    addStudent(d, 5, QStringLiteral("I"), QVariant(), QVariant());
    addStudent(d, 6, QStringLiteral("II"), QVariant(), active);
    addStudent(d, 7, QStringLiteral("II"), QStringLiteral("South"), QStringLiteral("Left"));
    addStudent(d, 8, QVariant(), QVariant(), active);
    tx.commit();
}

// A program folder with the fixture as the current company.
struct School {
    TestSupport::ProgramFolder folder;
    School()
    {
        folder.openCompany();
        fill(App::CompanyDatabase());
    }
    Database &db() { return App::CompanyDatabase(); }
};

} // namespace SummaryFixture
