#include "ReportList.h"
#include "FormKit.h"

void ReportListModel::setColumns(const QVector<ListColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_rows = 0;
    releaseAway(std::pair{std::exchange(m_texts, {}), std::exchange(m_records, {})});
    endResetModel();
}

void ReportListModel::setRows(int count, CellTexts texts, RowRecords records)
{
    // The rows go out and come in as rows, not as a reset: the view keeps its columns' widths and hidden
    // columns, and lays out the new rows by their count alone (its rows are of one height).
    if (m_rows > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rows - 1);
        m_rows = 0;
        endRemoveRows();
    }
    // The rows shown before may hold the last share of a long list: they are let go away from this thread.
    releaseAway(std::pair{std::exchange(m_texts, std::move(texts)), std::exchange(m_records, std::move(records))});
    if (count > 0 && m_texts) {
        beginInsertRows(QModelIndex(), 0, count - 1);
        m_rows = count;
        endInsertRows();
    }
}

ReportListModel::~ReportListModel()
{
    releaseAway(std::pair{std::move(m_texts), std::move(m_records)});
}

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_texts(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Left is the list's own alignment: only the others are given.
        const Qt::Alignment a = m_columns[index.column()].alignment & Qt::AlignHorizontal_Mask;
        if (a != Qt::AlignLeft && a != Qt::Alignment())
            return QVariant::fromValue(a | Qt::AlignVCenter);
        return {};
    }
    case Qt::UserRole:
        if (index.column() == 0 && m_records)
            if (const qint64 id = m_records(index.row()))
                return id;
        return {};
    default:
        return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

ReportList::ReportList(QWidget *parent) : QTreeView(parent), m_model(new ReportListModel(this))
{
    setModel(m_model);
}

void ReportList::setColumns(const QVector<ListColumn> &columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].widthTwips <= 0) {
            setColumnHidden(i, true);
        } else {
            setColumnHidden(i, false);
            setColumnWidth(i, tw(columns[i].widthTwips));
        }
    }
}

void ReportList::showRows(int count, CellTexts texts, RowRecords records)
{
    m_model->setRows(count, std::move(texts), std::move(records));
}
