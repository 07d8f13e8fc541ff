// The cross table of a layout: the cells of the rows read gathered into rows of their own (one per row key,
// one column per column key, a closing totals row), and the chunks of its columns that fit the page's width.
#include "PageBuilder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace Reports {

namespace {
// a == b, told at once for the kinds a print's rows hold (a cross table compares every row read with the one
// before it).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == b.typeId())
        switch (a.typeId()) {
        case QMetaType::Double:
            return *static_cast<const double *>(a.constData()) == *static_cast<const double *>(b.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
        case QMetaType::QString:
            return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
        default:
            break;
        }
    return a == b;
}
} // namespace

void PageBuilder::gatherCross(const ReportData &rows, int from)
{
    const CrossTab &x = L.crossTab;
    CrossGather &g = m_gather;
    if (!g.started) {
        auto col = [&](const QString &name) { return int(rows.columns.indexOf(name)); };
        g.rk = col(x.rowKey);
        g.rl = col(x.rowLabel);
        g.ck = col(x.colKey);
        g.cl = col(x.colLabel);
        g.vv = col(x.value);
        NumberFormat nf;
        nf.decimals = 2;
        isNumberFormat(x.format, &nf);
        g.scale = std::pow(10.0, nf.decimals);
        g.started = true;
    }
    // Rows in the order they first appear, told apart by their key and label together (a day of the month
    // repeats across months under another date); columns by their number. Each cell is added up as it is
    // read: the rows read need not stay.
    g.rowsGathered += std::max<qsizetype>(0, rows.rows.size() - from);
    for (qsizetype i = from; i < rows.rows.size(); ++i) {
        const auto &r = rows.rows[i];
        static const QVariant none;
        const QVariant &rowKey = g.rk >= 0 ? r[g.rk] : none, &rowLabel = g.rl >= 0 ? r[g.rl] : none;
        // A row's cells come one after the other: the row of the cell before, most often.
        int ri = g.lastRow;
        if (ri < 0 || !sameValue(rowKey, g.lastKey) || !sameValue(rowLabel, g.lastLabel)) {
            const QString key = rowKey.toString() + QChar(0x1f) + rowLabel.toString();
            auto it = g.rowOf.constFind(key);
            if (it == g.rowOf.constEnd()) {
                it = g.rowOf.insert(key, int(g.firstRows.size()));
                g.firstRows.push_back(r);
                g.units.push_back({});
            }
            ri = *it;
            g.lastRow = ri;
            g.lastKey = rowKey;
            g.lastLabel = rowLabel;
        }
        const double c = g.ck >= 0 ? r[g.ck].toDouble() : 0;
        auto ci = g.columnOf.constFind(c);
        if (ci == g.columnOf.constEnd()) {
            ci = g.columnOf.insert(c, int(g.columnNumbers.size()));
            g.columnNumbers << c;
            g.columnHeads << (g.cl >= 0 ? r[g.cl].toString() : QString());
        }
        QVector<std::optional<long long>> &cells = g.units[ri];
        if (cells.size() <= *ci)
            cells.resize(*ci + 1);
        const QVariant &v = g.vv >= 0 ? r[g.vv] : QVariant();
        const double d = v.typeId() == QMetaType::QString ? leadingNumber(v.toString()) : v.toDouble();
        cells[*ci] = cells[*ci].value_or(0) + std::llround(d * g.scale);
    }
}

void PageBuilder::prepareCrossTab(const LayoutProgress &progress)
{
    const CrossTab &x = L.crossTab;
    CrossGather &g = m_gather;
    if (!g.started)
        gatherCross(D, 0);
    NumberFormat nf;
    nf.decimals = 2;
    isNumberFormat(x.format, &nf);
    const double scale = g.scale;
    const qint64 n = g.firstRows.size();
    // How far the making of the table's rows has got, told in the rows read that they gather.
    auto tell = [&](qint64 done) {
        const qint64 rows = std::max<qint64>(g.rowsGathered, n);
        if (progress && !progress(LayoutPart::Gathering, n > 0 ? done * rows / n : rows, rows))
            throw Stopped();
    };
    tell(0);
    // The columns in the order of their numbers.
    QVector<int> order(g.columnNumbers.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return g.columnNumbers[a] < g.columnNumbers[b]; });
    QVector<QString> heads;
    for (int k : order)
        heads << g.columnHeads[k];
    // The cross table's own rows: the first source row of each row key (title, heading, label), with the
    // cells appended as columns X1 .. Xn.
    auto data = std::make_unique<ReportData>();
    data->columns = D.columns;
    const qsizetype sourceColumns = D.columns.size();
    for (int i = 0; i < heads.size(); ++i)
        data->columns << QStringLiteral("X%1").arg(i + 1);
    QVector<long long> sums(heads.size(), 0);
    // The same few amounts come again and again (a fee head's amount in most cells of its column): each is
    // written once, its text shared.
    QHash<long long, QVariant> written;
    auto text = [&](long long units) {
        const auto it = written.constFind(units);
        if (it != written.constEnd())
            return *it;
        const QVariant t = formatNumber(double(units) / scale, nf);
        if (written.size() < 4096)
            written.insert(units, t);
        return t;
    };
    data->rows.reserve(n + 1);
    for (qint64 ri = 0; ri < n; ++ri) {
        QVector<QVariant> row = std::move(g.firstRows[ri]);
        const QVector<std::optional<long long>> &cells = g.units[ri];
        row.reserve(sourceColumns + heads.size());
        for (int k = 0; k < order.size(); ++k) {
            const int ci = order[k];
            const bool has = ci < cells.size() && cells[ci];
            row.push_back(has ? text(*cells[ci]) : QVariant());
            if (has)
                sums[k] += *cells[ci];
        }
        data->rows.push_back(std::move(row));
        if ((ri & 1023) == 1023)
            tell(ri + 1);
    }
    tell(n);
    // The closing totals row: each column added up from the cells as they are shown, under the label.
    if (!x.totalsLabel.isEmpty() && n > 0) {
        QVector<QVariant> totals = data->rows.last().mid(0, sourceColumns);
        if (g.rl >= 0)
            totals[g.rl] = x.totalsLabel;
        if (g.rk >= 0)
            totals[g.rk] = QVariant();
        for (int k = 0; k < heads.size(); ++k)
            totals.push_back(formatNumber(double(sums[k]) / scale, nf));
        data->rows.push_back(totals);
    }
    m_gather = CrossGather();
    for (int i = int(sourceColumns); i < data->columns.size(); ++i)
        m_index.insert(data->columns[i], i);

    // Column chunks that fit the page width, the label repeated on each.
    const double printable = L.printableWidth();
    m_perChunk = std::max(1, int((printable - x.labelWidth + 0.01) / x.cellWidth));
    m_chunks = heads.isEmpty() ? 1 : int((heads.size() + m_perChunk - 1) / m_perChunk);
    m_crossHeads = heads;
    m_cross = data.get();
    m_owned.push_back(std::move(data));
}

void PageBuilder::setCrossTabChunk(int chunk)
{
    const CrossTab &x = L.crossTab;
    const QVector<QString> &heads = m_crossHeads;
    const int perChunk = m_perChunk;
    Template labelTpl;
    {
        Segment s;
        s.isField = true;
        s.field.column = x.rowLabel;
        labelTpl.segments << s;
    }
    m_columns.clear();
    m_detail = Band();
    m_detail.present = true;
    m_columns.push_back({QStringLiteral("label"), x.labelWidth, Align::Left, x.labelHead});
    BandLine label;
    label.kind = BandLine::Cell;
    label.column = 0;
    label.text = labelTpl;
    m_detail.lines << label;
    for (int i = chunk * perChunk; i < std::min<int>(int(heads.size()), (chunk + 1) * perChunk); ++i) {
        m_columns.push_back({QStringLiteral("x%1").arg(i + 1), x.cellWidth, Align::Right, heads[i]});
        BandLine cell;
        cell.kind = BandLine::Cell;
        cell.column = int(m_columns.size() - 1);
        cell.align = Align::Right;
        Segment s;
        s.isField = true;
        s.field.column = QStringLiteral("X%1").arg(i + 1);
        cell.text.segments << s;
        m_detail.lines << cell;
    }
    m_colX.clear();
    double xx = m_left;
    for (const ColumnDef &c : m_columns) {
        m_colX << xx;
        xx += c.width * kMm;
    }
}

} // namespace Reports
