/*
 * Font names are replaced by whole-name lookup in a fixed list, and mapped applies the result to a
 * copy of a font.
 */
#include "WindowsFontMap.h"
#include <QStringList>

namespace WindowsFontMap {

QString family(const QString &name)
{
    static const struct { const char *from; const char *to; } kMap[] = {
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"MS Serif", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
    };
    // Spaces around the name and its case do not matter: " ARIAL " gives Liberation Sans. "Arial
    // Black" is no match and comes back unchanged.
    const QString trimmed = name.trimmed();
    for (const auto &m : kMap)
        if (trimmed.compare(QLatin1String(m.from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.to);
    return trimmed;
}

QFont mapped(const QFont &font)
{
    QFont f(font);
    const QString fam = family(font.family());
    // An unmapped font is left alone; setFamilies would replace its whole family list with one
    // name.
    if (fam != font.family())
        f.setFamilies({fam});
    return f;
}

} // namespace WindowsFontMap
