#include "Report.h"
#include "EngineQuery.h"
#include "PrintTable.h"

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
    QStringList columns, select{QStringLiteral("rowid")};
    for (const QString &c : layout.usedColumns()) {
        QString found;
        for (const QString &s : stored)
            if (s.compare(c, Qt::CaseInsensitive) == 0)
                found = s;
        if (found.isEmpty())
            throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: it reads the column %2, which the table %3 lacks.")
                                  .arg(layout.fileName, c, table));
        columns << c;
        select << QLatin1Char('"') + found + QLatin1Char('"');
    }
    RowSource source;
    auto last = std::make_shared<qint64>(std::numeric_limits<qint64>::min());
    // A text seen lately in its column (the heading and the title on every row, a label over and over, the
    // few column heads of a cross table by turns) is shared, not made again.
    struct Previous {
        QByteArray bytes;
        QVariant value;
    };
    struct Seen {
        QVector<Previous> texts;   // the first few texts of the column
        qsizetype last = 0;        // the one found last
    };
    auto previous = std::make_shared<QVector<Seen>>(columns.size());
    // The text of `bytes` in column `i`: one seen lately, or made by `make` (and remembered).
    auto shared = [previous](int i, const char *bytes, int size, const auto &make) {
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
            return seen.texts[found].value;
        }
        const QVariant value = make();
        if (count < 32) {
            seen.texts.push_back({QByteArray(bytes, size), value});
            seen.last = count;
        }
        return value;
    };
    // Each part is a query of its own, ended before the next: nothing stays open on the database between
    // the parts of a layout that goes on while the program does other things.
    const QString sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE rowid > ? ORDER BY rowid LIMIT ?").arg(select.join(QStringLiteral(", ")), table);
    source.expectedRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
    auto where = std::make_shared<Database *>(&db);
    source.readFrom = [where](Database &d) { *where = &d; };
    source.readMore = [where, sql, columns, last, shared](ReportData &data, int max) {
        data.columns = columns;
        EngineQuery q(**where, sql, {*last, max});
        const int n = int(columns.size());
        int read = 0;
        while (q.next()) {
            *last = q.id(0);
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                switch (q.type(i + 1)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    row[i] = qlonglong(q.id(i + 1));
                    break;
                case SQLITE_FLOAT:
                    row[i] = q.amount(i + 1);
                    break;
                case SQLITE_BLOB: {
                    const void *b = q.rawBlob(i + 1);
                    row[i] = QByteArray(static_cast<const char *>(b), q.bytes(i + 1));
                    break;
                }
                default: {
                    const char *t = reinterpret_cast<const char *>(q.rawText(i + 1));
                    const int bytes = q.bytes(i + 1);
                    row[i] = shared(i, t, bytes, [&] { return QVariant(EngineQuery::textOf(t, bytes)); });
                    break;
                }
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
