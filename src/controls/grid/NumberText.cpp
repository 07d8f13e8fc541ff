// Reading numbers out of cell texts, and the display formats of columns.
#include "ZereZive.h"
#include <QDate>
#include <QLocale>
#include <charconv>
#include <cmath>

namespace {

// Read from the default locale on the first call and kept for the rest of the run, so a later
// change of the default locale has no effect here. A locale without a decimal point falls back to
// '.', and of a longer separator only the first character counts.
QChar decimalSeparator()
{
    static const QChar decimal = QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
    return decimal;
}

// Works like decimalSeparator(), with ',' as the fallback. Both values may turn out equal;
// convertNumber() then treats the character as the decimal separator.
QChar groupSeparator()
{
    static const QChar group = QLocale().groupSeparator().isEmpty() ? QLatin1Char(',') : QLocale().groupSeparator().at(0);
    return group;
}

// A plain decimal such as "-1234.50" (the common cell text), read without building strings. False
// for anything else, which then takes the full conversion.
bool plainDecimal(QStringView s, double &out)
{
    // The limit of 24 characters keeps the copy inside the 32-byte buffer. With any other decimal
    // separator a '.' may mean grouping, so such texts are left to convertNumber(). The text must
    // not be empty, because s.at(0) is read next; rVal() returns before that case.
    if (s.size() > 24 || decimalSeparator() != QLatin1Char('.'))
        return false;
    char buf[32];
    qsizetype n = 0, i = 0;
    if (s.at(0) == QLatin1Char('-'))
        buf[n++] = '-', ++i;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= '0' && c <= '9') {
            // A dot counts only after a digit, so ".5" is refused here and goes through the full
            // conversion.
            digits = true;
        } else if (c == '.' && !dot && digits) {
            dot = true;
        } else {
            return false;
        }
        buf[n++] = char(c);
    }
    // Refuses "-" and "5.". The test of digits comes first, so buf[n - 1] is read only when
    // something has been stored.
    if (!digits || buf[n - 1] == '.')
        return false;
    const auto r = std::from_chars(buf, buf + n, out);
    return r.ec == std::errc() && r.ptr == buf + n && std::isfinite(out);
}

// The locale-aware conversion: the user's decimal separator and digit grouping, "&H" hexadecimal
// and "&O" octal, an exponent introduced by E. Returns false when the text is not a number.
bool convertNumber(const QString &digits, double &out)
{
    // The prefix is matched in capitals only, which rVal() guarantees by building it from
    // upper-cased characters.
    if (digits.startsWith(QLatin1String("&H")) || digits.startsWith(QLatin1String("&O"))) {
        const bool hex = digits.at(1) == QLatin1Char('H');
        const QString body = digits.mid(2);
        if (body.isEmpty())
            return false;
        bool ok = false;
        // The whole body must fit the base: "&O19" fails, since 9 is no octal digit. The sign
        // comes from the width of the value: "&HFFFF" gives -1 and "&H8000" gives -32768, while
        // "&H10000" gives 65536. More than 32 bits is a failure.
        const qulonglong v = body.toULongLong(&ok, hex ? 16 : 8);
        if (!ok)
            return false;
        // Values up to 16 bits read as Integers, up to 32 bits as Longs (with their sign).
        if (v <= 0xFFFFull)
            out = double(int16_t(uint16_t(v)));
        else if (v <= 0xFFFFFFFFull)
            out = double(int32_t(uint32_t(v)));
        else
            return false;
        return true;
    }
    // The user's separators are read once; the text is then brought to plain notation.
    const QChar decimal = decimalSeparator();
    const QChar group = groupSeparator();
    QString plain;
    plain.reserve(digits.size());
    for (const QChar ch : digits) {
        // Grouping characters are dropped wherever they stand, without a check that they part
        // thousands. With ',' as group, both "1,234" and "12,34" give 1234. With '.' as group and
        // ',' as decimal, "1.234,5" becomes "1234.5".
        if (ch == group && group != decimal)
            continue;
        plain.append(ch == decimal ? QLatin1Char('.') : ch);
    }
    // A text made only of grouping characters, such as ",", ends up here.
    if (plain.isEmpty())
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

double ZereZive::rVal(const QString &vString) { return rVal(QStringView(vString)); }

// Takes the quick path for plain decimals, otherwise collects the usable leading characters into
// digits and hands them to convertNumber(). Text that yields no number gives 0, so a caller cannot
// tell it from a real zero.
double ZereZive::rVal(QStringView vString)
{
    // Works on the trimmed text in place.
    const QStringView all(vString);
    const QStringView s = all.trimmed();
    if (s.isEmpty())
        return 0;
    double quick = 0;
    if (plainDecimal(s, quick) && quick != 0)
        return quick;

    // ASCII letters are raised by arithmetic; only characters from 128 up need the Unicode lookup.
    auto upper = [](QChar c) {
        const ushort u = c.unicode();
        if (u >= 'a' && u <= 'z')
            return QChar(u - 32);
        return u < 128 ? c : c.toUpper();
    };
    QString digits;
    qsizetype start = 0;
    bool hex = false;
    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar second = upper(s.at(1));
        if (second == QLatin1Char('H') || second == QLatin1Char('O')) {
            digits.append(QLatin1Char('&'));
            digits.append(second);
            hex = second == QLatin1Char('H');
            start = 2;
        }
    }
    // Currency marks, spaces and slashes are skipped, and the first other unknown character ends
    // the number. So "$1 250 kg" collects "1250", and "12/05" collects "1205". The letters A to F
    // count only after "&H", apart from E, which is also the exponent mark.
    for (qsizetype i = start; i < s.size(); ++i) {
        const QChar c = upper(s.at(i));
        const ushort ch = c.unicode();
        if ((ch >= '0' && ch <= '9') || ch == 'E' || ch == ',' || ch == '-' || ch == '.') {
            digits.append(c);
        } else if (ch == '$' || ch == 163 || ch == ' ' || ch == '/') {
            continue;
        } else if (hex && ch >= 'A' && ch <= 'F') {
            digits.append(c);
        } else {
            break;
        }
    }
    // "true" stops the loop at its first letter, so nothing has been collected. It reads as -1 in
    // any letter case; other texts without usable characters read as 0.
    if (digits.isEmpty())
        return s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? -1 : 0;
    double v = 0;
    if (!convertNumber(digits, v))
        v = 0;
    // A second try for texts with several dots. With '.' as decimal and ',' as group, "1.234.567"
    // fails at first, then becomes "1,234,567" and gives 1234567. A true zero also passes through
    // here and stays 0.
    if (v == 0) {
        QString again = digits;
        again.replace(QLatin1Char('.'), QLatin1Char(','));
        if (!convertNumber(again, v))
            v = 0;
    }
    return v;
}

namespace {

// A number pattern such as "0", "0.00", "#,##0.00", "0%" applied to a value.
QString formatNumberPattern(double v, QString pattern)
{
    // Sections for positive;negative;zero.
    const QStringList sections = pattern.split(QLatin1Char(';'));
    // A section for negative values brings its own sign, so the value is made positive: -5 with
    // "0;(0)" gives "(5)". An empty section falls back to the first one.
    if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        pattern = sections[1];
        v = -v;
    } else if (v == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        pattern = sections[2];
    } else {
        pattern = sections[0];
    }

    // Literal text before and after the digit placeholders stays as it is.
    int first = -1, last = -1;
    // Finds the span from the first to the last placeholder. Dots and commas count as placeholders
    // too, so one inside the literal text widens the span.
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section without placeholders is shown as plain text, whatever the value is.
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first);
    QString suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    // The percent sign itself stays in the suffix: 0.256 with "0.0%" becomes 25.6 and shows as
    // "25.6%".
    if (suffix.contains(QLatin1Char('%')))
        v *= 100;

    // From here on only the counts of placeholders matter. "#,##0.00" gives grouping, at least one
    // integer digit and exactly two decimals.
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot >= 0 ? body.left(dot) : body;
    const QString fracPart = dot >= 0 ? body.mid(dot + 1) : QString();
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minInt = int(intPart.count(QLatin1Char('0')));

    const bool negative = v < 0;
    const double a = std::fabs(v);
    // Rounds to the largest allowed number of decimals. QString::number() writes '.' in every
    // locale, which the split below relies on.
    QString num = QString::number(a, 'f', maxFrac);
    QString ip = num, fp;
    const int d = num.indexOf(QLatin1Char('.'));
    if (d >= 0) {
        ip = num.left(d);
        fp = num.mid(d + 1);
    }
    // Removes zeros that stand only for '#' places: 1.5 with "0.0##" is first "1.500", then "1.5".
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    // Without a '0' before the dot a lone zero is left out: 0.5 with "#.00" gives ".50".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    // Builds the text from the right. The test i > 0 avoids a leading comma when the length is a
    // multiple of three: "123456" gives "123,456".
    if (grouping && ip.size() > 3) {
        QString g;
        int cnt = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip.at(i));
            if (++cnt % 3 == 0 && i > 0)
                g.prepend(QLatin1Char(','));
        }
        ip = g;
    }
    QString out = ip;
    // The dot stays even when all optional decimals were removed, so 5 with "0.##" gives "5.".
    if (maxFrac > 0 && (!fp.isEmpty() || dot >= 0))
        out += QLatin1Char('.') + fp;
    // A negative value that rounds to zero shows no minus: -0.001 with "0.00" gives "0.00".
    // Otherwise the minus goes after the prefix, so -5 with "$0" gives "$-5".
    const bool allZero = QString(out).remove(QLatin1Char('0')).remove(QLatin1Char('.')).remove(QLatin1Char(',')).isEmpty();
    if (negative && !allZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

// Translates run by run into Qt's notation, where 'M' is the month and 'm' the minute; 'n'
// therefore becomes "mm". Other characters are quoted so that Qt takes them literally:
// "dd/mm/yyyy" becomes "dd'/'MM'/'yyyy".
QString convertDatePattern(const QString &f)
{
    // Day, month and year letters of a date format; "mmm" is the month's short name.
    QString out;
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i).toLower();
        int n = 1;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        if (c == QLatin1Char('d'))
            out += QString(std::min(n, 4), QLatin1Char('d'));
        else if (c == QLatin1Char('m'))
            out += QString(std::min(n, 4), QLatin1Char('M'));
        else if (c == QLatin1Char('y'))
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c == QLatin1Char('h'))
            out += QString(std::min(n, 2), QLatin1Char('h'));
        else if (c == QLatin1Char('n'))
            out += QStringLiteral("mm");
        else if (c == QLatin1Char('s'))
            out += QString(std::min(n, 2), QLatin1Char('s'));
        else
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        i += n;
    }
    return out;
}

// The first matching form wins, and day comes before month, so "03-04-2024" is 3 April. The C
// locale makes month names English whatever the user's locale is. On failure out keeps its value.
bool parseDate(const QString &text, QDate &out)
{
    static const char *forms[] = {"dd-MM-yyyy", "d-M-yyyy", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd",
                                  "dd-MMM-yyyy", "d-MMM-yyyy", "dd.MM.yyyy"};
    for (const char *f : forms) {
        const QDate d = QLocale::c().toDate(text.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) {
            out = d;
            return true;
        }
    }
    return false;
}

// Stricter than rVal(), which would read "12 kg" as 12: here the whole text must be a number once
// its commas are removed. This keeps FormatCellText() from turning mixed text into a number.
bool looksNumeric(const QString &text)
{
    bool ok = false;
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.toDouble(&ok);
    return ok;
}

} // namespace

// Tries the text as a number, then as a date, then applies the letter-case formats; a format that
// suits none of these leaves the text unchanged. Format names are compared in lower case, while
// custom patterns are passed on in their own case to preserve literal text.
QString ZereZive::FormatCellText(const QString &text, const QString &format) const
{
    if (format.isEmpty() || text.isEmpty())
        return text;
    const QString f = format.trimmed();
    const QString lf = f.toLower();

    if (looksNumeric(text)) {
        const double v = rVal(text);
        if (lf == QLatin1String("general number"))
            return QString::number(v, 'g', 15);
        if (lf == QLatin1String("currency") || lf == QLatin1String("standard"))
            return formatNumberPattern(v, QStringLiteral("#,##0.00"));
        if (lf == QLatin1String("fixed"))
            return formatNumberPattern(v, QStringLiteral("0.00"));
        if (lf == QLatin1String("percent"))
            return formatNumberPattern(v, QStringLiteral("0.00%"));
        if (lf == QLatin1String("yes/no"))
            return v != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
        if (lf == QLatin1String("true/false"))
            return v != 0 ? QStringLiteral("True") : QStringLiteral("False");
        if (lf == QLatin1String("on/off"))
            return v != 0 ? QStringLiteral("On") : QStringLiteral("Off");
        if (f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')))
            return formatNumberPattern(v, f);
        // Numeric text stops here and is never read as a date, so "2024" with "dd-mm-yyyy" stays
        // "2024". A date such as "01.02.2024" gets past this branch, because two dots do not make
        // a number.
        return text;
    }
    QDate d;
    if (parseDate(text, d)) {
        if (lf == QLatin1String("short date"))
            return d.toString(QStringLiteral("dd-MM-yyyy"));
        if (lf == QLatin1String("long date"))
            return QLocale::c().toString(d, QStringLiteral("dddd, MMMM d, yyyy"));
        if (lf == QLatin1String("medium date"))
            return QLocale::c().toString(d, QStringLiteral("dd-MMM-yy"));
        // Reached only after the named date formats, whose names contain these letters as well and
        // would otherwise be taken for patterns.
        if (lf.contains(QLatin1Char('d')) || lf.contains(QLatin1Char('y')) || lf.contains(QLatin1Char('m')))
            return QLocale::c().toString(d, convertDatePattern(f));
    }
    if (lf == QLatin1String(">"))
        return text.toUpper();
    if (lf == QLatin1String("<"))
        return text.toLower();
    return text;
}

// Accepts the same forms as the date formats of FormatCellText(). When it returns false, out is
// unchanged.
bool ZereZive::TextToDate(const QString &text, QDate &out)
{
    if (text.trimmed().isEmpty())
        return false;
    return parseDate(text, out);
}
