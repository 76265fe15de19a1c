// The program's one query. Opening it runs its statement and reads the whole
// result, so the record count is exact once it is open and the current row can
// move in both directions. Every field reads as text; NULL reads as empty text.
#pragma once

#include <QList>
#include <QObject>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

class AdoConnection;

class AdoQuery : public QObject
{
    Q_OBJECT
public:
    explicit AdoQuery(AdoConnection *connection, QObject *parent = nullptr);

    // The statement run by the next open, and the values of its positional
    // parameters. Setting the statement clears the parameters.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setParameters(const QVariantList &values) { m_parameters = values; }

    // Runs the statement, connecting first when needed. On an error the query
    // stays closed and the error is returned.
    QSqlError open();
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int position) const { return m_fieldNames.value(position); }
    QString fieldText(int row, int position) const;

    // The current row: the first after an open, -1 while there is none.
    int currentRow() const { return m_currentRow; }
    QString currentFieldText(int position) const { return fieldText(m_currentRow, position); }
    QSqlError setCurrentRow(int row);
    // One row forward or back; at the ends nothing moves and nothing is added.
    QSqlError next();
    QSqlError prior();

    // Writes an edited field back to the table, finding the row by its number
    // (position 0 of every statement). The cached row follows on success.
    QSqlError setFieldText(int row, int position, const QString &text);

signals:
    void aboutToChange();
    void changed();
    void currentRowChanged(int row);

private:
    QSqlError notOpenError() const;

    AdoConnection *m_connection;
    QString m_sql;
    QVariantList m_parameters;
    bool m_open = false;
    QStringList m_fieldNames;
    QList<QStringList> m_rows;
    int m_currentRow = -1;
};
