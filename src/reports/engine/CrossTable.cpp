// The cross table of a layout: the cells of the rows read gathered into rows of their own (one per row key,
// one column per column key, a closing totals row), and the chunks of its columns that fit the page's width.
#include "PageBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Reports {

void PageBuilder::prepareCrossTab(const LayoutProgress &progress)
{
    const CrossTab &x = L.crossTab;
    auto col = [&](const QString &name) { return int(m_index.value(name, -1)); };
    const int rk = col(x.rowKey), rl = col(x.rowLabel), ck = col(x.colKey), cl = col(x.colLabel), vv = col(x.value);
    NumberFormat nf;
    nf.decimals = 2;
    isNumberFormat(x.format, &nf);
    const double scale = std::pow(10.0, nf.decimals);
    const qint64 n = D.rows.size();
    // Every few thousand rows: how far the gathering has got, and whether to go on.
    auto tell = [&](qint64 done) {
        if (progress && !progress(LayoutPart::Gathering, done, n))
            throw Stopped();
    };
    // Rows in the order they first appear, told apart by their key and label together (a day of
    // the month repeats across months under another date); columns by their number. Each source row's
    // row and column number are kept for the adding up.
    auto rowKeyOf = [&](const QVector<QVariant> &r) {
        return (rk >= 0 ? r[rk].toString() : QString()) + QChar(0x1f) + (rl >= 0 ? r[rl].toString() : QString());
    };
    QVector<QString> rowKeys;
    QHash<QString, int> rowOf;
    std::map<double, QString> columns;
    QVector<int> rowOfSource(n);
    QVector<double> columnOfSource(n);
    for (qint64 i = 0; i < n; ++i) {
        const auto &r = D.rows[i];
        const QString key = rowKeyOf(r);
        auto it = rowOf.constFind(key);
        if (it == rowOf.constEnd()) {
            it = rowOf.insert(key, int(rowKeys.size()));
            rowKeys << key;
        }
        rowOfSource[i] = *it;
        const double c = ck >= 0 ? r[ck].toDouble() : 0;
        columnOfSource[i] = c;
        if (!columns.count(c))
            columns[c] = cl >= 0 ? r[cl].toString() : QString();
        if ((i & 4095) == 4095)
            tell(i + 1);
    }
    QHash<double, int> colIndex;
    QVector<QString> heads;
    for (const auto &[num, head] : columns) {
        colIndex.insert(num, int(heads.size()));
        heads << head;
    }
    // The cross table's own rows: the first source row of each row key (title, heading, label), with the
    // cells appended as columns X1 .. Xn.
    auto data = std::make_unique<ReportData>();
    data->columns = D.columns;
    for (int i = 0; i < heads.size(); ++i)
        data->columns << QStringLiteral("X%1").arg(i + 1);
    QVector<QVector<long long>> units(rowKeys.size(), QVector<long long>(heads.size(), 0));
    QVector<QVector<bool>> has(rowKeys.size(), QVector<bool>(heads.size(), false));
    data->rows.resize(rowKeys.size());
    for (qint64 i = 0; i < n; ++i) {
        const auto &r = D.rows[i];
        const int ri = rowOfSource[i];
        if (data->rows[ri].isEmpty())
            data->rows[ri] = r;
        const int ci = colIndex.value(columnOfSource[i]);
        const QVariant &v = vv >= 0 ? r[vv] : QVariant();
        const double d = v.typeId() == QMetaType::QString ? leadingNumber(v.toString()) : v.toDouble();
        units[ri][ci] += std::llround(d * scale);
        has[ri][ci] = true;
        if ((i & 16383) == 16383)
            tell(n);
    }
    for (int ri = 0; ri < rowKeys.size(); ++ri) {
        for (int ci = 0; ci < heads.size(); ++ci)
            data->rows[ri].push_back(has[ri][ci] ? QVariant(formatNumber(double(units[ri][ci]) / scale, nf)) : QVariant());
        if ((ri & 1023) == 1023)
            tell(n);
    }
    tell(n);
    // The closing totals row: each column added up from the cells as they are shown, under the label.
    if (!x.totalsLabel.isEmpty() && !rowKeys.isEmpty()) {
        QVector<QVariant> totals = data->rows.last().mid(0, D.columns.size());
        if (rl >= 0)
            totals[rl] = x.totalsLabel;
        if (rk >= 0)
            totals[rk] = QVariant();
        for (int ci = 0; ci < heads.size(); ++ci) {
            long long sum = 0;
            for (int ri = 0; ri < rowKeys.size(); ++ri)
                sum += units[ri][ci];
            totals.push_back(formatNumber(double(sum) / scale, nf));
        }
        data->rows.push_back(totals);
    }
    for (int i = int(D.columns.size()); i < data->columns.size(); ++i)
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
