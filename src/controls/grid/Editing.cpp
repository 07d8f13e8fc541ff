// Editing a cell in place: the grid's own text box, or a control of the host bound to the column.
// An edit opens only through BeginCellEdit, ends by a commit (UpdateCell) or a cancel (Escape).
#include "ZereZive.h"
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

using namespace ZereZiveDefs;

namespace {
// Keeps pasted text to the characters the column's filter lets through (typed characters pass the
// grid's key filter before they reach the box; the full stop always passes, as it does there).
class FilterValidator : public QValidator {
public:
    FilterValidator(const QString &filter, QObject *parent) : QValidator(parent), m_filter(filter) {}
    State validate(QString &input, int &) const override
    {
        for (const QChar c : input)
            if (c != QLatin1Char('.') && !m_filter.contains(c))
                return Invalid;
        return Acceptable;
    }

private:
    QString m_filter;
};

bool isCaseFilter(const QString &f) { return f == QLatin1String("<") || f == QLatin1String(">"); }
} // namespace

void ZereZive::BindControl(int vCol, QWidget *Ctrl, int MoveControl)
{
    CheckColumn(vCol);
    Columns[size_t(vCol)].EditControl = Ctrl;
    Columns[size_t(vCol)].MoveControl = int16_t(MoveControl);
}

bool ZereZive::ToggleCellEdit(bool bAllowMove)
{
    if (!AllowEditValue || LastRow < 0)
        return false;
    if (EditPendingFlag)
        UpdateCell(bAllowMove);
    else if (CurRow != -1 && CurColPos != -1)
        BeginCellEdit(CurRow, CurColPos);
    return true;
}

void ZereZive::BeginCellEdit(int Row, int DisplayCol)
{
    if (EditPendingFlag && !UpdateCell(false))
        return;
    if (!AllowEditValue || LastRow < 0)
        return;
    if (Row < 0 || Row > LastRow || DisplayCol < 0 || DisplayCol >= Cols())
        return;
    const int col = ColumnOrder[size_t(DisplayCol)];
    const GridColumn &column = Columns[size_t(col)];
    if (column.DataType == TypeCheckBox)
        return;
    // A locked (or hidden) column is never edited, however the edit was asked for.
    if (column.Locked || !column.Visible)
        return;
    bool cancel = false;
    emit BeforeEdit(Row, col, cancel);
    if (cancel || Row > LastRow || col >= Cols())
        return;
    EditCol = DisplayCol;
    EditRow = Row;
    PositionEditor();

    GridRow &row = RowAt(Row);
    const GridCell &cell = row.Cells[size_t(col)];
    const CellFormat *fmt = FormatOf(cell);
    const QString fontName = fmt ? fmt->FontName : FontValue.family();
    const bool styled = column.DataType != TypeProgress;
    QFont font(fontName.isEmpty() ? FontValue.family() : fontName);
    font.setPointSizeF(FontValue.pointSizeF() > 0 ? FontValue.pointSizeF() : 9);
    if (styled) {
        font.setBold(cell.Flags & FlagBold);
        font.setItalic(cell.Flags & FlagItalic);
        font.setUnderline(cell.Flags & FlagUnderline);
    }
    auto colourise = [&](QWidget *w) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, Rgb(TranslateColor(ForeColorEditValue)));
        pal.setColor(QPalette::WindowText, Rgb(TranslateColor(ForeColorEditValue)));
        pal.setColor(QPalette::Base, Rgb(TranslateColor(BackColorEditValue)));
        pal.setColor(QPalette::Window, Rgb(TranslateColor(BackColorEditValue)));
        w->setPalette(pal);
    };

    if (!column.EditControl) {
        const int a = cell.Alignment & 3;
        txtEdit->setAlignment((a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
        EditCaseMode = column.InputFilter == QLatin1String("<") ? 1 : column.InputFilter == QLatin1String(">") ? 2 : 0;
        delete txtEdit->validator();
        txtEdit->setValidator(column.InputFilter.isEmpty() || isCaseFilter(column.InputFilter)
                                  ? nullptr
                                  : new FilterValidator(column.InputFilter, txtEdit));
        colourise(txtEdit);
        txtEdit->setFont(font);
        // The raw text, not the text as the column's format shows it; a text the validator would
        // refuse is shown as it is.
        const QValidator *v = txtEdit->validator();
        txtEdit->setValidator(nullptr);
        txtEdit->setText(TextOf(row, cell));
        txtEdit->setValidator(v);
        txtEdit->setCursorPosition(0);
        txtEdit->selectAll();
        txtEdit->show();
        txtEdit->raise();
        txtEdit->setFocus();
    } else {
        QWidget *ctrl = column.EditControl;
        if (ctrl->parentWidget() != parentWidget()) {
            EditControlParent = parentWidget();
            const bool wasVisible = ctrl->isVisible();
            ctrl->setParent(EditControlParent);
            if (wasVisible)
                ctrl->show();
            PositionEditor();
        } else {
            EditControlParent = nullptr;
        }
        colourise(ctrl);
        ctrl->setFont(font);
        ctrl->setEnabled(true);
        ctrl->show();
        ctrl->raise();
        if (auto *combo = qobject_cast<QComboBox *>(ctrl))
            combo->showPopup();
        ctrl->setFocus();
    }
    EditPendingFlag = true;
}

void ZereZive::PositionEditor()
{
    if (EditCol < 0 || EditCol >= Cols() || EditRow < 0 || EditRow > LastRow)
        return;
    GRect edges;
    ColumnEdges(EditCol, edges);
    int left = edges.left;
    if (!HasFirstColumnIndent(EditCol))
        left += GridLineWidthValue;
    const int right = edges.right;
    const int top = RowTop(EditRow);
    const int h = RowAt(EditRow).Height;
    const GridColumn &column = Columns[size_t(ColumnOrder[size_t(EditCol)])];
    if (!column.EditControl) {
        txtEdit->setGeometry(left, top + GridLineWidthValue, std::max(0, right - left),
                             std::max(0, h - GridLineWidthValue));
        return;
    }
    QWidget *ctrl = column.EditControl;
    QWidget *host = ctrl->parentWidget();
    const bool combo = qobject_cast<QComboBox *>(ctrl) != nullptr;
    const QPoint at = host ? viewport()->mapTo(host, QPoint(left, combo ? top : top + GridLineWidthValue))
                           : viewport()->mapToGlobal(QPoint(left, top + GridLineWidthValue));
    QRect g = ctrl->geometry();
    const int move = column.MoveControl;
    if (move & 4)
        g.moveLeft(at.x());
    if (move & 8)
        g.moveTop(at.y());
    if (move & 2)
        g.setWidth(std::max(0, right - left));
    if (move & 1)
        g.setHeight(std::max(1, combo ? h - 2 * GridLineWidthValue : h - GridLineWidthValue));
    ctrl->setGeometry(g);
}

void ZereZive::EditKeyFilter(int &KeyAscii)
{
    if (EditCol < 0 || EditCol >= Cols())
        return;
    const int col = ColumnOrder[size_t(EditCol)];
    const QString &filter = Columns[size_t(col)].InputFilter;
    // Control characters (backspace, the clipboard keys) are not text and are not filtered.
    if (!filter.isEmpty() && !isCaseFilter(filter) && KeyAscii >= 32 && KeyAscii != 46
        && !filter.contains(QChar(KeyAscii)))
        KeyAscii = 0;
    emit EditKeyPress(col, KeyAscii);
}

void ZereZive::InsertIntoEditor(int KeyAscii)
{
    QString ch = QString(QChar(char16_t(KeyAscii)));
    if (EditCaseMode == 1)
        ch = ch.toLower();
    else if (EditCaseMode == 2)
        ch = ch.toUpper();
    // The character has passed the filter and the host: it goes in as it now stands.
    const QValidator *v = txtEdit->validator();
    txtEdit->setValidator(nullptr);
    txtEdit->insert(ch);
    txtEdit->setValidator(v);
}

void ZereZive::CancelCellEdit()
{
    const bool hadFocus = txtEdit->hasFocus();
    txtEdit->hide();
    EditPendingFlag = false;
    if (hadFocus)
        setFocus();
}

bool ZereZive::UpdateCell(bool bAllowMove)
{
    if (!EditPendingFlag)
        return true;
    if (EditRow < 0 || EditRow > LastRow || EditCol < 0 || EditCol >= Cols()) {
        // The cell went away under the edit (rows removed by the host): the edit is dropped.
        CancelCellEdit();
        return true;
    }
    const int col = ColumnOrder[size_t(EditCol)];
    QWidget *ctrl = Columns[size_t(col)].EditControl;
    bool changed;
    QString newText;
    {
        const GridRow &row = RowAt(EditRow);
        const QString old = TextOf(row, row.Cells[size_t(col)]);
        if (ctrl) {
            changed = true;
        } else {
            if (txtEdit->text().trimmed().isEmpty() && !txtEdit->text().isEmpty()) {
                const QValidator *v = txtEdit->validator();
                txtEdit->setValidator(nullptr);
                txtEdit->setText(QString());
                txtEdit->setValidator(v);
            }
            newText = txtEdit->text();
            changed = newText != old;
        }
    }
    if (changed) {
        bool cancel = false;
        emit AfterEdit(EditRow, col, newText, cancel);
        if (cancel)
            return false;
        if (!EditPendingFlag || EditRow > LastRow || col >= Cols())
            return true; // the host ended the edit or removed its row in the handler
    }
    EnablePainting(false);
    const bool hadFocus = ctrl ? ctrl->hasFocus() : txtEdit->hasFocus();
    if (!ctrl) {
        txtEdit->hide();
    } else {
        if (EditControlParent && ctrl->parentWidget() != EditControlParent)
            ctrl->setParent(EditControlParent);
        ctrl->hide();
    }
    if (hadFocus)
        setFocus();
    EditPendingFlag = false;
    if (changed) {
        if (newText.trimmed().isEmpty())
            newText.clear();
        GridCell &cell = RowAt(EditRow).Cells[size_t(col)];
        SetTextOf(cell, newText);
        SumsDirty = true;
        FitRowHeight(EditRow);
        // The cell, its row and the grid all count as changed, as after the host's own CellText.
        MarkCellChanged(EditRow, col, true);
        Repaint();
    }
    if (bAllowMove) {
        if (EditMoveValue == 1)
            CurColPos = NextEditableCol(false);
        else if (EditMoveValue == 2)
            CurRow = NextVisibleRow(1, 0);
        SelectedClearAll();
        RowColSet(CurRow, Col());
    }
    EnablePainting(true);
    Repaint();
    return true;
}

void ZereZive::ForceCellEdit(int lNewRow, int lNewCol, bool bBlankCell)
{
    // -1 keeps the current column (handed on as -1 it would clear it, and no editor could open).
    int colNo = -1;
    if (lNewCol != -1) {
        if (lNewCol < 0 || lNewCol >= Cols())
            return;
        colNo = ColumnOrder[size_t(lNewCol)];
    } else if (CurColPos >= 0 && CurColPos < Cols()) {
        colNo = ColumnOrder[size_t(CurColPos)];
    }
    RowColSet(lNewRow, colNo);
    if (LastRow < 0)
        return;
    LastKeyCode = 113;
    const bool saved = AllowEditValue;
    AllowEditValue = true;
    if (CurRow != -1 && CurColPos != -1)
        BeginCellEdit(CurRow, CurColPos);
    AllowEditValue = saved;
    if (bBlankCell && EditPendingFlag) {
        const QValidator *v = txtEdit->validator();
        txtEdit->setValidator(nullptr);
        txtEdit->clear();
        txtEdit->setValidator(v);
    }
}
