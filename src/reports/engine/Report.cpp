#include "Report.h"
#include "EngineQuery.h"
#include "PrintTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

static void initLayoutResources() { Q_INIT_RESOURCE(layouts); }

namespace Reports {

bool hasLayout(int kind)
{
    for (ReportKind k : kReportKinds)
        if (k == kind)
            return true;
    return false;
}

QString layoutResource(int kind) { return QStringLiteral(":/layouts/kind_%1.layout").arg(kind); }

Layout layoutForKind(int kind)
{
    initLayoutResources();
    if (!hasLayout(kind))
        throw LayoutError(QStringLiteral("Report kind %1 has no layout.").arg(kind));
    return loadLayout(layoutResource(kind));
}

RowSource tableRows(Database &db, const Layout &layout, const QString &table)
{
    const QStringList stored = printTableColumns(db, table);
    if (stored.isEmpty())
        throw DbError(3078, QStringLiteral("The table '%1' does not exist in %2.").arg(table, db.fileName()));
    QStringList columns;
    for (const QString &c : layout.usedColumns()) {
        if (!std::any_of(stored.cbegin(), stored.cend(), [&](const QString &s) { return s.compare(c, Qt::CaseInsensitive) == 0; }))
            throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: it reads the column %2, which the table %3 lacks.")
                                  .arg(layout.fileName, c, table));
        columns << c;
    }
    RowSource source;
    auto last = std::make_shared<qint64>(std::numeric_limits<qint64>::min());
    // A text seen lately in its column (the heading and the title on every row, a label over and over, the
    // few column heads of a cross table by turns) is shared, not made again.
    struct Previous {
        QByteArray bytes;
        QString text;
    };
    struct Seen {
        QVector<Previous> texts;   // the first few texts of the column
        qsizetype last = 0;        // the one found last
    };
    auto previous = std::make_shared<QVector<Seen>>(columns.size());
    // The text of `bytes` in column `i`: one seen lately, or made anew (and remembered).
    auto shared = [previous](int i, const char *bytes, int size) {
        Seen &seen = (*previous)[i];
        const auto same = [&](const Previous &p) {
            return p.bytes.size() == size && std::memcmp(p.bytes.constData(), bytes, size_t(size)) == 0;
        };
        const qsizetype count = seen.texts.size();
        qsizetype found = seen.last < count && same(seen.texts[seen.last]) ? seen.last : -1;
        for (qsizetype k = 0; found < 0 && k < count; ++k)
            if (same(seen.texts[k]))
                found = k;
        if (found >= 0) {
            seen.last = found;
            return seen.texts[found].text;
        }
        const QString text = EngineQuery::textOf(bytes, size);
        // (The first texts are kept, not the latest: keeping the latest, each in place of the oldest, held
        // tens of megabytes after the report was closed at a large school.)
        if (count < 32) {
            seen.texts.push_back({QByteArray(bytes, size), text});
            seen.last = count;
        }
        return text;
    };
    // Each part is a query of its own, ended before the next: nothing stays open on the database between
    // the parts of a layout that goes on while the program does other things. Only the columns the rows set
    // are read; the others are Null in every row.
    struct Reading {
        const Database *db = nullptr;
        QString from;   // where the rows are kept, as a statement names it
        QString sql;
        // The columns the rows set: (place in the row, place in the statement's result).
        QVector<std::pair<int, int>> read;
        QVector<std::pair<int, QVariant>> same;   // the values every row takes: (place in the row, value)
    };
    auto plan = [table, columns](Database &d) {
        const PrintRows rows = printRowsOf(d, table);
        Reading r{&d, rows.from, {}, {}, {}};
        QStringList select{QStringLiteral("rowid")};
        for (int k = 0; k < columns.size(); ++k) {
            const auto at = std::find_if(rows.columns.cbegin(), rows.columns.cend(),
                                         [&](const QString &s) { return s.compare(columns[k], Qt::CaseInsensitive) == 0; });
            if (at == rows.columns.cend()) {
                for (const auto &[name, value] : rows.same)
                    if (name.compare(columns[k], Qt::CaseInsensitive) == 0)
                        r.same.push_back({k, value});
                continue;
            }
            r.read.push_back({k, int(select.size())});
            select << QLatin1Char('"') + *at + QLatin1Char('"');
        }
        r.sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT ?").arg(select.join(QStringLiteral(", ")), rows.from);
        return r;
    };
    auto reading = std::make_shared<Reading>(plan(db));
    // A print's rows are written in order into an empty table, so they are numbered 1, 2, 3...: the last
    // number is their count, found without reading them all.
    source.expectedRows = db.scalar(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(reading->from)).toLongLong();
    auto where = std::make_shared<Database *>(&db);
    source.readFrom = [where](Database &d) { *where = &d; };
    source.readMore = [where, plan, reading, columns, last, shared](ReportData &data, int max) {
        data.columns = columns;
        if (reading->db != *where)
            *reading = plan(**where);
        EngineQuery q(**where, reading->sql, {*last, max});
        const int n = int(columns.size());
        int read = 0;
        while (q.next()) {
            *last = q.id(0);
            QVector<QVariant> row(n);   // Null where the rows set nothing
            for (const auto &[i, value] : reading->same)
                row[i] = value;
            for (const auto &[i, at] : reading->read) {
                switch (q.type(at)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    row[i] = qlonglong(q.id(at));
                    break;
                case SQLITE_FLOAT:
                    row[i] = q.amount(at);
                    break;
                case SQLITE_BLOB:
                    row[i] = QByteArray(static_cast<const char *>(q.rawBlob(at)), q.bytes(at));
                    break;
                default:
                    row[i] = shared(i, reinterpret_cast<const char *>(q.rawText(at)), q.bytes(at));
                    break;
                }
            }
            data.rows.push_back(std::move(row));
            ++read;
        }
        return read == max;
    };
    return source;
}

ReportData readReportData(Database &db, const Layout &layout, const QString &table)
{
    ReportData data;
    const RowSource source = tableRows(db, layout, table);
    while (source.readMore(data, 50000)) {
    }
    return data;
}

std::unique_ptr<PageLayouter> printTableLayouter(Database &db, int kind)
{
    const Layout layout = layoutForKind(kind);
    return std::make_unique<PageLayouter>(layout, tableRows(db, layout));
}

PageModel buildPrintTableReport(Database &db, int kind)
{
    const Layout layout = layoutForKind(kind);
    return buildPageModel(layout, readReportData(db, layout));
}

void renderPrintTableToPdf(Database &db, ReportKind kind, const QString &pdfFile)
{
    const PageModel model = buildPrintTableReport(db, int(kind));
    renderPageModelToPdf(model, pdfFile);
}

} // namespace Reports
