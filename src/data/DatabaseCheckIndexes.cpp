// The comparison of every index of a copy of the school with its table, as a whole, under a digest.
#include "DatabaseCheck.h"
#include "DatabaseCheckParts.h"

#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace DatabaseCheck {

namespace {

quint64 mix64(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// The digest of one entry (the values of an index's columns and the row number), the same whether the
// values are read from the table or from the index: a number kept as an integer in one and as a real in the
// other (as a column of real numbers keeps whole values) counts as the same number.
quint64 entryDigest(int argc, sqlite3_value **argv)
{
    quint64 h = 0x9E3779B97F4A7C15ULL * quint64(argc + 1);
    for (int i = 0; i < argc; ++i) {
        sqlite3_value *v = argv[i];
        int type = sqlite3_value_type(v);
        quint64 word = 0;
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (d >= -9.2e18 && d <= 9.2e18 && double(qint64(d)) == d) {
                type = SQLITE_INTEGER;
                word = quint64(qint64(d));
            } else {
                std::memcpy(&word, &d, sizeof word);
            }
        } else if (type == SQLITE_INTEGER) {
            word = quint64(sqlite3_value_int64(v));
        }
        h = mix64(h ^ (quint64(type) << 56 | quint64(i)));
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const auto *p = static_cast<const unsigned char *>(type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v))
                                                                                   : sqlite3_value_blob(v));
            const int n = sqlite3_value_bytes(v);
            h = mix64(h ^ quint64(n));
            int k = 0;
            for (; k + 8 <= n; k += 8) {
                quint64 w;
                std::memcpy(&w, p + k, 8);
                h = mix64(h ^ w);
            }
            quint64 w = 0;
            if (n > k)
                std::memcpy(&w, p + k, size_t(n - k));
            h = mix64(h ^ w);
        } else if (type != SQLITE_NULL) {
            h = mix64(h ^ word);
        }
    }
    return h;
}

// The aggregate "orchardine_entries(v1, ..., vn)": the sum of the digests of the entries it was given, so
// that the same entries in any order give the same sum.
void addEntriesFunction(sqlite3 *db)
{
    sqlite3_create_function_v2(
        db, "orchardine_entries", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
        [](sqlite3_context *c, int argc, sqlite3_value **argv) {
            if (auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(c, sizeof(quint64))))
                *sum += entryDigest(argc, argv);
        },
        [](sqlite3_context *c) {
            auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(c, 0));
            sqlite3_result_int64(c, sum ? qint64(*sum) : 0);
        },
        nullptr);
}

QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Runs `sql` (with `lo` and `hi` bound to ?1 and ?2 when it has them) on `db`: its first row as numbers, or
// nothing when it failed.
std::optional<std::vector<qint64>> numbersOf(sqlite3 *db, const QByteArray &sql, qint64 lo, qint64 hi)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    if (sqlite3_bind_parameter_count(st) >= 1)
        sqlite3_bind_int64(st, 1, lo);
    if (sqlite3_bind_parameter_count(st) >= 2)
        sqlite3_bind_int64(st, 2, hi);
    std::optional<std::vector<qint64>> out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        out.emplace();
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            out->push_back(sqlite3_column_int64(st, i));
    } else if (rc == SQLITE_DONE) {
        out.emplace();
    }
    if (sqlite3_finalize(st) != SQLITE_OK)
        out.reset();
    return out;
}

} // namespace

IndexComparison compareIndexes(const QString &file, const std::atomic<bool> &stop, int threads,
                               const std::function<void(const QString &)> &onDisagree)
{
    IndexComparison out;
    QStringList &suspects = out.suspects;
    std::atomic<bool> enough{false};
    const std::atomic<bool> *stops[2] = {&stop, &enough};
    const auto open = [&](Connection &c) { return openCopy(c, file, stops); };
    Connection first;
    if (!open(first))
        return out;
    addEntriesFunction(first.db);
    // Every index of plain columns, by table; a table with an index of another kind (on an expression, or
    // on some rows only) is not compared here.
    struct Index {
        QString name, columns;   // the columns as a list for SQL, the row number last
        QString leading;         // the first column
        bool unique = false;
    };
    struct Table {
        QString name;
        std::vector<Index> indexes;
        qint64 lo = 0, hi = -1;  // its smallest and largest row number
    };
    std::vector<Table> tables;
    QString error;
    const QStringList indexNames = firstColumn(first.db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY tbl_name, name", error);
    if (!error.isEmpty())
        return out;
    for (const QString &name : indexNames) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT m.tbl_name, l.\"unique\", l.partial FROM sqlite_master m, pragma_index_list(m.tbl_name) l "
                                              "WHERE m.name = ?1 AND m.type = 'index' AND l.name = m.name").toUtf8();
        if (sqlite3_prepare_v2(first.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        QString table;
        bool unique = false, partial = true;
        if (sqlite3_step(st) == SQLITE_ROW) {
            table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            unique = sqlite3_column_int(st, 1) != 0;
            partial = sqlite3_column_int(st, 2) != 0;
        }
        sqlite3_finalize(st);
        if (table.isEmpty())
            return out;
        auto t = std::find_if(tables.begin(), tables.end(), [&](const Table &x) { return x.name == table; });
        if (t == tables.end()) {
            tables.push_back({table, {}, 0, -1});
            t = tables.end() - 1;
        }
        QStringList columns;
        bool plain = !partial;
        if (sqlite3_prepare_v2(first.db, "SELECT cid, name FROM pragma_index_info(?1) ORDER BY seqno", -1, &st, nullptr) != SQLITE_OK)
            return out;
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_int(st, 0) < 0 || sqlite3_column_type(st, 1) == SQLITE_NULL)
                plain = false;
            else
                columns << quotedName(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
        }
        sqlite3_finalize(st);
        if (!plain || columns.isEmpty()) {
            if (!suspects.contains(table))
                suspects << table;
            continue;
        }
        t->indexes.push_back({name, columns.join(QLatin1String(", ")) + QStringLiteral(", rowid"), columns.front(), unique});
    }

    struct Work {
        size_t table;
        int index = -1;          // the index read, or -1 for a part of the table
        bool duplicates = false; // the search for two equal entries of a unique index
        qint64 lo = 0, hi = 0;
        qint64 size = 0;         // the rows it reads (for the order of the work)
        QByteArray sql;
    };
    std::vector<Work> work;
    constexpr qint64 rowsPerPart = 32768;
    const qint64 mostParts = std::max(4, 4 * threads);
    const auto partsOf = [&](qint64 rows) { return std::clamp<qint64>((rows + rowsPerPart - 1) / rowsPerPart, 1, mostParts); };
    // The entries must come from the index itself, not from the rows it points at.
    const auto covering = [&](const QByteArray &read) {
        sqlite3_stmt *st = nullptr;
        bool found = false;
        if (sqlite3_prepare_v2(first.db, ("EXPLAIN QUERY PLAN " + read).constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                found = found || QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))).contains(QLatin1String("COVERING INDEX"));
        sqlite3_finalize(st);
        return found;
    };
    for (size_t i = 0; i < tables.size(); ++i) {
        Table &t = tables[i];
        if (t.indexes.empty())
            continue;
        const QString table = quotedName(t.name);
        // Each bound by a look-up of its own: min() and max() together, or beside count(), read every row.
        const std::optional<std::vector<qint64>> range =
            numbersOf(first.db,
                      QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1), EXISTS (SELECT 1 FROM %1)").arg(table).toUtf8(),
                      0, 0);
        if (!range || range->size() != 3) {
            suspects << t.name;
            t.indexes.clear();
            continue;
        }
        if ((*range)[2]) {
            t.lo = (*range)[0];
            t.hi = (*range)[1];
        }
        const qint64 rows = t.hi >= t.lo ? t.hi - t.lo + 1 : 0;
        bool compared = true;
        for (int k = 0; compared && k < int(t.indexes.size()); ++k) {
            const Index &x = t.indexes[size_t(k)];
            const QString select = QStringLiteral("SELECT count(*), orchardine_entries(%1) FROM %2 INDEXED BY %3")
                                       .arg(x.columns, table, quotedName(x.name));
            // A large index whose first column holds whole numbers is read in parts of them: the entries without
            // one first, then ranges of them, the last taking whatever sorts after numbers (texts, blobs).
            std::vector<std::pair<QByteArray, std::pair<qint64, qint64>>> reads;
            const qint64 parts = partsOf(rows);
            std::optional<std::vector<qint64>> bounds;
            if (parts > 1)
                bounds = numbersOf(first.db,
                                   QStringLiteral("SELECT lo, hi, typeof(lo) = 'integer' AND typeof(hi) = 'integer' FROM "
                                                  "(SELECT (SELECT min(%1) FROM %2 INDEXED BY %3 WHERE %1 IS NOT NULL) AS lo, "
                                                  "(SELECT max(%1) FROM %2 INDEXED BY %3 WHERE %1 IS NOT NULL) AS hi)")
                                       .arg(x.leading, table, quotedName(x.name))
                                       .toUtf8(),
                                   0, 0);
            if (bounds && bounds->size() == 3 && (*bounds)[2] && (*bounds)[1] - (*bounds)[0] >= parts) {
                const qint64 lo = (*bounds)[0], hi = (*bounds)[1], each = (hi - lo) / parts + 1;
                reads.push_back({(select + QStringLiteral(" WHERE %1 IS NULL").arg(x.leading)).toUtf8(), {0, 0}});
                for (qint64 p = 0; p < parts; ++p) {
                    const qint64 from = lo + p * each;
                    if (p == parts - 1)
                        reads.push_back({(select + QStringLiteral(" WHERE %1 >= ?1").arg(x.leading)).toUtf8(), {from, 0}});
                    else
                        reads.push_back({(select + QStringLiteral(" WHERE %1 >= ?1 AND %1 < ?2").arg(x.leading)).toUtf8(), {from, from + each}});
                }
            } else {
                reads.push_back({select.toUtf8(), {0, 0}});
            }
            for (const auto &r : reads)
                if (!covering(r.first))
                    compared = false;
            if (!compared)
                break;
            for (const auto &r : reads)
                work.push_back({i, k, false, r.second.first, r.second.second, std::max<qint64>(1, rows / qint64(reads.size())), r.first});
            if (x.unique) {
                QString keys = x.columns;
                keys.chop(int(QStringLiteral(", rowid").size()));
                QStringList notNull;
                for (const QString &c : keys.split(QStringLiteral(", ")))
                    notNull << c + QStringLiteral(" IS NOT NULL");
                work.push_back({i, k, true, 0, 0, rows,
                                QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 INDEXED BY %2 WHERE %3 GROUP BY %4 HAVING count(*) > 1)")
                                    .arg(table, quotedName(x.name), notNull.join(QStringLiteral(" AND ")), keys)
                                    .toUtf8()});
            }
        }
        if (!compared) {
            suspects << t.name;
            t.indexes.clear();
            std::erase_if(work, [i](const Work &w) { return w.table == i; });
            continue;
        }
        QStringList sums;
        for (const Index &x : t.indexes)
            sums << QStringLiteral("orchardine_entries(%1)").arg(x.columns);
        const QByteArray part =
            QStringLiteral("SELECT count(*), %1 FROM %2 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2").arg(sums.join(QStringLiteral(", ")), table).toUtf8();
        const qint64 parts = partsOf(rows);
        const qint64 each = rows > 0 ? (rows + parts - 1) / parts : 1;
        for (qint64 p = 0; p < parts; ++p) {
            const qint64 lo = p == 0 ? std::numeric_limits<qint64>::min() : t.lo + p * each;
            const qint64 hi = p == parts - 1 ? std::numeric_limits<qint64>::max() : t.lo + (p + 1) * each - 1;
            work.push_back({i, -1, false, lo, hi, std::min(rows, each), part});
        }
    }
    // The tables from the smallest up, so that each table's comparison ends as early as it can (what disagrees
    // is told soonest); within a table the longest work first. The largest table comes last, in parts of
    // about the same length, so the whole still takes about as long as its longest piece.
    std::vector<qint64> tableRows(tables.size(), 0);
    for (const Work &w : work)
        if (w.index < 0)
            tableRows[w.table] += w.size;
    std::stable_sort(work.begin(), work.end(), [&](const Work &a, const Work &b) {
        if (a.table != b.table && tableRows[a.table] != tableRows[b.table])
            return tableRows[a.table] < tableRows[b.table];
        if (a.table != b.table)
            return a.table < b.table;
        return a.size > b.size;
    });

    std::vector<std::optional<std::vector<qint64>>> results(work.size());
    // Whether the indexes of table `t` agree with it, once every piece of its work has been read: as many
    // entries in each index as rows in the table, the same entries, and no two equal entries in a unique one.
    const auto agrees = [&](size_t t) {
        const size_t n = tables[t].indexes.size();
        qint64 rows = 0;
        std::vector<quint64> table(n, 0);
        std::vector<std::pair<qint64, quint64>> index(n, {0, 0});   // entries, their sum
        for (size_t w = 0; w < work.size(); ++w) {
            if (work[w].table != t)
                continue;
            const std::optional<std::vector<qint64>> &r = results[w];
            if (!r || r->empty())
                return false;
            if (work[w].duplicates) {
                if ((*r)[0] != 0)
                    return false;
            } else if (work[w].index >= 0) {
                if (r->size() != 2)
                    return false;
                auto &x = index[size_t(work[w].index)];
                x.first += (*r)[0];
                x.second += quint64((*r)[1]);
            } else {
                if (r->size() != n + 1)
                    return false;
                rows += (*r)[0];
                for (size_t k = 0; k < n; ++k)
                    table[k] += quint64((*r)[k + 1]);
            }
        }
        for (size_t k = 0; k < n; ++k)
            if (index[k].first != rows || index[k].second != table[k])
                return false;
        return true;
    };
    std::vector<std::atomic<int>> unread(tables.size());
    for (const Work &w : work)
        ++unread[w.table];
    std::atomic<size_t> next{0};
    const auto run = [&](Connection *own) {
        addEntriesFunction(own->db);
        for (size_t i; (i = next.fetch_add(1)) < work.size() && !stop.load() && !enough.load();) {
            results[i] = numbersOf(own->db, work[i].sql, work[i].lo, work[i].hi);
            // The last piece of a table read: a table whose indexes disagree is told at once.
            const size_t t = work[i].table;
            if (--unread[t] == 0 && onDisagree && !stop.load() && !agrees(t))
                onDisagree(tables[t].name);
        }
    };
    if (onThreads("comparison", first, std::min(threads, int(work.size())), open, run, enough))
        return out;
    if (stop.load())
        return IndexComparison{};

    for (size_t i = 0; i < tables.size(); ++i)
        if (!tables[i].indexes.empty() && !agrees(i) && !suspects.contains(tables[i].name))
            suspects << tables[i].name;
    out.outcome = suspects.isEmpty() ? IndexComparison::Agree : IndexComparison::Disagree;
    return out;
}

std::optional<bool> indexesAgree(const QString &file, int threads)
{
    const std::atomic<bool> stop{false};
    const IndexComparison c = compareIndexes(file, stop, std::max(1, threads));
    if (c.outcome == IndexComparison::Unknown)
        return std::nullopt;
    return c.outcome == IndexComparison::Agree;
}
} // namespace DatabaseCheck
