#include "Report.h"
#include "PrintTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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

ReportData readReportData(Database &db, const Layout &layout, const QString &table)
{
    ReportData data;
    const QStringList stored = db.columns(table);
    if (stored.isEmpty())
        throw DbError(3078, QStringLiteral("The table '%1' does not exist in %2.").arg(table, db.fileName()));
    QStringList select;
    for (const QString &c : layout.usedColumns()) {
        QString found;
        for (const QString &s : stored)
            if (s.compare(c, Qt::CaseInsensitive) == 0)
                found = s;
        if (found.isEmpty())
            throw LayoutError(QStringLiteral("The report layout \"%1\" cannot be used: it reads the column %2, which the table %3 lacks.")
                                  .arg(layout.fileName, c, table));
        data.columns << c;
        select << QLatin1Char('"') + found + QLatin1Char('"');
    }
    const QString sql = select.isEmpty() ? QStringLiteral("SELECT 1 FROM \"%1\" ORDER BY rowid").arg(table)
                                         : QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(select.join(QStringLiteral(", ")), table);
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError::fromSql(q.lastError());
    const int n = int(data.columns.size());
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        data.rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError());
    return data;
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
