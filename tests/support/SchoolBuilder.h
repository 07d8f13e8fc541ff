#pragma once
// A small school written straight into a company database for a test: classes and the other
// masters, fee heads, routes, plans, students, concessions and, when a test needs them, receipts
// with their lines. Each call writes its rows at once, a call of several rows in one transaction
// (or in the caller's, when one is open); exactly the columns given are written (the others stay
// Null), so a fixture says each value its test relies on and nothing more.
//
//   SchoolBuilder(db)
//       .classes({{1, "I"}, {2, "II"}})
//       .feeHead(1, "Tuition", "Monthly", SchoolBuilder::everyMonth())
//       .feePlan(Record().set("FeesPlanID", 1).set("FeesID", 1).set("FeesValue", 1000).inClass(1, "I"))
//       .student(Record().set("StudentID", 1).regn("A-1").name("Asha").inClass(1, "I").status("Active"))
//       .students({"StudentID", "RegnNo", "FirstName"}, {{2, "A-2", "Bela"}, {3, "A-3", "Chand"}});
//
// Also a program folder with a company opened as the current one, for a test's school.
#include "Database.h"
#include "TestSupport.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <memory>

// The columns of one row, in the order given.
class Record {
public:
    Record &set(const QString &column, const QVariant &value);
    Record &set(const char *column, const QVariant &value) { return set(QString::fromLatin1(column), value); }
    // The id and name pairs of the masters (ClassID and ClassName, say).
    Record &inClass(const QVariant &id, const QVariant &name) { return pair(QStringLiteral("Class"), id, name); }
    Record &section(const QVariant &id, const QVariant &name) { return pair(QStringLiteral("Section"), id, name); }
    Record &category(const QVariant &id, const QVariant &name) { return pair(QStringLiteral("Category"), id, name); }
    Record &route(const QVariant &id, const QVariant &name) { return pair(QStringLiteral("Route"), id, name); }
    Record &house(const QVariant &id, const QVariant &name) { return pair(QStringLiteral("House"), id, name); }
    Record &caste(const QVariant &id, const QVariant &name) { return pair(QStringLiteral("Caste"), id, name); }
    // A student's admission number, first name, father's name and status (OT1).
    Record &regn(const QVariant &v) { return set(QStringLiteral("RegnNo"), v); }
    Record &name(const QVariant &v) { return set(QStringLiteral("FirstName"), v); }
    Record &father(const QVariant &v) { return set(QStringLiteral("FName"), v); }
    Record &status(const QVariant &v) { return set(QStringLiteral("OT1"), v); }

    const QVector<QPair<QString, QVariant>> &columns() const { return m_columns; }
    QVariant value(const QString &column) const;

private:
    Record &pair(const QString &master, const QVariant &id, const QVariant &name);
    QVector<QPair<QString, QVariant>> m_columns;
};

class SchoolBuilder {
public:
    explicit SchoolBuilder(Database &db) : m_db(db) {}
    Database &db() { return m_db; }

    // One row of `table`.
    SchoolBuilder &insert(const QString &table, const Record &row);

    // Masters: (id, name) rows of Class, Section, Category, Caste and House.
    using Names = std::initializer_list<QPair<qint64, const char *>>;
    SchoolBuilder &classes(Names rows) { return masters(QStringLiteral("Class"), rows); }
    SchoolBuilder &sections(Names rows) { return masters(QStringLiteral("Section"), rows); }
    SchoolBuilder &categories(Names rows) { return masters(QStringLiteral("Category"), rows); }
    SchoolBuilder &castes(Names rows) { return masters(QStringLiteral("Caste"), rows); }
    SchoolBuilder &houses(Names rows) { return masters(QStringLiteral("House"), rows); }

    // A fee head or a route charged in the calendar months given (1 January .. 12 December): all
    // twelve month flags are written, 1 for those months and 0 for the others.
    SchoolBuilder &feeHead(qint64 id, const QString &name, const QString &frequency, const QVector<int> &months);
    SchoolBuilder &route(qint64 id, const QString &name, const QString &frequency, const QVector<int> &months);
    static QVector<int> everyMonth() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

    SchoolBuilder &feePlan(const Record &row) { return insert(QStringLiteral("FeesPlan"), row); }
    SchoolBuilder &routePlan(const Record &row) { return insert(QStringLiteral("RoutePlan"), row); }
    SchoolBuilder &student(const Record &row) { return insert(QStringLiteral("Student"), row); }
    SchoolBuilder &concession(const Record &row) { return insert(QStringLiteral("FeesConcession"), row); }

    // Rows of `table` that name the same columns: one value list a row, its values in the order of
    // `columns` (a row of another length is refused before anything is written).
    using Values = QVector<QVariantList>;
    SchoolBuilder &rows(const QString &table, const QStringList &columns, const Values &values);
    SchoolBuilder &feePlans(const QStringList &cols, const Values &values) { return rows(QStringLiteral("FeesPlan"), cols, values); }
    SchoolBuilder &routePlans(const QStringList &cols, const Values &values) { return rows(QStringLiteral("RoutePlan"), cols, values); }
    SchoolBuilder &students(const QStringList &cols, const Values &values) { return rows(QStringLiteral("Student"), cols, values); }
    SchoolBuilder &concessions(const QStringList &cols, const Values &values) { return rows(QStringLiteral("FeesConcession"), cols, values); }
    // A receipt (FeesVoucher) and its lines (FeesTransaction); a line that names no VoucherID gets
    // the receipt's.
    SchoolBuilder &receipt(const Record &voucher, const QVector<Record> &lines = {});

private:
    // Runs `write` in one transaction, or in the caller's when one is open.
    template <class Write> SchoolBuilder &inOneTransaction(Write write);
    SchoolBuilder &masters(const QString &table, Names rows);
    SchoolBuilder &flagged(const QString &table, const QString &prefix, qint64 id, const QString &name, const QString &frequency,
                           const QVector<int> &months);
    Database &m_db;
};

// A temporary program folder with a company opened as the current company, the program's colours
// set and the user a SUPER USER: the ground a test's school is built on.
struct OpenSchool {
    OpenSchool();
    std::unique_ptr<TestSupport::ProgramFolder> prog;
    Database &db();
    SchoolBuilder build() { return SchoolBuilder(db()); }
    qint64 count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toLongLong(); }
    // The rows `sql` reads, each its values apart by "|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const Row &r : db().query(sql)) {
            QStringList values;
            for (int i = 0; i < r.size(); ++i)
                values << r.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
};
