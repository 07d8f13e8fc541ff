#include "PageModel.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QGlyphRun>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QPen>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace Reports {

namespace {

constexpr double kMm = 72.0 / 25.4;   // points per millimetre
constexpr double kMeasureScale = 16;  // fonts are measured at 16 pixels per point
constexpr double kCellPad = 1.5;      // points between a cell's text and its column edge
constexpr double kSmallestFigure = 5; // points: a figure too wide for its box is set smaller, never below this
constexpr double kFigureStep = 0.25;  // points: the steps in which a figure is set smaller

// Measures texts in points, one set of metrics per font, with a cache for the texts that repeat.
class Measure {
public:
    explicit Measure(QVector<PageFont> &fonts) : m_fonts(fonts) {}
    int font(const PageFont &f)
    {
        for (int i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i] == f)
                return i;
        m_fonts.push_back(f);
        QFont q(f.family);
        q.setPixelSize(std::max(1, int(std::lround(f.size * kMeasureScale))));
        q.setBold(f.bold);
        q.setItalic(f.italic);
        m_metrics.push_back(std::make_shared<QFontMetricsF>(q));
        m_cache.push_back({});
        m_advance.push_back(std::array<double, 14>{});
        m_advance.back().fill(-1);
        return int(m_fonts.size() - 1);
    }
    // The font `font` in another size.
    int sized(int font, double size)
    {
        PageFont f = m_fonts[font];
        f.size = size;
        return this->font(f);
    }
    double size(int font) const { return m_fonts[font].size; }
    double width(int font, const QString &text)
    {
        // Numbers, dates and receipt numbers (digits and a few signs, which fonts do not kern) add up their
        // characters' advances: most cells of a long report are such texts, many of them never repeated.
        if (!text.isEmpty() && text.size() <= 64) {
            double w = 0;
            bool plain = true;
            for (QChar c : text) {
                const ushort u = c.unicode();
                const int k = (u >= '0' && u <= '9') ? u - '0' : u == '.' ? 10 : u == '-' ? 11 : u == ',' ? 12 : u == '/' ? 13 : -1;
                if (k < 0) {
                    plain = false;
                    break;
                }
                double &a = m_advance[font][k];
                if (a < 0)
                    a = m_metrics[font]->horizontalAdvance(QString(c)) / kMeasureScale;
                w += a;
            }
            if (plain)
                return w;
        }
        auto &cache = m_cache[font];
        const auto it = cache.constFind(text);
        if (it != cache.constEnd())
            return *it;
        const double w = m_metrics[font]->horizontalAdvance(text) / kMeasureScale;
        if (cache.size() < 20000)
            cache.insert(text, w);
        return w;
    }
    double ascent(int font) const { return m_metrics[font]->ascent() / kMeasureScale; }
    // The baseline of a line of `font`, from the line's top: the text centred in its line height.
    double baseline(int font) const
    {
        const double a = ascent(font), d = m_metrics[font]->descent() / kMeasureScale;
        return (lineHeight(font) - a - d) / 2 + a;
    }
    double lineHeight(int font) const { return m_fonts[font].size * 1.32; }
    QString elide(int font, const QString &text, double width) const
    {
        return m_metrics[font]->elidedText(text, Qt::ElideRight, width * kMeasureScale);
    }

private:
    QVector<PageFont> &m_fonts;
    QVector<std::shared_ptr<QFontMetricsF>> m_metrics;
    QVector<QHash<QString, double>> m_cache;
    QVector<std::array<double, 14>> m_advance;   // digits, '.', '-', ',', '/'
};

// What a template is evaluated against.
struct Context {
    const QVector<QVariant> *row = nullptr;
    int from = 0, to = 0;   // the rows of the group or report, [from, to)
    int page = 0, pages = 0;
};

QString normaliseDateFormat(QString f)
{
    // "dd-mm-yyyy" and "dd-mmm-yyyy" as the office writes them: months, not minutes.
    f.replace(QLatin1String("mmm"), QLatin1String("MMM"));
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    return f;
}

// A figure: an amount, a count, a date or a receipt number made of digits (digits, blanks and the signs
// that go with them, no letters).
bool isFigure(const QString &text)
{
    bool digit = false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = true;
        else if (!QStringView(u"., -+/%()").contains(c))
            return false;
    }
    return digit;
}

// A text placed in a box `width` wide starting at `left`, aligned in it, its baseline under `top` (the
// baseline of its font as given, so that a figure set smaller stays on the line of its row). A figure is
// never cut: when too wide it is set smaller, down to kSmallestFigure, and beyond that drawn whole past its
// box. Any other text too long for its box is cut with an ellipsis.
PageItem placedText(Measure &m, int font, QString text, double left, double width, Align align, double top)
{
    PageItem it;
    it.box = width;
    const double baseline = top + m.baseline(font);
    double w = m.width(font, text);
    if (w > width) {
        if (isFigure(text)) {
            const double size = m.size(font);
            double s = std::floor(size * std::max(0.0, width) / w / kFigureStep) * kFigureStep;
            s = std::clamp(s, std::min(size, kSmallestFigure), size);
            int f = m.sized(font, s);
            double fw = m.width(f, text);
            while (fw > width && s - kFigureStep >= kSmallestFigure - 1e-9) {
                s -= kFigureStep;
                f = m.sized(font, s);
                fw = m.width(f, text);
            }
            font = f;
            w = fw;
            it.fit = w > width ? PageItem::Overflows : PageItem::Shrunk;
        } else {
            text = m.elide(font, text, width);
            w = m.width(font, text);
            it.fit = PageItem::Elided;
        }
    }
    it.font = font;
    it.text = text;
    it.width = w;
    const double x = align == Align::Left ? left : align == Align::Right ? left + width - w : left + (width - w) / 2;
    it.pos = QPointF(x, baseline);
    return it;
}

QStringList wrapText(const QString &text, double width, Measure &m, int font)
{
    QStringList out;
    QString norm = text;
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &para : norm.split(QLatin1Char('\n'))) {
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (const QString &w : words) {
            const QString tryLine = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            if (!line.isEmpty() && m.width(font, tryLine) > width) {
                out << line;
                line = w;
            } else {
                line = tryLine;
            }
        }
        out << line;
    }
    // Leading empty lines (texts that begin with a line break) carry nothing.
    while (out.size() > 1 && out.first().isEmpty())
        out.removeFirst();
    return out;
}

class Builder {
public:
    Builder(const Layout &layout, const ReportData &data) : L(layout), D(data), m_measure(M.fonts)
    {
        M.width = L.pageWidth() * kMm;
        M.height = L.pageHeight() * kMm;
        M.landscape = L.landscape;
        M.paper = L.paper;
        m_left = L.marginLeft * kMm;
        m_right = M.width - L.marginRight * kMm;
        m_top = L.marginTop * kMm;
        m_today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    }
    // Sets the run up once the first rows (every row, for a cross table) are at hand.
    void begin();
    enum class Stop { Done, NeedRows, Paused };
    // Lays out the rows at hand until the clock passes `deadlineMs` (never, when negative) or `pages` pages
    // are complete (Paused). NeedRows when it waits for rows still to be read (`allRead` false).
    Stop advance(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages);
    // The totals and the page footers, now that the number of pages is known.
    void finish();
    const PageModel &model() const { return M; }
    // Pages complete but for the number of pages (every page once finished).
    int pagesReady() const { return m_finished ? int(M.pages.size()) : std::max(0, int(M.pages.size()) - 1); }
    bool finished() const { return m_finished; }
    bool begun() const { return m_begun; }
    // How far the layout has got, 0 to 1, when the report has `expectedRows` rows (0: not known).
    double progress(qint64 expectedRows) const;

private:
    int fontOf(const Style &s)
    {
        PageFont f{L.fontFamily, s.size > 0 ? s.size : L.fontSize, s.bold, s.italic};
        return m_measure.font(f);
    }
    QVariant value(const Context &c, const QString &column) const
    {
        if (!c.row)
            return {};
        const auto it = m_index.constFind(column);
        return it == m_index.constEnd() ? QVariant() : c.row->value(*it);
    }
    QString fieldText(const Field &f, const Context &c) const;
    QString eval(const Template &t, const Context &c) const;
    // Lays `band` out from y = 0; returns its height.
    double lay(const Band &band, const Context &c, QVector<PageItem> &out, bool emphasis = false);
    double layColumnHeads(QVector<PageItem> &out);
    void place(QVector<PageItem> &items, double dy);
    void startPage(const Context &c);
    void emitBand(const Band &band, const Context &c, bool emphasis = false);
    void emitDetail(int row);
    void beginRun(const ReportData &data);
    Stop stepRun(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages);
    void endRun();
    void prepareCrossTab();
    void setCrossTabChunk(int chunk);
    // Lays the page footer of page `p` out, replacing the one it has; `pages` < 0: the count is not known.
    void layFooter(int p, int pages);

    const Layout &L;
    const ReportData &D;
    const ReportData *m_data = nullptr;   // the rows being laid out (the cross table's own rows in that mode)
    PageModel M;
    Measure m_measure;
    QHash<QString, int> m_index;
    QString m_today;
    double m_left = 0, m_right = 0, m_top = 0, m_bottom = 0, m_y = 0;
    bool m_fresh = false;                 // nothing but headers on the page yet
    QVector<ColumnDef> m_columns;         // the grid in use
    QVector<double> m_colX;               // left edge of each column, points
    Band m_detail;                        // the detail band in use
    QVector<int> m_firstRowOfPage;
    std::vector<std::unique_ptr<ReportData>> m_owned;
    QVector<PageItem> m_scratch;
    double m_footerTop = 0;
    QVector<int> m_footerAt;              // where each page's footer begins in its items (-1: none yet)
    // The run in progress: the rows being laid out, the next row, the group it is in.
    bool m_begun = false, m_runOpen = false, m_finished = false;
    int m_next = 0, m_groupStart = 0, m_groupIdx = -1;
    // A cross table: its own rows, its column heads and how many fit a page, the chunk being laid out.
    ReportData *m_cross = nullptr;
    QVector<QString> m_crossHeads;
    int m_perChunk = 1, m_chunks = 0, m_chunk = 0;
};

QString Builder::fieldText(const Field &f, const Context &c) const
{
    switch (f.kind) {
    case Field::Page:
        return QString::number(c.page);
    case Field::Pages:
        return c.pages < 0 ? QString(QChar(0x2026)) : QString::number(c.pages);   // not known yet: "…"
    case Field::Today:
        return m_today;
    case Field::Count:
        return QString::number(c.to - c.from);
    case Field::Sum: {
        NumberFormat nf;
        nf.decimals = 2;
        const bool formatted = isNumberFormat(f.format, &nf);
        const double scale = std::pow(10.0, nf.decimals);
        const auto it = m_index.constFind(f.column);
        long long units = 0;
        if (it != m_index.constEnd() && m_data)
            for (int r = c.from; r < c.to; ++r) {
                const QVariant &v = m_data->rows[r][*it];
                if (v.isNull())
                    continue;
                const double d = v.typeId() == QMetaType::QString ? leadingNumber(v.toString()) : v.toDouble();
                units += std::llround(d * scale);
            }
        const double sum = double(units) / scale;
        return formatted ? formatNumber(sum, nf) : Numbers::plainNumber(sum);
    }
    case Field::Column:
        break;
    }
    const QVariant v = value(c, f.column);
    if (v.isNull() || !v.isValid())
        return QString();
    if (f.format.isEmpty()) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return Numbers::plainNumber(v.toDouble());
        default:
            return v.toString();
        }
    }
    NumberFormat nf;
    if (isNumberFormat(f.format, &nf)) {
        if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QString();
            return formatNumber(leadingNumber(v.toString()), nf);
        }
        return formatNumber(v.toDouble(), nf);
    }
    QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!d.isValid())
        return v.toString();
    return QLocale::c().toString(d, normaliseDateFormat(f.format));
}

QString Builder::eval(const Template &t, const Context &c) const
{
    // Most cells are one field alone.
    if (t.segments.size() == 1 && t.segments[0].group < 0)
        return t.segments[0].isField ? fieldText(t.segments[0].field, c) : t.segments[0].literal;
    QString out, part;
    int group = -1;
    bool partHasValue = false;
    auto closeGroup = [&] {
        if (group >= 0 && partHasValue) {
            // An optional part that would begin the text drops its leading separator (", " or blanks).
            if (out.trimmed().isEmpty()) {
                qsizetype k = 0;
                while (k < part.size() && (part[k].isSpace() || part[k] == QLatin1Char(',') || part[k] == QLatin1Char(';')))
                    ++k;
                part.remove(0, k);
            }
            out += part;
        }
        part.clear();
        partHasValue = false;
        group = -1;
    };
    for (const Segment &s : t.segments) {
        if (s.group != group) {
            closeGroup();
            group = s.group;
        }
        QString piece = s.isField ? fieldText(s.field, c) : s.literal;
        if (group < 0) {
            out += piece;
        } else {
            if (s.isField && !piece.trimmed().isEmpty())
                partHasValue = true;
            part += piece;
        }
    }
    closeGroup();
    // One line: line breaks of a stored text become blanks unless a wrapping cell asks for them.
    return out;
}

double Builder::lay(const Band &band, const Context &c, QVector<PageItem> &out, bool emphasis)
{
    double y = 0;
    double rowHeight = 0;       // height of the current row of cells, 0 when none is open
    double lastTextHeight = 0;  // the text line that `also` joins
    double lastTextTop = 0;
    const double printable = m_right - m_left;
    auto closeRow = [&] {
        y += rowHeight;
        rowHeight = 0;
    };
    if (emphasis) {
        PageItem r;
        r.kind = PageItem::Line;
        r.pos = QPointF(m_left, y + 0.8);
        r.end = QPointF(m_right, y + 0.8);
        out.push_back(r);
        y += 1.6;
    }
    for (const BandLine &bl : band.lines) {
        switch (bl.kind) {
        case BandLine::Rule: {
            closeRow();
            PageItem r;
            r.kind = PageItem::Line;
            r.pos = QPointF(m_left, y + 2);
            r.end = QPointF(m_right, y + 2);
            out.push_back(r);
            y += 4;
            break;
        }
        case BandLine::Space:
            closeRow();
            y += bl.space * kMm;
            break;
        case BandLine::Text:
        case BandLine::Also: {
            const int f = fontOf(bl.style);
            QString text = eval(bl.text, c);
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
                text = text.simplified();
            bool hasField = false;
            for (const Segment &s : bl.text.segments)
                hasField = hasField || s.isField;
            double top;
            if (bl.kind == BandLine::Text) {
                closeRow();
                // A line of fields that are all empty (no address, no second title) takes no room.
                if (hasField && text.trimmed().isEmpty()) {
                    lastTextTop = y;
                    lastTextHeight = 0;
                    break;
                }
                top = y;
                lastTextTop = y;
                lastTextHeight = m_measure.lineHeight(f);
                y += lastTextHeight;
            } else {
                if (lastTextHeight == 0 && !text.isEmpty()) {   // the line it joins took no room
                    lastTextHeight = m_measure.lineHeight(f);
                    y += lastTextHeight;
                }
                top = lastTextTop;
            }
            if (text.isEmpty())
                break;
            out.push_back(placedText(m_measure, f, text, m_left, printable, bl.align, top));
            break;
        }
        case BandLine::Cell: {
            Style st = bl.style;
            if (emphasis)
                st.bold = true;
            const int f = fontOf(st);
            const double lh = m_measure.lineHeight(f);
            if (bl.column < 0 || bl.column >= m_columns.size())
                break;
            const int lastCol = std::clamp(bl.columnEnd < 0 ? bl.column : bl.columnEnd, bl.column, int(m_columns.size() - 1));
            double spanWidth = 0;
            for (int k = bl.column; k <= lastCol; ++k)
                spanWidth += m_columns[k].width;
            const Align align = bl.alignSet ? bl.align : m_columns[bl.column].align;
            const double x0 = m_colX[bl.column] + kCellPad, cw = spanWidth * kMm - 2 * kCellPad;
            const QString text = eval(bl.text, c);
            QStringList lines;
            if (bl.wrap)
                lines = wrapText(text, cw, m_measure, f);
            else
                lines << ((text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) ? text.simplified() : text);
            const double h = lh * std::max<qsizetype>(1, lines.size());
            rowHeight = std::max(rowHeight, h);
            for (int i = 0; i < lines.size(); ++i) {
                if (!lines[i].isEmpty())
                    out.push_back(placedText(m_measure, f, lines[i], x0, cw, align, y + i * lh));
            }
            break;
        }
        }
    }
    closeRow();
    return y;
}

double Builder::layColumnHeads(QVector<PageItem> &out)
{
    Style st;
    st.bold = true;
    const int f = fontOf(st);
    const double lh = m_measure.lineHeight(f);
    double y = 0;
    PageItem r;
    r.kind = PageItem::Line;
    r.pos = QPointF(m_left, y + 1);
    r.end = QPointF(m_right, y + 1);
    out.push_back(r);
    y += 2;
    // A head wider than its column goes on to a second (and third) line; the heads sit on the bottom line.
    QVector<QStringList> heads;
    int lines = 1;
    for (int i = 0; i < m_columns.size(); ++i) {
        const double cw = m_columns[i].width * kMm - 2 * kCellPad;
        QStringList h = m_columns[i].head.isEmpty() ? QStringList() : wrapText(m_columns[i].head, cw, m_measure, f);
        while (h.size() > 3)
            h[2] += QLatin1Char(' ') + h.takeAt(3);
        lines = std::max(lines, int(h.size()));
        heads << h;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const ColumnDef &col = m_columns[i];
        const double x0 = m_colX[i] + kCellPad, cw = col.width * kMm - 2 * kCellPad;
        const int first = lines - int(heads[i].size());
        for (int k = 0; k < heads[i].size(); ++k) {
            out.push_back(placedText(m_measure, f, heads[i][k], x0, cw, col.align, y + (first + k) * lh));
        }
    }
    y += lines * lh;
    r.pos = QPointF(m_left, y + 1);
    r.end = QPointF(m_right, y + 1);
    out.push_back(r);
    return y + 2.5;
}

void Builder::place(QVector<PageItem> &items, double dy)
{
    Page &p = M.pages.last();
    for (PageItem &it : items) {
        it.pos.ry() += dy;
        it.end.ry() += dy;
        p.items.push_back(std::move(it));
    }
}

void Builder::startPage(const Context &c)
{
    // The page before is complete: its footer, with the number of pages not known yet, lets it be shown.
    if (!M.pages.isEmpty())
        layFooter(int(M.pages.size() - 1), -1);
    M.pages.push_back({});
    m_firstRowOfPage.push_back(c.row ? c.from : -1);
    m_y = m_top;
    QVector<PageItem> items;
    if (L.pageHeader.present) {
        const double h = lay(L.pageHeader, c, items);
        place(items, m_y);
        m_y += h;
        items.clear();
    }
    if (M.pages.size() == 1 && L.reportHeader.present) {
        const double h = lay(L.reportHeader, c, items);
        place(items, m_y);
        m_y += h;
        items.clear();
    }
    if (L.columnHeads.present && !m_columns.isEmpty()) {
        const double h = layColumnHeads(items);
        place(items, m_y);
        m_y += h;
    }
    m_fresh = true;
}

void Builder::emitBand(const Band &band, const Context &c, bool emphasis)
{
    if (!band.present && &band != &m_detail)
        return;
    QVector<PageItem> &items = m_scratch;   // kept between bands: a row costs no new list
    items.clear();
    const double h = lay(band, c, items, emphasis);
    if (m_y + h > m_bottom + 0.01 && !m_fresh) {
        startPage(c);
    }
    place(items, m_y);
    m_y += h;
    m_fresh = false;
}

void Builder::emitDetail(int r)
{
    Context c;
    c.row = &m_data->rows[r];
    c.from = r;
    c.to = r + 1;
    bool emphasis = false;
    if (!L.emphasisColumn.isEmpty())
        emphasis = value(c, L.emphasisColumn).toString().trimmed() == L.emphasisText;
    emitBand(m_detail, c, emphasis);
}

void Builder::beginRun(const ReportData &data)
{
    m_data = &data;
    m_groupIdx = L.groupColumn.isEmpty() ? -1 : int(m_index.value(L.groupColumn, -1));
    Context first;
    if (!data.rows.isEmpty()) {
        first.row = &data.rows[0];
        first.from = 0;
        first.to = 1;
    }
    startPage(first);
    m_next = 0;
    m_groupStart = 0;
    m_runOpen = true;
}

Builder::Stop Builder::stepRun(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages)
{
    const ReportData &data = *m_data;
    const int n = int(data.rows.size());
    auto groupContext = [&](int from, int to, int rowIdx) {
        Context c;
        c.row = &data.rows[rowIdx];
        c.from = from;
        c.to = to;
        return c;
    };
    int laid = 0;
    while (m_next < n) {
        const int r = m_next;
        if (m_groupIdx >= 0) {
            const bool newGroup = r == 0 || data.rows[r][m_groupIdx] != data.rows[r - 1][m_groupIdx];
            if (newGroup) {
                int end = r + 1;
                while (end < n && data.rows[end][m_groupIdx] == data.rows[r][m_groupIdx])
                    ++end;
                // The group's header counts and sums its rows: all of them must be at hand.
                if (end == n && !allRead)
                    return Stop::NeedRows;
                if (r > 0)
                    emitBand(L.groupFooter, groupContext(m_groupStart, r, r - 1));
                m_groupStart = r;
                emitBand(L.groupHeader, groupContext(r, end, r));
            }
        }
        emitDetail(r);
        ++m_next;
        if (pagesReady() >= pages || ((++laid & 31) == 0 && deadlineMs >= 0 && clock.elapsed() >= deadlineMs))
            return Stop::Paused;
    }
    return allRead ? Stop::Done : Stop::NeedRows;
}

void Builder::endRun()
{
    const int n = int(m_data->rows.size());
    if (m_groupIdx >= 0 && n > 0) {
        Context c;
        c.row = &m_data->rows[n - 1];
        c.from = m_groupStart;
        c.to = n;
        emitBand(L.groupFooter, c);
    }
    m_runOpen = false;
}

void Builder::prepareCrossTab()
{
    const CrossTab &x = L.crossTab;
    auto col = [&](const QString &name) { return int(m_index.value(name, -1)); };
    const int rk = col(x.rowKey), rl = col(x.rowLabel), ck = col(x.colKey), cl = col(x.colLabel), vv = col(x.value);
    NumberFormat nf;
    nf.decimals = 2;
    isNumberFormat(x.format, &nf);
    const double scale = std::pow(10.0, nf.decimals);
    // Rows in the order they first appear, told apart by their key and label together (a day of
    // the month repeats across months under another date); columns by their number.
    auto rowKeyOf = [&](const QVector<QVariant> &r) {
        return (rk >= 0 ? r[rk].toString() : QString()) + QChar(0x1f) + (rl >= 0 ? r[rl].toString() : QString());
    };
    QVector<QString> rowKeys;
    QHash<QString, int> rowOf;
    std::map<double, QString> columns;
    for (const auto &r : D.rows) {
        const QString key = rowKeyOf(r);
        if (!rowOf.contains(key)) {
            rowOf.insert(key, int(rowKeys.size()));
            rowKeys << key;
        }
        const double c = ck >= 0 ? r[ck].toDouble() : 0;
        if (!columns.count(c))
            columns[c] = cl >= 0 ? r[cl].toString() : QString();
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
    for (const auto &r : D.rows) {
        const int ri = rowOf.value(rowKeyOf(r));
        if (data->rows[ri].isEmpty())
            data->rows[ri] = r;
        const int ci = colIndex.value(ck >= 0 ? r[ck].toDouble() : 0);
        const QVariant &v = vv >= 0 ? r[vv] : QVariant();
        const double d = v.typeId() == QMetaType::QString ? leadingNumber(v.toString()) : v.toDouble();
        units[ri][ci] += std::llround(d * scale);
        has[ri][ci] = true;
    }
    for (int ri = 0; ri < rowKeys.size(); ++ri)
        for (int ci = 0; ci < heads.size(); ++ci)
            data->rows[ri].push_back(has[ri][ci] ? QVariant(formatNumber(double(units[ri][ci]) / scale, nf)) : QVariant());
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

void Builder::setCrossTabChunk(int chunk)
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

void Builder::begin()
{
    for (int i = 0; i < D.columns.size(); ++i)
        m_index.insert(D.columns[i], i);
    // The page footer's height is kept free at the bottom of every page.
    QVector<PageItem> scratch;
    Context sample;
    if (!D.rows.isEmpty()) {
        sample.row = &D.rows[0];
        sample.to = 1;
    }
    const double footer = L.pageFooter.present ? lay(L.pageFooter, sample, scratch) : 0;
    m_footerTop = M.height - L.marginBottom * kMm - footer;
    m_bottom = m_footerTop;

    if (L.crossTab.present) {
        prepareCrossTab();
    } else {
        m_columns = L.columns;
        double xx = m_left;
        for (const ColumnDef &c : m_columns) {
            m_colX << xx;
            xx += c.width * kMm;
        }
        m_detail = L.detail;
    }
    m_begun = true;
}

Builder::Stop Builder::advance(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages)
{
    if (m_finished)
        return Stop::Done;
    if (m_cross) {
        while (m_chunk < m_chunks) {
            if (!m_runOpen) {
                setCrossTabChunk(m_chunk);
                beginRun(*m_cross);
            }
            const Stop st = stepRun(true, clock, deadlineMs, pages);
            if (st != Stop::Done)
                return st;
            endRun();
            ++m_chunk;
        }
        return Stop::Done;
    }
    if (!m_runOpen && m_next == 0 && !m_data)
        beginRun(D);
    if (!m_runOpen)
        return Stop::Done;
    const Stop st = stepRun(allRead, clock, deadlineMs, pages);
    if (st == Stop::Done)
        endRun();
    return st;
}

void Builder::layFooter(int p, int pages)
{
    if (!L.pageFooter.present)
        return;
    if (m_footerAt.size() <= p)
        m_footerAt.resize(p + 1, -1);
    Page &pg = M.pages[p];
    if (m_footerAt[p] >= 0)
        pg.items.resize(m_footerAt[p]);
    else
        m_footerAt[p] = int(pg.items.size());
    Context c;
    const int first = m_firstRowOfPage.value(p, -1);
    if (first >= 0 && first < m_data->rows.size()) {
        c.row = &m_data->rows[first];
        c.from = first;
        c.to = first + 1;
    }
    c.page = p + 1;
    c.pages = pages;
    QVector<PageItem> items;
    lay(L.pageFooter, c, items);
    for (PageItem it : items) {
        it.pos.ry() += m_footerTop;
        it.end.ry() += m_footerTop;
        pg.items.push_back(std::move(it));
    }
}

void Builder::finish()
{
    if (m_finished)
        return;
    // The totals, then the page footers now that the number of pages is known.
    Context all;
    all.from = 0;
    all.to = int(m_data->rows.size());
    if (all.to > 0)
        all.row = &m_data->rows[all.to - 1];
    emitBand(L.totals, all);
    const int pages = int(M.pages.size());
    for (int p = 0; p < pages; ++p)
        layFooter(p, pages);
    m_finished = true;
}

double Builder::progress(qint64 expectedRows) const
{
    if (m_finished)
        return 1;
    if (m_cross) {
        const double n = std::max<qsizetype>(1, m_cross->rows.size());
        return std::min(1.0, (m_chunk + (m_runOpen ? m_next / n : 0)) / std::max(1, m_chunks));
    }
    return expectedRows > 0 ? std::min(1.0, double(m_next) / double(expectedRows)) : 0;
}

} // namespace

QStringList PageModel::pageLines(int index) const
{
    QStringList out;
    if (index < 0 || index >= pages.size())
        return out;
    QVector<const PageItem *> texts;
    for (const PageItem &it : pages[index].items)
        if (it.kind == PageItem::Text)
            texts << &it;
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) {
        if (std::fabs(a->pos.y() - b->pos.y()) > 0.5)
            return a->pos.y() < b->pos.y();
        return a->pos.x() < b->pos.x();
    });
    double y = -1e9;
    QString line;
    for (const PageItem *t : texts) {
        if (std::fabs(t->pos.y() - y) > 0.5) {
            if (y > -1e8)
                out << line;
            line = t->text;
            y = t->pos.y();
        } else {
            line += QLatin1Char(' ') + t->text;
        }
    }
    if (y > -1e8)
        out << line;
    return out;
}

struct PageLayouter::Impl {
    Impl(const Layout &l, ReportData rows, RowSource source)
        : layout(l), data(std::move(rows)), source(std::move(source)), allRead(!this->source.readMore), builder(layout, data)
    {
    }
    Layout layout;
    ReportData data;
    RowSource source;
    bool allRead;
    Builder builder;   // lays out `layout` over `data`: declared after them

    // Reads the next part of the rows: a small one first, so that the first page comes soon.
    void read()
    {
        if (allRead)
            return;
        const int part = data.rows.isEmpty() ? 1000 : 8000;
        allRead = !source.readMore(data, part);
    }
    // Lays out until `pages` pages are complete, the clock passes `deadlineMs` (never when negative) or the
    // report is finished.
    void run(int pages, qint64 deadlineMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!builder.finished() && builder.pagesReady() < pages) {
            if (!builder.begun()) {
                // The first rows (a cross table needs every row) before the run starts.
                read();
                if (allRead || !layout.crossTab.present)
                    builder.begin();
            } else {
                switch (builder.advance(allRead, clock, deadlineMs, pages)) {
                case Builder::Stop::Done:
                    builder.finish();
                    break;
                case Builder::Stop::NeedRows:
                    read();
                    break;
                case Builder::Stop::Paused:
                    return;
                }
            }
            if (deadlineMs >= 0 && clock.elapsed() >= deadlineMs)
                return;
        }
    }
};

PageLayouter::PageLayouter(const Layout &layout, ReportData rows) : d(std::make_unique<Impl>(layout, std::move(rows), RowSource{})) {}

PageLayouter::PageLayouter(const Layout &layout, RowSource rows) : d(std::make_unique<Impl>(layout, ReportData{}, std::move(rows))) {}

PageLayouter::~PageLayouter() = default;

bool PageLayouter::layOutPages(int pages)
{
    d->run(pages, -1);
    return finished();
}

bool PageLayouter::step(int milliseconds)
{
    d->run(std::numeric_limits<int>::max(), std::max(1, milliseconds));
    return finished();
}

bool PageLayouter::finish(const std::function<bool(double)> &progress)
{
    if (!progress) {
        d->run(std::numeric_limits<int>::max(), -1);
        return finished();
    }
    while (!finished()) {
        step(40);
        if (!progress(this->progress()))
            return false;
    }
    return true;
}

bool PageLayouter::finished() const { return d->builder.finished(); }
int PageLayouter::pagesReady() const { return d->builder.pagesReady(); }
double PageLayouter::progress() const { return d->builder.progress(d->source.expectedRows > 0 ? d->source.expectedRows : qint64(d->data.rows.size())); }
const PageModel &PageLayouter::model() const { return d->builder.model(); }

PageModel buildPageModel(const Layout &layout, const ReportData &data)
{
    PageLayouter l(layout, data);
    l.finish();
    return l.model();
}

namespace {

// The writing system of a letter of the Indian scripts, Latin for any other.
QFontDatabase::WritingSystem indianScript(char32_t c)
{
    static constexpr QFontDatabase::WritingSystem kBlocks[] = {
        QFontDatabase::Devanagari, QFontDatabase::Bengali, QFontDatabase::Gurmukhi, QFontDatabase::Gujarati, QFontDatabase::Oriya,
        QFontDatabase::Tamil,      QFontDatabase::Telugu,  QFontDatabase::Kannada,  QFontDatabase::Malayalam, QFontDatabase::Sinhala};
    return c >= 0x0900 && c < 0x0E00 ? kBlocks[(c - 0x0900) / 0x80] : QFontDatabase::Latin;
}

bool hasIndianLetters(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0900 && c.unicode() < 0x0E00)
            return true;
    return false;
}

// A text in one of the Indian scripts, drawn on a PDF. The PDF writer names the letters of a text by its
// glyphs, one letter per glyph, so the joined forms of these scripts (conjuncts, vowel signs set before their
// consonant) lose letters and order, and the text could not be searched or copied. The text is drawn as
// outlines instead, the very picture that drawText gives, and over it, invisible, each letter in its own
// glyph in the order written, spread along the same stretch of the line: the text the PDF carries.
void drawWithTextLayer(QPainter &painter, const QFont &font, const QPointF &at, const QString &text)
{
    QPainterPath outline;
    outline.addText(at, font, text);
    painter.fillPath(outline, painter.pen().color());

    const QList<uint> letters = text.toUcs4();
    QHash<int, QRawFont> fonts;
    auto rawFont = [&](char32_t c) -> const QRawFont & {
        const QFontDatabase::WritingSystem ws = indianScript(c);
        auto it = fonts.find(int(ws));
        if (it == fonts.end())
            it = fonts.insert(int(ws), ws == QFontDatabase::Latin ? QRawFont::fromFont(font) : QRawFont::fromFont(font, ws));
        return *it;
    };
    QVector<quint32> glyphs;
    QVector<double> advances;
    double sum = 0;
    for (uint c : letters) {
        const QRawFont &rf = rawFont(c);
        const quint32 g = rf.glyphIndexesForString(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1)).value(0);
        const double a = rf.advancesForGlyphIndexes(QVector<quint32>{g}).value(0).x();
        glyphs << g;
        advances << a;
        sum += a;
    }
    if (sum <= 0)
        return;
    const double k = QFontMetricsF(font).horizontalAdvance(text) / sum;
    const QPen pen = painter.pen();
    painter.setPen(QPen(QColor(0, 0, 0, 0)));
    double x = at.x();
    for (qsizetype i = 0; i < letters.size();) {
        const QRawFont &rf = rawFont(letters[i]);
        QGlyphRun run;
        run.setRawFont(rf);
        QVector<quint32> ids;
        QVector<QPointF> pos;
        for (; i < letters.size() && rawFont(letters[i]) == rf; ++i) {
            ids << glyphs[i];
            pos << QPointF(x, at.y());
            x += advances[i] * k;
        }
        run.setGlyphIndexes(ids);
        run.setPositions(pos);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.setPen(pen);
}

} // namespace

void paintPage(QPainter &painter, const PageModel &model, int index, double dpi)
{
    if (index < 0 || index >= model.pages.size())
        return;
    const double f = dpi / 72.0;
    QVector<QFont> fonts;
    for (const PageFont &pf : model.fonts) {
        QFont q(pf.family);
        q.setPixelSize(std::max(1, int(std::lround(pf.size * f))));
        q.setBold(pf.bold);
        q.setItalic(pf.italic);
        fonts << q;
    }
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, 0.5 * f));
    painter.setPen(pen);
    const bool pdf = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    int current = -1;
    for (const PageItem &it : model.pages[index].items) {
        if (it.kind == PageItem::Line) {
            painter.drawLine(QPointF(it.pos.x() * f, it.pos.y() * f), QPointF(it.end.x() * f, it.end.y() * f));
            continue;
        }
        if (it.font != current && it.font >= 0 && it.font < fonts.size()) {
            painter.setFont(fonts[it.font]);
            current = it.font;
        }
        if (pdf && hasIndianLetters(it.text))
            drawWithTextLayer(painter, painter.font(), QPointF(it.pos.x() * f, it.pos.y() * f), it.text);
        else
            painter.drawText(QPointF(it.pos.x() * f, it.pos.y() * f), it.text);
    }
}

void renderPageModel(const PageModel &model, QPagedPaintDevice &device, const Progress &progress)
{
    const QPageSize size(QSizeF(model.landscape ? model.height : model.width, model.landscape ? model.width : model.height),
                         QPageSize::Point);
    device.setPageLayout(QPageLayout(size, model.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be printed: the printer or file could not be opened.");
    const double dpi = device.logicalDpiX();
    // The device's paintable area starts at its own margins; the page model counts from the paper's edge.
    const QRectF paint = device.pageLayout().paintRectPixels(int(dpi));
    painter.translate(-paint.left(), -paint.top());
    const int pages = int(model.pages.size());
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !device.newPage()) {
            painter.end();
            throw std::runtime_error("The report cannot be printed: a new page could not be started.");
        }
        paintPage(painter, model, p, dpi);
        if (progress && !progress(p + 1, pages)) {
            painter.end();
            throw Stopped();
        }
    }
    if (model.pages.isEmpty())
        painter.drawText(QPointF(0, 0), QString());
    painter.end();
}

void renderPageModelToPdf(const PageModel &model, const QString &pdfFile, const QString &title, const Progress &progress)
{
    // Written beside the chosen name and renamed when complete.
    QSaveFile file(pdfFile);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("The PDF file \"%1\" cannot be written: %2").arg(pdfFile, file.errorString()).toStdString());
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Orchardine"));
        if (!title.isEmpty())
            writer.setTitle(title);
        writer.setResolution(600);
        try {
            renderPageModel(model, writer, progress);
        } catch (...) {
            file.cancelWriting();
            throw;
        }
    }
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("The PDF file \"%1\" cannot be written: %2").arg(pdfFile, file.errorString()).toStdString());
}

} // namespace Reports
