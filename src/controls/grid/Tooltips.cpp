// The tooltip box: when the mouse rests on a cell whose text does not fit, the whole text is shown
// in a small box laid over the cell, in the cell's font, after a wait that input does not block.
#include "ZereZive.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

using namespace ZereZiveDefs;

// Hides the box only. A wait that is already running goes on and can show it again unless
// ToolTipCancel is set.
void ZereZive::HideToolTip()
{
    if (picToolTip)
        picToolTip->hide();
}

void ZereZive::BeginCellTip(int RowPos, int ColPos)
{
    // One wait at a time: calls made during a wait are dropped and don't restart it.
    if (!AutoToolTipsValue || ToolTipWaiting)
        return;
    if (RowPos < 0 || ColPos < 0 || RowPos > LastRow || ColPos >= Cols() || EditPendingFlag)
        return;
    // ColPos is a position on screen; Columns and Cells are indexed by the column's own number,
    // which ColumnOrder supplies.
    const int col = ColumnOrder[size_t(ColPos)];
    if (Columns[size_t(col)].DataType == TypeCheckBox)
        return;
    const GridRow &row = RowAt(RowPos);
    if (TextViewOf(row, row.Cells[size_t(col)]).isEmpty())
        return;
    // Only the timer's handler clears this flag, so every early return has to stay above this
    // line; otherwise no later tip could begin.
    ToolTipWaiting = true;
    ToolTipCancel = false;
    // Created and connected once, so each timeout runs the handler once. The grid is its parent
    // and deletes it.
    if (!ToolTipTimer) {
        ToolTipTimer = new QTimer(this);
        ToolTipTimer->setSingleShot(true);
        connect(ToolTipTimer, &QTimer::timeout, this, [this] {
            ToolTipWaiting = false;
            if (!ToolTipCancel && !TornDown)
                ShowCellTip(MouseRowPos, MouseColPos);
            ToolTipCancel = false;
        });
    }
    // The wait runs in the event loop: moves, clicks and scrolling go on meanwhile, and the cell
    // under the mouse when it ends is the one measured.
    ToolTipTimer->start(std::max(0, ToolTipDelay));
}

void ZereZive::ShowCellTip(int RowPos, int ColPos)
{
    // -1 leaves a visible box alone, whereas the other invalid positions are rejected only after
    // the box has been hidden.
    if (RowPos == -1 || !picToolTip)
        return;
    picToolTip->hide();
    ToolTipText.clear();
    if (EditPendingFlag || RowPos < 0 || ColPos < 0 || RowPos > LastRow || ColPos >= Cols())
        return;
    const int col = ColumnOrder[size_t(ColPos)];
    const GridColumn &column = Columns[size_t(col)];
    const GridRow &row = RowAt(RowPos);
    const GridCell &cell = row.Cells[size_t(col)];
    QString text = TextOf(row, cell);
    if (text.isEmpty() || column.DataType == TypeCheckBox)
        return;
    const CellFormat *fmt = FormatOf(cell);
    const QFont font = CellFont(fmt ? fmt->FontName : FontValue.family(), cell.Flags & FlagBold,
                                cell.Flags & FlagItalic, false);
    const QFontMetrics &fm = MetricsFor(font);
    // Formatting comes before the measuring, because the formatted text can be wider or narrower
    // than the stored one.
    if (!column.Format.isEmpty())
        text = FormatCellText(text, column.Format);

    // A rough side margin from the font: if the eight letters are 70 pixels wide, pad is 5.
    int pad = RoundEven(fm.horizontalAdvance(QStringLiteral("ABCDWXYZ")) / 14.0);
    const int vpad = 2 * MinVerticalOffsetValue + 2;
    const int h = row.Height;
    const int w = column.PixelWidth;
    int avail = w;
    if (col == 0 && Metrics.FirstColumnIndent >= 4)
        avail -= Metrics.FirstColumnIndent;
    // Taken before margin and image are subtracted, so the text area is at least as wide as the
    // cell's own.
    int textW = std::max(fm.horizontalAdvance(text), avail);
    avail -= pad;
    if (fmt && fmt->Image != 0)
        avail -= Metrics.ImageWidth;

    const QString shown = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bool cut;
    if ((cell.Flags & FlagWordWrap) && AllowWordWrapValue) {
        if (h > Metrics.TextLineHeight + vpad && ExpandRowImageValue > 0)
            avail -= pad + Metrics.ImageWidth;
        avail -= 2;
        // QRect's bottom() and right() name the last pixel inside, hence the + 1 in the test
        // below.
        const QRect m = fm.boundingRect(QRect(0, 0, w, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
        cut = m.bottom() + 1 + vpad > h || m.right() + 1 + pad > avail;
    } else {
        // With a plain cell 100 wide and pad 5, avail is 95 and text wider than 90 counts as cut:
        // the margin is counted on both sides.
        cut = fm.horizontalAdvance(shown) + pad > avail;
    }
    if (!cut)
        return;

    pad *= 2;
    QRect r = fm.boundingRect(QRect(0, 0, textW, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
    GRect edges;
    ColumnEdges(ColPos, edges);
    const int x0 = edges.left;
    const int y0 = RowTop(RowPos);
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen the edge is placed so that the text always fits and is not wrapped again.
    const int screenRight = screen ? screen->geometry().right() + 1 : origin.x() + x0 + textW + pad;
    bool rewrapped = false;
    const int room = screenRight - (origin.x() + x0);
    if (room < textW) {
        // With 120 pixels of room, a text of 160 and the doubled pad of 10, the text wraps at 110.
        // The minimum of 1 covers cells that start at or beyond the edge.
        textW = std::max(1, room - pad);
        r = fm.boundingRect(QRect(0, 0, textW, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
        rewrapped = true;
    }
    const int boxW = r.width() + pad + 3;
    const int boxH = r.height() < h ? h : r.height() + vpad;

    picToolTip->setFont(font);
    picToolTip->setWordWrap(rewrapped || text.contains(QLatin1Char('\r')));
    const int a = cell.Alignment;
    Qt::Alignment align = Qt::AlignVCenter;
    // The low two bits choose the side for a single line: 1 centres, 2 aligns right, 0 and 3 align
    // left. Text of several lines starts at the top left.
    if (!(rewrapped || text.contains(QLatin1Char('\r'))))
        align = ((a & 3) == 1 ? Qt::AlignHCenter : (a & 3) == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    else
        align = Qt::AlignLeft | Qt::AlignTop;
    picToolTip->setAlignment(align);
    picToolTip->setContentsMargins(ColPos == 0 ? 4 : 1, 0, 2, 0);
    picToolTip->setText(shown);
    picToolTip->setGeometry(origin.x() + x0, origin.y() + y0, boxW, boxH);
    // Keeps the formatted text with its original line breaks, and is set only when the box is
    // really shown.
    ToolTipText = text;
    picToolTip->show();
    picToolTip->raise();
}
