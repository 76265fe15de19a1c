// Shows a query to a view: one column per field, titled with the field's name,
// rebuilt whenever the query opens or closes, with the rows the query inserts,
// removes and changes. Its selection model carries the query's current row, so
// the view and the query always agree on it: when the query cannot leave its row,
// the selection goes back to it. Edits go to the query's row buffer.
#pragma once

#include "AdoQuery.h"

#include <QAbstractTableModel>

class QItemSelectionModel;

class DataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSource(AdoQuery *query, QObject *parent = nullptr);

    AdoQuery *query() const { return m_query; }
    QItemSelectionModel *selectionModel() const { return m_selection; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // The view moved its current row, and the query could not leave its own.
    void editFailed(const PostError &error);

private:
    void showCurrentRow(int row);
    void takeCurrentRow(const QModelIndex &current);
    void showChangedRow(int row);

    AdoQuery *m_query;
    QItemSelectionModel *m_selection;
    bool m_changingRows = false;
};
