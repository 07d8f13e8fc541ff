#pragma once
// A report list that shows the rows a list's task returned as they are, through a model: the list asks for
// the texts of the rows it draws and nothing else, so putting a year of a large school's receipts into it
// costs the window's thread what a page of them costs. The rows are held by value (shared with whoever else
// keeps them, not copied) by the functions that give their texts and records.
//
//     ReportList *lv1 = new ReportList(window);
//     lv1->setColumns({{"VoucherID", 0}, {"Date", 1500}, {"Amount", 1400, Qt::AlignRight}});
//     lv1->showRows(int(rows.size()),
//                   [rows](int r, int c) { return rows[r].cells.value(c); },
//                   [rows](int r) { return rows[r].id; });
#include "ProgramWorks.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTreeView>
#include <QVector>
#include <functional>
#include <utility>

// Lets go of `value` on the program's thread that lets memory go (ProgramWorks::letGo): when it held the last
// share of a large list's rows (a year of receipts, a list shown before), they are freed there, never on the
// window's thread, and the program's end does not wait for it.
template <class T>
void releaseAway(T &&value)
{
    ProgramWorks::letGo([held = std::forward<T>(value)]() mutable { [[maybe_unused]] auto gone = std::move(held); });
}

// One column of a report list.
struct ListColumn {
    QString caption;
    int widthTwips = 1440;                  // 0: a hidden column (ids)
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The texts of a list's cells by row and column, readable on any thread.
using CellTexts = std::function<QString(int row, int column)>;
// The record behind a row (a receipt's VoucherID, a student's id); 0 for none (a totals row).
using RowRecords = std::function<qint64(int row)>;

// The rows and columns of a report list. A cell's text is its DisplayRole; a column that is not left-aligned
// gives its alignment to its cells; the record of a row is the UserRole of its first cell (none for 0).
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The rows of a long list are let go away from the window's thread when its window closes too.
    ~ReportListModel() override;

    // New columns, and no rows.
    void setColumns(const QVector<ListColumn> &columns);
    const QVector<ListColumn> &columns() const { return m_columns; }
    // The rows shown from now on: `count` of them, their texts and records from the functions given.
    void setRows(int count, CellTexts texts, RowRecords records = {});
    void clearRows() { setRows(0, {}, {}); }
    // The functions of the rows shown (for a walk over their texts away from the window's thread).
    const CellTexts &cellTexts() const { return m_texts; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVector<ListColumn> m_columns;
    int m_rows = 0;
    CellTexts m_texts;
    RowRecords m_records;
};

// The view of a report list over its own ReportListModel.
class ReportList : public QTreeView {
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr);

    ReportListModel *rows() const { return m_model; }
    // The column heads (widths in twips, 0 hides a column); the list is emptied.
    void setColumns(const QVector<ListColumn> &columns);
    // The rows shown, as ReportListModel::setRows(); the columns stay as they are.
    void showRows(int count, CellTexts texts, RowRecords records = {});
    // No rows.
    void clear() { m_model->clearRows(); }
    int rowCount() const { return m_model->rowCount(); }

private:
    ReportListModel *m_model;
};
