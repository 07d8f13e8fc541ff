// Sorting the rows by one column, refined by a second: only RowOrder is permuted; the records,
// their cells and texts stay where they are.
//
// The order is that of a quicksort with a fixed pivot rule (the middle position, moved to the
// front) and a one-way partition with a strict comparison, so rows with equal keys end up in an
// order that depends only on the keys and the starting order. The keys of a column are read once
// per sort; the comparisons then work on the prepared keys. Long runs of equal keys are walked
// without comparing again when the next pivot has the same key as the one before, and the
// recursion goes into the smaller part only, so neither the time nor the stack grows with the
// square or the length of such a run.
#include "ZereZive.h"
#include <QCollator>
#include <QCoreApplication>
#include <QDate>
#include <optional>

using namespace ZereZiveDefs;

namespace {
enum class KeyKind { Text, Number, Date, Check, Custom };

KeyKind kindOf(int dataType)
{
    switch (dataType) {
    case TypeNumber: return KeyKind::Number;
    case TypeDate: return KeyKind::Date;
    case TypeCheckBox: return KeyKind::Check;
    case TypeCustom: return KeyKind::Custom;
    default: return KeyKind::Text;
    }
}
} // namespace

// The prepared keys of the columns a sort uses, indexed by row record number.
struct ZereZive::SortKeys {
    struct Column {
        KeyKind kind = KeyKind::Text;
        std::vector<QCollatorSortKey> text;
        std::vector<double> number; // number, date (Julian day) or check key
        std::vector<char> isDate;
    };
    ZereZive *grid = nullptr;
    QCollator collator;
    std::vector<std::optional<Column>> columns;

    const Column &of(int col)
    {
        if (columns.size() < size_t(grid->Cols()))
            columns.resize(size_t(grid->Cols()));
        std::optional<Column> &slot = columns[size_t(col)];
        if (slot)
            return *slot;
        Column c;
        c.kind = kindOf(grid->Columns[size_t(col)].DataType);
        const int n = grid->LastRow + 1;
        switch (c.kind) {
        case KeyKind::Text:
            c.text.reserve(size_t(n));
            for (int r = 0; r < n; ++r) {
                const GridRow &row = grid->RowRecords[size_t(r)];
                // Folded first: texts that differ only in letter case sort together in every locale, also
                // in the C locale, whose collation would otherwise put every capital first.
                c.text.push_back(collator.sortKey(TextOf(row, row.Cells[size_t(col)]).toCaseFolded()));
            }
            break;
        case KeyKind::Number:
            c.number.resize(size_t(n));
            for (int r = 0; r < n; ++r) {
                const GridRow &row = grid->RowRecords[size_t(r)];
                c.number[size_t(r)] = rVal(TextViewOf(row, row.Cells[size_t(col)]));
            }
            break;
        case KeyKind::Date:
            c.number.resize(size_t(n));
            c.isDate.resize(size_t(n));
            for (int r = 0; r < n; ++r) {
                const GridRow &row = grid->RowRecords[size_t(r)];
                QDate d;
                const bool ok = TextToDate(TextOf(row, row.Cells[size_t(col)]), d);
                c.isDate[size_t(r)] = ok;
                c.number[size_t(r)] = ok ? double(d.toJulianDay()) : 0.0;
            }
            break;
        case KeyKind::Check:
            c.number.resize(size_t(n));
            for (int r = 0; r < n; ++r) {
                const GridRow &row = grid->RowRecords[size_t(r)];
                c.number[size_t(r)] = (row.Cells[size_t(col)].Flags & FlagChecked) ? -1.0 : 0.0;
            }
            break;
        case KeyKind::Custom: break;
        }
        slot = std::move(c);
        return *slot;
    }
};

void ZereZive::SortRange(int lo, int hi, int col, int state, SortKeys &keys)
{
    const bool descending = state == 1;
    // What the last partition of the range being continued showed: nothing came before its
    // pivot, or everything did.
    bool noneBefore = false, allBefore = false;
    int lastPivot = -1;
    while (lo < hi) {
        const SortKeys::Column &k = keys.of(col);
        auto before = [&](int a, int p) -> bool {
            switch (k.kind) {
            case KeyKind::Number:
            case KeyKind::Check: {
                const double x = k.number[size_t(a)], y = k.number[size_t(p)];
                return descending ? x > y : x < y;
            }
            case KeyKind::Date: {
                const bool da = k.isDate[size_t(a)], dp = k.isDate[size_t(p)];
                const double x = k.number[size_t(a)], y = k.number[size_t(p)];
                return descending ? (da && (!dp || x > y)) : (!da || (dp && x < y));
            }
            case KeyKind::Text: {
                const int c = k.text[size_t(a)].compare(k.text[size_t(p)]);
                return descending ? c > 0 : c < 0;
            }
            case KeyKind::Custom: {
                // The host compares copies: its handler cannot change the cells through them.
                bool ascending = descending;
                int column = col;
                const GridRow &ra = RowRecords[size_t(a)], &rp = RowRecords[size_t(p)];
                QString v1 = TextOf(ra, ra.Cells[size_t(col)]);
                QString v2 = TextOf(rp, rp.Cells[size_t(col)]);
                bool swap = false;
                emit CustomSort(ascending, column, v1, v2, swap);
                if (column >= 0 && column < Cols())
                    col = column;
                return swap;
            }
            }
            return false;
        };
        // Whether every other row relates to pivot q as it related to pivot p.
        auto sameKey = [&](int p, int q) -> bool {
            switch (k.kind) {
            case KeyKind::Number:
            case KeyKind::Check: return k.number[size_t(p)] == k.number[size_t(q)];
            case KeyKind::Date:
                return k.isDate[size_t(p)] == k.isDate[size_t(q)]
                    && (!k.isDate[size_t(p)] || k.number[size_t(p)] == k.number[size_t(q)]);
            case KeyKind::Text: return k.text[size_t(p)].compare(k.text[size_t(q)]) == 0;
            case KeyKind::Custom: return false;
            }
            return false;
        };

        const int mid = RoundEven((double(lo) + double(hi)) / 2.0);
        std::swap(RowOrder[size_t(lo)], RowOrder[size_t(mid)]);
        const int pivot = RowOrder[size_t(lo)];
        int last;
        if (noneBefore && sameKey(lastPivot, pivot)) {
            last = lo;
        } else if (allBefore && sameKey(lastPivot, pivot)) {
            last = hi; // each row would be exchanged with itself
        } else {
            last = lo;
            for (int j = lo + 1; j <= hi; ++j) {
                if (before(RowOrder[size_t(j)], pivot)) {
                    ++last;
                    std::swap(RowOrder[size_t(last)], RowOrder[size_t(j)]);
                }
            }
        }
        std::swap(RowOrder[size_t(lo)], RowOrder[size_t(last)]);
        lastPivot = pivot;
        noneBefore = last == lo;
        allBefore = last == hi;
        // The two parts are independent: the smaller one is sorted by a call, the larger by the loop.
        if (last - lo < hi - last) {
            if (lo < last - 1)
                SortRange(lo, last - 1, col, state, keys);
            allBefore = false;
            lo = last + 1;
        } else {
            if (last + 1 < hi)
                SortRange(last + 1, hi, col, state, keys);
            noneBefore = false;
            hi = last - 1;
        }
    }
}

void ZereZive::SortBySecondKey(SortKeys &keys)
{
    if (SortColumn2 == -1)
        return;
    const int c1 = SortColumn1;
    const int state2 = Columns[size_t(SortColumn2)].SortType;
    int first = 0;
    while (first <= LastRow) {
        const GridRow &fr = RowAt(first);
        const QStringView key = TextViewOf(fr, fr.Cells[size_t(c1)]);
        int last = first;
        while (last + 1 <= LastRow) {
            const GridRow &nr = RowAt(last + 1);
            if (TextViewOf(nr, nr.Cells[size_t(c1)]) != key)
                break;
            ++last;
        }
        if (last > first)
            SortRange(first, last, SortColumn2, state2, keys);
        first = last + 1;
    }
}

void ZereZive::Sort(int vCol1, int vCol1SortType, int vCol2, int vCol2SortType)
{
    if (LastRow == -1)
        return;
    if (!UpdateCell(false)) {
        QCoreApplication::processEvents();
        return;
    }
    if (vCol1 != -1)
        SortColumn1 = vCol1;
    if (vCol2 != -1)
        SortColumn2 = vCol2;
    if (SortColumn1 == -1 && SortColumn2 != -1) {
        SortColumn1 = SortColumn2;
        SortColumn2 = -1;
    } else if (SortColumn1 == SortColumn2) {
        SortColumn2 = -1;
    }
    if (vCol1 == -1) {
        if (SortColumn1 < 0 || SortColumn1 >= int(ColumnOrder.size()) || SortColumn1 >= Cols())
            throw ZereZiveError::subscript();
        SortColumn1 = ColumnOrder[size_t(SortColumn1)];
    }
    if (vCol2 == -1 && SortColumn2 != -1) {
        if (SortColumn2 < 0 || SortColumn2 >= int(ColumnOrder.size()) || SortColumn2 >= Cols())
            throw ZereZiveError::subscript();
        SortColumn2 = ColumnOrder[size_t(SortColumn2)];
    }
    CheckColumn(SortColumn1);
    if (SortColumn2 != -1)
        CheckColumn(SortColumn2);

    GridColumn &primary = Columns[size_t(SortColumn1)];
    if (vCol1SortType == -1) {
        if (primary.SortType == 0)
            primary.SortType = 2;
        else if (primary.SortType == 2)
            primary.SortType = 1;
        else if (primary.SortType == 1)
            primary.SortType = 0;
    } else {
        primary.SortType = vCol1SortType;
    }
    if (SortColumn2 != -1)
        Columns[size_t(SortColumn2)].SortType = vCol2SortType == -1 ? primary.SortType : vCol2SortType;

    const int remembered = CurRow != -1 && CurRow <= LastRow ? RowOrder[size_t(CurRow)] : -1;

    if (primary.SortType != 0) {
        SortKeys keys;
        keys.grid = this;
        // The C locale (LANG=C, C.UTF-8) collates by code point; the grid sorts text as a person
        // reads it there too.
        const QLocale here;
        keys.collator = QCollator(here.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : here);
        keys.collator.setCaseSensitivity(Qt::CaseInsensitive);
        SortRange(0, LastRow, SortColumn1, primary.SortType, keys);
        SortBySecondKey(keys);
    } else {
        for (int i = 0; i <= LastRow; ++i)
            RowOrder[size_t(i)] = i;
        SortColumn1 = SortColumn2 = -1;
    }

    if (remembered >= 0) {
        for (int i = 0; i <= LastRow; ++i) {
            if (RowOrder[size_t(i)] == remembered) {
                RowColSet(i, -1);
                break;
            }
        }
    } else {
        // Nothing was current: nothing becomes current, and the new order is shown at once.
        Repaint();
    }
    emit SortComplete();
    QCoreApplication::processEvents();
}
