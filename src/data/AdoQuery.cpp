#include "AdoQuery.h"

#include "AdoConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>

AdoQuery::AdoQuery(AdoConnection *connection, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
{
}

void AdoQuery::setSql(const QString &sql)
{
    m_sql = sql;
    m_parameters.clear();
}

QSqlError AdoQuery::open()
{
    close();
    if (const QSqlError error = m_connection->connect(); error.isValid())
        return error;

    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!query.prepare(m_sql))
        return query.lastError();
    for (const QVariant &value : std::as_const(m_parameters))
        query.addBindValue(value);
    if (!query.exec())
        return query.lastError();

    QStringList names;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            row << query.value(i).toString();
        rows << row;
    }
    if (query.lastError().isValid())
        return query.lastError();

    emit aboutToChange();
    m_fieldNames = names;
    m_rows = rows;
    m_open = true;
    m_currentRow = m_rows.isEmpty() ? -1 : 0;
    emit changed();
    emit currentRowChanged(m_currentRow);
    return {};
}

void AdoQuery::close()
{
    if (!m_open)
        return;
    emit aboutToChange();
    m_open = false;
    m_fieldNames.clear();
    m_rows.clear();
    m_currentRow = -1;
    emit changed();
    emit currentRowChanged(m_currentRow);
}

QString AdoQuery::fieldText(int row, int position) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(position);
}

QSqlError AdoQuery::setCurrentRow(int row)
{
    if (!m_open)
        return notOpenError();
    if (row < 0 || row >= m_rows.size() || row == m_currentRow)
        return {};
    m_currentRow = row;
    emit currentRowChanged(m_currentRow);
    return {};
}

QSqlError AdoQuery::next()
{
    return setCurrentRow(m_currentRow + 1);
}

QSqlError AdoQuery::prior()
{
    return setCurrentRow(m_currentRow - 1);
}

QSqlError AdoQuery::setFieldText(int row, int position, const QString &text)
{
    if (!m_open)
        return notOpenError();
    if (row < 0 || row >= m_rows.size() || position < 0 || position >= m_fieldNames.size())
        return QSqlError(tr("There is no field %1 in row %2.").arg(position).arg(row), {},
                         QSqlError::StatementError);

    // Field names come from the result of our own statements; quoting keeps them
    // names whatever they hold.
    const auto quoted = [](QString name) {
        return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    QSqlQuery update(m_connection->database());
    update.prepare(QStringLiteral("UPDATE data SET %1 = ? WHERE %2 = ?")
                       .arg(quoted(m_fieldNames[position]), quoted(m_fieldNames[0])));
    update.addBindValue(text);
    update.addBindValue(m_rows[row][0]);
    if (!update.exec())
        return update.lastError();
    m_rows[row][position] = text;
    return {};
}

QSqlError AdoQuery::notOpenError() const
{
    return QSqlError(tr("The query is closed."), {}, QSqlError::StatementError);
}
