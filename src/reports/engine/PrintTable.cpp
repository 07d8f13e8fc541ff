#include "PrintTable.h"
#include "Schema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace Reports {

PrintLines printLines(const QVector<QVector<QPair<QString, QVariant>>> &rows)
{
    PrintLines lines;
    lines.reserve(rows.size());
    for (const auto &r : rows) {
        PrintLine l;
        for (const auto &c : r)
            l.set(c.first, c.second);
        lines.push_back(l);
    }
    return lines;
}

PrintLine &PrintLine::set(const QString &column, const QVariant &value)
{
    const QString name = column.toUpper();
    for (auto &cell : m_cells)
        if (cell.first == name) {
            cell.second = value;
            return *this;
        }
    m_cells.push_back({name, value});
    return *this;
}

QVariant PrintLine::value(const QString &column) const
{
    const QString name = column.toUpper();
    for (const auto &cell : m_cells)
        if (cell.first == name)
            return cell.second;
    return {};
}

const QVector<HeadingColumn> &headingColumns(Heading heading)
{
    static const QVector<HeadingColumn> plain{{"C1", "CompanyName"}, {"C2", "Address"}, {"C3", "Address2"},
                                              {"C4", "City"},        {"C5", "Phone"},   {"C6", "Mobile"},
                                              {"C7", "Email"},       {"C8", "TINNo"},   {"C9", "CSTNo"}};
    static const QVector<HeadingColumn> dealsIn = plain + QVector<HeadingColumn>{{"C13", "DealsIn"}};
    static const QVector<HeadingColumn> none;
    switch (heading) {
    case Heading::Company:
        return plain;
    case Heading::CompanyWithDealsIn:
        return dealsIn;
    case Heading::None:
        break;
    }
    return none;
}

QVariantList readHeading(Database &companyDb, Heading heading)
{
    const auto &cols = headingColumns(heading);
    if (cols.isEmpty())
        return {};
    const std::optional<Row> company = companyDb.first(QStringLiteral("SELECT * FROM Company"));
    if (!company)
        throw DbError(3021, QStringLiteral("No current record: the company has no Company row for the report heading."));
    QVariantList out;
    for (const HeadingColumn &c : cols) {
        const QVariant v = company->value(QString::fromLatin1(c.field));
        out << (v.isNull() ? QVariant() : v);
    }
    return out;
}

namespace {

struct Statement {
    QSqlQuery query;
    QVector<int> limits;   // the longest text of each bound position (0: no limit)
};

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

} // namespace

void fillTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extra,
               const QHash<QString, int> &maxLength, const Progress &progress)
{
    Transaction tx(db);
    writeTable(db, table, lines, extra, maxLength, progress);
    tx.commit();
}

void writeTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extra,
                const QHash<QString, int> &maxLength, const Progress &progress)
{
    QHash<QString, QString> known;   // upper-case name -> stored name
    for (const QString &c : db.columns(table))
        known.insert(c.toUpper(), c);
    if (known.isEmpty())
        throw DbError(3078, QStringLiteral("The table '%1' does not exist in %2.").arg(table, db.fileName()));

    QVector<QPair<QString, QVariant>> upperExtra;
    for (const auto &e : extra)
        upperExtra.push_back({e.first.toUpper(), e.second});

    db.exec(QStringLiteral("DELETE FROM %1").arg(quoted(table)));

    std::map<QString, Statement> statements;   // by the line's column list
    Statement *current = nullptr;
    QStringList currentCols, cols;
    QVariantList values;
    const qint64 total = lines.size();
    qint64 written = 0;
    for (const PrintLine &line : lines) {
        cols.clear();
        values.clear();
        for (const auto &cell : line.cells()) {
            cols << cell.first;
            values << cell.second;
        }
        for (const auto &e : upperExtra)
            if (!cols.contains(e.first)) {
                cols << e.first;
                values << e.second;
            }
        if (!current || cols != currentCols) {
            const QString key = cols.join(QLatin1Char(','));
            auto it = statements.find(key);
            if (it == statements.end()) {
                Statement s;
                QStringList names, marks;
                for (const QString &c : cols) {
                    const auto k = known.constFind(c);
                    if (k == known.constEnd())
                        throw DbError(3265, QStringLiteral("Item not found in this collection: the table %1 has no column '%2'.")
                                                .arg(table, c));
                    names << quoted(*k);
                    marks << QStringLiteral("?");
                    s.limits << maxLength.value(c, 0);
                }
                s.query = QSqlQuery(db.handle());
                if (cols.isEmpty()) {
                    if (!s.query.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))))
                        throw DbError::fromSql(s.query.lastError());
                } else if (!s.query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
                    throw DbError::fromSql(s.query.lastError());
                }
                it = statements.try_emplace(key, std::move(s)).first;
            }
            current = &it->second;
            currentCols = cols;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            const int limit = current->limits[i];
            if (limit > 0 && v.typeId() == QMetaType::QString && v.toString().size() > limit)
                throw DbError(3163, QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add "
                                                   "(%2 characters; it takes %3).")
                                        .arg(cols[i]).arg(v.toString().size()).arg(limit));
            current->query.bindValue(i, v);
        }
        if (!current->query.exec())
            throw DbError::fromSql(current->query.lastError());
        if (progress && ((++written & 511) == 0 || written == total) && !progress(written, total))
            throw Stopped();
    }
    for (auto &s : statements)
        s.second.query.finish();
}

void fillPrintTable(Database &db, const PrintLines &lines, const QString &title, Heading heading, const Progress &progress)
{
    Transaction tx(db);
    writePrintTable(db, lines, title, heading, progress);
    tx.commit();
}

void writePrintTable(Database &db, const PrintLines &lines, const QString &title, Heading heading, const Progress &progress)
{
    static const QHash<QString, int> limits = [] {
        QHash<QString, int> h;
        if (const Schema::Table *t = Schema::findCompanyTable(QStringLiteral("Printing")))
            for (const Schema::Column &c : t->columns)
                if (c.length > 0)
                    h.insert(c.name.toUpper(), c.length);
        return h;
    }();
    QVector<QPair<QString, QVariant>> extra;
    if (!title.isEmpty())
        extra.push_back({QStringLiteral("T16"), title});
    const QVariantList head = readHeading(db, heading);
    const auto &headCols = headingColumns(heading);
    for (int i = 0; i < headCols.size(); ++i)
        extra.push_back({QString::fromLatin1(headCols[i].column), head[i]});
    writeTable(db, QStringLiteral("Printing"), lines, extra, limits, progress);
}

} // namespace Reports
