#pragma once
// The fee set-up reports: the fees structure of a class, category and route; the receipts of one
// student category; the concessions by fee head; the register of receipts with a concession.
// Each returns the list as shown (Registers::ListTable); a value the database holds no value
// for reads as empty text (or 0 in a sum), so no row ever stops a list half-way.
#include "registers/RegisterList.h"

#include <QDate>
#include <QStringList>

class Database;

namespace FeeReports {

using Registers::ListRow;
using Registers::ListTable;

// --- Fees structure -------------------------------------------------------------------------
// One line per fee-plan row of the class and category (frequency, months, amount per month,
// number of months, yearly amount), one per route-plan row of the class, category and route, and,
// when there is a line, the totals line with the yearly total. A plan row whose fee head or route
// is gone shows no frequency, no months and a yearly amount of 0.00.
ListTable feesStructureColumns();
ListTable queryFeesStructure(Database &db, qint64 classId, qint64 categoryId, qint64 routeId);
QString feesStructureTitle(const QString &className, const QString &categoryName, const QString &routeName);

// --- Category-wise fee details --------------------------------------------------------------
// Every receipt stored with the category, one line each, values as stored (plain numbers).
ListTable categoryWiseColumns();
ListTable queryCategoryWise(Database &db, qint64 categoryId);
QString categoryWiseTitle(const QString &categoryName);

// --- Fee-head-wise concessions --------------------------------------------------------------
// The concessions whose fee head, class and first name begin with the three typed prefixes,
// ordered by fee head, and the totals line of the concession amounts.
struct HeadWiseFilter {
    QString feesName;    // txtSearch
    QString className;   // txtSearch1
    QString firstName;   // txtSearch2
};
ListTable headWiseConcessionColumns();
ListTable queryHeadWiseConcession(Database &db, const HeadWiseFilter &filter);
QString headWiseConcessionTitle();

// --- Concession register --------------------------------------------------------------------
// The receipt columns a filter box may look at, in the order of the choice boxes.
const QStringList &concessionSearchFields();
struct ConcessionChoice {
    QDate from;
    QDate to;
    int field1 = 1;      // index into concessionSearchFields() ("FirstName")
    QString text1;
    int field2 = 3;      // ("ClassName")
    QString text2;
};
ListTable concessionRegisterColumns();
// Every receipt of the range with a concession above 0 whose two chosen fields begin with the
// texts, ordered by date and id. An index outside the list throws std::invalid_argument.
ListTable queryConcessionRegister(Database &db, const ConcessionChoice &choice);
QString concessionRegisterTitle(const QDate &from, const QDate &to);

// One page of the register's paging mode.
struct PageLink {
    QString caption;     // "<<-", a page number, "->>"
    int pageIndex = 0;   // the page the link shows, from 0
    bool current = false;
};
struct ConcessionPage {
    int pageIndex = 0;
    int results = 0;             // rows of the whole result
    QString showing;             // "0", or "first - last"
    QVector<ListRow> rows;       // at most the page size
    double total = 0;            // concession of the rows of this page
    QVector<PageLink> links;
};
ConcessionPage concessionPage(const ListTable &all, int pageIndex, int pageSize = 20);
// The concession of every row of a list (the amount each row carries).
double concessionTotal(const QVector<ListRow> &rows);

} // namespace FeeReports
