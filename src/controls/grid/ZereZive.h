#pragma once
// ZereZive: the program's own grid control. A host window places it on itself, adds columns and
// rows from code and reads cells back; the grid measures, paints and scrolls itself.
//
// Addressing: a row argument is a display position (0..Rows()-1); a column argument is a column
// number (the order of the AddColumn calls) unless a member says "display position". -1 means the
// current row or column. Colours are 32-bit colour values: 0x00BBGGRR, or 0x800000nn for system
// colour nn. Widths are in ScaleUnits (twips by default), row heights in pixels.
//
// Bad indexes reach the host as a ZereZiveError (subscript out of range, overflow); the setters
// and optional-argument getters instead do nothing for a missing row.
//
// Input: the grid acts on keys and clicks first and then raises the host event of the same name;
// KeyDown always carries the key code as it arrived (46 Delete, 13 Enter, 32 Space). A double
// click raises DblClick after its first click made the row under the pointer current, so Row()
// names it. Editing (AllowEdit) raises BeforeEdit and AfterEdit, both with a Cancel the grid honours.
//
// Source files by concern:
//   GridModel.cpp        columns, rows, cells, filling and emptying, Redraw and Refresh
//   CellProperties.cpp   cell, row and column members
//   ControlProperties.cpp control-wide settings
//   Layout.cpp           metrics, row tops, fitting rows and columns, visible sizes, resize
//   Painting.cpp         the paint pass and the cell stage
//   Headers.cpp          caption bar, column headers, drawing primitives, word wrapper
//   Theme.cpp            colour schemes, colour arithmetic, header painters
//   Scrolling.cpp        scroll positions, ranges, row and column stepping, column edges
//   CurrentCell.cpp      the current cell and the row selection
//   Lifecycle.cpp        creation, stored properties, tear-down
//   CellFormats.cpp      the shared cell-format table
//   NumberText.cpp       text to number conversion and display formats
//   Keyboard.cpp         keys: moving, selecting, editing, inserting and deleting, type-ahead search
//   Mouse.cpp            presses, moves and releases: selection, check boxes, resizing, header sort,
//                        column swap and drag, clicks, dropped text
//   Editing.cpp          the cell editor: opening, placing, filtering keys, committing, cancelling
//   Sorting.cpp          sorting the rows by one or two columns
//   Filtering.cpp        filter, search, bulk formatting, locale items
//   Export.cpp           the comma-separated export and the saved column order and widths
//   Tooltips.cpp         the box that shows a cut-off cell text in full
//   WindowEvents.cpp     focus, scrolling, wheel, mouse entering and leaving the grid
#include "GridTypes.h"
#include "GridImageList.h"
#include "PropertyBag.h"
#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <limits>

class QPainter;
class QLineEdit;
class QLabel;
class QRawFont;
class QKeyEvent;
class QDate;
class QTimer;

class ZereZive : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ZereZive(QWidget *parent = nullptr);
    // Builds the grid from a stored record instead of the first-time defaults.
    ZereZive(const PropertyBag &stored, QWidget *parent = nullptr);
    ~ZereZive() override;

    // ---- Filling and emptying ----
    int AddColumn(const QString &Caption = QString(), double Width = 500, int Alignment = 4, int DataType = 0,
                  const QString &Format = QString(), const QString &InputFilter = QString(), int ImageAlignment = 4,
                  bool WordWrap = false, int Index = 0, bool bVisible = true, bool bLocked = false);
    int AddRow(const QString &vstrItem = QString(), int vRow = -1, bool vbRowChecked = false, bool vbMarkAsNew = false,
               bool vbRowLocked = false, bool vbRowVisible = true, int vRowData = 0);
    int AddItem(const QString &vstrItem = QString(), int vRow = -1, bool vbRowChecked = false, bool vbMarkAsNew = false,
                bool vbRowLocked = false, bool vbRowVisible = true, int vRowData = 0);
    void RemoveRow(int vRow = -1);
    void RemoveItem(int vRow = -1) { RemoveRow(vRow); }
    void Clear();
    void ClearAll();
    int Rows() const { return LastRow + 1; }
    int ItemCount() const { return LastRow + 1; }
    int Cols() const { return int(Columns.size()); }
    bool Redraw() const { return RedrawValue; }
    void SetRedraw(bool vNewValue);
    void Refresh();
    bool CellChanged(int vRow, int vCol) const;
    bool RowChanged(int vRow) const;
    bool RowAdded(int vRow) const;
    bool CellsChanged() const { return CellsChangedFlag; }

    // ---- Cells ----
    QString CellText(int vRow = -1, int vCol = -1) const;
    void SetCellText(int vRow, int vCol, const QString &text);
    QVariant CellValue(int vRow = -1, int vCol = -1) const;
    void SetCellValue(int vRow, int vCol, const QVariant &value);
    bool CellChecked(int vRow = -1, int vCol = -1) const;
    void SetCellChecked(int vRow, int vCol, bool b);
    QString CellTag(int vRow = -1, int vCol = -1) const;
    void SetCellTag(int vRow, int vCol, const QString &tag);
    int CellAlignment(int vRow, int vCol) const;           // vCol a display position
    void SetCellAlignment(int vRow, int vCol, int value);
    uint32_t CellBackColor(int vRow, int vCol) const;       // vCol a display position
    void SetCellBackColor(int vRow, int vCol, uint32_t value);
    uint32_t CellForeColor(int vRow, int vCol) const;       // vCol a display position
    void SetCellForeColor(int vRow, int vCol, uint32_t value);
    QString CellFontName(int vRow, int vCol) const;         // vCol a display position
    void SetCellFontName(int vRow, int vCol, const QString &value);
    bool CellHandPointer(int vRow, int vCol) const;         // vCol a display position
    void SetCellHandPointer(int vRow, int vCol, bool value);
    int CellImage(int vRow, int vCol) const;                // vCol a display position
    void SetCellImage(int vRow, int vCol, const QVariant &value); // a number or an image-list key
    bool CellFontBold(int vRow, int vCol) const;            // vCol a column number
    void SetCellFontBold(int vRow, int vCol, bool value);
    bool CellFontItalic(int vRow, int vCol) const;          // vCol a column number
    void SetCellFontItalic(int vRow, int vCol, bool value);
    bool CellFontUnderline(int vRow, int vCol) const;       // vCol a column number
    void SetCellFontUnderline(int vRow, int vCol, bool value);
    bool CellWordWrap(int vRow, int vCol) const;            // vCol a display position
    void SetCellWordWrap(int vRow, int vCol, bool value);
    int CellProgressValue(int vRow, int vCol) const;        // vCol a display position
    void SetCellProgressValue(int vRow, int vCol, int value);
    void CellPicture(const QPixmap &vNewValue, int vRow = -1, int vCol = -1);
    QPixmap CellPictureGet(int vRow = -1, int vCol = -1) const;
    uint32_t CellProgressBarColor() const { return ProgressBarColor; }
    void SetCellProgressBarColor(uint32_t value);
    QVariant ExpandRowImage() const;
    void SetExpandRowImage(const QVariant &value);

    // ---- Rows ----
    bool RowChecked(int vRow = -1) const;
    void SetRowChecked(int vRow, bool b);
    bool RowSelected(int vRow = -1) const;
    void SetRowSelected(int vRow, bool b);
    bool RowLocked(int vRow = -1) const;
    void SetRowLocked(int vRow, bool b);
    bool RowVisible(int vRow = -1) const;
    void SetRowVisible(int vRow, bool b);
    bool RowGroupHeader(int vRow = -1) const;
    void SetRowGroupHeader(int vRow, bool b);
    QString RowTag(int vRow = -1) const;
    void SetRowTag(int vRow, const QString &tag);
    int RowData(int vRow = -1) const;
    void SetRowData(int vRow, int data);
    double RowHeight(int vRow = -1) const;
    void SetRowHeight(int vRow, double h);
    QVariant RowImage(int vRow = -1) const;
    void SetRowImage(int vRow, const QVariant &v);
    void SetRowBackColor(int vRow, uint32_t colour);
    void SetRowForeColor(int vRow, uint32_t colour);
    void SetRowFontBold(int vRow, bool b);
    int CheckedCount() const;

    // ---- Columns (vCol a column number) ----
    QString ColHeading(int vCol) const;
    void SetColHeading(int vCol, const QString &v);
    QString ColFormat(int vCol) const;
    void SetColFormat(int vCol, const QString &v);
    int ColAlignment(int vCol) const;
    void SetColAlignment(int vCol, int v);
    int ColImageAlignment(int vCol) const;
    void SetColImageAlignment(int vCol, int v);
    bool ColVisible(int vCol) const;
    void SetColVisible(int vCol, bool v);
    bool ColLocked(int vCol) const;
    void SetColLocked(int vCol, bool v);
    double ColWidth(int vCol) const;
    void SetColWidth(int vCol, double w);
    int ColType(int vCol) const;
    void SetColType(int vCol, int v);
    QString ColInputFilter(int vCol) const;
    void SetColInputFilter(int vCol, const QString &v);
    QString ColTag(int vCol) const;
    void SetColTag(int vCol, const QString &v);
    bool ColWordWrap(int vCol) const;
    void SetColWordWrap(int vCol, bool v);
    int Col() const;
    void SetCol(int vCol);

    // ---- Current cell and selection ----
    int Row() const { return CurRow; }
    void SetRow(int vRow) { RowColSet(vRow, -1); }
    void RowColSet(int lNewRow = -1, int lNewCol = -1);
    int MultiSelect() const { return MultiSelectValue; }
    void SetMultiSelect(int vNewValue);
    int SelectedCount() const;
    void SelectedClearAll();
    void DeleteSelected();

    // ---- Editing ----
    // Binds a control of the host window as the editor of column vCol (nullptr: the grid's own box).
    void BindControl(int vCol, QWidget *Ctrl, int MoveControl = 15);
    void ForceCellEdit(int lNewRow = -1, int lNewCol = -1, bool bBlankCell = false);
    bool UpdateCell(bool bAllowMove = false);

    // ---- Sorting ----
    void Sort(int vCol1 = -1, int vCol1SortType = -1, int vCol2 = -1, int vCol2SortType = -1);

    // ---- Filtering, searching, formatting ----
    void FilterOn(const QString &FilterText, int SearchColumn, int SearchMode = 0, bool MatchCase = false,
                  int StartingRow = 0);
    void FilterOff(int StartingRow = 0);
    int FindItem(const QString &SearchText, int SearchColumn = -1, int SearchMode = 0, bool MatchCase = false,
                 int StartingRow = 0);
    // Sets one look of a block of cells: Mode 1 back colour, 4 text colour, 8 image, 16 font name,
    // 32 bold, 64 italic, 128 underline, 256 hand pointer (vNewValue read as a number, "&H" hex
    // allowed), 512 alignment (vNewAlign). Cells that cannot take the value are skipped.
    void FormatCells(int RowFrom = 0, int RowTo = -1, int ColFrom = 0, int ColTo = -1, int Mode = 8,
                     const QString &vNewValue = QString(), int vNewAlign = 4);
    void FormatCellsAlignment(int RowFrom = 0, int RowTo = -1, int ColFrom = 0, int ColTo = -1, int vAlignment = 4);
    // One item of the user's locale settings, by its Windows item number (0x1001 the language's English name).
    QString GetInfo(int lInfo) const;

    // ---- Export and saved column settings ----
    void ExportGrid(const QString &strGridName, bool vbVisibleColsOnly = true, bool vbVisibleRowsOnly = false,
                    bool vbBooleanAsText = true);
    void ColOrderSave(const QString &UniqueGridName);
    void ColOrderLoad(const QString &UniqueGridName);
    void ColOrderRestore(const QString &UniqueGridName = QString());
    void ColWidthsSave(const QString &UniqueGridName);
    void ColWidthsLoad(const QString &UniqueGridName);

    // ---- Mouse ----
    int MouseCol() const;
    int MouseRow() const { return MouseRowPos; }
    WId hwnd() const { return effectiveWinId(); }

    // ---- Sizing ----
    void ColForceFit();
    void ColWidthAutoSize(int vCol = -1);
    int VisibleWidth();  // twips
    int VisibleHeight(); // twips

    // ---- Scrolling ----
    int ScrollBars() const { return ScrollBarsValue; }
    void SetScrollBars(int v);
    int ScrollBarStyle() const { return ScrollBarStyleValue; }
    void SetScrollBarStyle(int v);
    bool ScrollTrack() const { return ScrollTrackValue; }
    void SetScrollTrack(bool v);
    int FreezeAtCol() const { return FreezeAtColValue; }
    void SetFreezeAtCol(int v);
    int SBLargeChange(int eBar) const;
    void SetSBLargeChange(int eBar, int iLargeChange);
    int RowFirstVisible() const { return RowFirstVisibleValue; }
    int RowLastVisible() const { return RowLastVisibleValue; }

    // ---- Totals ----
    bool TotalsLineShow() const { return TotalsLineShowValue; }
    void SetTotalsLineShow(bool v);
    double TotalsCol(int vCol) const;
    QString TotalsLineCaption(int Index) const;
    void SetTotalsLineCaption(int Index, const QString &v);
    bool TotalsLineColAvg(int Index) const;
    void SetTotalsLineColAvg(int Index, bool v);

    // ---- Text to number ----
    static double rVal(const QString &vString);
    static double rVal(QStringView vString);
    // Reads a cell text as a date (the forms the grid's date columns take); false when it is none.
    static bool TextToDate(const QString &text, QDate &out);

    // ---- Themes ----
    int ThemeColor() const { return ThemeColorValue; }
    void SetThemeColor(int vData);
    int ThemeStyle() const { return ThemeStyleValue; }
    void SetThemeStyle(int vNewValue);
    uint32_t ThemeCustomColorFrom() const { return CustomColorFrom; }
    void SetThemeCustomColorFrom(uint32_t new_ColorFrom);
    uint32_t ThemeCustomColorTo() const { return CustomColorTo; }
    void SetThemeCustomColorTo(uint32_t new_ColorTo);

    // ---- Control-wide settings ----
#define ZZ_PROP(type, name)                                                                                  \
    type name() const { return name##Value; }                                                                \
    void Set##name(type vNewValue);
    ZZ_PROP(bool, AllowColumnDrag)
    ZZ_PROP(bool, AllowColumnHover)
    ZZ_PROP(bool, AllowColumnResizing)
    ZZ_PROP(bool, AllowColumnSort)
    ZZ_PROP(bool, AllowColumnSwap)
    ZZ_PROP(bool, AllowDelete)
    ZZ_PROP(bool, AllowEdit)
    ZZ_PROP(bool, AllowInsert)
    ZZ_PROP(bool, AllowRowResizing)
    ZZ_PROP(bool, AllowWordWrap)
    ZZ_PROP(bool, AlphaBlendSelection)
    ZZ_PROP(bool, ApplySelectionToImages)
    ZZ_PROP(bool, AutoToolTips)
    ZZ_PROP(uint32_t, BackColor)
    ZZ_PROP(uint32_t, BackColorBkg)
    ZZ_PROP(uint32_t, BackColorEdit)
    ZZ_PROP(uint32_t, BackColorEvenRows)
    ZZ_PROP(bool, BackColorEvenRowsEnabled)
    ZZ_PROP(uint32_t, BackColorSel)
    ZZ_PROP(int, BorderStyle)
    ZZ_PROP(int, CacheIncrement)
    ZZ_PROP(QString, Caption)
    ZZ_PROP(int, CaptionAlignment)
    ZZ_PROP(bool, CenterRowImage)
    ZZ_PROP(int, ColumnHeaderLines)
    ZZ_PROP(bool, ColumnHeaders)
    ZZ_PROP(bool, ColumnHeaderSmall)
    ZZ_PROP(bool, DisplayEllipsis)
    ZZ_PROP(uint32_t, FocusRectColor)
    ZZ_PROP(bool, FocusRectHide)
    ZZ_PROP(int, FocusRectMode)
    ZZ_PROP(int, FocusRectStyle)
    ZZ_PROP(bool, FocusRowHighlight)
    ZZ_PROP(bool, FocusRowHighlightKeepTextForecolor)
    ZZ_PROP(int, FocusRowHighlightStyle)
    ZZ_PROP(uint32_t, ForeColor)
    ZZ_PROP(uint32_t, ForeColorEdit)
    ZZ_PROP(uint32_t, ForeColorHdr)
    ZZ_PROP(uint32_t, ForeColorSel)
    ZZ_PROP(uint32_t, GridColor)
    ZZ_PROP(int, GridLines)
    ZZ_PROP(int, GridLineWidth)
    ZZ_PROP(int, MaxLineCount)
    ZZ_PROP(int, MinRowHeight)
    ZZ_PROP(int, MinVerticalOffset)
    ZZ_PROP(bool, RowCheckBoxes)
    ZZ_PROP(int, ScaleUnits)
    ZZ_PROP(bool, ShowRowNumbers)
    ZZ_PROP(bool, ShowRowNumbersVary)
    ZZ_PROP(int, SearchColumn)
    ZZ_PROP(int, EditMove)
    ZZ_PROP(int, EditTrigger)
#undef ZZ_PROP
    int Appearance() const { return AppearanceValue; }
    void SetAppearance(int udtValue);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool vNewValue);
    QFont Font() const { return FontValue; }
    void SetFont(const QFont &vNewValue);
    QFont FontHeader() const { return FontHeaderValue; }
    void SetFontHeader(const QFont &vNewValue);
    GridImageList *ImageList() const { return ImageListRef.data(); }
    void SetImageList(GridImageList *vNewValue);
    bool EditPending() const { return EditPendingFlag; }

    // Message boxes of the grid (export, hook failures). The style adds an icon (16 critical,
    // 32 question, 48 exclamation, 64 information) to the buttons (0 OK, 4 Yes and No); the result
    // is 1 OK, 6 Yes or 7 No. Tests replace it to answer the boxes and read their texts.
    using MessageBoxFn = std::function<int(const QString &text, int style, const QString &title)>;
    static MessageBoxFn &MessageBoxHook();
    static int ShowMessage(const QString &text, int style, const QString &title = QString());
    // Where exports go; empty means the user's desktop folder. Tests point it at a temporary folder.
    static QString &DesktopOverride();

    // ---- Stored record ----
    void ReadProperties(const PropertyBag &bag, bool userMode = true);
    void WriteProperties(PropertyBag &bag) const;

    // The picture the grid last painted (the persistent drawing surface).
    const QImage &SurfaceImage() const { return Surface; }

signals:
    // Events, in the order hosts number them.
    void Click();
    void DblClick();
    void KeyDown(int &KeyCode, int &Shift);
    void KeyPress(int &KeyAscii);
    void KeyUp(int &KeyCode, int &Shift);
    void MouseDown(int &Button, int &Shift, float &x, float &y);
    void MouseMove(int &Button, int &Shift, float &x, float &y);
    void MouseUp(int &Button, int &Shift, float &x, float &y);
    void CellButtonClick(int Row, int Col);
    void CellImageClick(int Row, int Col);
    void CellHandClick(int Row, int Col, int &Shift);
    void CellClick(int Row, int Col, int &Shift);
    void ColumnClick(int Col);
    void ColumnSizeChanged(int Col, int MoveControl);
    void CustomSort(bool &Ascending, int &Col, QString &Value1, QString &Value2, bool &Swap);
    void ColumnOrderChanged(int ToCol, int FromCol);
    void RowCheckChanged(int Row);
    void RowCountChanged();
    void MouseEnter();
    void MouseLeave();
    void RowColChanged();
    void Scroll();
    void SelectionChanged();
    void SortComplete();
    void ThemeChanged();
    void EditKeyPress(int Col, int &KeyAscii);
    void BeforeEdit(int Row, int Col, bool &Cancel);
    void AfterEdit(int Row, int Col, QString &vNewValue, bool &Cancel);
    void BeforeDelete(int Row, bool &Cancel);
    void AfterDelete();
    void BeforeInsert(int Row, bool &Cancel);
    void AfterInsert(int Row);
    void RequestRowData(int Row);
    // The property-change notice to the container, under the stored name of the setting.
    void PropertyChanged(const QString &name);

    // =====================================================================================
    // Internals. The grid's own source files share these; tests read them.
public:
    // Data model
    std::vector<GridColumn> Columns;
    std::vector<int> ColumnOrder{0};
    std::vector<GridRow> RowRecords{GridRow()};
    std::vector<int> RowOrder{0};
    std::vector<CellFormat> CellFormats{CellFormat()};
    std::vector<TotalsColumn> TotalsColumns;
    mutable std::vector<double> ColumnSums;
    mutable bool SumsDirty = false;
    int LastRow = -1;
    bool CellsChangedFlag = false;
    bool RedrawValue = false;
    bool RedrawEnabled = false;
    bool RepaintPending = false;
    bool ScrollBarsPending = false;

    // Current cell, selection and input marks (the input handlers set most of them)
    int CurRow = -1;
    int CurColPos = -1;
    int MultiSelectValue = 0;
    bool RowLockHit = false;
    bool ColLockHit = false;
    int LastKeyCode = 0;
    int LastShift = 0;
    int MouseRowPos = -1;
    int MouseColPos = -1;
    int HeaderDownCol = -1;
    int MouseDownRow = -1;
    bool MouseIsDown = false;
    int HotHeaderCol = -1;
    int SwapSourceCol = -1;
    int DragSourceCol = -1;
    int ColResizeCol = -1;
    int RowResizeRow = -1;
    int SortColumn1 = -1;
    int SortColumn2 = -1;
    bool EditPendingFlag = false;
    int LastChosenCol = 0;

    // Layout
    LayoutMetrics Metrics;
    int DefaultRowHeight = 0;
    int RowNumberWidth = 0;
    int RowFirstVisibleValue = 0;
    int RowLastVisibleValue = 0;
    int ImageScaleMode = 0;

    // Painting
    QImage Surface;
    bool Painting = false;
    bool TornDown = false;
    int RowImageX = -1;
    int PaintCount = 0; // number of completed paint passes (tests and benchmarks read it)

    // Scrolling
    ScrollInfo Bars[2];
    bool ScrollBarsAttached = false;
    bool RegularScrollBars = false;
    int FlatBarStyle = 0;
    bool HorzBarShown = false;
    bool VertBarShown = false;
    int AutoScrollDirection = 0;

    // Themes
    QString ColorSchemeName = QStringLiteral("Classic");

    // Child controls: the cell editor and the tooltip box (the editing and tooltip code drive them)
    QLineEdit *txtEdit = nullptr;
    QLabel *picToolTip = nullptr;

    // Creation flags
    bool IsEnglishLocale = true;
    bool StoredEnabled = true;
    bool BaseFontBold = false;
    bool BaseFontItalic = false;
    QString BaseFontName;

    // Settings
    bool AllowColumnDragValue = false, AllowColumnHoverValue = true, AllowColumnResizingValue = true,
         AllowColumnSortValue = false, AllowColumnSwapValue = false, AllowDeleteValue = false,
         AllowEditValue = false, AllowInsertValue = false, AllowRowResizingValue = false,
         AllowWordWrapValue = false, AlphaBlendSelectionValue = false, ApplySelectionToImagesValue = false,
         AutoToolTipsValue = true, BackColorEvenRowsEnabledValue = true, CenterRowImageValue = true,
         ColumnHeadersValue = true, ColumnHeaderSmallValue = false, DisplayEllipsisValue = true,
         FocusRectHideValue = false, FocusRowHighlightValue = true,
         FocusRowHighlightKeepTextForecolorValue = false, RowCheckBoxesValue = false,
         ShowRowNumbersValue = false, ShowRowNumbersVaryValue = false, ScrollTrackValue = true,
         TotalsLineShowValue = false;
    uint32_t BackColorValue = 0x80000005, BackColorBkgValue = 0x8000000C, BackColorEditValue = 0x80000018,
             BackColorEvenRowsValue = 0xEDEBE0, BackColorSelValue = 0x8000000D, FocusRectColorValue = 0xFFFF,
             ForeColorValue = 0x80000008, ForeColorEditValue = 0x80000017, ForeColorHdrValue = 0x80000008,
             ForeColorSelValue = 0x8000000E, GridColorValue = 0xC0C0C0, ProgressBarColor = 0x8080FF,
             CustomColorFrom = 0x404080, CustomColorTo = 0xC0E0FF;
    int AppearanceValue = 1, BorderStyleValue = 1, CacheIncrementValue = 10, CaptionAlignmentValue = 5,
        ColumnHeaderLinesValue = 1, FocusRectModeValue = 0, FocusRectStyleValue = 1,
        FocusRowHighlightStyleValue = 0, GridLinesValue = 1, GridLineWidthValue = 1, MaxLineCountValue = 0,
        MinRowHeightValue = 0, MinVerticalOffsetValue = 2, ScaleUnitsValue = 1, ScrollBarsValue = 2,
        ScrollBarStyleValue = 0, FreezeAtColValue = -1, ThemeColorValue = 6, ThemeStyleValue = 2,
        SearchColumnValue = 0, EditMoveValue = 0, EditTriggerValue = 52, ExpandRowImageValue = 0;
    QString CaptionValue;
    QFont FontValue;
    QFont FontHeaderValue;
    QPointer<GridImageList> ImageListRef;

    // ---- Internal operations: data model ----
    bool FixRef(int &row, int &col) const;
    static QString TextOf(const GridRow &r, const GridCell &c)
    {
        return c.SrcLen >= 0 ? r.Source.mid(c.SrcStart, c.SrcLen) : c.Text;
    }
    static QStringView TextViewOf(const GridRow &r, const GridCell &c)
    {
        return c.SrcLen >= 0 ? QStringView(r.Source).mid(c.SrcStart, c.SrcLen) : QStringView(c.Text);
    }
    static void SetTextOf(GridCell &c, const QString &t)
    {
        c.Text = t;
        c.SrcLen = -1;
    }
    // The column sums are worked out again after the texts changed, when they are next read.
    void EnsureSums() const;
    void MarkCellChanged(int row, int col, bool on);
    void RefreshOrDefer();
    void EnablePainting(bool enable);
    int ColumnPosition(int column) const;
    void ApplyCellFormat(int record, int col, int kind, const QVariant &value);
    const CellFormat *FormatOf(const GridCell &cell) const;
    GridRow &RowAt(int pos) { return RowRecords[size_t(RowOrder[size_t(pos)])]; }
    const GridRow &RowAt(int pos) const { return RowRecords[size_t(RowOrder[size_t(pos)])]; }
    void CheckRowPos(int pos) const;  // throws the subscript error outside 0..LastRow
    void CheckColumn(int col) const;  // throws the subscript error outside the columns
    void CheckColPos(int pos) const;
    void Repaint() { PaintGrid(RedrawEnabled, false); }
    void Notice(const char *name) { emit PropertyChanged(QString::fromLatin1(name)); }

    // ---- Units ----
    double TwipsPerUnit(int scaleMode, bool horizontal) const;
    int UnitsToPixelsX(double v) const;   // ScaleUnits -> pixels, rounded half to even
    int UnitsToPixelsY(double v) const;
    double PixelsToUnitsX(double px) const;
    static int RoundEven(double v);

    // ---- Layout ----
    void ComputeLayoutMetrics();
    int ComputeHeaderHeight(const QFont &current);
    int VisibleRowCount() const;
    int RowTop(int RowPosition, int FirstPosition = -1);
    void FitRowHeight(int RowPosition);
    void MeasureColumnWidth(int ColIndex);
    int CaptionTextHeight(const QFont &f) const;
    void HandleResize();
    bool InRefresh = false;
    bool ResizePending = false;
    bool ResizeQueued = false;

    // ---- Painting ----
    void PaintGrid(bool PaintNow, bool HideFocusRect);
    // Draws part of the picture outside a full pass (a setter that redraws only the headers).
    void PaintOnSurface(const std::function<void(QPainter &)> &draw);
    void PaintCell(QPainter &p, int pos, int c, int x, int y, int w, int h, bool highlighted);
    void PlaceCellElement(int Row, int ColPos, int Top, GRect &rect, int Kind) const;
    void DrawCheckBox(QPainter &p, GRect r, bool checked);
    QString FormatCellText(const QString &text, const QString &format) const;
    QString TotalsText(int col) const;
    // The totals text with or without the column's display format (the export writes it without).
    QString TotalsText(int col, bool applyFormat) const;

    // ---- Headers and primitives ----
    void PaintCaptionBar(QPainter &p);
    int PaintColumnHeaders(QPainter &p, bool SingleLine);
    void PaintColumnHeader(QPainter &p, int Position, int State, bool SingleLine, bool Corner);
    static void DrawLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &colour, int width);
    static void FillOrFrameRect(QPainter &p, const GRect &rect, const QColor &colour, bool fill);
    void DrawSortArrow(QPainter &p, int x, int y, int width, int height, int direction);
    GRect DrawTextInRect(QPainter &p, QStringView text, const GRect &rect, int flags) const;
    bool DrawThemePart(QPainter &p, const QString &cls, int part, int state, const GRect &rect);
    void DrawThemedButton(QPainter &p, GRect &rect, int state);
    static void DrawFrameControl(QPainter &p, const GRect &rect, int type, int state);
    QString WrapText(const QString &text, int width, int maxLines, const QFontMetrics &fm) const;
    // Background of a band in the current ThemeStyle: context 0 caption bar, 1 column header, 2 totals line.
    void PaintBand(QPainter &p, GRect rect, int state, int context);

    // ---- Themes and colours ----
    void ApplyThemeColor();
    void SetDefaultThemeColor(int scheme);
    void ApplySystemColorScheme();
    void ReadColorSchemeName();
    bool SystemThemeActive() const;
    void OnThemeChanged();
    static int32_t TranslateColor(uint32_t colour);
    static int32_t ShiftColor(int32_t colour, int amount);
    static int32_t ShiftTranslatedColor(uint32_t colour, int amount);
    static int32_t BlendColors(int32_t a, int32_t b, int alpha);
    static QColor Rgb(int32_t rgb);
    static void GradientFillRect(QPainter &p, const GRect &rect, int32_t from, int32_t to, bool vertical);
    void PaintHeaderOffice(QPainter &p, GRect &rect, int state);
    void PaintHeaderXP(QPainter &p, const GRect &rect, int state, bool BarLook, bool ThemeTinted);
    void PaintHeaderShaded(QPainter &p, const GRect &rect, int state, bool BarLook, bool SystemColours);

    // ---- Scrolling ----
    void AttachScrollBars();
    void DetachScrollBars();
    void InitScrollBars();
    void SetFlatBarStyle(int style);
    int ScrollValue(int bar) const;
    void SetScrollValue(int bar, int v);
    int ScrollMin(int bar) const { return Bars[bar & 1].Min; }
    int ScrollMax(int bar) const { return Bars[bar & 1].Max; }
    void SetScrollMin(int bar, int v);
    void SetScrollMax(int bar, int v);
    bool ScrollBarShown(int bar) const { return bar == 0 ? HorzBarShown : VertBarShown; }
    void SetScrollBarShown(int bar, bool show);
    void UpdateScrollBars();
    int NextVisibleRow(int Step, int Flags);
    int PrevVisibleRow(int Step, int Flags);
    int NextEditableCol(bool ToEnd);
    int PrevEditableCol(bool ToEnd);
    void ColumnEdges(int col, GRect &rect) const;
    // Scrolls while the mouse drags a row selection above (1) or below (2) the grid, until
    // AutoScrollDirection changes.
    void AutoScrollLoop(int direction);
    void SyncScrollBar(int bar);
    void ClampScroll(ScrollInfo &s) const;
    void OnScrollBarMoved(int bar, int value);
    void OnScrollBarAction(int bar, int action);
    bool SyncingBars = false;

    // ---- Current cell and selection ----
    bool SetCurrentCell(int NewRow, int NewColPos, bool EnsureColVisible, bool Commit);
    bool SelectRowRange(bool Select, int &FromRow, int &ToRow);
    bool CanEdit() const { return AllowEditValue && LastRow >= 0; }
    static bool IsCellRef(int Row, int Col) { return Row >= 0 && Col >= 0; }
    bool HasFirstColumnIndent(int ColPos) const { return ColPos == 0 && Metrics.FirstColumnIndent >= 4; }
    static int WordToInteger(int Value) { return Value > 32767 ? Value - 65536 : Value; }
    static void SetFlagBits(int16_t &Flags, int Bits, bool On)
    {
        Flags = int16_t(On ? (Flags | Bits) : (Flags & ~Bits));
    }
    int NearestUnlockedRow(bool up);

    // ---- Keyboard ----
    // The handlers take the codes the host sees: Windows key codes, Shift bits 1 Shift, 2 Ctrl, 4 Alt.
    void HandleKeyDown(int &KeyCode, int Shift);
    void HandleKeyPress(int &KeyAscii);
    void HandleKeyUp(int KeyCode, int Shift);
    int PageUpRow(int A);
    void TypeAheadSearch(int KeyAscii);
    static int KeyCodeOf(const QKeyEvent *e);
    static int ShiftOf(Qt::KeyboardModifiers m);
    static int KeyAsciiOf(const QKeyEvent *e);
    // Milliseconds of a steady clock; tests replace it to step the type-ahead pause.
    std::function<qint64()> TickCount;
    bool TypeAheadBlocked = false;
    QString TypeAheadText;
    qint64 TypeAheadTick = std::numeric_limits<qint64>::min() / 2;

    // ---- Mouse ----
    void HandleMouseDown(int Button, int Shift, float X, float Y);
    void HandleMouseMove(int Button, int Shift, float X, float Y);
    void HandleMouseUp(int Button, int Shift, float X, float Y);
    void HandleClick();
    void HandleDblClick();
    void HandleTextDrop(const QString &Text, float X, float Y);
    void HandleMouseEnter();
    void HandleMouseLeave();
    int ColumnFromX(float X) const;
    int RowFromY(float Y) const;
    bool IsHandCursorShown() const { return MousePointerValue == 99; }
    void SetHandCursor(bool On);
    void SetMousePointer(int v);
    static bool FlagIsSet(int Flags, int Mask) { return (Flags & Mask) != 0; }
    void HeaderSort();
    void RedrawHeaders(bool SingleLine);
    void RedrawHeader(int Position, int State);
    int MousePointerValue = 0;
    int MouseDownX = 0;
    int ColResizeLeft = 0;
    int RowResizeTop = 0;
    bool BorderScanBusy = false;
    bool MouseInside = false;
    bool PendingClick = false;

    // ---- Editing ----
    void BeginCellEdit(int Row, int DisplayCol);
    void PositionEditor();
    bool ToggleCellEdit(bool bAllowMove);
    void CancelCellEdit();
    // The key filter of the editor box: the column's input filter, then EditKeyPress.
    void EditKeyFilter(int &KeyAscii);
    void InsertIntoEditor(int KeyAscii);
    int EditRow = -1;
    int EditCol = -1;
    QWidget *EditControlParent = nullptr;
    int EditCaseMode = 0; // 1 lower case, 2 upper case

    // ---- Sorting ----
    struct SortKeys;
    void SortRange(int lo, int hi, int col, int state, SortKeys &keys);
    void SortBySecondKey(SortKeys &keys);

    // ---- Filtering and searching ----
    static bool MatchesSearch(QStringView cell, QStringView text, int mode);

    // ---- Export ----
    static QString DesktopFolder();
    static bool OpenWithShell(const QString &FilePath);
    QString ExportText(bool vbVisibleColsOnly, bool vbVisibleRowsOnly, bool vbBooleanAsText) const;

    // ---- Tooltips ----
    void BeginCellTip(int RowPos, int ColPos);
    void ShowCellTip(int RowPos, int ColPos);
    void HideToolTip();
    bool ToolTipWaiting = false;
    bool ToolTipCancel = false;
    int ToolTipDelay = 1500;
    QTimer *ToolTipTimer = nullptr;
    QString ToolTipText; // the text the box shows (tests read it)

    // ---- Window events ----
    // A scroll request: bar 0 horizontal, 1 vertical; code as the Windows scroll codes
    // (0 line up, 1 line down, 2 page up, 3 page down, 5 track, 6 top, 7 bottom, 8 end).
    void HookedScroll(int bar, int code, bool wheel, int trackPos = 0);

    // ---- Lifecycle ----
    void Initialize();
    void InitProperties();
    void AttachRunTime();
    void Terminate();

    // ---- Text measuring on the surface ----
    QFont SurfaceFont;  // the font currently selected on the drawing surface
    QFont CellFont(const QString &name, bool bold, bool italic, bool underline) const;
    const QFontMetrics &MetricsFor(const QFont &f) const;
    struct FontSet { QFont fonts[8]; };
    mutable QHash<QString, FontSet> FontCache;
    mutable QFont FontCacheBase;
    mutable std::shared_ptr<QFontMetrics> LastMetrics;
    mutable QFont LastMetricsFont;
    const QRawFont &RawFontFor(const QFont &f) const;
    mutable QHash<QString, std::shared_ptr<QRawFont>> RawFontCache;
    mutable std::shared_ptr<QRawFont> LastRawFont;
    mutable QFont LastRawFontKey;
    mutable QHash<QString, std::shared_ptr<QFontMetrics>> MetricsCache;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool EditorEvent(QEvent *event); // a key or double click in the editor box

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *e) override;
    void changeEvent(QEvent *e) override;
};
