/*
 * Stores slip lines with the company heading in a print table, lays the stored rows out as pages,
 * and reads the option that picks printer or preview. Filling comes before building, since
 * buildSlipReport sees only the rows the table then holds.
 */
#include "SlipTable.h"
#include "Report.h"

namespace Reports {

void fillSlipTable(Database &slipDb, Database &companyDb, const PrintLines &lines)
{
    const Heading heading = Heading::CompanyWithDealsIn;
    const QVariantList head = readHeading(companyDb, heading);
    const auto &cols = headingColumns(heading);
    QVector<QPair<QString, QVariant>> extra;
    // Names and values are paired by position, so readHeading must give its values in the order of
    // headingColumns.
    for (int i = 0; i < cols.size(); ++i)
        extra.push_back({QString::fromLatin1(cols[i].column), head[i]});
    fillTable(slipDb, QStringLiteral("Printing"), lines, extra, {});
}

bool slipGoesToPrinter(Database &companyDb)
{
    const std::optional<Row> options = companyDb.first(QStringLiteral("SELECT OT9 FROM Options"));
    if (!options)
        throw DbError(3021, QStringLiteral("No current record: the company has no Options row."));
    const QVariant v = options->value(0);
    // A Null or a small "y" counts as no.
    return !v.isNull() && v.toString() == QLatin1String("Y");
}

PageModel buildSlipReport(Database &slipDb, const QString &layoutFile)
{
    const Layout layout = loadLayout(layoutFile);
    return buildPageModel(layout, readReportData(slipDb, layout));
}

} // namespace Reports
