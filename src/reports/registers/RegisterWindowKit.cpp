/*
 * Puts a computed table into a tree list and opens the receipt behind a row. The two halves meet
 * in the row id: showTable stores it with the row, and the key and double-click handlers read it
 * back. A row without a positive id gets an invalid value, which both handlers take as nothing to
 * open.
 */
#include "RegisterWindowKit.h"
#include "RecordOpeners.h"
#include "ReportWindowFrame.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace Registers {

void showTable(QTreeWidget *list, const ListTable &table)
{
    QVector<::ListColumn> columns;
    for (const ListColumn &c : table.columns)
        columns.push_back({c.caption, c.widthTwips, c.align});
    ReportWindowFrame::setListColumns(list, columns);
    // Holds back repainting while the rows go in, so a long list is not redrawn for each one.
    list->setUpdatesEnabled(false);
    QList<QTreeWidgetItem *> items;
    items.reserve(table.rows.size());
    for (const ListRow &r : table.rows) {
        QTreeWidgetItem *it = ReportWindowFrame::addListRow(list, r.cells, r.id > 0 ? QVariant(r.id) : QVariant());
        Q_UNUSED(it);
    }
    list->setUpdatesEnabled(true);
    ReportWindowFrame::listFilled(list);
}

qint64 currentReceipt(const QTreeWidget *list)
{
    const QTreeWidgetItem *row = list->currentItem();
    if (!row)
        return 0;
    const QVariant id = ReportWindowFrame::rowId(row);
    return id.isValid() ? id.toLongLong() : 0;
}

namespace {
class OpenOnKey : public QObject {
public:
    // The list is also the parent, so the filter is destroyed with it.
    OpenOnKey(QTreeWidget *list) : QObject(list), m_list(list) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_list && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                if (const qint64 id = currentReceipt(m_list))
                    OpenVoucherForModify(id);
                // The key is consumed even when the row has no receipt, so the list never handles
                // it itself.
                return true;
            }
        }
        return false;
    }

private:
    QTreeWidget *m_list;
};
} // namespace

void openReceiptsFrom(QTreeWidget *list)
{
    // Call once per list: a second call would add another filter and connection, and one
    // double-click would open the receipt twice.
    list->installEventFilter(new OpenOnKey(list));
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [list](QTreeWidgetItem *row, int) {
        const QVariant id = ReportWindowFrame::rowId(row);
        if (id.isValid() && id.toLongLong() > 0)
            OpenVoucherForModify(id.toLongLong());
    });
}

} // namespace Registers
