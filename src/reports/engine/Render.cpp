/*
 * Refuses every PDF request by throwing std::runtime_error with the kind's number; nothing is
 * drawn.
 */
#include "PrintTable.h"

namespace Reports {
void renderPrintTableToPdf(Database &, ReportKind kind, const QString &)
{
    throw std::runtime_error(QStringLiteral("The layout of report kind %1 is not built yet.").arg(int(kind)).toStdString());
}
} // namespace Reports
