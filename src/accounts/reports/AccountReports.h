#pragma once
// The rows of the four student-account reports: the payment and receipt registers, the material
// issue register, the student ledger and the student balances. Plain functions over the company
// database; the windows only show what these return.
//
// Money is kept in whole paise. Typed filters are prefix matches, bound as parameters, and a
// filter box left empty adds no condition at all, so a row whose column holds no value is still
// listed. Every function throws DbError on a database failure.
#include "Database.h"
#include "EngineQuery.h"
#include "FeeArithmetic.h"
#include "Numbers.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace AccountReports {

// --- Money texts ------------------------------------------------------------------------------
// Paise of stored amounts: core's Money::paise (a half away from zero) and Money::paiseHalfEven.
// "1250.50", "-3.25": two decimals, no grouping (Money::text).
QString fixed2(qint64 paise);
// "12,345.50": groups of three, two decimals.
QString grouped2(qint64 paise);
// "12,345.50" but without a digit before the point under 1: ".50" (the material register total).
QString groupedNoLeadingZero(qint64 paise);
// A stored number in its plain form: 2, 12.5, 0 (Numbers.h).
using Numbers::plainNumber;

// --- Payment and receipt register ---------------------------------------------------------------
enum class RegisterKind { Payment, Receipt };
QString registerHeader(RegisterKind kind);

// The six boxes of the register window, in this order: admission number, student name, father
// name, class, remarks, section.
struct RegisterFilters {
    QString regnNo, student1, student2, student3, remarks, section;
};

struct RegisterLine {
    qint64 voucherId = 0;
    bool firstOfVoucher = true;   // date and number are shown on the first line of a voucher only
    QString date;                 // "dd-MM-yyyy", empty on the later lines of a voucher
    QString vchNo;                // as stored, empty on the later lines of a voucher
    QString regnNo, student1, student2, student3, remarks;
    qint64 amountPaise = 0;
};

struct RegisterList {
    QVector<RegisterLine> lines;
    qint64 totalPaise = 0;
};

// The Tran rows of the register's kinds dated from `from` to `to` (both included), in the order
// of date then voucher.
RegisterList paymentRegister(Database &db, RegisterKind kind, const QDate &from, const QDate &to,
                             const RegisterFilters &filters);

// --- Material issue register --------------------------------------------------------------------
struct MaterialFilters {
    QString regnNo, student1, student2, student3, narration, section;
};

struct MaterialLine {
    qint64 voucherId = 0;
    bool firstOfVoucher = true;
    QString date, vchNo, terms, regnNo, student1, student2, student3;   // empty on later lines
    QString itemName;
    QString qty;          // as stored
    QString price;        // "#,##0.00"
    QString subtotal;     // rounded half to even, "#,##0.00"
    double qtyValue = 0;
    qint64 subtotalPaise = 0;
};

struct MaterialList {
    QVector<MaterialLine> lines;
    QString totalQty;        // plain number; empty when nothing is listed
    QString totalSubtotal;   // "#,##.00"; empty when nothing is listed
    qint64 subtotalPaise = 0;
};

MaterialList materialRegister(Database &db, const QDate &from, const QDate &to, const MaterialFilters &filters);

// --- Student ledger -----------------------------------------------------------------------------
// True for the kinds that charge a student ("Payment", "Combined Payment", "Material"; exact).
bool isCharge(const QString &tranType);

struct LedgerLine {
    qint64 voucherId = 0;
    QString date;        // "dd-MM-yyyy"
    QString tranType;
    QString vchNo;
    QString remarks;
    bool charge = false;
    qint64 amountPaise = 0;
    QString items;       // CR + item name, per item line (only when asked for)
    QString itemLines;   // CR + "qty @ price = subtotal", per item line
};

struct Ledger {
    QVector<LedgerLine> lines;
    qint64 chargesPaise = 0;
    qint64 receiptsPaise = 0;
    qint64 balancePaise() const { return chargesPaise - receiptsPaise; }
};

// Every Tran row of the student, by date, voucher number and voucher, with the item lines of
// material vouchers when `withItems`.
Ledger studentLedger(Database &db, qint64 studentId, bool withItems);

// The student found by an admission number typed as is; std::nullopt when none has it.
struct LedgerStudent {
    qint64 studentId = 0;
    QString regnNo, name, father, className;
};
std::optional<LedgerStudent> findLedgerStudent(Database &db, const QString &regnNo);

// --- Student balances ---------------------------------------------------------------------------
// The eight boxes of the balances window: admission number, name, father name, class, section,
// category, route, house.
struct BalanceFilters {
    QString regnNo, student1, student2, student3, section, category, route, house;
};

struct BalanceLine {
    qint64 studentId = 0;
    QString regnNo, name, father, className, section, category, route, house;
    qint64 balancePaise = 0;
};

struct BalanceList {
    QVector<BalanceLine> lines;
    qint64 totalPaise = 0;
};

// Adds the lines of a balance list from the rows of `q`, whose columns are StudentID, RegnNo,
// FirstName, FName, ClassName, SectionName, CategoryName, RouteName and HouseName, each with the
// balance given; a row whose balance is not above 0 is left out.
class BalanceLineReader {
public:
    void add(BalanceList &out, const EngineQuery &q, qint64 paise);

private:
    EngineQuery::Seen m_classes, m_sections, m_categories, m_routes, m_houses;
};

// The balance of every student as on `asOn`: charges up to and including that day less
// receipts, in paise. Students without account rows are absent. One grouped query.
QHash<qint64, qint64> balancesAsOn(Database &db, const QDate &asOn);

// Every student not marked "Discontinued" whose balance as on `asOn` is above 0, by class name
// then admission number.
BalanceList studentBalances(Database &db, const QDate &asOn, const BalanceFilters &filters);

// --- Print rows ---------------------------------------------------------------------------------
// One row of the print table: column name -> value, in writing order. The company heading is
// added by the print hand-off. An empty list gives one row that carries only the title (and the
// totals), so that an empty report of the same kind is printed.
using PrintRow = QVector<QPair<QString, QVariant>>;

// "RECEIPT REGISTER FROM 01-04-2024 TO 31-03-2025"
QString registerTitle(RegisterKind kind, const QDate &from, const QDate &to);
QVector<PrintRow> registerPrintRows(const RegisterList &list, const QString &title);

// "MATERIAL ISSUE REGISTER FROM 01-04-2024 TO 31-03-2025"
QString materialTitle(const QDate &from, const QDate &to);
QVector<PrintRow> materialPrintRows(const MaterialList &list, const QString &title);

// "01-04-2024 TO 31-03-2025"
QString ledgerTitle(const QDate &from, const QDate &to);
QVector<PrintRow> ledgerPrintRows(const Ledger &ledger, const LedgerStudent &student, const QString &title);

QVector<PrintRow> balancesPrintRows(const BalanceList &list, const QDate &asOn);

} // namespace AccountReports
