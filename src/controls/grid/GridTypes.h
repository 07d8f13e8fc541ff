#pragma once
// Records and small helpers of the grid control: columns, rows, cells, shared cell formats,
// the totals settings, the layout sizes, the scroll state and the error the host sees.
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ZereZiveDefs {

// Cell, row and column flag bits.
enum : int {
    FlagChecked = 2, FlagSelected = 4, FlagChanged = 8, FlagBold = 16, FlagItalic = 32,
    FlagUnderline = 64, FlagWordWrap = 128, FlagNew = 256, FlagLocked = 512
};

// Column data types.
enum : int {
    TypeText = 0, TypeNumber = 1, TypeDate = 2, TypeCheckBox = 3, TypeProgress = 4, TypeCustom = 5,
    TypeButton = 6
};

// Text drawing format bits (the alignment codes of columns and cells use the first five).
enum : int {
    DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
    DT_WORD_ELLIPSIS = 0x40000
};

// Attribute kinds of the shared cell formats (also the modes of bulk formatting).
enum : int { KindBackColor = 1, KindForeColor = 4, KindImage = 8, KindFontName = 16, KindHandPointer = 256 };

// Error numbers the host sees.
enum : int { ErrOverflow = 6, ErrSubscript = 9, ErrInvalidProperty = 380 };

// Screen twips per pixel (a 96-dpi screen).
constexpr int TwipsPerPixel = 15;

} // namespace ZereZiveDefs

// The error a call of the grid reports to its host: a subscript out of range, an overflow, or an
// invalid property value. The call changes nothing further once it has thrown.
class ZereZiveError : public std::runtime_error {
public:
    ZereZiveError(int number, const char *text) : std::runtime_error(text), m_number(number) {}
    int number() const { return m_number; }
    static ZereZiveError subscript() { return {ZereZiveDefs::ErrSubscript, "Subscript out of range"}; }
    static ZereZiveError overflow() { return {ZereZiveDefs::ErrOverflow, "Overflow"}; }
    static ZereZiveError invalidProperty() { return {ZereZiveDefs::ErrInvalidProperty, "Invalid property value"}; }

private:
    int m_number;
};

class QWidget;

struct GridColumn {
    QWidget *EditControl = nullptr; // host control bound as the column's editor
    float Width = 0;                // in ScaleUnits
    int PixelWidth = 0;
    int Left = 0;                   // x of the left edge, right of the row-number column
    int Alignment = 4;
    int ImageAlignment = 4;
    int SortType = 0;
    int16_t DataType = 0;
    int16_t Flags = 0;
    int16_t MoveControl = 15;
    bool Visible = true;
    QString Heading;
    QString Format;
    QString InputFilter;
    QString Tag;
    bool Locked = false;
};

struct GridCell {
    int16_t Alignment = 4;
    int16_t Flags = 0;     // in a progress-bar column: the progress value 0..100
    int32_t FormatIndex = -1;
    // While SrcLen is 0 or more the text is that part of the row's Source (the text the row was
    // added with); a text assigned later is held in Text and SrcLen is -1.
    int32_t SrcStart = 0;
    int32_t SrcLen = -1;
    QString Text;
    QString Tag;
    std::shared_ptr<const QPixmap> Picture;
};

struct GridRow {
    int Height = 0;
    int Image = 0;
    int RowData = 0;
    int16_t Flags = 0;
    bool GroupHeader = false;
    bool Visible = true;
    QString Tag;
    QString Source;
    std::vector<GridCell> Cells;
};

struct CellFormat {
    uint32_t BackColor = 0;
    uint32_t ForeColor = 0;
    QString FontName;
    bool HandPointer = false;
    int32_t UseCount = 0;
    int16_t Image = 0;
};

struct TotalsColumn {
    bool ShowAverage = false;
    QString Caption;
};

struct LayoutMetrics {
    int EllipsisFlag = 0;
    int CheckBoxSize = 0;
    bool HasImageList = false;
    int ImageHeight = 0;
    int ImageWidth = 0;
    int RowImageLeft = 0;
    int FirstColumnIndent = 0;
    int HeaderHeight = 0;
    int TextLineHeight = 0;
    int CaptionHeight = 0;
};

// A rectangle as the drawing code thinks of it: right and bottom are exclusive.
struct GRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The state of one scroll bar: range, page and position, kept as the grid's own truth and shown
// by the scroll bar widget of the grid.
struct ScrollInfo {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    int TrackPos = 0;
};
