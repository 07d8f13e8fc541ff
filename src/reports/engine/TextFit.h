#pragma once
// The fitting of texts into their boxes on a page: the measuring of texts in points, the placing of a text in
// a box (a figure set smaller, any other text cut with an ellipsis when too long) and the wrapping of a text
// over the lines of a box. Used by the page builder (PageBuilder.h); not part of the engine's interface.
#include "PageModel.h"

#include <QFontMetricsF>
#include <QHash>
#include <array>
#include <cmath>
#include <memory>

namespace Reports {

constexpr double kMm = 72.0 / 25.4;   // points per millimetre
constexpr double kMeasureScale = 16;  // fonts are measured at 16 pixels per point
constexpr double kCellPad = 1.5;      // points between a cell's text and its column edge
constexpr double kSmallestFigure = 5; // points: a figure too wide for its box is set smaller, never below this
constexpr double kFigureStep = 0.25;  // points: the steps in which a figure is set smaller

// Measures texts in points, one set of metrics per font, with a cache for the texts that repeat.
class TextMeasure {
public:
    explicit TextMeasure(QVector<PageFont> &fonts) : m_fonts(fonts) {}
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

// A figure: an amount, a count, a date or a receipt number made of digits (digits, blanks and the signs
// that go with them, no letters). The report lists keep figures whole by it too.
bool isFigure(const QString &text);

// A text placed in a box `width` wide starting at `left`, aligned in it, its baseline under `top` (the
// baseline of its font as given, so that a figure set smaller stays on the line of its row). A figure is
// never cut: when too wide it is set smaller, down to kSmallestFigure, and beyond that drawn whole past its
// box. Any other text too long for its box is cut with an ellipsis.
PageItem placedText(TextMeasure &m, int font, QString text, double left, double width, Align align, double top);

// The lines of `text` in a box `width` wide: broken at blanks, and at the line breaks it holds. A figure
// that fits set smaller stays whole; a word wider than the box is broken between its characters, so no
// line is ever cut (LongWords::Broken), or keeps a line of its own for placedText to cut with an ellipsis
// (LongWords::Kept: a column's head such as "S.No." broken between its characters reads as two words).
enum class LongWords { Broken, Kept };
QStringList wrapText(const QString &text, double width, TextMeasure &m, int font, LongWords longWords = LongWords::Broken);
// A line of a column's head placed as placedText places a text, except that a head a little too wide for
// its column is set smaller (down to four fifths of its size, on the line of its font) before it is cut.
PageItem placedHead(TextMeasure &m, int font, const QString &text, double left, double width, Align align, double top);
// The lines of a one-line text in a box `width` wide: the text itself when it fits (a figure also when it
// fits set smaller), otherwise its lines as wrapText breaks them: a text is never cut, whatever the layout.
QStringList fittedLines(const QString &text, double width, TextMeasure &m, int font);

} // namespace Reports
