/*
 * Decides how a text goes into a box: whole, smaller, cut or over several lines. wrapText and
 * fittedLines only split a text; placedText and placedHead turn one line into a positioned
 * PageItem. They all measure through the caller's TextMeasure, and each new size tried is added to
 * its font list, so the font index in a PageItem refers to that same list.
 */
#include "TextFit.h"

#include <algorithm>

namespace Reports {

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
    // Signs alone, such as "-", and an empty text are no figure.
    return digit;
}

PageItem placedText(TextMeasure &m, int font, QString text, double left, double width, Align align, double top)
{
    PageItem it;
    it.box = width;
    const double baseline = top + m.baseline(font);
    double w = m.width(font, text);
    if (w > width) {
        if (isFigure(text)) {
            const double size = m.size(font);
            // The size is scaled by the overrun and rounded down to a step: at 10 points, a figure
            // 60 wide in a box of 50 gives 8.33, so 8.25.
            double s = std::floor(size * std::max(0.0, width) / w / kFigureStep) * kFigureStep;
            // The lower bound is the font's own size when that is under kSmallestFigure, so a tiny
            // font is never enlarged.
            s = std::clamp(s, std::min(size, kSmallestFigure), size);
            int f = m.sized(font, s);
            double fw = m.width(f, text);
            // Widths need not shrink exactly with the size, so the result is measured and stepped
            // down further if still too wide.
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
    // A figure that overflows keeps its alignment: set right, it sticks out to the left of the
    // box; centred, on both sides.
    const double x = align == Align::Left ? left : align == Align::Right ? left + width - w : left + (width - w) / 2;
    it.pos = QPointF(x, baseline);
    return it;
}

namespace {
// Whether `text` fits a box `width` wide, a figure also when set smaller (down to kSmallestFigure).
bool fits(TextMeasure &m, int font, const QString &text, double width)
{
    const double w = m.width(font, text);
    if (w <= width)
        return true;
    // An estimate by proportion: 90 wide at 10 points becomes 45 at 5 points, which fits a box of
    // 50.
    return isFigure(text) && w * kSmallestFigure / m.size(font) <= width;
}

// A word too long for any line of its box, in pieces that each fit, broken between its characters.
void breakWord(const QString &word, double width, TextMeasure &m, int font, QStringList &out)
{
    QString piece;
    for (QChar c : word) {
        // A piece takes its first character unmeasured, so a box narrower than one character still
        // gets one per line and no empty pieces.
        if (!piece.isEmpty() && m.width(font, piece + c) > width) {
            out << piece;
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty())
        out << piece;
}
} // namespace

QStringList wrapText(const QString &text, double width, TextMeasure &m, int font, LongWords longWords)
{
    QStringList out;
    QString norm = text;
    // The pairs go first; otherwise "\r\n" would become two breaks and leave an empty line
    // between.
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &para : norm.split(QLatin1Char('\n'))) {
        // A figure that fits when set smaller stays whole on its line.
        if (isFigure(para) && fits(m, font, para, width)) {
            out << para;
            continue;
        }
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
            // A word wider than the whole box is never cut: it goes on over as many lines as it needs.
            if (longWords == LongWords::Broken && !fits(m, font, line, width) && !line.contains(QLatin1Char(' '))) {
                breakWord(line, width, m, font, out);
                // The last piece stays open for the words that follow: with room for four equal
                // characters, "abcdefghi kl" gives "abcd", "efgh", "i kl".
                line = out.takeLast();
            }
        }
        out << line;
    }
    // Leading empty lines (texts that begin with a line break) carry nothing.
    while (out.size() > 1 && out.first().isEmpty())
        out.removeFirst();
    // At least one line comes back, an empty one for an empty text.
    return out;
}

PageItem placedHead(TextMeasure &m, int font, const QString &text, double left, double width, Align align, double top)
{
    const double w = m.width(font, text);
    if (w > width && w > 0) {
        const double size = m.size(font);
        const double s = std::floor(size * width / w / kFigureStep) * kFigureStep;
        const double smallest = size * 0.8 - 1e-9;
        // At 10 points the limit is 8: a head 50 wide in a column of 45 is set at 9, while one 60
        // wide would need 7.5 and is left to placedText at full size.
        if (s >= smallest) {
            double t = s;
            int f = m.sized(font, t);
            double sw = m.width(f, text);
            while (sw > width && t - kFigureStep >= smallest) {
                t -= kFigureStep;
                f = m.sized(font, t);
                sw = m.width(f, text);
            }
            if (sw <= width) {
                PageItem it = placedText(m, f, text, left, width, align, top);
                // placedText used the smaller font's baseline and saw a text that fits, so both
                // the height and the mark are set again here.
                it.pos.setY(top + m.baseline(font));
                it.fit = PageItem::Shrunk;
                return it;
            }
        }
    }
    return placedText(m, font, text, left, width, align, top);
}

QStringList fittedLines(const QString &text, double width, TextMeasure &m, int font)
{
    // A text that fits is returned untouched, while wrapText would reduce runs of blanks to one.
    if (fits(m, font, text, width))
        return {text};
    return wrapText(text, width, m, font);
}

} // namespace Reports
