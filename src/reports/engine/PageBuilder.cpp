/*
 * Turns report rows and a parsed layout into pages of positioned texts and lines, in steps, so
 * that complete pages can be read while the rest is laid out. begin() fixes the geometry,
 * advance() is called until it answers Done, and finish() then adds the totals. lay() sets a band
 * out from a top of 0; emitBand() moves the result to m_y, or to a new page when it does not fit.
 * storePage() writes a complete page to a temporary file and page() reads it back, both under
 * m_pagesLock.
 */
#include "PageBuilder.h"
#include "PrintTable.h"
#include <sqlite3.h>

#include <QDataStream>
#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Reports {

namespace {

QString normaliseDateFormat(QString f)
{
    // "dd-mm-yyyy" and "dd-mmm-yyyy" as the office writes them: months, not minutes.
    f.replace(QLatin1String("mmm"), QLatin1String("MMM"));
    // Has to follow the three-letter step: "dd-mmm-yyyy" is "dd-MMM-yyyy" by now and stays so. Run
    // first, this line would make it "dd-MMm-yyyy", a month followed by a minute.
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    return f;
}

} // namespace

// The text of one field for the rows c.from up to but not including c.to, with c.row as the
// current row. Counts and sums use the range, a plain column the row, so a caller must set both to
// match its band.
QString PageBuilder::fieldText(const Field &f, const Context &c) const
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
    // Each value is rounded to whole units of the last decimal before it is added, so that the sum
    // agrees with the figures as printed. Three rows of 0.333 in "0.00" count 33 units each and
    // give 0.99, where adding first would give 1.00. Nulls are passed over, and a column that the
    // data lacks sums to 0.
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
    // A text in a number format is read by its leading number, but a blank one stays blank instead
    // of showing as a zero.
    NumberFormat nf;
    if (isNumberFormat(f.format, &nf)) {
        if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return QString();
            return formatNumber(leadingNumber(v.toString()), nf);
        }
        return formatNumber(v.toDouble(), nf);
    }
    // The first ten characters are the date part of an ISO text, so "2024-03-05 10:20" works with
    // a date format too. What is no date is shown as stored.
    QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
    if (!d.isValid())
        return v.toString();
    return QLocale::c().toString(d, normaliseDateFormat(f.format));
}

// Puts the text of a template together. Segments outside brackets go straight to `out`; those of
// an optional part gather in `part` until the group number changes, because only then is it known
// whether one of its fields had a value. Line breaks in the values are passed on, for lay() to
// deal with.
QString PageBuilder::eval(const Template &t, const Context &c) const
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
            // Literals do not count as a value, and neither do fields of blanks, so a label such
            // as "Phone: " goes when its number is missing.
            if (s.isField && !piece.trimmed().isEmpty())
                partHasValue = true;
            part += piece;
        }
    }
    // A part at the very end of the template has no following segment to close it.
    closeGroup();
    // One line: line breaks of a stored text become blanks unless a wrapping cell asks for them.
    return out;
}

void PageBuilder::rule(QVector<PageItem> &out, double y) const
{
    PageItem r;
    r.kind = PageItem::Line;
    r.pos = QPointF(m_left, y);
    r.end = QPointF(m_right, y);
    out.push_back(r);
}

// Lays out the lines of a band from y = 0 and returns the height used; the items are appended to
// `out` relative to the band's top, so the caller can choose the page afterwards. Cells leave y
// alone and only raise rowHeight, which is how consecutive cells share a row; a text, rule or
// space closes that row first.
double PageBuilder::lay(const Band &band, const Context &c, QVector<PageItem> &out, bool emphasis)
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
        rule(out, y + 0.8);
        y += 1.6;
    }
    for (const BandLine &bl : band.lines) {
        switch (bl.kind) {
        case BandLine::Rule: {
            closeRow();
            rule(out, y + 2);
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
            // Only a line with fields can vanish. One without any, even an empty one, keeps its
            // height and so serves as a blank line.
            bool hasField = false;
            for (const Segment &s : bl.text.segments)
                hasField = hasField || s.isField;
            double top;
            if (bl.kind == BandLine::Text) {
                closeRow();
                // A line of fields that are all empty (no address, no second title) takes no room.
                if (hasField && text.trimmed().isEmpty()) {
                    // The place is remembered although nothing is set, so that an `also` line that
                    // follows can open the line here.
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
            // A line too long for the page goes on over the lines below it; what follows moves down.
            const QStringList lines = fittedLines(text, printable, m_measure, f);
            const double lh = m_measure.lineHeight(f);
            for (int i = 0; i < lines.size(); ++i)
                out.push_back(placedText(m_measure, f, lines[i], m_left, printable, bl.align, top + i * lh));
            // Three lines of height 10 from top 0 bring y to 30. lastTextHeight grows with it, so
            // it tells the whole height the text has taken.
            if (lines.size() > 1) {
                y = std::max(y, top + lines.size() * lh);
                lastTextHeight = y - lastTextTop;
            }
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
            // A missing end means one column, and an end outside the grid or before the start is
            // pulled into range. The check above ensures that the lower bound does not exceed the
            // upper one, which std::clamp requires.
            const int lastCol = std::clamp(bl.columnEnd < 0 ? bl.column : bl.columnEnd, bl.column, int(m_columns.size() - 1));
            double spanWidth = 0;
            for (int k = bl.column; k <= lastCol; ++k)
                spanWidth += m_columns[k].width;
            const Align align = bl.alignSet ? bl.align : m_columns[bl.column].align;
            // m_colX is in page units already, while the column widths are millimetres and still
            // need kMm. The padding comes off both sides of the whole span, not of the columns
            // within it.
            const double x0 = m_colX[bl.column] + kCellPad, cw = spanWidth * kMm - 2 * kCellPad;
            const QString text = eval(bl.text, c);
            QStringList lines;
            if (bl.wrap)
                lines = wrapText(text, cw, m_measure, f);
            else
                lines = fittedLines((text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) ? text.simplified() : text,
                                    cw, m_measure, f);
            // An empty cell counts as one line, so a row of empty cells keeps its height, unlike a
            // text line of empty fields.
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

// Lays out the heads between two rules, from y = 0 like lay(), and returns the height. It takes
// two passes: the first breaks the heads and finds the largest number of lines, which the second
// needs to set shorter heads lower.
double PageBuilder::layColumnHeads(QVector<PageItem> &out)
{
    Style st;
    st.bold = true;
    const int f = fontOf(st);
    const double lh = m_measure.lineHeight(f);
    double y = 0;
    rule(out, y + 1);
    y += 2;
    // A head wider than its column goes on to a second (and third) line, broken at its blanks; a word a little
    // wider than its column is set smaller, a wider one cut with "…". The heads sit on the bottom line.
    QVector<QStringList> heads;
    int lines = 1;
    for (int i = 0; i < m_columns.size(); ++i) {
        const double cw = m_columns[i].width * kMm - 2 * kCellPad;
        QStringList h = m_columns[i].head.isEmpty() ? QStringList() : wrapText(m_columns[i].head, cw, m_measure, f, LongWords::Kept);
        // What goes beyond three lines is joined to the third: of five lines, the third ends up
        // holding the third, fourth and fifth. placedHead() then has to fit it into the width.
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
            out.push_back(placedHead(m_measure, f, heads[i][k], x0, cw, col.align, y + (first + k) * lh));
        }
    }
    y += lines * lh;
    rule(out, y + 1);
    return y + 2.5;
}

// Moves items laid out from 0 down by `dy` and hands them to the last page, so a page must have
// been started. The items are moved from, and a list that is used again has to be cleared first.
void PageBuilder::place(QVector<PageItem> &items, double dy)
{
    Page &p = M.pages.last();
    for (PageItem &it : items) {
        it.pos.ry() += dy;
        it.end.ry() += dy;
        p.items.push_back(std::move(it));
    }
}

// Stores the page before, opens a new one and sets its header bands with the context of the band
// or run that asked for it. m_firstRowOfPage gets one entry per page, in step with M.pages, since
// layFooter() looks up its row there by page number; -1 stands for a page without a row.
void PageBuilder::startPage(const Context &c)
{
    // The page before is complete: it can be shown (its footer says "…" for the number of pages).
    if (!M.pages.isEmpty())
        storePage(int(M.pages.size() - 1));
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
    // Tells emitBand() that no band stands below the headers yet, so that a band too tall for any
    // page does not start one page after another.
    m_fresh = true;
}

// Lays out one band and puts it on the current page, or on a new one when it would reach below
// m_bottom. A band is not split: one taller than a page is set on a fresh page and runs past the
// bottom. An absent band is skipped, except m_detail, which is laid whether marked present or not.
void PageBuilder::emitBand(const Band &band, const Context &c, bool emphasis)
{
    if (!band.present && &band != &m_detail)
        return;
    QVector<PageItem> &items = m_scratch;   // kept between bands: a row costs no new list
    items.clear();
    const double h = lay(band, c, items, emphasis);
    // The band has been laid out by now and waits in m_scratch while startPage() works with a list
    // of its own. The 0.01 keeps rounding in the added heights from pushing out a band that just
    // fits.
    if (m_y + h > m_bottom + 0.01 && !m_fresh) {
        startPage(c);
    }
    place(items, m_y);
    m_y += h;
    m_fresh = false;
}

void PageBuilder::emitDetail(int r)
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

// Starts a pass over `data`, which must outlive the run because only its address is kept. m_data
// has to be set before startPage(), whose header bands may sum over it. The page is started even
// without rows, so an empty report still has one.
void PageBuilder::beginRun(const ReportData &data)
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

// Lays rows from m_next on until the rows at hand, the time or the wanted pages run out. It pauses
// only after a detail row, with m_next already moved on, so a later call neither repeats nor skips
// a row or a group header.
PageBuilder::Stop PageBuilder::stepRun(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages)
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
                // Looks ahead for the end of the group. With the rows A A B at hand, the group A
                // ends at 2 and can be laid; B reaches the end of what was read and might go on,
                // so the answer is NeedRows before anything of B is set, and the next call looks
                // again from the same row.
                int end = r + 1;
                while (end < n && data.rows[end][m_groupIdx] == data.rows[r][m_groupIdx])
                    ++end;
                // The group's header counts and sums its rows: all of them must be at hand.
                if (end == n && !allRead)
                    return Stop::NeedRows;
                // The footer covers the rows from m_groupStart to r - 1 and shows the last of
                // them; m_groupStart may move on only after it.
                if (r > 0)
                    emitBand(L.groupFooter, groupContext(m_groupStart, r, r - 1));
                m_groupStart = r;
                emitBand(L.groupHeader, groupContext(r, end, r));
            }
        }
        emitDetail(r);
        ++m_next;
        // The clock is read once in 32 rows, counted anew in each call, so even a deadline already
        // past lets a call get on by some rows. A negative deadline means no time limit.
        if (pagesReady() >= pages || ((++laid & 31) == 0 && deadlineMs >= 0 && clock.elapsed() >= deadlineMs))
            return Stop::Paused;
    }
    return allRead ? Stop::Done : Stop::NeedRows;
}

// Closes the last group, which stepRun() leaves open because it sets a footer only when the next
// group begins.
void PageBuilder::endRun()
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

// Prepares what the later steps rely on: the column index, the footer's place and the grid. It
// must run before advance().
void PageBuilder::begin(const LayoutProgress &progress)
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
    // The height is measured once, with the first row, and the same footer top then holds for all
    // pages. The items themselves are thrown away.
    const double footer = L.pageFooter.present ? lay(L.pageFooter, sample, scratch) : 0;
    m_footerTop = M.height - L.marginBottom * kMm - footer;
    m_bottom = m_footerTop;

    if (L.crossTab.present) {
        prepareCrossTab(progress);
    } else {
        m_columns = L.columns;
        double xx = m_left;
        for (const ColumnDef &c : m_columns) {
            // Left edges in page units: columns of 20 and 30 mm start at m_left and m_left + 20 *
            // kMm.
            m_colX << xx;
            xx += c.width * kMm;
        }
        m_detail = L.detail;
    }
    m_begun = true;
}

// Goes on with the layout where the last call stopped. A cross table runs through all its rows
// once per stretch of columns, each on pages of its own, and m_runOpen tells a stretch to resume
// from one to begin. Done means that the rows are laid; the totals and the last page still wait
// for finish().
PageBuilder::Stop PageBuilder::advance(bool allRead, const QElapsedTimer &clock, qint64 deadlineMs, int pages)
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
    // A report without rows leaves m_next at 0 after its run, so only m_data shows that it was
    // begun; without that test another call would start it again.
    if (!m_runOpen && m_next == 0 && !m_data)
        beginRun(D);
    if (!m_runOpen)
        return Stop::Done;
    const Stop st = stepRun(allRead, clock, deadlineMs, pages);
    if (st == Stop::Done)
        endRun();
    return st;
}

// Appends the footer of page `p`, counted from 0, at its place on the page. `pages` is -1 while
// the number is unknown. The row comes from m_firstRowOfPage, as an index into the rows m_data
// points to at that time.
void PageBuilder::layFooter(int p, int pages, QVector<PageItem> &out)
{
    if (!L.pageFooter.present)
        return;
    Context c;
    const int first = m_firstRowOfPage.value(p, -1);
    if (m_data && first >= 0 && first < m_data->rows.size()) {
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
        out.push_back(std::move(it));
    }
}

namespace {
// The count comes first, then the fields with fixed integer widths. readItems() must take them in
// the same order and types, so a new member of PageItem that matters has to be added to both.
void writeItems(QDataStream &out, const QVector<PageItem> &items)
{
    out << qint32(items.size());
    for (const PageItem &it : items)
        out << qint8(it.kind) << qint8(it.fit) << qint32(it.font) << it.pos.x() << it.pos.y() << it.end.x() << it.end.y() << it.width << it.box
            << it.text;
}

// Appends to `items` what writeItems() wrote. A short read shows in the stream's status, which the
// caller has to check before using the items.
void readItems(QDataStream &in, QVector<PageItem> &items)
{
    qint32 n = 0;
    in >> n;
    if (n < 0 || in.status() != QDataStream::Ok)
        return;
    items.reserve(items.size() + n);
    for (qint32 i = 0; i < n; ++i) {
        PageItem it;
        qint8 kind = 0, fit = 0;
        qint32 font = 0;
        double x, y, ex, ey;
        in >> kind >> fit >> font >> x >> y >> ex >> ey >> it.width >> it.box >> it.text;
        it.kind = PageItem::Kind(kind);
        it.fit = PageItem::Fit(fit);
        it.font = font;
        it.pos = QPointF(x, y);
        it.end = QPointF(ex, ey);
        items.push_back(std::move(it));
    }
}
} // namespace

// Writes a complete page to the file as two lists, its body and its footer. A page's number is its
// place in m_stored, so pages must come in order, and a call for any other page does nothing.
void PageBuilder::storePage(int p)
{
    if (p != m_stored.size())
        return;
    // Laid out here, on the thread that lays the report out: a reader of a complete page while the rest is
    // laid out reads what was kept and touches nothing that the layout changes.
    QVector<PageItem> footer;
    layFooter(p, -1, footer);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        writeItems(out, M.pages[p].items);
        writeItems(out, footer);
    }
    const std::lock_guard<std::mutex> lock(m_pagesLock);
    if (!m_pageFile) {
        // The user's alone, in the program's private folder, like the print it is laid out from.
        m_pageFile = std::make_unique<PrivateFile>(QStringLiteral("pages-XXXXXX"));
        if (!m_pageFile->isOpen())
            throw printFolderError(QStringLiteral("its pages cannot be kept there"), m_pageFile->openError(), m_pageFile->errorString());
    }
    const qint64 at = m_pageFile->size();
    // What was written of a page that failed is not kept: the next page starts where this one started.
    if (const int error = m_pageFile->append(bytes))
        throw printFolderError(QStringLiteral("its pages cannot be kept there"), error, m_pageFile->errorString());
    m_stored.push_back({at, bytes.size()});
    // Frees the items but leaves the entry, because the size of M.pages is the page number and
    // later the number of pages.
    M.pages[p].items = QVector<PageItem>();
    {
        const std::lock_guard<std::mutex> fonts(m_fontsLock);
        m_fontsKept = M.fonts;
    }
    // Goes up last, once the page and the fonts it uses can be read.
    m_ready = int(m_stored.size());
}

PageModel PageBuilder::model() const
{
    PageModel m;
    m.width = M.width;
    m.height = M.height;
    m.landscape = M.landscape;
    m.paper = M.paper;
    // Not under the pages' lock: the layout holds that while it writes a page out, and the window asks for the
    // model as pages come.
    const std::lock_guard<std::mutex> lock(m_fontsLock);
    m.fonts = m_fontsKept;
    return m;
}

// Returns a complete page, or an empty one for a number out of range. m_finished is read under the
// lock that finish() holds to set it, so a page gets either the stored footer or one with the
// final count.
Page PageBuilder::page(int p)
{
    const std::lock_guard<std::mutex> lock(m_pagesLock);
    if (p < 0 || p >= m_stored.size())
        return {};
    const bool final = m_finished;
    // A copy kept while the layout ran has "…" for the number of pages, so it must not serve once
    // the report is finished.
    for (const Cached &c : m_cache)
        if (c.page == p && c.final == final)
            return c.content;
    Page pg;
    if (!m_pageFile->seek(m_stored[p].first))
        throw std::runtime_error("The report's pages cannot be read back from their temporary file.");
    const QByteArray bytes = m_pageFile->read(m_stored[p].second);
    QDataStream in(bytes);
    readItems(in, pg.items);
    QVector<PageItem> footer;
    readItems(in, footer);
    if (in.status() != QDataStream::Ok)
        throw std::runtime_error("The report's pages cannot be read back from their temporary file.");
    // Once the report is finished no layout runs any more: the footer is laid out again with the number of
    // pages (readers come here one at a time).
    if (final)
        layFooter(p, int(M.pages.size()), pg.items);
    else
        pg.items += footer;
    // Holds at most eight pages; the one that was added first goes, however recently it was read.
    if (m_cache.size() >= 8)
        m_cache.removeFirst();
    m_cache.push_back({p, final, pg});
    return pg;
}

// Ends the report once advance() has answered Done; m_data must be set by then. The totals may
// still start a page, so the last page is stored after them, and the rows are cut down only after
// that, since storing a page reads them for its footer.
void PageBuilder::finish()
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
    storePage(int(M.pages.size() - 1));
    keepFooterRowsOnly();
    const std::lock_guard<std::mutex> lock(m_pagesLock);
    {
        const std::lock_guard<std::mutex> fonts(m_fontsLock);
        m_fontsKept = M.fonts;
    }
    m_cache.clear();
    m_finished = true;
}

// Replaces the rows by copies of those that the page footers still need, and m_firstRowOfPage by
// indexes into the copies. First rows 0, 40, 40 and 85 become 0, 1, 1 and 2, with three rows kept.
// The columns keep their order, so the positions in m_index stay right.
void PageBuilder::keepFooterRowsOnly()
{
    auto kept = std::make_unique<ReportData>();
    kept->columns = m_data->columns;
    QHash<int, int> placeOf;
    for (int &first : m_firstRowOfPage) {
        if (first < 0 || first >= m_data->rows.size()) {
            first = -1;
            continue;
        }
        auto it = placeOf.constFind(first);
        if (it == placeOf.constEnd()) {
            it = placeOf.insert(first, int(kept->rows.size()));
            kept->rows.push_back(m_data->rows[first]);
        }
        first = *it;
    }
    // Only after the loop, which still reads the old rows through m_data.
    m_owned.clear();   // a cross table's own rows
    m_cross = nullptr;
    m_data = kept.get();
    m_owned.push_back(std::move(kept));
}

// The share done, from 0 to 1. In a cross table with four stretches, the second one halfway down
// its rows gives (1 + 0.5) / 4 = 0.375. m_next counts only while a run is open, because endRun()
// leaves it at the full count. Without an expected number of rows the answer stays 0 until the
// end.
double PageBuilder::progress(qint64 expectedRows) const
{
    if (m_finished)
        return 1;
    if (m_cross) {
        const double n = std::max<qsizetype>(1, m_cross->rows.size());
        return std::min(1.0, (m_chunk + (m_runOpen ? m_next / n : 0)) / std::max(1, m_chunks));
    }
    return expectedRows > 0 ? std::min(1.0, double(m_next) / double(expectedRows)) : 0;
}

} // namespace Reports
