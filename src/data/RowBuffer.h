// The one row being edited: which row of the result it is, whether it is a new
// row that the table does not hold yet, and the values changed so far. It knows
// nothing of the result's other rows, nor of the database.
#pragma once

#include <QMap>
#include <QString>

class RowBuffer
{
public:
    bool isActive() const { return m_row >= 0; }
    bool isNew() const { return m_new; }
    bool isModified() const { return !m_values.isEmpty(); }
    int row() const { return m_row; }

    void start(int row, bool isNew)
    {
        m_row = row;
        m_new = isNew;
        m_values.clear();
    }
    void clear() { start(-1, false); }

    bool holds(int position) const { return m_values.contains(position); }
    QString value(int position) const { return m_values.value(position); }
    const QMap<int, QString> &values() const { return m_values; }
    void setValue(int position, const QString &text) { m_values.insert(position, text); }
    void dropValue(int position) { m_values.remove(position); }

private:
    int m_row = -1;
    bool m_new = false;
    QMap<int, QString> m_values;
};
