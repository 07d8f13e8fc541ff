#pragma once
// The fees register's rules: the receipts of a period whose values in two chosen columns begin
// with two typed texts, the texts of their list rows, the pages of twenty and their labels, and
// the totals. Widget-free; the window frmFeesRegister shows them.
#include "Database.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <array>

namespace FeesRegister {

// The fifteen filter items, in the lists' order.
const QStringList &filterItems();
// The FeesVoucher column an item names ("Admission No." tests RegnNo, "Student Name" FirstName,
// the others the column of their own name); an empty text for anything else.
QString filterColumn(const QString &item);

struct Filter {
    QDate from;
    QDate to;
    QString item1 = QStringLiteral("Student Name");
    QString text1;
    QString item2 = QStringLiteral("Admission No.");
    QString text2;
};

// The six amounts of a receipt, in paise: total fees, late fees, concession, net fees, received,
// balance.
using Amounts = std::array<qint64, 6>;

// One receipt as listed. Texts are made only for the rows shown (a page of twenty, or all).
struct Receipt {
    qint64 voucherId = 0;
    QDate date;
    QString receiptNo, regnNo, rollNo, firstName, lastName, className, sectionName, categoryName, routeName;
    Amounts amounts{};
};

// The receipts of `filter`, dated from `from` to `to` (both days included), in order of date,
// receipt number and receipt id. Each typed text matches the start of its column's value without
// regard to case; "*", "?", "#" and "[abc]" are the look-up's patterns, while "%", "_" and "'" match themselves. A receipt whose tested column is
// missing (Null) does not match, even an empty text. An item outside filterItems() throws
// std::invalid_argument; a database failure throws DbError.
QVector<Receipt> listReceipts(Database &db, const Filter &filter);

// The sixteen list texts of a receipt: the hidden id, "Date" (dd-MM-yyyy), "Rec. No", "Adm. No.",
// "Roll No.", "Student" (first name, one blank, last name), "Class", "Sec.", "Catgry", "Route" and
// the six amounts "0.00".
QStringList rowTexts(const Receipt &r);
// The text of one column of that row (an empty text outside the list's columns).
QString cellText(const Receipt &r, int column);

struct Column {
    QString caption;
    int widthTwips;
    bool rightAligned;
    bool centred;
};
const QVector<Column> &listColumns();

// --- Pages --------------------------------------------------------------------------------------
constexpr int kPageSize = 20;
// The number of pages of `count` receipts (0 for none).
int pageCount(int count, int pageSize = kPageSize);
// "Showing :" of page `page` (from 0): "0" for no receipts, else "first - last".
QString showingText(int count, int page, int pageSize = kPageSize);
// The page labels of page `page`: blocks of five page numbers, "<<-" before a block that is not the
// first and "->>" after one that is not the last.
struct PageLabel {
    QString caption;
    int targetPage;   // the page (from 0) a click shows
    bool current;     // the page shown (red)
};
QVector<PageLabel> pageLabels(int count, int page, int pageSize = kPageSize);
// The range of receipts page `page` lists: [first, end).
std::pair<int, int> pageRange(int count, int page, int pageSize = kPageSize);

// The six totals of the rows listed, in paise.
Amounts totals(const QVector<Receipt> &receipts, int first, int end);

} // namespace FeesRegister

// Texts, a date and numbers only: a list of receipts grows by moving its memory.
Q_DECLARE_TYPEINFO(FeesRegister::Receipt, Q_RELOCATABLE_TYPE);
