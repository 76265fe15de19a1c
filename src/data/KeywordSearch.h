// What a keyword searches for: the statement and its bound values, built in one
// place so that every connection that runs a search (with Pinyin's SQL function
// registered) runs the same.
//
// A keyword with Chinese characters is first written in simplified characters. A
// keyword of Latin letters also finds the rows whose 方名 it spells in pinyin;
// those rows join the rows the keyword finds as text, in table order. Such a
// search is run at once, through the index of the searched columns, and counted
// as it runs; its statement reads the rows found by their 编号.
#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlDatabase;

namespace KeywordSearch {

struct Statement {
    QString sql; // empty when no row can match, and nothing need run
    QVariantList parameters;
    int knownCount = -1; // the rows it gives, when the search has counted them
};

// The search for `keyword` on `db` (open, with Pinyin's functions) into
// `statement`: all seventeen columns of the rows it finds.
QSqlError search(const QSqlDatabase &db, const QString &keyword, Statement *statement);

// The suggestions for `keyword`: the first `limit` 方名 it finds, in table order.
Statement suggestions(const QString &keyword, int limit);

// Runs the suggestions for `keyword` on `db` (open, with Pinyin's functions) into
// `names`.
QSqlError suggestedNames(const QSqlDatabase &db, const QString &keyword, int limit,
                         QStringList *names);

} // namespace KeywordSearch
