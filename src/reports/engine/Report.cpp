#include "Report.h"
#include "PrintTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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
    const QStringList stored = db.columns(table);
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
    // Each part is a query of its own, ended before the next: nothing stays open on the database between
    // the parts of a layout that goes on while the program does other things.
    const QString sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE rowid > ? ORDER BY rowid LIMIT ?").arg(select.join(QStringLiteral(", ")), table);
    RowSource source;
    source.expectedRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
    auto last = std::make_shared<qint64>(std::numeric_limits<qint64>::min());
    source.readMore = [&db, sql, columns, last](ReportData &data, int max) {
        data.columns = columns;
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError::fromSql(q.lastError());
        q.addBindValue(*last);
        q.addBindValue(max);
        if (!q.exec())
            throw DbError::fromSql(q.lastError());
        const int n = int(columns.size());
        int read = 0;
        while (q.next()) {
            *last = q.value(0).toLongLong();
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i + 1);
            data.rows.push_back(std::move(row));
            ++read;
        }
        if (q.lastError().isValid())
            throw DbError::fromSql(q.lastError());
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
