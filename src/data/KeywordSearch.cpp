#include "KeywordSearch.h"

#include "DataTable.h"
#include "Pinyin.h"
#include "Simplified.h"

#include <QSqlQuery>

namespace KeywordSearch {

// The conversion to simplified characters writes a few characters that the
// database keeps as they are (瞤) as rarer ones (𥆧); a keyword that it changes
// therefore also looks for itself as typed.
QSqlError search(const QSqlDatabase &db, const QString &keyword, Statement *statement)
{
    *statement = {};
    if (!DataTable::canBeFound(keyword))
        return {};
    const QString simplified = Simplified::fromTraditional(keyword);
    const QString pattern = DataTable::containsPattern(simplified);
    if (simplified != keyword) {
        const QString typed = DataTable::containsPattern(keyword);
        *statement = {DataTable::searchTwoFormsStatement(), {pattern, pattern, pattern, typed, typed, typed}};
        return {};
    }
    const QByteArray letters = Pinyin::spellingOf(keyword);
    if (letters.isEmpty()) {
        *statement = {DataTable::searchStatement(), {pattern, pattern, pattern}};
        return {};
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(DataTable::searchBySoundStatement()))
        return query.lastError();
    for (const QString &value : {pattern, pattern, pattern, QString::fromLatin1(letters)})
        query.addBindValue(value);
    if (!query.exec())
        return query.lastError();
    QList<qint64> numbers;
    while (query.next())
        numbers << query.value(0).toLongLong();
    if (query.lastError().isValid())
        return query.lastError();
    if (!numbers.isEmpty())
        *statement = {DataTable::numberedStatement(DataTable::selectAllStatement()),
                      {DataTable::numberList(numbers)}, int(numbers.size())};
    return {};
}

Statement suggestions(const QString &keyword, int limit)
{
    if (!DataTable::canBeFound(keyword))
        return {};
    const QString simplified = Simplified::fromTraditional(keyword);
    // Names hold no Latin letters to look for as they are: letters only spell.
    const QByteArray letters = Pinyin::spellingOf(keyword);
    if (!letters.isEmpty())
        return {DataTable::suggestionBySoundStatement(limit), {QString::fromLatin1(letters)}};
    return {DataTable::suggestionStatement(limit),
            {DataTable::containsPattern(simplified), DataTable::containsPattern(keyword)}};
}

QSqlError suggestedNames(const QSqlDatabase &db, const QString &keyword, int limit,
                         QStringList *names)
{
    names->clear();
    const Statement statement = suggestions(keyword, limit);
    if (statement.sql.isEmpty())
        return {};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement.sql))
        return query.lastError();
    for (const QVariant &value : statement.parameters)
        query.addBindValue(value);
    if (!query.exec())
        return query.lastError();
    while (query.next())
        names->append(query.value(0).toString());
    return query.lastError();
}

} // namespace KeywordSearch
