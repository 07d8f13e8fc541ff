#pragma once
// A small school for the receipt tests, with the fee set-up of the worked example:
//   - class I (1) and class II (2, no plan at all); category General (1);
//   - fee heads: Tuition (1) charged every month, Annual (2) charged in June only, Exam (3) charged in
//     September (planned) and Library (4) charged every month but planned for no class;
//   - plans for class I / General: Tuition 1000, Annual 500, Exam 250;
//   - route City Loop (1) charged every month but May, 300 for class I / General;
//   - students: A-1 (route, opening balance 50, a Tuition concession of 100 "Sibling"), B-2
//     (discontinued), O'Neil (a quote in the admission number, Null names), C-3 (class II), D-4 (no route).
#include "AppState.h"
#include "Database.h"
// The window tests answer boxes and show the placeholder photo; the tests of the rules link no Qt
// Widgets nor Gui.
#if __has_include(<QMessageBox>)
#include "Messages.h"
#include "PlaceholderPhoto.h"
#define ORCH_FIXTURE_PHOTO 1
#endif
#include "ReceiptLogic.h"
#include "Schema.h"
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <memory>

namespace ReceiptFixture {

enum StudentIds : qint64 { A1 = 1, B2 = 2, ONeil = 3, C3 = 4, D4 = 5 };

inline void addHead(Database &d, qint64 id, const QString &name, const QString &freq, const QVector<int> &months)
{
    SchoolBuilder(d).feeHead(id, name, freq, months);
}

inline void addStudent(Database &d, qint64 id, const QVariant &regn, const QVariant &first, const QVariant &father, qint64 classId,
                       const QString &className, qint64 routeId, const QVariant &status, const QVariant &on1 = QVariant())
{
    SchoolBuilder(d).student(Record()
                                 .set("StudentID", id)
                                 .regn(regn)
                                 .name(first)
                                 .father(father)
                                 .set("RollNo", QStringLiteral("%1").arg(id * 3))
                                 .inClass(classId, className)
                                 .category(1, QStringLiteral("General"))
                                 .route(routeId, routeId ? QVariant(QStringLiteral("City Loop")) : QVariant(QString()))
                                 .section(1, QStringLiteral("A"))
                                 .caste(1, QStringLiteral("OBC"))
                                 .house(2, QStringLiteral("Red"))
                                 .status(status)
                                 .set("ON1", on1));
}

// Active pupils `from` to `to` - 1 of class 1 ("S-id", "Pupil id"), on routes 0 and 1 in turn and
// with old balances of 0 to 60 rupees, written in one transaction: the many students of the tests
// that save receipts in a loop.
inline void addPupils(Database &d, qint64 from, qint64 to)
{
    Transaction tx(d);
    for (qint64 id = from; id < to; ++id)
        addStudent(d, id, QStringLiteral("S-%1").arg(id), QStringLiteral("Pupil %1").arg(id), QStringLiteral("Parent"), 1, QStringLiteral("I"),
                   id % 2, QStringLiteral("Active"), double(id % 7) * 10.0);
    tx.commit();
}

// Fills the open company database `d`.
inline void fill(Database &d)
{
    Transaction tx(d);
    SchoolBuilder b(d);
    b.classes({{1, "I"}, {2, "II"}}).categories({{1, "General"}});
    b.feeHead(1, QStringLiteral("Tuition"), QStringLiteral("Monthly"), SchoolBuilder::everyMonth())
        .feeHead(2, QStringLiteral("Annual"), QStringLiteral("One Time"), {6})
        .feeHead(3, QStringLiteral("Exam"), QStringLiteral("Yearly"), {9})
        .feeHead(4, QStringLiteral("Library"), QStringLiteral("Monthly"), SchoolBuilder::everyMonth());
    int planId = 1;
    for (auto [f, name, value] : {std::tuple{1, "Tuition", 1000.0}, std::tuple{2, "Annual", 500.0}, std::tuple{3, "Exam", 250.0}})
        b.feePlan(Record()
                      .set("FeesPlanID", planId++)
                      .set("FeesID", f)
                      .set("FeesName", QString::fromLatin1(name))
                      .set("FeesValue", value)
                      .set("ClassName", QStringLiteral("I"))
                      .set("ClassID", 1)
                      .set("CategoryName", QStringLiteral("General"))
                      .set("CategoryID", 1)
                      .set("FeesPlanName", QStringLiteral("P1")));
    b.route(1, QStringLiteral("City Loop"), QStringLiteral("Monthly"), {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12});
    b.routePlan(Record()
                    .route(1, QStringLiteral("City Loop"))
                    .set("RoutePlanID", 1)
                    .set("RouteValue", 300)
                    .inClass(1, QStringLiteral("I"))
                    .category(1, QStringLiteral("General"))
                    .set("RoutePlanName", QStringLiteral("R1")));
    addStudent(d, A1, QStringLiteral("A-1"), QStringLiteral("Asha"), QStringLiteral("Ravi"), 1, QStringLiteral("I"), 1,
               QStringLiteral("Active"), 50.0);
    addStudent(d, B2, QStringLiteral("B-2"), QStringLiteral("Bela"), QStringLiteral("Mohan"), 1, QStringLiteral("I"), 0,
               QStringLiteral("Discontinued"));
    addStudent(d, ONeil, QStringLiteral("O'Neil"), QVariant(), QVariant(), 1, QStringLiteral("I"), 0, QStringLiteral("Active"));
    addStudent(d, C3, QStringLiteral("C-3"), QStringLiteral("Chitra"), QStringLiteral("Dev"), 2, QStringLiteral("II"), 0,
               QStringLiteral("Active"));
    addStudent(d, D4, QStringLiteral("D-4"), QStringLiteral("Dinesh"), QStringLiteral("Kamal"), 1, QStringLiteral("I"), 0,
               QStringLiteral("Active"));
    b.concession(Record()
                     .set("FeesConcessionID", 1)
                     .set("StudentID", 1)
                     .set("FeesID", 1)
                     .set("FeesName", QStringLiteral("Tuition"))
                     .set("ConcessionAmt", 100)
                     .set("ActualValue", 900)
                     .set("Reason", QStringLiteral("Sibling")));
    tx.commit();
}

// A temporary program folder with the school open as the current company.
struct School : OpenSchool {
    School()
    {
#ifdef ORCH_FIXTURE_PHOTO
        PlaceholderPhoto::write(QDir(prog->path()).filePath(QStringLiteral("HAPPY.jpg")));
#endif
        fill(db());
    }
};

// Puts the receipt slip's layout "Fees.rpt" of the source tree into the program folder.
inline bool installSlipLayout()
{
    // The source tree as the test run names it, else the one the build folder lies in.
    const QString source = qEnvironmentVariable("ORCH_SOURCE_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
    const QString from = QDir(source).filePath(QStringLiteral("src/reports/layouts/Fees.rpt"));
    const QString to = QDir(App::ProgramFolder()).filePath(QStringLiteral("Fees.rpt"));
    return QFile::exists(to) || QFile::copy(from, to);
}

// The entry of the worked example: student A-1, the months given, the grid built for them.
inline Receipts::ReceiptEntry entryFor(Database &db, qint64 studentId, const QVector<int> &months)
{
    using namespace Receipts;
    ReceiptEntry e;
    const auto s = StudentSummary::byId(db, studentId);
    e.student = *s;
    e.date = QDate(2024, 5, 10);
    const std::optional<qint64> next = nextReceiptNo(db);
    e.receiptNo = next ? QString::number(*next) : QString();
    e.tickedMonths = months;
    e.grid = buildDuesGrid(db, DueKey{s->studentId, s->classId, s->categoryId, s->routeId}, months);
    e.oldBalance = fixed2(e.grid.oldBalance);
    e.concessionAmt = plain(e.grid.tickedConcession());
    const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(e.grid.oldBalance))), QString(), e.concessionAmt);
    e.receiptAmt = c.receiptAmt;
    e.netFees = c.netFees;
    return e;
}

// The faults of the fee receipts of a company database, empty when there is none: a receipt number
// used twice, lines without their receipt, and receipts whose net fees, balance and lines do not add up.
inline QString feeReceiptFaults(Database &db)
{
    QStringList faults;
    if (const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ReceiptNo FROM FeesVoucher GROUP BY ReceiptNo HAVING COUNT(*) > 1)"))
                          .toInt())
        faults << QStringLiteral("%1 receipt numbers used twice").arg(n);
    if (const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction t WHERE NOT EXISTS "
                                               "(SELECT 1 FROM FeesVoucher v WHERE v.VoucherID = t.VoucherID)"))
                          .toInt())
        faults << QStringLiteral("%1 lines without their receipt").arg(n);
    for (const Row &v : db.query(QStringLiteral("SELECT v.*, (SELECT SUM(FeesValue) FROM FeesTransaction t WHERE t.VoucherID = v.VoucherID) "
                                                "AS s FROM FeesVoucher v"))) {
        const QString who = QStringLiteral("receipt %1: ").arg(v.id(QStringLiteral("ReceiptNo")));
        const qint64 total = Money::paise(v.amount(QStringLiteral("TotalFees")));
        const qint64 net = Money::paise(v.amount(QStringLiteral("NetFees")));
        const qint64 chain = total + Money::paise(v.amount(QStringLiteral("LateFees"))) - Money::paise(v.amount(QStringLiteral("ConcessionAmt")));
        if (net != chain)
            faults << who + QStringLiteral("net fees %1, not %2").arg(net).arg(chain);
        const qint64 bal = Money::paise(v.amount(QStringLiteral("BalAmt")));
        if (bal != net - Money::paise(v.amount(QStringLiteral("ReceiptAmt"))))
            faults << who + QStringLiteral("balance %1, not %2").arg(bal).arg(net - Money::paise(v.amount(QStringLiteral("ReceiptAmt"))));
        // Every line is there: the lines add up to the fees of the receipt.
        const qint64 lines = Money::paise(v.amount(QStringLiteral("s")));
        if (lines != total - Money::paise(v.amount(QStringLiteral("OldBalance"))))
            faults << who + QStringLiteral("lines add up to %1, not %2").arg(lines).arg(total - Money::paise(v.amount(QStringLiteral("OldBalance"))));
        if (faults.size() > 10)
            break;
    }
    return faults.join(QLatin1Char('\n'));
}

} // namespace ReceiptFixture
