#include "DataSource.h"

#include "AdoQuery.h"

#include <QItemSelectionModel>

DataSource::DataSource(AdoQuery *query, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_selection(new QItemSelectionModel(this, this))
{
    connect(query, &AdoQuery::aboutToChange, this, &DataSource::beginResetModel);
    connect(query, &AdoQuery::changed, this, &DataSource::endResetModel);
    connect(query, &AdoQuery::rowAboutToBeInserted, this, [this](int row) {
        m_changingRows = true;
        beginInsertRows({}, row, row);
    });
    connect(query, &AdoQuery::rowInserted, this, [this] {
        endInsertRows();
        m_changingRows = false;
    });
    connect(query, &AdoQuery::rowAboutToBeRemoved, this, [this](int row) {
        m_changingRows = true;
        beginRemoveRows({}, row, row);
    });
    connect(query, &AdoQuery::rowRemoved, this, [this] {
        endRemoveRows();
        m_changingRows = false;
    });
    connect(query, &AdoQuery::rowChanged, this, &DataSource::showChangedRow);
    connect(query, &AdoQuery::currentRowChanged, this, &DataSource::showCurrentRow);
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &DataSource::takeCurrentRow);
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_query->recordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_query->fieldCount();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    // An enciphered composition is read out as what it is rather than digit by
    // digit; the cell still shows its digits.
    if (role == Qt::AccessibleTextRole) {
        const bool enciphered = index.isValid() && index.column() == DataTable::Composition
            && !m_query->fieldText(index.row(), index.column()).isEmpty();
        return enciphered ? QVariant(QStringLiteral("已加密")) : QVariant();
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_query->fieldText(index.row(), index.column());
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_query->fieldName(section);
    // The row indicator marks the current row only.
    return section == m_query->currentRow() ? QStringLiteral("▶") : QString();
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    // 编号 belongs to the table.
    if (index.column() == DataTable::Number)
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    if (text == m_query->fieldText(index.row(), index.column()))
        return true;
    return !m_query->setFieldText(index.row(), index.column(), text).isValid();
}

// The row indicator follows without a headerDataChanged: a view lays itself out
// again and repaints everything on that signal, while its vertical header, which
// shares this selection model, repaints just the sections of the old and the new
// current row when the current index moves.
void DataSource::showCurrentRow(int row)
{
    if (row != m_selection->currentIndex().row()) {
        const QModelIndex target = index(row, qMax(0, m_selection->currentIndex().column()));
        m_selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    }
}

void DataSource::takeCurrentRow(const QModelIndex &current)
{
    // While the query adds or removes a row, the selection model moves its current
    // index on its own; the query sets its current row once the row is in or out.
    if (m_changingRows || !current.isValid() || current.row() == m_query->currentRow())
        return;
    if (const PostError error = m_query->setCurrentRow(current.row()); error.isValid()) {
        showCurrentRow(m_query->currentRow());
        emit editFailed(error);
    }
}

void DataSource::showChangedRow(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}
