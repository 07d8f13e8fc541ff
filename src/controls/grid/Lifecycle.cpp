// Life of a grid: creation, first-time defaults, the stored record (reading and writing it) and
// tear-down.
#include "ZereZive.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

using namespace ZereZiveDefs;

// Builds a grid in one of two ways, saves its settings and releases what it holds. Both
// constructors run Initialize first, because later steps need the child widgets and the column
// order it makes. A grid made in code then takes fixed defaults and goes through AttachRunTime,
// while a stored one goes through ReadProperties, which ends with the same layout and scroll-bar
// steps. WriteProperties uses the same keys as ReadProperties, so a setting added to one belongs
// in the other. Terminate runs from the destructor and marks the grid as torn down before it
// empties the shared row and column containers.
ZereZive::ZereZive(QWidget *parent) : QAbstractScrollArea(parent)
{
    Initialize();
    InitProperties();
    // A grid made from code at run time is laid out and takes its scroll bars as a loaded one does.
    AttachRunTime();
}

ZereZive::ZereZive(const PropertyBag &stored, QWidget *parent) : QAbstractScrollArea(parent)
{
    Initialize();
    ReadProperties(stored, true);
}

ZereZive::~ZereZive() { Terminate(); }

void ZereZive::Initialize()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before a paint event, so the grid's own painting has to
    // cover the whole exposed area; pixels it skips keep their old content.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // One scroll-bar look on every desktop, so the room left for the columns is the same everywhere.
    static QStyle *const barStyle = QStyleFactory::create(QStringLiteral("Fusion"));
    // The factory returns null when the style is not available, and the bars then keep the
    // desktop's look. QWidget::setStyle takes no ownership, which is why one static style object
    // can serve the bars of each grid for the life of the process.
    if (barStyle) {
        horizontalScrollBar()->setStyle(barStyle);
        verticalScrollBar()->setStyle(barStyle);
    }

    // languageToString gives the language's English name whatever the user's language is, so
    // comparing with "English" works on any desktop.
    IsEnglishLocale = QLocale::languageToString(QLocale().language()) == QLatin1String("English");

    // The editor is a child of the viewport, so it is placed in the same coordinates as the cells
    // and is deleted by Qt along with the viewport.
    txtEdit = new QLineEdit(viewport());
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->setFrame(false);
    txtEdit->hide();
    txtEdit->installEventFilter(this);
    viewport()->setAcceptDrops(true);
    // Without tracking, Qt sends moves only while a button is held, and the hover, tool tip and
    // resize-border parts of HandleMouseMove would never run.
    viewport()->setMouseTracking(true);

    // The ToolTip window flag makes the label a window of its own that can reach beyond the grid's
    // edges, while the parent still owns it.
    picToolTip = new QLabel(this, Qt::ToolTip);
    picToolTip->setObjectName(QStringLiteral("picToolTip"));
    picToolTip->setFrameStyle(QFrame::Box | QFrame::Plain);
    picToolTip->setAutoFillBackground(true);
    QPalette pal = picToolTip->palette();
    // setColor without a colour group sets the role for the active, inactive and disabled groups
    // alike, so these colours also hold once the label is disabled below.
    pal.setColor(QPalette::Window, Rgb(TranslateColor(0x80000018)));
    pal.setColor(QPalette::WindowText, Qt::black);
    picToolTip->setPalette(pal);
    picToolTip->setEnabled(false);
    picToolTip->hide();

    // ColumnOrder maps a display position to a column number. It starts with one entry, position 0
    // showing column 0.
    ColumnOrder.assign(1, 0);
}

// Sets the defaults of a grid made in code. They are not the same as those ReadProperties uses for
// a missing key: AllowColumnResizing starts true here but reads as false when absent, and
// ShowRowNumbersVary is the other way round. Check both lists before changing a default.
void ZereZive::InitProperties()
{
    FontValue = QWidget::font();
    FontHeaderValue = QWidget::font();
    SurfaceFont = FontValue;

    AllowColumnDragValue = false;
    AllowColumnHoverValue = true;
    AllowColumnResizingValue = true;
    AllowColumnSortValue = false;
    AllowColumnSwapValue = false;
    AllowDeleteValue = false;
    AllowEditValue = false;
    AllowInsertValue = false;
    AllowRowResizingValue = false;
    AllowWordWrapValue = false;
    AlphaBlendSelectionValue = false;
    ApplySelectionToImagesValue = false;
    AutoToolTipsValue = true;
    BackColorValue = 0x80000005;
    BackColorBkgValue = 0x8000000C;
    BackColorEditValue = 0x80000018;
    BackColorEvenRowsValue = 0xEDEBE0;
    BackColorEvenRowsEnabledValue = true;
    BackColorSelValue = 0x8000000D;
    BorderStyleValue = 1;
    CacheIncrementValue = 10;
    CaptionValue.clear();
    CaptionAlignmentValue = 5;
    CenterRowImageValue = true;
    ColumnHeaderLinesValue = 1;
    ColumnHeadersValue = true;
    ColumnHeaderSmallValue = false;
    DisplayEllipsisValue = true;
    FocusRectColorValue = 0xFFFF;
    FocusRectHideValue = false;
    FocusRectModeValue = 0;
    FocusRectStyleValue = 1;
    FocusRowHighlightValue = true;
    FocusRowHighlightKeepTextForecolorValue = false;
    FocusRowHighlightStyleValue = 0;
    ForeColorValue = 0x80000008;
    ForeColorEditValue = 0x80000017;
    ForeColorHdrValue = 0x80000008;
    ForeColorSelValue = 0x8000000E;
    GridColorValue = 0xC0C0C0;
    GridLinesValue = 1;
    GridLineWidthValue = 1;
    MaxLineCountValue = 0;
    MinRowHeightValue = 0;
    MinVerticalOffsetValue = 2;
    RowCheckBoxesValue = false;
    ScaleUnitsValue = 1;
    ShowRowNumbersValue = false;
    ShowRowNumbersVaryValue = false;
    ProgressBarColor = 0x8080FF;
    ThemeStyleValue = 2;
    ScrollBarsValue = 2;
    // A set of bits. 52 is 32 + 16 + 4: bit 16 is set, so a double click opens the editor, and bit
    // 8 is clear, so a single click does not (see HandleClick and HandleDblClick).
    EditTriggerValue = 52;
    MultiSelectValue = 0;
    ScrollTrackValue = true;
    // Positions up to this one stay in view when the grid scrolls sideways. With -1 nothing is
    // frozen; with 0 the first position stays.
    FreezeAtColValue = -1;
    SearchColumnValue = 0;
    RedrawEnabled = RedrawValue = false;
    StoredEnabled = true;
    DefaultRowHeight = 0;

    CustomColorFrom = uint32_t(TranslateColor(0x404080));
    CustomColorTo = uint32_t(TranslateColor(0xC0E0FF));
    ThemeColorValue = 6;
    // Called once the theme number, the style and the two custom colours have their values;
    // ReadProperties keeps the same order.
    ApplyThemeColor();
    SetBorderStyle(BorderStyleValue);
}

// Finishes a grid that has no stored record. The steps match the end of ReadProperties, so a
// change to one sequence usually has to be made in the other as well.
void ZereZive::AttachRunTime()
{
    BaseFontBold = FontValue.bold();
    BaseFontItalic = FontValue.italic();
    BaseFontName = FontValue.family();
    Clear();
    ComputeLayoutMetrics();
    AttachScrollBars();
    SetFlatBarStyle(1);
    // In the scroll calls index 0 is the horizontal bar, counted in column positions, and 1 the
    // vertical bar, counted in rows.
    SetSBLargeChange(0, 5);
    SetSBLargeChange(1, 5);
    SetScrollMin(1, 0);
    SetScrollMin(0, 0);
    viewport()->setCursor(Qt::ArrowCursor);
}

// Loads the settings from a record, with a default for each missing key, then rebuilds what
// depends on them: fonts, theme, border, contents and metrics. With userMode false the grid is
// laid out but gets no scroll bars.
void ZereZive::ReadProperties(const PropertyBag &bag, bool userMode)
{
    auto b = [&](const char *k, bool d) { return bag.read(QString::fromLatin1(k), d).toBool(); };
    auto l = [&](const char *k, long long d) { return int(bag.read(QString::fromLatin1(k), d).toLongLong()); };
    // Colours are read as 64-bit numbers and cut to 32 bits, so a value above the int range
    // survives. 0x80000005 gives the same colour whether it is stored as 2147483653 or as
    // -2147483643.
    auto c = [&](const char *k, uint32_t d) { return uint32_t(bag.read(QString::fromLatin1(k), d).toLongLong()); };
    // Taken before QWidget::setFont below, which changes what QWidget::font() returns.
    const QFont ambient = QWidget::font();

    ApplySelectionToImagesValue = b("ApplySelectionToImages", false);
    BackColorValue = c("BackColor", 0x80000005);
    BackColorBkgValue = c("BackColorBkg", 0x8000000C);
    BackColorEditValue = c("BackColorEdit", 0x80000018);
    BackColorSelValue = c("BackColorSel", 0x8000000D);
    ForeColorValue = c("ForeColor", 0x80000008);
    ForeColorEditValue = c("ForeColorEdit", 0x80000017);
    ForeColorHdrValue = c("ForeColorHdr", 0x80000008);
    ForeColorSelValue = c("ForeColorSel", 0x8000000E);
    ColumnHeadersValue = b("ShowColumnHeaders", true);
    CenterRowImageValue = b("CenterRowImage", true);
    ScrollBarsValue = l("ScrollBars", 2);
    MinVerticalOffsetValue = l("MinVerticalOffset", 2);
    BackColorEvenRowsValue = c("BackColorEvenRows", 0xEDEBE0);
    BackColorEvenRowsEnabledValue = b("BackColorEvenRowsEnabled", true);
    GridColorValue = c("GridColor", 0xC0C0C0);
    ProgressBarColor = c("ProgressBarColor", 0x8080FF);
    AlphaBlendSelectionValue = b("AlphaBlendSelection", false);
    BorderStyleValue = l("BorderStyle", 1);
    DisplayEllipsisValue = b("DisplayEllipsis", true);
    FocusRectColorValue = c("FocusRectColor", 0xFFFF);
    FocusRectModeValue = l("FocusRectMode", 0);
    FocusRectStyleValue = l("FocusRectStyle", 1);
    // A negative stored number counts as its positive twin: -1 reads as 1. MultiSelect is treated
    // the same way.
    GridLinesValue = std::abs(l("GridLines", 1));
    GridLineWidthValue = l("GridLineWidth", 1);
    ThemeColorValue = l("ThemeColor", 6);
    ThemeStyleValue = l("ThemeStyle", 2);
    ColumnHeaderSmallValue = b("ColumnHeaderSmall", false);
    CustomColorFrom = c("CustomColorFrom", uint32_t(TranslateColor(0x404080)));
    CustomColorTo = c("CustomColorTo", uint32_t(TranslateColor(0xC0E0FF)));
    // Stored values pass the same checks as the setters'.
    ColumnHeaderLinesValue = std::clamp(l("ColumnHeaderLines", 1), 1, 32767);
    CaptionValue = bag.read(QStringLiteral("Caption"), QString()).toString();
    CaptionAlignmentValue = l("CaptionAlignment", 5);
    AppearanceValue = l("Appearance", 1);
    ScrollBarStyleValue = l("ScrollBarStyle", 0);
    TotalsLineShowValue = b("TotalsLineShow", false);
    FocusRowHighlightKeepTextForecolorValue = b("FocusRowHighlightKeepTextForecolor", false);
    ShowRowNumbersValue = b("ShowRowNumbers", false);
    ShowRowNumbersVaryValue = b("ShowRowNumbersVary", true);
    AllowColumnResizingValue = b("AllowColumnResizing", false);
    AllowRowResizingValue = b("AllowRowResizing", false);
    AllowWordWrapValue = b("AllowWordWrap", false);
    RowCheckBoxesValue = b("Checkboxes", false);
    AllowColumnDragValue = b("ColumnDrag", false);
    AllowColumnSwapValue = b("ColumnSwap", false);
    AllowColumnSortValue = b("ColumnSort", false);
    AllowEditValue = b("Editable", false);
    AllowDeleteValue = b("AllowDelete", false);
    AllowInsertValue = b("AllowInsert", false);
    EditTriggerValue = l("EditTrigger", 52);
    EditMoveValue = l("EditMove", 0);
    FocusRowHighlightValue = b("FullRowSelect", true);
    FocusRowHighlightStyleValue = l("FocusRowHighlightStyle", 0);
    FocusRectHideValue = b("HideSelection", false);
    AllowColumnHoverValue = b("HotHeaderTracking", true);
    MultiSelectValue = std::abs(l("MultiSelect", 0));
    ScrollTrackValue = b("ScrollTrack", true);
    AutoToolTipsValue = b("AutoToolTips", true);
    setEnabled(b("Enabled", true));
    FreezeAtColValue = l("FreezeAtCol", -1);
    const int cache = l("CacheIncrement", 10);
    // Negative increments fall back to 10, while 0 is kept as stored.
    CacheIncrementValue = cache < 0 ? 10 : cache;
    StoredEnabled = b("Enabled", true);
    MaxLineCountValue = l("MaxLineCount", 0);
    ScaleUnitsValue = l("ScaleUnits", 1);
    SearchColumnValue = l("SearchColumn", 0);
    MinRowHeightValue = l("MinRowHeight", 0);
    const QVariant f = bag.read(QStringLiteral("Font"), ambient);
    FontValue = f.canConvert<QFont>() ? f.value<QFont>() : ambient;
    QWidget::setFont(FontValue);
    // A record without a header font uses the body font, so FontValue must be settled first.
    const QVariant fh = bag.read(QStringLiteral("FontHeader"), FontValue);
    FontHeaderValue = fh.canConvert<QFont>() ? fh.value<QFont>() : FontValue;
    SurfaceFont = FontValue;
    // Cached fonts may have been made from the font just replaced.
    FontCache.clear();

    ApplyThemeColor();
    // If SetBorderStyle throws, SetAppearance is skipped too, and loading goes on with the base
    // font below.
    try {
        SetBorderStyle(BorderStyleValue);
        SetAppearance(AppearanceValue);
    } catch (const ZereZiveError &) {
        // A stored border or appearance the surface refuses leaves the surface as it was.
    }
    BaseFontBold = FontValue.bold();
    BaseFontItalic = FontValue.italic();
    BaseFontName = FontValue.family();
    Clear();
    ComputeLayoutMetrics();
    if (userMode) {
        AttachScrollBars();
        SetFlatBarStyle(1);
        SetSBLargeChange(0, 5);
        SetSBLargeChange(1, 5);
        SetScrollMin(1, 0);
        SetScrollMin(0, 0);
    }
}

// Writes the settings under the keys ReadProperties looks up. w passes the default along with the
// value, and a passes the value alone, for the five switches that are written whatever they hold.
void ZereZive::WriteProperties(PropertyBag &bag) const
{
    // The grid's own font will not do as the default here: after ReadProperties it equals
    // FontValue, so a chosen font would look like the default.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    auto w = [&](const char *k, const QVariant &v, const QVariant &d) { bag.write(QString::fromLatin1(k), v, d); };
    auto a = [&](const char *k, const QVariant &v) { bag.writeAlways(QString::fromLatin1(k), v); };
    // Widened to 64 bits so that a colour such as 0x80000005 stays a positive number.
    auto col = [](uint32_t v) { return QVariant::fromValue<qlonglong>(qlonglong(v)); };

    w("Font", FontValue, ambient);
    w("FontHeader", FontHeaderValue, ambient);
    w("ApplySelectionToImages", ApplySelectionToImagesValue, false);
    w("BackColor", col(BackColorValue), col(0x80000005));
    w("BackColorBkg", col(BackColorBkgValue), col(0x8000000C));
    w("BackColorEdit", col(BackColorEditValue), col(0x80000018));
    w("BackColorSel", col(BackColorSelValue), col(0x8000000D));
    w("ForeColor", col(ForeColorValue), col(0x80000008));
    w("ForeColorEdit", col(ForeColorEditValue), col(0x80000017));
    w("ForeColorHdr", col(ForeColorHdrValue), col(0x80000008));
    w("ForeColorSel", col(ForeColorSelValue), col(0x8000000E));
    w("BackColorEvenRows", col(BackColorEvenRowsValue), col(0xEDEBE0));
    w("BackColorEvenRowsEnabled", BackColorEvenRowsEnabledValue, true);
    w("CustomColorFrom", col(CustomColorFrom), col(0x404080));
    w("CustomColorTo", col(CustomColorTo), col(0xC0E0FF));
    w("GridColor", col(GridColorValue), col(0xC0C0C0));
    w("ProgressBarColor", col(ProgressBarColor), col(0x8080FF));
    w("AlphaBlendSelection", AlphaBlendSelectionValue, false);
    w("BorderStyle", BorderStyleValue, 1);
    w("DisplayEllipsis", DisplayEllipsisValue, true);
    w("FocusRectMode", FocusRectModeValue, 0);
    w("FocusRectColor", col(FocusRectColorValue), col(0xFFFF));
    w("FocusRectStyle", FocusRectStyleValue, 1);
    w("GridLines", GridLinesValue, 1);
    w("GridLineWidth", GridLineWidthValue, 1);
    w("ThemeColor", ThemeColorValue, 6);
    w("ThemeStyle", ThemeStyleValue, 2);
    w("ShowColumnHeaders", ColumnHeadersValue, true);
    w("CenterRowImage", CenterRowImageValue, true);
    w("ScrollBars", ScrollBarsValue, 2);
    w("MinVerticalOffset", MinVerticalOffsetValue, 2);
    w("ColumnHeaderLines", ColumnHeaderLinesValue, 1);
    w("Caption", CaptionValue, QString());
    w("CaptionAlignment", CaptionAlignmentValue, 5);
    w("Appearance", AppearanceValue, 1);
    a("ColumnHeaderSmall", ColumnHeaderSmallValue);
    w("ScrollBarStyle", ScrollBarStyleValue, 0);
    a("TotalsLineShow", TotalsLineShowValue);
    a("FocusRowHighlightKeepTextForecolor", FocusRowHighlightKeepTextForecolorValue);
    a("ShowRowNumbers", ShowRowNumbersValue);
    a("ShowRowNumbersVary", ShowRowNumbersVaryValue);
    // InitProperties starts this as true, so an untouched grid made in code differs from the
    // default given here and its value reads back as true.
    w("AllowColumnResizing", AllowColumnResizingValue, false);
    w("AllowRowResizing", AllowRowResizingValue, false);
    w("AllowWordWrap", AllowWordWrapValue, false);
    w("Checkboxes", RowCheckBoxesValue, false);
    w("ColumnSwap", AllowColumnSwapValue, false);
    w("ColumnDrag", AllowColumnDragValue, false);
    w("ColumnSort", AllowColumnSortValue, false);
    w("Editable", AllowEditValue, false);
    w("AllowDelete", AllowDeleteValue, false);
    w("AllowInsert", AllowInsertValue, false);
    w("EditTrigger", EditTriggerValue, 52);
    w("EditMove", EditMoveValue, 0);
    w("FullRowSelect", FocusRowHighlightValue, true);
    w("FocusRowHighlightStyle", FocusRowHighlightStyleValue, 0);
    w("HideSelection", FocusRectHideValue, false);
    w("HotHeaderTracking", AllowColumnHoverValue, true);
    w("MultiSelect", MultiSelectValue, 0);
    w("ScrollTrack", ScrollTrackValue, true);
    w("AutoToolTips", AutoToolTipsValue, true);
    // In Qt isEnabled() is also false while a parent widget is disabled, which says nothing about
    // the grid's own setting.
    w("Enabled", isEnabled(), true);
    w("FreezeAtCol", FreezeAtColValue, -1);
    w("CacheIncrement", CacheIncrementValue, 10);
    // The key "Enabled" is written a second time with the stored copy; the later write wins.
    w("Enabled", StoredEnabled, true);
    w("MaxLineCount", MaxLineCountValue, 0);
    w("MinRowHeight", MinRowHeightValue, 0);
    w("ScaleUnits", ScaleUnitsValue, 1);
    w("SearchColumn", SearchColumnValue, 0);
}

// Releases the grid's contents once; a second call returns at the TornDown test. The flags are set
// before anything is freed, so code reached from the steps below can tell that the grid is going
// away.
void ZereZive::Terminate()
{
    if (TornDown)
        return;
    Painting = true;
    TornDown = true;
    RedrawEnabled = false;
    RedrawValue = false;
    DetachScrollBars();
    Columns.clear();
    RowRecords.clear();
    ColumnOrder.clear();
    RowOrder.clear();
    CellFormats.clear();
    // -1 means no rows. RowFromY and the mouse handlers test it before they touch a row record, so
    // it must go along with the emptied containers.
    LastRow = -1;
    delete picToolTip;
    picToolTip = nullptr;
    // The editor itself lives until Qt deletes the viewport, which happens after this class's part
    // of the object is gone. Its late events must not be sent to the grid's event filter.
    if (txtEdit)
        txtEdit->removeEventFilter(this);
    if (ToolTipTimer)
        ToolTipTimer->stop();
}
