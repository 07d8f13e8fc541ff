// Control-wide settings: each setter stores the value, tells the container under the stored name,
// then lays out, repaints or refreshes as the setting needs.
#include "ZereZive.h"
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

using namespace ZereZiveDefs;

// The name argument is pasted into both the method and the field, so GridColor makes SetGridColor
// and writes GridColorValue. The notice is passed separately because some settings are announced
// under another name, such as FocusRowHighlight as "FullRowSelect".
#define ZZ_SIMPLE(type, name, notice)                                                                        \
    void ZereZive::Set##name(type vNewValue)                                                                 \
    {                                                                                                        \
        name##Value = vNewValue;                                                                             \
        Notice(notice);                                                                                      \
    }
// For settings that need the whole grid refreshed. The value is stored before RefreshOrDefer, so a
// refresh that runs at once already works with the new one.
#define ZZ_REFRESH(type, name, notice)                                                                       \
    void ZereZive::Set##name(type vNewValue)                                                                 \
    {                                                                                                        \
        name##Value = vNewValue;                                                                             \
        Notice(notice);                                                                                      \
        RefreshOrDefer();                                                                                    \
    }
#define ZZ_REPAINT(type, name, notice)                                                                       \
    void ZereZive::Set##name(type vNewValue)                                                                 \
    {                                                                                                        \
        name##Value = vNewValue;                                                                             \
        Notice(notice);                                                                                      \
        Repaint();                                                                                           \
    }

// These setters draw nothing themselves; the new value is picked up by whatever code next reads
// the field. A setting that must show at once belongs in one of the two groups below.
ZZ_SIMPLE(bool, AllowColumnResizing, "AllowColumnResizing")
ZZ_SIMPLE(bool, AllowColumnSort, "ColumnSort")
ZZ_SIMPLE(bool, AllowDelete, "AllowDelete")
ZZ_SIMPLE(bool, AllowInsert, "AllowInsert")
ZZ_SIMPLE(bool, AllowRowResizing, "AllowRowResizing")
ZZ_SIMPLE(bool, AutoToolTips, "AutoToolTips")
ZZ_SIMPLE(uint32_t, BackColorEdit, "BackColorEdit")
ZZ_SIMPLE(uint32_t, BackColorEvenRows, "BackColorEvenRows")
ZZ_SIMPLE(bool, BackColorEvenRowsEnabled, "BackColorEvenRowsEnabled")
ZZ_SIMPLE(bool, CenterRowImage, "CenterRowImage")
ZZ_SIMPLE(uint32_t, FocusRectColor, "FocusRectColor")
ZZ_SIMPLE(uint32_t, ForeColor, "ForeColor")
ZZ_SIMPLE(uint32_t, ForeColorEdit, "ForeColorEdit")
ZZ_SIMPLE(int, ScaleUnits, "ScaleUnits")
ZZ_SIMPLE(int, SearchColumn, "SearchColumn")
ZZ_SIMPLE(int, EditMove, "EditMove")
ZZ_SIMPLE(int, EditTrigger, "EditTrigger")

ZZ_REFRESH(int, CaptionAlignment, "CaptionAlignment")
ZZ_REFRESH(bool, DisplayEllipsis, "DisplayEllipsis")
ZZ_REFRESH(bool, FocusRectHide, "HideSelection")
ZZ_REFRESH(int, FocusRectMode, "FocusRectMode")
ZZ_REFRESH(int, FocusRectStyle, "FocusRectStyle")
ZZ_REFRESH(bool, FocusRowHighlight, "FullRowSelect")
ZZ_REFRESH(uint32_t, BackColorSel, "BackColorSel")
ZZ_REFRESH(uint32_t, ForeColorSel, "ForeColorSel")
ZZ_REFRESH(int, GridLines, "GridLines")
ZZ_REFRESH(int, MaxLineCount, "MaxLineCount")
ZZ_REFRESH(bool, RowCheckBoxes, "CheckBoxes")

ZZ_REPAINT(uint32_t, GridColor, "GridColor")
ZZ_REPAINT(int, GridLineWidth, "GridLineWidth")
#undef ZZ_SIMPLE
#undef ZZ_REFRESH
#undef ZZ_REPAINT

void ZereZive::SetAllowColumnDrag(bool v)
{
    AllowColumnDragValue = v;
    // Dragging and swapping exclude each other: turning one on turns the other off. Turning one
    // off leaves the other alone, so both may be off but these two setters never leave both on.
    if (v)
        AllowColumnSwapValue = false;
    Notice("ColumnDrag");
}

void ZereZive::SetAllowColumnSwap(bool v)
{
    AllowColumnSwapValue = v;
    if (v)
        AllowColumnDragValue = false;
    Notice("ColumnSwap");
}

void ZereZive::SetAllowColumnHover(bool v)
{
    AllowColumnHoverValue = v;
    Notice("HotHeaderTracking");
    // Switching hover off repaints the headers straight away, so that a header drawn in its hover
    // look does not keep it. Switching it on needs no drawing.
    if (!v)
        PaintOnSurface([this](QPainter &p) { PaintColumnHeaders(p, false); });
}

// Draws a part of the picture straight onto the off-screen surface, without a full repaint. The
// caller's function gets a painter that already has the surface font set, and the viewport is then
// asked to show the result.
void ZereZive::PaintOnSurface(const std::function<void(QPainter &)> &draw)
{
    // Nothing is drawn without a surface, after teardown, or while another pass is running. The
    // last test matters because a pixmap can have only one active painter at a time.
    if (Surface.isNull() || Painting || TornDown)
        return;
    // Marked as a pass, so that a resize met on the way waits until the picture is released.
    Painting = true;
    // The painter lives inside the try block, so it has let go of the surface before Painting is
    // cleared, even when draw throws. An exception ends here; if it escaped, Painting would stay
    // true and each later call would return at the first test.
    try {
        QPainter p(&Surface);
        p.setFont(SurfaceFont);
        draw(p);
    } catch (...) {
    }
    Painting = false;
    viewport()->update();
}

void ZereZive::SetAllowEdit(bool v)
{
    AllowEditValue = v;
    Notice("Editable");
    // Turning editing on moves a focus mode of 0 to 2 and leaves other modes alone. Turning
    // editing off again does not bring the 0 back.
    if (v && FocusRectModeValue == 0)
        FocusRectModeValue = 2;
}

void ZereZive::SetAllowWordWrap(bool v)
{
    AllowWordWrapValue = v;
    Repaint();
    Notice("AllowWordWrap");
}

void ZereZive::SetAlphaBlendSelection(bool v)
{
    AlphaBlendSelectionValue = v;
    RefreshOrDefer();
    Notice("AlphaBlendSelection");
}

void ZereZive::SetApplySelectionToImages(bool v)
{
    ApplySelectionToImagesValue = v;
    Notice("ApplySelectionToImages");
    Repaint();
}

void ZereZive::SetAppearance(int udtValue)
{
    AppearanceValue = udtValue;
    if (udtValue < -32768 || udtValue > 32767)
        throw ZereZiveError::overflow();
    // Two different errors are raised: 40000 does not fit 16 bits and is an overflow, while 2 fits
    // but is not one of the allowed values, 0 and 1. SetBorderStyle makes the same distinction.
    if (udtValue != 0 && udtValue != 1)
        throw ZereZiveError::invalidProperty();
    // The look shows only through the border, so without one the frame is left as it is.
    // SetBorderStyle reads AppearanceValue when it turns the border on, which makes the order of
    // the two calls unimportant.
    if (BorderStyleValue == 1)
        setFrameStyle(udtValue == 0 ? (QFrame::Box | QFrame::Plain) : (QFrame::StyledPanel | QFrame::Sunken));
    Notice("Appearance");
}

void ZereZive::SetBackColor(uint32_t v)
{
    BackColorValue = v;
    Notice("BackColor");
    Repaint();
}

void ZereZive::SetBackColorBkg(uint32_t v)
{
    BackColorBkgValue = v;
    Notice("BackColorBkg");
    RefreshOrDefer();
}

void ZereZive::SetBorderStyle(int v)
{
    BorderStyleValue = v;
    if (v < -32768 || v > 32767)
        throw ZereZiveError::overflow();
    if (v != 0 && v != 1)
        throw ZereZiveError::invalidProperty();
    if (v == 0)
        setFrameStyle(QFrame::NoFrame);
    else
        setFrameStyle(AppearanceValue == 0 ? (QFrame::Box | QFrame::Plain) : (QFrame::StyledPanel | QFrame::Sunken));
    Notice("BorderStyle");
}

void ZereZive::SetCacheIncrement(int v)
{
    // A negative increment is replaced by 10; zero is kept as given.
    CacheIncrementValue = v < 0 ? 10 : v;
    Notice("CacheIncrement");
}

void ZereZive::SetCaption(QString v)
{
    CaptionValue = v;
    Notice("Caption");
    // The layout is worked out before the painting below, so that the caption bar is drawn with
    // measurements that belong to the new text.
    ComputeLayoutMetrics();
    PaintOnSurface([this](QPainter &p) {
        const QColor bkg = Rgb(TranslateColor(BackColorBkgValue));
        // A background colour that does not convert to a valid one falls back to white. The fill
        // covers the whole surface, rows included, so the RefreshOrDefer at the end is needed to
        // bring the rest of the grid back.
        p.fillRect(Surface.rect(), bkg.isValid() ? bkg : QColor(Qt::white));
        PaintCaptionBar(p);
    });
    RefreshOrDefer();
}

void ZereZive::SetColumnHeaderLines(int v)
{
    if (v < 1) {
        ColumnHeaderLinesValue = 1;
    } else {
        // The count is held between 1 and 32767: 0 becomes 1 and 40000 becomes 32767.
        ColumnHeaderLinesValue = std::min(v, 32767);
        Notice("ColumnHeaderLines");
    }
    ComputeLayoutMetrics();
    RefreshOrDefer();
}

void ZereZive::SetColumnHeaders(bool v)
{
    ColumnHeadersValue = v;
    Notice("ShowColumnHeaders");
    ComputeLayoutMetrics();
    RefreshOrDefer();
}

void ZereZive::SetColumnHeaderSmall(bool v) { ColumnHeaderSmallValue = v; }

void ZereZive::SetEnabled(bool v)
{
    setEnabled(v);
    Notice("Enabled");
}

void ZereZive::SetFocusRowHighlightKeepTextForecolor(bool v)
{
    FocusRowHighlightKeepTextForecolorValue = v;
    Notice("FocusRowHighlightKeepTextForecolor");
    // The theme colours are applied again before the refresh, so that the refresh draws with
    // colours that match the new setting.
    ApplyThemeColor();
    RefreshOrDefer();
}

void ZereZive::SetFocusRowHighlightStyle(int v)
{
    FocusRowHighlightStyleValue = v;
    Notice("FocusRowHighlightStyle");
    ApplyThemeColor();
    RefreshOrDefer();
}

void ZereZive::SetFont(const QFont &v)
{
    FontValue = v;
    QWidget::setFont(v);
    // The font is kept for three users: FontValue for the settings and cells without a format, the
    // widget's own font, and SurfaceFont for PaintOnSurface. FontCache is emptied so that no entry
    // made under the old font is used again.
    SurfaceFont = v;
    FontCache.clear();
    Notice("Font");
    ComputeLayoutMetrics();
    if (txtEdit) {
        QFont ef = txtEdit->font();
        // The edit box takes over only the size and keeps its own family and style. A font whose
        // size was given in pixels reports a point size of -1, and in that case the edit box keeps
        // its present size.
        ef.setPointSizeF(v.pointSizeF() > 0 ? v.pointSizeF() : ef.pointSizeF());
        txtEdit->setFont(ef);
    }
    Repaint();
}

void ZereZive::SetFontHeader(const QFont &v)
{
    FontHeaderValue = v;
    Notice("FontHeader");
    ComputeLayoutMetrics();
    Repaint();
}

void ZereZive::SetForeColorHdr(uint32_t v)
{
    ForeColorHdrValue = v;
    Notice("ForeColorHdr");
    // The header colour touches only the caption bar and the column headers, so just these are
    // drawn again and the rows are left as they are.
    PaintOnSurface([this](QPainter &p) {
        PaintCaptionBar(p);
        PaintColumnHeaders(p, false);
    });
}

void ZereZive::SetImageList(GridImageList *v)
{
    ImageListRef = v;
    if (v) {
        const QWidget *form = window();
        const QVariant mode = form ? form->property("ScaleMode") : QVariant();
        bool ok = false;
        const int m = mode.toInt(&ok);
        // The scale mode is taken from the ScaleMode property of the top-level window. If that
        // property is missing, is not a number or does not fit 16 bits, the present mode stays. A
        // mode of 0 then becomes 1, so 0 is never left in place once a list is set.
        if (mode.isValid() && ok && m >= -32768 && m <= 32767)
            ImageScaleMode = m;
        if (ImageScaleMode == 0)
            ImageScaleMode = 1;
    }
    RefreshOrDefer();
}

void ZereZive::SetMinRowHeight(int v)
{
    MinRowHeightValue = v;
    // Zero drops the default height worked out under the old minimum. This has to come before
    // ComputeLayoutMetrics, which would otherwise find the old height still in place.
    DefaultRowHeight = 0;
    Notice("MinRowHeight");
    ComputeLayoutMetrics();
    RefreshOrDefer();
}

void ZereZive::SetMinVerticalOffset(int v)
{
    MinVerticalOffsetValue = v;
    DefaultRowHeight = 0;
    Notice("MinVerticalOffset");
    ComputeLayoutMetrics();
    RefreshOrDefer();
}

void ZereZive::SetShowRowNumbers(bool v)
{
    // While an edit is pending the call is ignored altogether: the value is neither stored nor
    // announced, so the caller has to set it again afterwards.
    if (EditPendingFlag)
        return;
    ShowRowNumbersValue = v;
    Notice("ShowRowNumbers");
    Repaint();
}

void ZereZive::SetShowRowNumbersVary(bool v)
{
    if (EditPendingFlag)
        return;
    ShowRowNumbersVaryValue = v;
    Notice("ShowRowNumbersVary");
    Repaint();
}

void ZereZive::SetScrollBars(int v)
{
    ScrollBarsValue = v;
    Notice("ScrollBars");
}

void ZereZive::SetScrollBarStyle(int v)
{
    ScrollBarStyleValue = v;
    Notice("ScrollBarStyle");
    // Both bars are hidden before InitScrollBars sets them up again, and then only those that
    // ScrollBarsValue asks for are shown: 0 gives bar 0, 1 gives bar 1 and any other value gives
    // both.
    SetScrollBarShown(0, false);
    SetScrollBarShown(1, false);
    InitScrollBars();
    if (ScrollBarsValue == 0) {
        SetScrollBarShown(0, true);
    } else if (ScrollBarsValue == 1) {
        SetScrollBarShown(1, true);
    } else {
        SetScrollBarShown(0, true);
        SetScrollBarShown(1, true);
    }
}

void ZereZive::SetScrollTrack(bool v)
{
    ScrollTrackValue = v;
    Notice("ScrollTrack");
}

void ZereZive::SetFreezeAtCol(int v)
{
    FreezeAtColValue = v;
    Notice("FreezeAtCol");
    // Column v is the last frozen one, so scrolling may start no earlier than v + 1. With v = 2, a
    // scroll position of 1 moves to 3, while 5 stays. With v = -1 the limit is 0.
    if (ScrollValue(0) < v + 1)
        SetScrollValue(0, v + 1);
}

void ZereZive::changeEvent(QEvent *e)
{
    // The base class gets each event first. SetFont and SetEnabled also cause change events that
    // arrive here; they need nothing beyond this call, as only a theme change is handled below.
    QAbstractScrollArea::changeEvent(e);
    // The desktop reports a change of its look: the scheme is applied again.
    if (e->type() == QEvent::ThemeChange && !TornDown)
        OnThemeChanged();
}
