/*
 * Gives each test a company database of its own and short calls for filling it. Constructing a
 * School opens the company, after which db() serves both the test's inserts and the report
 * functions being tested. Students go through SchoolBuilder, while account rows and item lines are
 * plain inserts that need no matching student. Nothing ties the two kinds of row together except
 * the voucher id, number and date the caller repeats in both.
 */
#pragma once
// A small school for the account report and voucher tests: students written straight into
// Student, account rows into Tran, item lines into Transaction.
#include "AppState.h"
#include "Database.h"
#include "SchoolBuilder.h"
#include "TestSupport.h"

#include <QDate>
#include <memory>

namespace LedgerFixture {

// Filled by position in braces, so the order of the fields matters to callers. The pointers are
// not owned; addStudent converts them from UTF-8.
struct Pupil {
    qint64 id;
    const char *regnNo;
    const char *name;
    const char *father;
    const char *className;
    // nullptr leaves this one Null too.
    const char *section;
    const char *status;   // OT1; nullptr leaves it Null
};

class School {
public:
    School()
    {
        m_folder.openCompany();
    }
    // The application's own database object, not one held here, so the School must outlive every
    // use of the reference.
    Database &db() { return App::CompanyDatabase(); }
    QString folder() const { return m_folder.path(); }

    void addStudent(const Pupil &p, const QVariant &category = QStringLiteral("General"),
                    const QVariant &route = QStringLiteral("Route 1"), const QVariant &house = QStringLiteral("Blue"))
    {
        // The ids beside the names are fixed: two pupils with different className texts are both
        // passed class id 1.
        SchoolBuilder(db()).student(Record()
                                        .set("StudentID", p.id)
                                        .regn(QString::fromUtf8(p.regnNo))
                                        .name(QString::fromUtf8(p.name))
                                        .father(QString::fromUtf8(p.father))
                                        .inClass(1, QString::fromUtf8(p.className))
                                        .section(2, p.section ? QVariant(QString::fromUtf8(p.section)) : QVariant())
                                        .category(3, category)
                                        .route(4, route)
                                        .house(5, house)
                                        .caste(6, QStringLiteral("Gen"))
                                        .status(p.status ? QVariant(QString::fromUtf8(p.status)) : QVariant()));
    }

    // One account row as the voucher windows write it.
    void addTran(qint64 voucherId, const QString &type, qint64 vchNo, const QDate &date, qint64 studentId, double amount,
                 const QVariant &shortNarration = QString(), const QVariant &longNarration = QString(),
                 const QVariant &regnNo = QString(), const QVariant &student1 = QString(), const QVariant &section = QString())
    {
        // studentId fills AccountID as well. Student2 and Student3 are the same for every row, so
        // a filter on them matches all rows or none. Pass QVariant() where a test needs a Null.
        db().exec(QStringLiteral("INSERT INTO Tran (VoucherID, TranType, VchNo, Date, StudentID, AccountID, RegnNo, Student1, "
                                 "Student2, Student3, ShortNarration, LongNarration, SectionName, Amount) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Father', 'V', ?, ?, ?, ?)"),
                  {voucherId, type, vchNo, dateValue(date), studentId, studentId, regnNo, student1, shortNarration,
                   longNarration, section, amount});
    }

    void addItemLine(qint64 voucherId, qint64 vchNo, const QDate &date, const QString &terms, const QString &regnNo,
                     const QString &item, double qty, double price, double subtotal,
                     const QVariant &narration = QString(), const QString &type = QStringLiteral("Material"))
    {
        // The table name is quoted because TRANSACTION is an SQL keyword. The subtotal is stored
        // as given and never worked out from qty and price.
        db().exec(QStringLiteral("INSERT INTO \"Transaction\" (VoucherID, TransactionType, VchNo, Date, Terms, RegnNo, Student1, "
                                 "Student2, Student3, SectionName, LongNarration, ItemName, Qty, Price, Subtotal) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'Asha', 'Ravi', 'V', 'A', ?, ?, ?, ?, ?)"),
                  {voucherId, type, vchNo, dateValue(date), terms, regnNo, narration, item, qty, price, subtotal});
    }

private:
    TestSupport::ProgramFolder m_folder;
};

} // namespace LedgerFixture
