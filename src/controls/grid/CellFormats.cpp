// The shared cell-format table: back colour, text colour, font name, hand pointer and image of
// the cells live in records that cells with the same look share; each record counts its users.
#include "ZereZive.h"
#include <limits>

using namespace ZereZiveDefs;

namespace {
// UseCount is left out, since it says how many cells share the record and not how they look.
bool sameLook(const CellFormat &a, const CellFormat &b)
{
    return a.ForeColor == b.ForeColor && a.BackColor == b.BackColor && a.HandPointer == b.HandPointer
        && a.FontName == b.FontName && a.Image == b.Image;
}
} // namespace

// Returns null for a cell without a valid format index. The pointer leads into the vector and is
// no longer valid once the table grows.
const CellFormat *ZereZive::FormatOf(const GridCell &cell) const
{
    if (cell.FormatIndex < 0 || cell.FormatIndex >= int(CellFormats.size()))
        return nullptr;
    return &CellFormats[size_t(cell.FormatIndex)];
}

// Changes one attribute of one cell without touching the cells that share its record: the current
// look is copied, altered, matched to a record or given one, and the use counts are moved over. If
// two cells get the same new look, the first may take a free record (count 1) and the second then
// finds it (count 2).
void ZereZive::ApplyCellFormat(int record, int col, int kind, const QVariant &value)
{
    // With a negative LastRow the call does nothing, and bad indexes do not throw.
    if (LastRow < 0)
        return;
    if (record < 0 || record >= int(RowRecords.size()) || col < 0
        || col >= int(RowRecords[size_t(record)].Cells.size()))
        throw ZereZiveError::subscript();
    GridCell &cell = RowRecords[size_t(record)].Cells[size_t(col)];
    const int old = cell.FormatIndex;

    CellFormat look;
    if (const CellFormat *f = FormatOf(cell)) {
        look = *f;
    } else {
        // A cell with no record yet starts from the grid's own colours and font, so the attributes
        // not being set keep the look of the grid.
        look.BackColor = BackColorValue;
        look.ForeColor = ForeColorValue;
        look.FontName = FontValue.family();
        look.HandPointer = false;
        look.Image = 0;
    }
    look.UseCount = 0;

    switch (kind) {
    case KindBackColor: look.BackColor = value.toUInt(); break;
    case KindForeColor: look.ForeColor = value.toUInt(); break;
    case KindImage: {
        const int v = value.toInt();
        // The range is checked before narrowing to 16 bits, and before the table or the cell has
        // been changed.
        if (v < -32768 || v > 32767)
            throw ZereZiveError::overflow();
        look.Image = int16_t(v);
        break;
    }
    case KindFontName: look.FontName = value.toString(); break;
    case KindHandPointer: look.HandPointer = value.toBool(); break;
    default: break;
    }

    int target = -1;
    int freeSlot = -1;
    for (size_t i = 0; i < CellFormats.size(); ++i) {
        const CellFormat &f = CellFormats[i];
        if (sameLook(f, look)) {
            target = int(i);
            break;
        }
        if (f.UseCount == 0) {
            freeSlot = int(i);
            break;
        }
    }
    if (target < 0) {
        if (freeSlot < 0) {
            // Indexes are 32-bit: the table grows ten records at a time while that range lasts.
            if (CellFormats.size() > size_t(std::numeric_limits<int32_t>::max()) - 10)
                throw ZereZiveError::overflow();
            // The old size is the index of the first of the ten new records, so it is read before
            // the resize.
            freeSlot = int(CellFormats.size());
            CellFormats.resize(CellFormats.size() + 10);
        }
        // No cell counts on a record whose UseCount is 0, so it can be overwritten.
        CellFormats[size_t(freeSlot)] = look;
        CellFormats[size_t(freeSlot)].UseCount = 0;
        target = freeSlot;
    }
    // Counts move just when the record changes. An old record that drops to 0 becomes free for a
    // later call; an old index of -1 has nothing to release.
    if (target != old) {
        ++CellFormats[size_t(target)].UseCount;
        if (old >= 0 && old < int(CellFormats.size()))
            --CellFormats[size_t(old)].UseCount;
    }
    cell.FormatIndex = target;
}
