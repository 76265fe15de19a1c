// Shows a query to a view: one column per field, titled with the field's name,
// rebuilt whenever the query opens or closes. Its selection model carries the
// query's current row, so the view and the query always agree on it.
#pragma once

#include <QAbstractTableModel>

class AdoQuery;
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
    // An edit that the database refused, with its error text.
    void editFailed(const QString &message);

private:
    void showCurrentRow(int row);
    void takeCurrentRow(const QModelIndex &current);

    AdoQuery *m_query;
    QItemSelectionModel *m_selection;
};
