/*
 * Turns the text of an owner-drawn menu item into the values needed to draw it, and reads side-bar
 * descriptions the same way. Item parsing strips the picture tag first, then looks for a shortcut
 * in what is left, so the remaining text is the visible caption. Keys are matched on an upper-case
 * copy, while the results are mostly cut from the original text to keep its case. The functions
 * share no state, and malformed numbers fall back to defaults instead of raising errors.
 */
#include "MenuCaption.h"
#include "Numbers.h"

#include <cmath>

namespace MenuCaption {

QString trimSpaces(const QString &s)
{
    int a = 0, b = int(s.size());
    while (a < b && s.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && s.at(b - 1) == QLatin1Char(' '))
        --b;
    return s.mid(a, b - a);
}

long long leadingNumber(const QString &s)
{
    const double v = Numbers::leadingNumber(s);
    // The limit keeps the cast within range; a NaN also fails the comparison and gives 0. The cast
    // drops the fraction, so 3.9 gives 3.
    return std::fabs(v) < 1e15 ? static_cast<long long>(v) : 0;
}

Parsed ParseItemCaption(const QString &input, int totalIcons)
{
    Parsed r;
    QString caption = input;

    // Picture tag.
    if (caption.left(5).toUpper() == QLatin1String("{IMG:") && caption.contains(QLatin1Char('}'))) {
        const int close = int(caption.indexOf(QLatin1Char('}')));
        // The closing brace stays in the tag because the flags below are matched together with it.
        const QString tag = caption.left(close + 1).toUpper();
        // The tag is removed before its number is checked, so "{IMG:17}School &Info" with 10
        // pictures still shows "School &Info", only without a picture.
        caption = caption.mid(close + 1);
        const long long index = leadingNumber(tag.mid(5));
        if (index < 1 || index > totalIcons) {
            r.picture = 0;
        } else {
            r.picture = int(index);
            if (tag.contains(QLatin1String("|Y}")))
                r.pictureMode = 1;
            else if (tag.contains(QLatin1String("|N}")))
                r.pictureMode = 2;
        }
    }

    // Shortcut text: the first rule that applies.
    const QString upper = caption.toUpper();
    // A Tab wins over the other rules, so key names elsewhere in the caption are then left alone.
    const int tab = int(caption.indexOf(QLatin1Char('\t')));
    if (tab >= 0) {
        r.shortcut = trimSpaces(caption.mid(tab + 1));
        caption = trimSpaces(caption.left(tab));
    } else {
        int at = -1;
        // The text is cut at the first key name found in this order, so "Save Ctrl+Shift+S" gives
        // "Save" and "Ctrl+Shift+S".
        for (const char *k : {"CTRL+", "SHIFT+", "ALT+"}) {
            at = int(upper.indexOf(QLatin1String(k)));
            if (at >= 0)
                break;
        }
        if (at >= 0) {
            r.shortcut = trimSpaces(caption.mid(at));
            caption = trimSpaces(caption.left(at));
        } else {
            bool done = false;
            // Only the end of the caption counts, so counting upwards is harmless: "Help F12" does
            // not end with "F1" and is matched at 12.
            for (int f = 1; f <= 15 && !done; ++f) {
                const QString key = QStringLiteral("F%1").arg(f);
                if (upper.endsWith(key)) {
                    const int p = int(upper.lastIndexOf(key));
                    r.shortcut = trimSpaces(caption.mid(p));
                    caption = trimSpaces(caption.left(p));
                    done = true;
                }
            }
            // The leading space is part of the key, so "Model" is not taken for a Del shortcut.
            for (const char *k : {" DEL", " INS", " HOME", " END", " PGUP", " PGDN"}) {
                if (done)
                    break;
                const QString key = QLatin1String(k);
                if (upper.endsWith(key)) {
                    const int p = int(upper.lastIndexOf(key));
                    r.shortcut = trimSpaces(caption.mid(p));
                    caption = trimSpaces(caption.left(p));
                    done = true;
                }
            }
        }
    }
    r.caption = caption;
    return r;
}

bool isSideBarCaption(const QString &caption) { return caption.toUpper().startsWith(QLatin1String("{SIDEBAR:")); }

namespace {
// The text after `key` (searched in the upper-case copy) up to the next "|"; found = false when missing.
QString field(const QString &text, const QString &upper, const char *key, bool *found)
{
    const QString k = QLatin1String(key);
    const int p = int(upper.indexOf(k));
    *found = p >= 0;
    if (p < 0)
        return QString();
    // In "TEXT|WIDTH:40|" the key is at 4, the value starts at 11 and the next bar is at 13, which
    // gives "40".
    const int from = p + int(k.size());
    const int end = int(text.indexOf(QLatin1Char('|'), from));
    return text.mid(from, end < 0 ? -1 : end - from);
}
} // namespace

SideBar parseSideBar(const QString &caption)
{
    SideBar s;
    QString t = caption;
    if (t.endsWith(QLatin1Char('}')))
        t.chop(1);
    // The added bar ends the last field like the others, so "{SIDEBAR:TEXT|WIDTH:40}" becomes
    // "TEXT|WIDTH:40|" once the prefix is cut.
    t += QLatin1Char('|');
    const int colon = int(t.indexOf(QLatin1Char(':')));
    t = t.mid(colon + 1);
    const QString upper = t.toUpper();
    s.source = t.left(int(t.indexOf(QLatin1Char('|'))));
    s.isText = s.source == QLatin1String("TEXT");

    bool found = false;
    const QString width = field(t, upper, "|WIDTH:", &found);
    if (found)
        s.width = int(leadingNumber(width));

    if (s.isText) {
        s.text = field(t, upper, "|CAPTION:", &found);
        const QString face = field(t, upper, "|FONT:", &found);
        if (found)
            s.face = face.toUpper();
        s.bold = upper.contains(QLatin1String("|BOLD"));
        s.italic = upper.contains(QLatin1String("|ITALIC"));
        s.underline = upper.contains(QLatin1String("|UNDERLINE"));
        const QString size = field(t, upper, "|FSIZE:", &found);
        s.size = found ? int(leadingNumber(size)) : 12;
        if (s.size < 4)
            s.size = 12;
        if (s.size > 24)
            s.size = 24;
        s.gradient = upper.contains(QLatin1String("|GRADIENT"));
        const QString fore = field(t, upper, "|FCOLOR:", &found);
        const long long fc = found ? leadingNumber(fore) : 0;
        s.foreColor = fc < 0 ? 0u : uint32_t(fc);
    }

    const int b = int(upper.indexOf(QLatin1String("|BCOLOR:")));
    if (b < 0) {
        s.backColor = -1;
    } else {
        const QString four = upper.mid(b + 8, 4);
        if (four == QLatin1String("NONE"))
            s.backColor = -1;
        else if (four == QLatin1String("BACK"))
            s.backColor = s.isText ? -1 : -2;
        else // the whole number: a colour has up to eight digits
            s.backColor = leadingNumber(upper.mid(b + 8));
    }
    return s;
}

QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // A doubled mark is consumed as a pair, so "Save && &Exit" gives "Save & Exit"; a
            // single mark at the very end is dropped.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

} // namespace MenuCaption
