// Filter, search, bulk alignment and the user's locale items. The filter and the search share one
// matching rule; texts compare by character code (upper-cased first unless case matters).
#include "ZereZive.h"
#include <QLocale>

using namespace ZereZiveDefs;

// Both texts must already be in the same case; the callers upper-case them when case is to be
// ignored. Order goes by character code, so in mode 1 a cell "9" passes for the text "10". In mode
// 2 an empty text matches cells that are not empty. A mode without a case, such as 3, matches
// nothing.
bool ZereZive::MatchesSearch(QStringView cell, QStringView text, int mode)
{
    switch (mode) {
    case 0: return cell == text;
    case 1: return cell.compare(text) >= 0;
    case 2: return text.isEmpty() ? !cell.isEmpty() : cell.contains(text);
    // The length tests come before at(0), which must not be called on an empty view. For the text
    // "Mb", "Mc" matches, but "Ma" sorts too low and "Nb" starts differently.
    case 4:
        return !cell.isEmpty() && cell.compare(text) >= 0 && !text.isEmpty() && cell.at(0) == text.at(0);
    case 5: return cell.startsWith(text);
    case 6: return cell.endsWith(text);
    default: return false;
    }
}

// Only hides rows and skips those already hidden, so repeated calls narrow the result: a filter on
// one column and then on another leaves the rows that pass both. Rows before StartingRow are
// untouched, and a start outside the rows does nothing.
void ZereZive::FilterOn(const QString &FilterText, int SearchColumn, int SearchMode, bool MatchCase,
                        int StartingRow)
{
    if (LastRow < 0 || StartingRow < 0 || StartingRow > LastRow)
        return;
    CheckColumn(SearchColumn);
    EnablePainting(false);
    const QString text = MatchCase ? FilterText : FilterText.toUpper();
    bool hidden = false;
    for (int r = StartingRow; r <= LastRow; ++r) {
        GridRow &row = RowAt(r);
        if (!row.Visible)
            continue;
        const QStringView cell = TextViewOf(row, row.Cells[size_t(SearchColumn)]);
        // The upper-cased copy is a temporary that lives until the end of this expression, long
        // enough for the view MatchesSearch takes of it. It must not be kept in a QStringView
        // variable.
        const bool match = MatchCase ? MatchesSearch(cell, text, SearchMode)
                                     : MatchesSearch(cell.toString().toUpper(), text, SearchMode);
        if (!match) {
            row.Visible = false;
            hidden = true;
        }
    }
    if (hidden)
        UpdateScrollBars();
    EnablePainting(true);
    Repaint();
}

// Shows every hidden row from StartingRow on, whatever hid it. Unlike FilterOn, it clamps a start
// outside the rows.
void ZereZive::FilterOff(int StartingRow)
{
    if (LastRow < 0)
        return;
    StartingRow = std::clamp(StartingRow, 0, LastRow);
    EnablePainting(false);
    bool shown = false;
    for (int r = StartingRow; r <= LastRow; ++r) {
        GridRow &row = RowAt(r);
        if (!row.Visible) {
            row.Visible = true;
            shown = true;
        }
    }
    if (shown)
        UpdateScrollBars();
    EnablePainting(true);
    SetScrollValue(1, CurRow);
    Repaint();
}

// Returns the display position of the first match, or -1. The search runs from StartingRow to the
// last row without wrapping round, and a bad start becomes 0. Hidden rows are searched too, so a
// result may be a row that RowColSet will not go to.
int ZereZive::FindItem(const QString &SearchText, int SearchColumn, int SearchMode, bool MatchCase, int StartingRow)
{
    if (LastRow < 0 || SearchText.isEmpty())
        return -1;
    if (StartingRow < 0 || StartingRow > LastRow)
        StartingRow = 0;
    if (SearchColumn == -1)
        SearchColumn = SearchColumnValue;
    if (SearchColumn < 0)
        return -1;
    CheckColumn(SearchColumn);
    const QString text = MatchCase ? SearchText : SearchText.toUpper();
    for (int r = StartingRow; r <= LastRow; ++r) {
        const GridRow &row = RowAt(r);
        const QStringView cell = TextViewOf(row, row.Cells[size_t(SearchColumn)]);
        const bool match = MatchCase ? MatchesSearch(cell, text, SearchMode)
                                     : MatchesSearch(cell.toString().toUpper(), text, SearchMode);
        if (match)
            return r;
    }
    return -1;
}

void ZereZive::FormatCellsAlignment(int RowFrom, int RowTo, int ColFrom, int ColTo, int vAlignment)
{
    if (LastRow < 0)
        return;
    if (ColTo == -1)
        ColTo = Cols() - 1;
    if (RowTo == -1)
        RowTo = LastRow;
    // Tested before the loops, so a value such as 40000, which does not fit the 16-bit field,
    // changes no cell. BeginCellEdit uses the two lowest bits: 0 left, 1 centre, otherwise right.
    if (vAlignment < -32768 || vAlignment > 32767)
        throw ZereZiveError::overflow();
    for (int r = RowFrom; r <= RowTo; ++r) {
        CheckRowPos(r);
        for (int c = ColFrom; c <= ColTo; ++c) {
            CheckColumn(c);
            RowAt(r).Cells[size_t(c)].Alignment = int16_t(vAlignment);
        }
    }
    Repaint();
}

QString ZereZive::GetInfo(int lInfo) const
{
    // The item numbers are those of the Windows locale items the host windows ask for.
    const QLocale l;
    switch (lInfo) {
    case 0x0001: return QStringLiteral("%1").arg(int(l.language()), 4, 16, QLatin1Char('0'));
    case 0x0002: return l.nativeLanguageName();
    case 0x0003: return l.name().left(2).toUpper();
    case 0x0006: return l.nativeTerritoryName();
    case 0x000C: return QStringLiteral(",");
    case 0x000E: return l.decimalPoint();
    case 0x000F: return l.groupSeparator();
    case 0x0014: return l.currencySymbol(QLocale::CurrencySymbol);
    case 0x0015: return l.currencySymbol(QLocale::CurrencyIsoCode);
    case 0x0016: return l.decimalPoint();
    case 0x0017: return l.groupSeparator();
    case 0x001D: {
        // The date separator is taken as the first character of the short format that is not a
        // letter: "dd/MM/yyyy" gives "/".
        const QString f = l.dateFormat(QLocale::ShortFormat);
        for (const QChar c : f)
            if (!c.isLetter())
                return QString(c);
        return QString();
    }
    case 0x001E: return QStringLiteral(":");
    case 0x001F: return l.dateFormat(QLocale::ShortFormat);
    case 0x0020: return l.dateFormat(QLocale::LongFormat);
    case 0x0028: return l.amText();
    case 0x0029: return l.pmText();
    case 0x1001: return QLocale::languageToString(l.language());
    case 0x1002: return QLocale::territoryToString(l.territory());
    case 0x1003: return l.timeFormat(QLocale::LongFormat);
    default: return QString();
    }
}
