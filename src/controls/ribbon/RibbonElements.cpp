/*
 * Holds the ribbon's pictures and labels in indexed arrays, changes them through setters and draws
 * them. Where a change affects the picture, the setter passes the element's area to touch(), which
 * gathers it in m_dirty until takeDirty() hands it over. Creating, removing or raising an element
 * drops the cached stacking order, and stacking() sorts it again by z when paint() or frontAt()
 * next asks. Positions stay in twips; pixelRect() turns them into pixels for drawing, hit tests
 * and damage alike.
 */
#include "RibbonElements.h"

#include "SystemColors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest pixel, a half going up, also below zero: 22 twips give 1, 22.5 give 2 and
// -7.5 give 0.
int px(double twips) { return int(std::floor(twips / RibbonElements::TwipsPerPixel + 0.5)); }

QStringList splitLines(const QString &text)
{
    QString t = text;
    // The pair goes first; otherwise the next step would turn its CR into a second break and add
    // an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

} // namespace

RibbonElements::RibbonElements()
{
    for (auto &arr : m_arrays) {
        arr.push_back(std::make_unique<RibbonElement>());
        arr.back()->z = ++m_zCounter;
    }
}

const QFont &RibbonElements::font(int index)
{
    // Verdana's metric twin on this system; sizes in pixels of a 96 dots-per-inch screen, the same
    // 15 twips per pixel the ribbon's geometry uses. Made once and kept to the end of the program
    // (never destroyed after the application object).
    auto make = [](int pixels) {
        auto *f = new QFont(QStringLiteral("DejaVu Sans"));
        f->setPixelSize(pixels);
        return f;
    };
    static const QFont *caption = make(13); // 9.75 points
    static const QFont *button = make(9);   // 6.75 points
    return index == 1 ? *button : *caption;
}

const QFontMetrics &RibbonElements::metrics(int index)
{
    static const QFontMetrics *caption = new QFontMetrics(font(0));
    static const QFontMetrics *button = new QFontMetrics(font(1));
    return index == 1 ? *button : *caption;
}

// Null both for an index out of range and for an empty slot within the array. The pointer outlives
// growth of the array, since the elements are held by unique_ptr, and ends with remove().
RibbonElement *RibbonElements::get(RibbonEl a, int i)
{
    auto &arr = m_arrays[size_t(a)];
    if (i < 0 || size_t(i) >= arr.size())
        return nullptr;
    return arr[size_t(i)].get();
}

const RibbonElement *RibbonElements::get(RibbonEl a, int i) const
{
    const auto &arr = m_arrays[size_t(a)];
    if (i < 0 || size_t(i) >= arr.size())
        return nullptr;
    return arr[size_t(i)].get();
}

int RibbonElements::highest(RibbonEl a) const
{
    const auto &arr = m_arrays[size_t(a)];
    for (size_t i = arr.size(); i-- > 0;)
        if (arr[i])
            return int(i);
    return -1;
}

bool RibbonElements::create(RibbonEl a, int i)
{
    auto &arr = m_arrays[size_t(a)];
    if (i < 1 || (size_t(i) < arr.size() && arr[size_t(i)]))
        return false;
    // Indexes may be skipped: creating 5 next to a lone template leaves 1 to 4 as empty slots.
    if (size_t(i) >= arr.size())
        arr.resize(size_t(i) + 1);
    // The copy takes over whatever element 0 holds now, text, size and tag included. It starts
    // hidden, so there is no area to note.
    auto e = std::make_unique<RibbonElement>(*arr[0]);
    e->visible = false;
    e->z = ++m_zCounter;
    arr[size_t(i)] = std::move(e);
    m_orderValid = false;
    return true;
}

bool RibbonElements::remove(RibbonEl a, int i)
{
    auto &arr = m_arrays[size_t(a)];
    if (i < 1 || size_t(i) >= arr.size() || !arr[size_t(i)])
        return false;
    touch(*arr[size_t(i)]);
    arr[size_t(i)].reset();
    while (arr.size() > 1 && !arr.back())
        arr.pop_back();
    // The cached slots hold plain pointers, one of which may now point at the deleted element.
    m_orderValid = false;
    return true;
}

void RibbonElements::bringToFront(RibbonEl a, int i)
{
    if (RibbonElement *e = get(a, i)) {
        e->z = ++m_zCounter;
        m_orderValid = false;
        touch(*e);
    }
}

// Hidden elements leave no damage, and once everything is to be repainted single areas add
// nothing.
void RibbonElements::touch(const RibbonElement &e)
{
    if (e.visible && !m_allDirty)
        m_dirty += pixelRect(e);
}

void RibbonElements::setVisible(RibbonEl a, int i, bool v)
{
    RibbonElement *e = get(a, i);
    if (!e || e->visible == v)
        return;
    e->visible = true; // so that touch() notes the area either way
    touch(*e);
    e->visible = v;
}

bool RibbonElements::isVisible(RibbonEl a, int i) const
{
    const RibbonElement *e = get(a, i);
    return e && e->visible;
}

void RibbonElements::setLeft(RibbonEl a, int i, double v)
{
    // Noted twice: the first area clears the old place, the second draws the new one. The other
    // geometry setters do the same.
    if (RibbonElement *e = get(a, i)) { touch(*e); e->left = v; touch(*e); }
}

void RibbonElements::setTop(RibbonEl a, int i, double v)
{
    if (RibbonElement *e = get(a, i)) { touch(*e); e->top = v; touch(*e); }
}

void RibbonElements::setWidth(RibbonEl a, int i, double v)
{
    if (RibbonElement *e = get(a, i)) { touch(*e); e->width = v; touch(*e); }
}

void RibbonElements::setHeight(RibbonEl a, int i, double v)
{
    if (RibbonElement *e = get(a, i)) { touch(*e); e->height = v; touch(*e); }
}

void RibbonElements::setPicture(RibbonEl a, int i, const QPixmap &p)
{
    RibbonElement *e = get(a, i);
    if (!e)
        return;
    touch(*e);
    e->picture = p;
    // A picture 16 pixels wide makes the element 240 twips wide. A null picture leaves the old
    // size standing.
    if (!e->stretch && !p.isNull()) {
        e->width = p.width() * TwipsPerPixel;
        e->height = p.height() * TwipsPerPixel;
    }
    touch(*e);
}

void RibbonElements::autoSizeLabel(RibbonElement &e)
{
    const QFontMetrics &fm = metrics(e.font);
    int widest = 0;
    for (const QString &line : e.lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const double lineH = e.lineHeight > 0 ? e.lineHeight : fm.height() * TwipsPerPixel;
    e.width = widest * TwipsPerPixel;
    // An empty text still takes the height of one line, with width 0.
    e.height = lineH * std::max<qsizetype>(1, e.lines.size());
}

void RibbonElements::setText(RibbonEl a, int i, const QString &text)
{
    RibbonElement *e = get(a, i);
    if (!e)
        return;
    touch(*e);
    e->text = text;
    e->lines = splitLines(text);
    if (e->autoSize)
        autoSizeLabel(*e);
    touch(*e);
}

void RibbonElements::setForeColor(RibbonEl a, int i, uint32_t c)
{
    if (RibbonElement *e = get(a, i)) { e->foreColor = c; touch(*e); }
}

void RibbonElements::setTag(RibbonEl a, int i, const QString &t)
{
    if (RibbonElement *e = get(a, i))
        e->tag = t;
}

void RibbonElements::setToolTip(RibbonEl a, int i, const QString &t)
{
    if (RibbonElement *e = get(a, i))
        e->toolTip = t;
}

QRect RibbonElements::pixelRect(const RibbonElement &e)
{
    const int l = px(e.left), t = px(e.top);
    // The width comes from the rounded edges, not from rounding the width itself: left 22 and
    // width 22 give edges 1 and 3, so 2 pixels, and a neighbour at 44 starts at 3.
    return QRect(l, t, px(e.left + e.width) - l, px(e.top + e.height) - t);
}

const std::vector<RibbonElements::Slot> &RibbonElements::stacking() const
{
    if (!m_orderValid) {
        m_order.clear();
        for (int a = 0; a < ArrayCount; ++a) {
            const auto &arr = m_arrays[size_t(a)];
            for (size_t i = 0; i < arr.size(); ++i)
                if (arr[i])
                    m_order.push_back({RibbonEl(a), int(i), arr[i].get()});
        }
        // create() and bringToFront() take z from one rising counter, so no two are equal and the
        // sort has one outcome.
        std::sort(m_order.begin(), m_order.end(), [](const Slot &x, const Slot &y) { return x.el->z < y.el->z; });
        m_orderValid = true;
    }
    return m_order;
}

// Tests the rectangle alone, so transparent parts of a picture and elements without any picture
// count as hits too.
std::pair<RibbonEl, int> RibbonElements::frontAt(const QPoint &pixel) const
{
    const auto &order = stacking();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (it->el->visible && pixelRect(*it->el).contains(pixel))
            return {it->array, it->index};
    return {RibbonEl::Count, -1};
}

void RibbonElements::paint(QPainter &p, const QRect &clip) const
{
    for (const Slot &s : stacking()) {
        const RibbonElement &e = *s.el;
        if (!e.visible)
            continue;
        const QRect r = pixelRect(e);
        if (!r.intersects(clip))
            continue;
        if (!e.isLabel()) {
            if (e.picture.isNull())
                continue;
            if (e.stretch)
                p.drawPixmap(r, e.picture);
            else
                p.drawPixmap(r.topLeft(), e.picture);
            continue;
        }
        if (e.text.isEmpty())
            continue;
        p.setFont(font(e.font));
        p.setPen(SystemColors::translateOr(e.foreColor, Qt::black));
        const QFontMetrics &fm = metrics(e.font);
        const int lineH = e.lineHeight > 0 ? px(e.lineHeight) : fm.height();
        // Lines of a fixed height are centred on the font's own line within them.
        const int pad = std::max(0, (lineH - fm.height()) / 2);
        int y = r.top();
        for (const QString &line : e.lines) {
            int x = r.left();
            if (e.centreLines)
                x += (r.width() - fm.horizontalAdvance(line)) / 2;
            p.drawText(x, y + pad + fm.ascent(), line);
            y += lineH;
        }
    }
}

// When all comes back true the region is empty, since markAllDirty() clears it and touch() then
// adds nothing.
QRegion RibbonElements::takeDirty(bool &all)
{
    all = m_allDirty;
    m_allDirty = false;
    QRegion r = m_dirty;
    m_dirty = QRegion();
    return r;
}
