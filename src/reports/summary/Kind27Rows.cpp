#include "Kind27Rows.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace Summary {

Reports::PrintLines kind27Rows(const SummaryList &list, const QString &secondHeading)
{
    const int columns = int(list.headers.size());
    const qsizetype rows = list.rows.size() - 1;   // the totals row is not printed
    if (columns <= 2 || rows <= 0)
        return {};
    const qsizetype perRow = columns - 2;
    Reports::PrintLines lines(rows * perRow);
    Reports::PrintLine *out = lines.data();
    // The lines of rows [from, to).
    const auto make = [&](qsizetype from, qsizetype to) {
        for (qsizetype r = from; r < to; ++r) {
            const SummaryRow &row = list.rows[r];
            const double key = double(row.key.value_or(0));
            for (int c = 2; c < columns; ++c) {
                Reports::PrintLine &line = out[r * perRow + (c - 2)];
                if (!secondHeading.isEmpty())
                    line.set(QStringLiteral("T17"), secondHeading);
                line.set(QStringLiteral("N1"), key)
                    .set(QStringLiteral("T1"), row.label)
                    .set(QStringLiteral("T2"), list.headers[c])
                    .set(QStringLiteral("N3"), c - 1)
                    .set(QStringLiteral("N2"), Money::rupees(row.paise.value(c - 2)));
            }
        }
    };
    // A large school's year is millions of lines: each of the machine's cores makes a share of the rows.
    const qsizetype parts = lines.size() < 200000 ? 1 : std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 8);
    if (parts == 1) {
        make(0, rows);
        return lines;
    }
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    const qsizetype share = (rows + parts - 1) / parts;
    for (qsizetype from = 0, k = 0; from < rows; from += share, ++k)
        workers.emplace_back([&, from, k] {
            try {
                make(from, std::min(rows, from + share));
            } catch (...) {
                failures[size_t(k)] = std::current_exception();   // told on the caller's thread (out of memory, say)
            }
        });
    for (std::thread &w : workers)
        w.join();
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
    return lines;
}

} // namespace Summary
