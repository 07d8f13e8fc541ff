// Cell, row and column members. Setters and optional-argument getters resolve -1 to the current
// row or column and do nothing for a grid without rows; required-argument getters and the column
// members report an index outside the tables as the subscript error.
#include "ZereZive.h"
#include <cmath>

using namespace ZereZiveDefs;

namespace {
// Range test for values kept in int16_t fields. It takes a long long, so an int can be tested
// before it is narrowed: 40000 cast straight to int16_t would be stored as -25536.
bool fits16(long long v) { return v >= -32768 && v <= 32767; }

// SetCellValue turns its number into cell text here. At most 15 significant digits are written and
// trailing zeros are dropped, so 0.1 + 0.2 gives "0.3", 2.50 gives "2.5" and 1e15 gives "1e+15".
QString numberText(double n)
{
    // The shortest text that reads back as the same number.
    return QString::number(n, 'g', 15);
}
} // namespace

// ---- Cells ----

QString ZereZive::CellText(int vRow, int vCol) const
{
    // FixRef changes both arguments in place, so the lines after it must use vRow and vCol as it
    // leaves them. From here vRow is a row position for RowAt, and vCol indexes Cells and Columns
    // directly, without going through ColumnOrder.
    if (!FixRef(vRow, vCol))
        return QString();
    const GridRow &r = RowAt(vRow);
    return TextOf(r, r.Cells[size_t(vCol)]);
}

// Stores text as the content of a cell. SetCellValue ends here too, so the check state, the sums,
// the row height and the change mark are kept up to date in one place for both.
void ZereZive::SetCellText(int vRow, int vCol, const QString &text)
{
    if (!FixRef(vRow, vCol))
        return;
    // The reference points into the row's own Cells table, so it must not be kept across anything
    // that adds, removes or moves rows or columns.
    GridCell &cell = RowAt(vRow).Cells[size_t(vCol)];
    if (Columns[size_t(vCol)].DataType == TypeCheckBox)
        cell.Flags = int16_t(rVal(text) != 0 ? (cell.Flags | FlagChecked) : (cell.Flags & ~FlagChecked));
    // Totals worked out earlier no longer match once the text changes, so they are marked stale
    // instead of being added up again on each write.
    SumsDirty = true;
    SetTextOf(cell, text);
    // The height is fitted after SetTextOf, because it has to be measured against the new text and
    // not the one being replaced.
    FitRowHeight(vRow);
    MarkCellChanged(vRow, vCol, true);
    Repaint();
}

// Reads the cell's text as a typed value: a bool in a check box column, elsewhere the number that
// rVal finds in the text. An invalid QVariant comes back when there is no cell, or when a check
// box column holds text that is neither a truth word nor a number.
QVariant ZereZive::CellValue(int vRow, int vCol) const
{
    if (!FixRef(vRow, vCol))
        return QVariant();
    const GridRow &row = RowAt(vRow);
    const QString t = TextOf(row, row.Cells[size_t(vCol)]);
    if (Columns[size_t(vCol)].DataType == TypeCheckBox) {
        if (t.isEmpty())
            return false;
        // Blanks and letter case do not matter: " true " becomes "TRUE" and gives true. Text that
        // is no word falls through to the number test, where "0" gives false, "-1" gives true and
        // "abc" gives the invalid QVariant.
        const QString u = t.trimmed().toUpper();
        if (u == QLatin1String("TRUE"))
            return true;
        if (u == QLatin1String("FALSE"))
            return false;
        bool ok = false;
        const double d = t.trimmed().toDouble(&ok);
        if (!ok)
            return QVariant();
        return d != 0;
    }
    return rVal(t);
}

void ZereZive::SetCellValue(int vRow, int vCol, const QVariant &value)
{
    if (!FixRef(vRow, vCol))
        return;
    // The value goes through text and rVal, so what is stored is a number in text form whatever
    // type came in. Text meant to be kept as it is has to go through SetCellText.
    const double n = rVal(value.toString());
    // vRow and vCol are already resolved here, so a -1 from the caller is looked up once and both
    // calls mean the same cell.
    SetCellText(vRow, vCol, numberText(n));
}

// Reads the FlagChecked bit and not the text. SetCellText and SetCellChecked keep the two in step
// for check box columns; in other columns the bit stands on its own beside the text.
bool ZereZive::CellChecked(int vRow, int vCol) const
{
    if (!FixRef(vRow, vCol))
        return false;
    return RowAt(vRow).Cells[size_t(vCol)].Flags & FlagChecked;
}

void ZereZive::SetCellChecked(int vRow, int vCol, bool b)
{
    if (!FixRef(vRow, vCol))
        return;
    GridCell &cell = RowAt(vRow).Cells[size_t(vCol)];
    cell.Flags = int16_t(b ? (cell.Flags | FlagChecked) : (cell.Flags & ~FlagChecked));
    // In a check box column the state is kept twice, as the bit that CellChecked reads and as the
    // text that CellText and CellValue read. Both must be written together. In other columns the
    // text is the user's own content and stays untouched.
    if (Columns[size_t(vCol)].DataType == TypeCheckBox) {
        SetTextOf(cell, b ? QStringLiteral("True") : QStringLiteral("False"));
        SumsDirty = true;
        FitRowHeight(vRow);
    }
    MarkCellChanged(vRow, vCol, true);
    Repaint();
}

QString ZereZive::CellTag(int vRow, int vCol) const
{
    if (!FixRef(vRow, vCol))
        return QString();
    return RowAt(vRow).Cells[size_t(vCol)].Tag;
}

void ZereZive::SetCellTag(int vRow, int vCol, const QString &tag)
{
    if (!FixRef(vRow, vCol))
        return;
    RowAt(vRow).Cells[size_t(vCol)].Tag = tag;
}

// Here vCol is a display position, which ColumnOrder turns into an index into Cells. With
// ColumnOrder {2, 0, 1}, position 0 reads cell 2, whereas SetCellAlignment with vCol 0 writes cell
// 0. A caller that pairs the two must convert the column first.
int ZereZive::CellAlignment(int vRow, int vCol) const
{
    // Both checks come before any table is indexed, as ColumnOrder and Cells are read without a
    // bounds check of their own. A -1 is not resolved to the current cell here.
    CheckRowPos(vRow);
    CheckColPos(vCol);
    return RowAt(vRow).Cells[size_t(ColumnOrder[size_t(vCol)])].Alignment;
}

void ZereZive::SetCellAlignment(int vRow, int vCol, int value)
{
    if (!FixRef(vRow, vCol))
        return;
    // Tested before the store, so a value that is too large leaves the old alignment in place.
    if (!fits16(value))
        throw ZereZiveError::overflow();
    RowAt(vRow).Cells[size_t(vCol)].Alignment = int16_t(value);
    Repaint();
}

// Builds the getters for settings that live in a cell's format. The expr argument is pasted in
// after f is declared, so it may use f, which is null for a cell without a format of its own. vCol
// is a display position, as in CellAlignment.
#define ZZ_FORMAT_GETTER(type, name, expr)                                                                   \
    type ZereZive::name(int vRow, int vCol) const                                                            \
    {                                                                                                        \
        CheckRowPos(vRow);                                                                                   \
        CheckColPos(vCol);                                                                                   \
        const GridCell &cell = RowAt(vRow).Cells[size_t(ColumnOrder[size_t(vCol)])];                         \
        const CellFormat *f = FormatOf(cell);                                                                \
        return expr;                                                                                         \
    }

// Each expression names its fallback for a null f: the colours and the font name come from the
// control's current settings, so such a cell follows later changes to them, while the hand pointer
// falls back to false and the image to 0.
ZZ_FORMAT_GETTER(uint32_t, CellBackColor, f ? f->BackColor : BackColorValue)
ZZ_FORMAT_GETTER(uint32_t, CellForeColor, f ? f->ForeColor : ForeColorValue)
ZZ_FORMAT_GETTER(QString, CellFontName, f ? f->FontName : FontValue.family())
ZZ_FORMAT_GETTER(bool, CellHandPointer, f ? f->HandPointer : false)
ZZ_FORMAT_GETTER(int, CellImage, f ? int(f->Image) : 0)
#undef ZZ_FORMAT_GETTER

void ZereZive::SetCellBackColor(int vRow, int vCol, uint32_t value)
{
    if (!FixRef(vRow, vCol))
        return;
    // ApplyCellFormat is handed the RowOrder entry for the row, not the display position that
    // RowAt takes. Passing vRow itself would format a different row as soon as the rows are sorted
    // or moved.
    ApplyCellFormat(RowOrder[size_t(vRow)], vCol, KindBackColor, QVariant::fromValue(value));
    Repaint();
}

void ZereZive::SetCellForeColor(int vRow, int vCol, uint32_t value)
{
    if (!FixRef(vRow, vCol))
        return;
    ApplyCellFormat(RowOrder[size_t(vRow)], vCol, KindForeColor, QVariant::fromValue(value));
    Repaint();
}

void ZereZive::SetCellFontName(int vRow, int vCol, const QString &value)
{
    if (!FixRef(vRow, vCol))
        return;
    ApplyCellFormat(RowOrder[size_t(vRow)], vCol, KindFontName, value);
    Repaint();
}

void ZereZive::SetCellHandPointer(int vRow, int vCol, bool value)
{
    if (!FixRef(vRow, vCol))
        return;
    ApplyCellFormat(RowOrder[size_t(vRow)], vCol, KindHandPointer, value);
    Repaint();
}

// Accepts a number, a number written as text, or an image key. A value that is none of these
// leaves image at 0, which is then stored as the cell's image.
void ZereZive::SetCellImage(int vRow, int vCol, const QVariant &value)
{
    if (!FixRef(vRow, vCol))
        return;
    int image = 0;
    bool numeric = false;
    const double d = value.toDouble(&numeric);
    if (numeric && value.typeId() != QMetaType::QString) {
        // This bound reaches half a unit past the 16-bit range, to let through values that may
        // still round into it. The fits16 test after RoundEven settles those edge cases on the
        // rounded number.
        if (!std::isfinite(d) || d < -32768.5 || d > 32767.5)
            throw ZereZiveError::overflow();
        image = RoundEven(d);
        if (!fits16(image))
            throw ZereZiveError::overflow();
    } else if (value.typeId() == QMetaType::QString) {
        bool isNum = false;
        const double n = value.toString().toDouble(&isNum);
        // Text that reads as a number is taken as the number, so a key made up of digits, such as
        // "12", is never looked up in the image list. Other text goes to IndexOfKey, or gives 0
        // when no list is set.
        if (isNum) {
            if (n < -32768.5 || n > 32767.5)
                throw ZereZiveError::overflow();
            image = RoundEven(n);
        } else {
            image = ImageListRef ? ImageListRef->IndexOfKey(value.toString()) : 0;
        }
    }
    ApplyCellFormat(RowOrder[size_t(vRow)], vCol, KindImage, image);
    Repaint();
}

// Builds the getters for single bits in a cell's Flags. The byPosition argument decides whether
// vCol is a display position, mapped through ColumnOrder, or already an index into Cells; each
// kind has its own bounds check.
#define ZZ_FLAG_GETTER(name, bit, byPosition)                                                                \
    bool ZereZive::name(int vRow, int vCol) const                                                            \
    {                                                                                                        \
        CheckRowPos(vRow);                                                                                   \
        int colNo = vCol;                                                                                    \
        if (byPosition) {                                                                                    \
            CheckColPos(vCol);                                                                               \
            colNo = ColumnOrder[size_t(vCol)];                                                               \
        } else {                                                                                             \
            CheckColumn(vCol);                                                                               \
        }                                                                                                    \
        return RowAt(vRow).Cells[size_t(colNo)].Flags & bit;                                                 \
    }

// The three font getters take a column index and CellWordWrap takes a display position. With
// ColumnOrder {2, 0, 1} and vCol 0, CellFontBold reads cell 0 and CellWordWrap reads cell 2.
ZZ_FLAG_GETTER(CellFontBold, FlagBold, false)
ZZ_FLAG_GETTER(CellFontItalic, FlagItalic, false)
ZZ_FLAG_GETTER(CellFontUnderline, FlagUnderline, false)
ZZ_FLAG_GETTER(CellWordWrap, FlagWordWrap, true)
#undef ZZ_FLAG_GETTER

#define ZZ_FLAG_SETTER(name, bit)                                                                            \
    void ZereZive::name(int vRow, int vCol, bool value)                                                      \
    {                                                                                                        \
        if (!FixRef(vRow, vCol))                                                                             \
            return;                                                                                          \
        GridCell &cell = RowAt(vRow).Cells[size_t(vCol)];                                                    \
        cell.Flags = int16_t(value ? (cell.Flags | bit) : (cell.Flags & ~bit));                              \
        Repaint();                                                                                           \
    }

ZZ_FLAG_SETTER(SetCellFontBold, FlagBold)
ZZ_FLAG_SETTER(SetCellFontItalic, FlagItalic)
ZZ_FLAG_SETTER(SetCellFontUnderline, FlagUnderline)
ZZ_FLAG_SETTER(SetCellWordWrap, FlagWordWrap)
#undef ZZ_FLAG_SETTER

int ZereZive::CellProgressValue(int vRow, int vCol) const
{
    CheckRowPos(vRow);
    CheckColPos(vCol);
    // vCol is a display position: the type is that of the column shown there.
    if (Columns[size_t(ColumnOrder[size_t(vCol)])].DataType != TypeProgress)
        return 0;
    // In a progress column the Flags field is the progress number itself, not a set of bits. This
    // is why the column's type is tested before the field is read or written as a number.
    return RowAt(vRow).Cells[size_t(ColumnOrder[size_t(vCol)])].Flags;
}

void ZereZive::SetCellProgressValue(int vRow, int vCol, int value)
{
    if (!FixRef(vRow, vCol))
        return;
    if (Columns[size_t(vCol)].DataType != TypeProgress)
        return;
    // Values outside the scale are pulled to its ends instead of being refused: 130 is stored as
    // 100 and -5 as 0. The result therefore fits int16_t without a further test.
    RowAt(vRow).Cells[size_t(vCol)].Flags = int16_t(std::clamp(value, 0, 100));
    Repaint();
}

void ZereZive::CellPicture(const QPixmap &vNewValue, int vRow, int vCol)
{
    if (!FixRef(vRow, vCol))
        return;
    // An empty pixmap is stored as a null pointer, so passing one removes the picture, and
    // CellPictureGet needs no more than a pointer test to tell whether there is one.
    RowAt(vRow).Cells[size_t(vCol)].Picture =
        vNewValue.isNull() ? nullptr : std::make_shared<const QPixmap>(vNewValue);
}

QPixmap ZereZive::CellPictureGet(int vRow, int vCol) const
{
    if (!FixRef(vRow, vCol))
        return QPixmap();
    const auto &pic = RowAt(vRow).Cells[size_t(vCol)].Picture;
    return pic ? *pic : QPixmap();
}

// One colour serves the whole control, which is why no row or column is taken here.
void ZereZive::SetCellProgressBarColor(uint32_t value)
{
    ProgressBarColor = value;
    Notice("ProgressBarColor");
    Repaint();
}

QVariant ZereZive::ExpandRowImage() const
{
    // A number below zero is read as an image chosen by key: -3 is reported as the key of image 3.
    // Without an image list there is no key to look up, and the stored number is returned instead.
    if (ExpandRowImageValue < 0 && ImageListRef)
        return ImageListRef->Key(-ExpandRowImageValue);
    return ExpandRowImageValue;
}

void ZereZive::SetExpandRowImage(const QVariant &value)
{
    bool numeric = false;
    const double d = value.toDouble(&numeric);
    if (numeric) {
        if (!std::isfinite(d) || d < -32768.5 || d > 32767.5)
            throw ZereZiveError::overflow();
        ExpandRowImageValue = RoundEven(d);
    } else {
        const int idx = ImageListRef ? ImageListRef->IndexOfKey(value.toString()) : 0;
        // A key that is not found, or a missing image list, leaves the earlier image in place.
        // SetRowImage differs here, as it falls back to 0.
        if (idx > 0)
            ExpandRowImageValue = idx;
    }
    Repaint();
}

// ---- Rows ----

#define ZZ_ROW_FLAG(getter, setter, bit)                                                                     \
    bool ZereZive::getter(int vRow) const                                                                    \
    {                                                                                                        \
        int c = -1;                                                                                          \
        if (!FixRef(vRow, c))                                                                                \
            return false;                                                                                    \
        return RowAt(vRow).Flags & bit;                                                                      \
    }                                                                                                        \
    void ZereZive::setter(int vRow, bool b)                                                                  \
    {                                                                                                        \
        int c = -1;                                                                                          \
        if (!FixRef(vRow, c))                                                                                \
            return;                                                                                          \
        GridRow &r = RowAt(vRow);                                                                            \
        r.Flags = int16_t(b ? (r.Flags | bit) : (r.Flags & ~bit));                                           \
        Repaint();                                                                                           \
    }

// The row members need only a row, but FixRef resolves a pair, so each passes a throwaway column
// of -1. Checked and selected are separate bits of the row's Flags, and changing one leaves the
// other as it was.
ZZ_ROW_FLAG(RowChecked, SetRowChecked, FlagChecked)
ZZ_ROW_FLAG(RowSelected, SetRowSelected, FlagSelected)
#undef ZZ_ROW_FLAG

bool ZereZive::RowLocked(int vRow) const
{
    int c = -1;
    // A grid without rows reports its row as locked, where the other row getters give false, 0 or
    // an empty value. Code that asks before editing is thus told no.
    if (!FixRef(vRow, c))
        return true;
    // While RowLockHit is set, every row of the grid reports locked, whatever its own flag says.
    // The flag itself is untouched and counts again once RowLockHit is cleared.
    if (RowLockHit)
        return true;
    return RowAt(vRow).Flags & FlagLocked;
}

void ZereZive::SetRowLocked(int vRow, bool b)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    GridRow &r = RowAt(vRow);
    r.Flags = int16_t(b ? (r.Flags | FlagLocked) : (r.Flags & ~FlagLocked));
    Repaint();
}

bool ZereZive::RowVisible(int vRow) const
{
    int c = -1;
    if (!FixRef(vRow, c))
        return false;
    return RowAt(vRow).Visible;
}

void ZereZive::SetRowVisible(int vRow, bool b)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    GridRow &r = RowAt(vRow);
    // Stops here when nothing changes, which spares the scroll bar update and the repaint to
    // callers that set many rows to the state they already have.
    if (r.Visible == b)
        return;
    r.Visible = b;
    // Hiding or showing a row changes how much there is to scroll, so the bars are brought up to
    // date before the repaint.
    UpdateScrollBars();
    Repaint();
}

bool ZereZive::RowGroupHeader(int vRow) const
{
    int c = -1;
    if (!FixRef(vRow, c))
        return false;
    return RowAt(vRow).GroupHeader;
}

void ZereZive::SetRowGroupHeader(int vRow, bool b)
{
    int c = -1;
    if (FixRef(vRow, c))
        RowAt(vRow).GroupHeader = b;
}

QString ZereZive::RowTag(int vRow) const
{
    int c = -1;
    if (!FixRef(vRow, c))
        return QString();
    return RowAt(vRow).Tag;
}

void ZereZive::SetRowTag(int vRow, const QString &tag)
{
    int c = -1;
    if (FixRef(vRow, c))
        RowAt(vRow).Tag = tag;
}

int ZereZive::RowData(int vRow) const
{
    int c = -1;
    if (!FixRef(vRow, c))
        return 0;
    return RowAt(vRow).RowData;
}

void ZereZive::SetRowData(int vRow, int data)
{
    int c = -1;
    if (FixRef(vRow, c))
        RowAt(vRow).RowData = data;
}

double ZereZive::RowHeight(int vRow) const
{
    int c = -1;
    if (!FixRef(vRow, c))
        return 0;
    return RowAt(vRow).Height;
}

void ZereZive::SetRowHeight(int vRow, double h)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    // A height of exactly -1 asks for the row to be fitted to its content. A NaN compares unequal
    // to -1 and so enters this branch, where the isfinite test turns it into the overflow error.
    if (h != -1) {
        if (!std::isfinite(h) || h > 2147483647.0 || h < -2147483648.0)
            throw ZereZiveError::overflow();
        RowAt(vRow).Height = RoundEven(h);
    } else {
        FitRowHeight(vRow);
    }
    UpdateScrollBars();
    Repaint();
}

QVariant ZereZive::RowImage(int vRow) const
{
    int c = -1;
    if (!FixRef(vRow, c))
        return QVariant();
    const int img = RowAt(vRow).Image;
    // Undoes the sign that SetRowImage puts on an image chosen by key: a stored -3 comes back as
    // the key of image 3. Zero and positive numbers are returned as they are.
    if (img < 0 && ImageListRef)
        return ImageListRef->Key(-img);
    return img;
}

void ZereZive::SetRowImage(int vRow, const QVariant &v)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    bool numeric = false;
    const double d = v.toDouble(&numeric);
    if (numeric) {
        if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
            throw ZereZiveError::overflow();
        RowAt(vRow).Image = RoundEven(d);
    } else {
        const int idx = ImageListRef ? ImageListRef->IndexOfKey(v.toString()) : 0;
        // The minus sign records that the image was chosen by key. A key found at index 3 is
        // stored as -3, and RowImage gives the key back; an unknown key stores 0. Text such as "7"
        // has already gone through the numeric branch and is stored as 7.
        RowAt(vRow).Image = idx > 0 ? -idx : 0;
    }
    Repaint();
}

void ZereZive::SetRowBackColor(int vRow, uint32_t colour)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    // Painting is switched off around the loop because each SetCellBackColor ends in a Repaint of
    // its own. The one Repaint after the loop shows the finished row.
    EnablePainting(false);
    // The loop runs over column indexes from 0 up, so hidden columns are coloured too and their
    // display order does not matter. vRow is already resolved and stays the same row throughout.
    for (int i = 0; i < Cols(); ++i)
        SetCellBackColor(vRow, i, colour);
    EnablePainting(true);
    Repaint();
}

void ZereZive::SetRowForeColor(int vRow, uint32_t colour)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    EnablePainting(false);
    for (int i = 0; i < Cols(); ++i)
        SetCellForeColor(vRow, i, colour);
    EnablePainting(true);
    Repaint();
}

void ZereZive::SetRowFontBold(int vRow, bool b)
{
    int c = -1;
    if (!FixRef(vRow, c))
        return;
    EnablePainting(false);
    for (int i = 0; i < Cols(); ++i)
        SetCellFontBold(vRow, i, b);
    EnablePainting(true);
    Repaint();
}

// Walks the stored records and not the display order, so hidden rows are counted as well. LastRow
// is an inclusive index; when it is below zero the loop does not run and the count is 0.
int ZereZive::CheckedCount() const
{
    int n = 0;
    for (int r = 0; r <= LastRow; ++r)
        if (RowRecords[size_t(r)].Flags & FlagChecked)
            ++n;
    return n;
}

// ---- Columns ----

#define ZZ_COL_MEMBER(type, ptype, getter, setter, field, repaint)                                                  \
    type ZereZive::getter(int vCol) const                                                                    \
    {                                                                                                        \
        CheckColumn(vCol);                                                                                   \
        return Columns[size_t(vCol)].field;                                                                  \
    }                                                                                                        \
    void ZereZive::setter(int vCol, ptype v)                                                                \
    {                                                                                                        \
        CheckColumn(vCol);                                                                                   \
        Columns[size_t(vCol)].field = v;                                                                     \
        if (repaint)                                                                                         \
            Repaint();                                                                                       \
    }

// These members take a column index, not a display position, and do not resolve -1: CheckColumn
// reports it like any other index outside the table. The setters check before they write, so a bad
// index changes nothing.
ZZ_COL_MEMBER(QString, const QString &, ColHeading, SetColHeading, Heading, true)
ZZ_COL_MEMBER(QString, const QString &, ColFormat, SetColFormat, Format, true)
ZZ_COL_MEMBER(int, int, ColAlignment, SetColAlignment, Alignment, true)
ZZ_COL_MEMBER(int, int, ColImageAlignment, SetColImageAlignment, ImageAlignment, true)
ZZ_COL_MEMBER(bool, bool, ColVisible, SetColVisible, Visible, true)
#undef ZZ_COL_MEMBER

QString ZereZive::ColInputFilter(int vCol) const
{
    CheckColumn(vCol);
    return Columns[size_t(vCol)].InputFilter;
}
void ZereZive::SetColInputFilter(int vCol, const QString &v)
{
    CheckColumn(vCol);
    Columns[size_t(vCol)].InputFilter = v;
}
QString ZereZive::ColTag(int vCol) const
{
    CheckColumn(vCol);
    return Columns[size_t(vCol)].Tag;
}
void ZereZive::SetColTag(int vCol, const QString &v)
{
    CheckColumn(vCol);
    Columns[size_t(vCol)].Tag = v;
}

bool ZereZive::ColLocked(int vCol) const
{
    // Tested ahead of CheckColumn, so -1 counts as locked instead of raising the subscript error.
    // While ColLockHit is set, the same answer is given for any index at all.
    if (vCol == -1 || ColLockHit)
        return true;
    CheckColumn(vCol);
    return Columns[size_t(vCol)].Locked;
}

void ZereZive::SetColLocked(int vCol, bool v)
{
    CheckColumn(vCol);
    Columns[size_t(vCol)].Locked = v;
    Repaint();
}

double ZereZive::ColWidth(int vCol) const
{
    CheckColumn(vCol);
    return Columns[size_t(vCol)].Width;
}

void ZereZive::SetColWidth(int vCol, double w)
{
    // Unlike the other column setters, this one ignores a bad index or a width that is not finite
    // and raises no error.
    if (vCol < 0 || vCol >= Cols() || !std::isfinite(w))
        return;
    // Converts from the control's scale units to twips and then to whole pixels. If a unit were 20
    // twips and a pixel 15, a width of 30 would give 600 / 15 = 40 pixels.
    const double px = std::nearbyint(w * TwipsPerUnit(ScaleUnitsValue, true) / TwipsPerPixel);
    if (px > 2147483647.0 || px < -2147483648.0)
        return;
    // Both forms are stored together: Width keeps the caller's units for ColWidth to return, at
    // float precision, and PixelWidth keeps the rounded pixels. Writing one without the other
    // would make them disagree.
    Columns[size_t(vCol)].Width = float(w);
    Columns[size_t(vCol)].PixelWidth = int(px);
    Repaint();
}

int ZereZive::ColType(int vCol) const
{
    CheckColumn(vCol);
    return Columns[size_t(vCol)].DataType;
}

void ZereZive::SetColType(int vCol, int v)
{
    CheckColumn(vCol);
    if (!fits16(v))
        throw ZereZiveError::overflow();
    // Only the type number changes. The cells keep their text and Flags, which CellValue and
    // CellProgressValue then read according to the new type.
    Columns[size_t(vCol)].DataType = int16_t(v);
}

bool ZereZive::ColWordWrap(int vCol) const
{
    CheckColumn(vCol);
    return Columns[size_t(vCol)].Flags & FlagWordWrap;
}

// Sets the column's own bit and leaves the cells alone; CellWordWrap reads the separate bit held
// in each cell.
void ZereZive::SetColWordWrap(int vCol, bool v)
{
    CheckColumn(vCol);
    GridColumn &c = Columns[size_t(vCol)];
    c.Flags = int16_t(v ? (c.Flags | FlagWordWrap) : (c.Flags & ~FlagWordWrap));
}

// Gives the column index of the current cell, not its place on screen. With ColumnOrder {2, 0, 1}
// and CurColPos 0 the result is 2. A grid without columns gives 0, and a current position outside
// the table gives -1.
int ZereZive::Col() const
{
    if (Cols() == 0)
        return 0;
    if (CurColPos < 0 || CurColPos >= Cols())
        return -1;
    return ColumnOrder[size_t(CurColPos)];
}

void ZereZive::SetCol(int vCol)
{
    RowColSet(-1, vCol);
    Repaint();
}
