#pragma once
// The two paged lists of the register: the address book (three field filters, a birth month,
// three sort keys) and the student search (beginnings of name, class and father's name), and the
// paging scheme they share (18 rows a page, page links in groups of five).
//
// Column names come only from the fixed field list; typed texts reach SQL as bound prefixes, so
// quotes, brackets and pattern characters are searched as typed. An empty filter sets no
// condition, so a student whose column is Null is never hidden by it.
#include "Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Paging {
constexpr int PageSize = 18;
int pageCount(int rows);
// "0" for no rows, else "first - last" of page `page` (from 0).
QString showingText(int rows, int page);
struct Link {
    QString caption;   // "<<-", "->>" or a page number
    bool current = false;
};
QVector<Link> links(int rows, int page);
// The page (from 0) that link `index` of `links` leads to.
int pageOfLink(const QVector<Link> &links, int index);
} // namespace Paging

namespace StudentRows {
// The values of `columns` (Student columns, StudentID first) of the students `ids`, in the order
// of `ids`; a student removed since is left out. The paged lists read only the rows they show.
QVector<QVariantList> read(Database &db, const QString &columns, const QVector<qint64> &ids);
} // namespace StudentRows

namespace AddressBook {

// The 15 field captions of the filter and sort lists, in list order, and their columns.
const QStringList &fieldCaptions();
QString fieldColumn(int index);   // empty for an index outside the list
// "-Birth Month-", "Jan" ... "Dec".
const QStringList &monthItems();

struct Query {
    int filterField[3] = {0, 1, 7};
    QString filterText[3];
    int birthMonth = 0;           // 0 none, else 1..12
    int sortField[3] = {7, 8, 0};
    bool descending[3] = {false, false, false};
};

// The 16 grid cells of a row: ID, Adm. No., Name, Father, Mother, Class, Sec., D.O.B.,
// Contact No., Route, Category., Caste, House, Father Mobile, Mother Mobile, Old Bal.
struct Line {
    qint64 id = 0;
    QVariantList values;     // as stored; turned into cell texts only for the rows shown
    QStringList cells() const;
};
// Every matching row with its cells (the full list).
QVector<Line> run(Database &db, const Query &q);
// The keys of the matching rows in list order (a page reads its rows with `lines`).
QVector<qint64> matchingIds(Database &db, const Query &q);
QVector<Line> lines(Database &db, const QVector<qint64> &ids);
// The statement and its parameters; `keysOnly` selects StudentID alone.
QString statement(const Query &q, QVariantList *params, bool keysOnly = false);

} // namespace AddressBook

namespace StudentSearch {

struct Line {
    qint64 id = 0;
    QString name, className, regnNo, father, city;
};
// Students whose name, class name and father's name begin with the texts, by class name, name,
// last name.
QVector<Line> run(Database &db, const QString &name, const QString &className, const QString &father);
// The keys of the same rows in the same order, and the rows of some keys.
QVector<qint64> matchingIds(Database &db, const QString &name, const QString &className, const QString &father);
QVector<Line> lines(Database &db, const QVector<qint64> &ids);
QString statement(const QString &name, const QString &className, const QString &father, QVariantList *params,
                  bool keysOnly = false);

} // namespace StudentSearch
