// Which prescriptions hold a herb. A composition lists its herbs as items parted
// by spaces, each the herb's name followed by its amount ("麻黄9g", "大枣3枚",
// "当归9～15g", "芫花等分") or a name alone. The index maps every herb name to
// the 编号 of the rows whose composition names it. It is built on first use from
// every row, deciphering each composition once, and then follows the writes made
// through the connection: temporary triggers note the 编号 of every row that is
// inserted, deleted or has its composition changed, and the next use reads those
// rows again. The triggers live as long as the connection; a new connection means
// a new build.
#pragma once

#include <QHash>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>

class AdoConnection;

class HerbIndex
{
public:
    // The plain text of a stored composition; empty when it cannot be read.
    using Decipher = std::function<QString(const QString &stored)>;

    HerbIndex(AdoConnection *connection, Decipher decipher);

    // The 编号 of every row whose composition names `herb`, ascending, which is
    // the table's own order.
    QSqlError numbersOf(const QString &herb, QList<int> *numbers);

    // The herb names of a plain composition, in its order, each once.
    static QStringList herbNames(const QString &composition);

    // The list statement narrowed to the rows numbered by its one bound value, a
    // JSON array of 编号 as numberList() writes it, in the table's order.
    static QString listStatement();
    static QString numberList(const QList<int> &numbers);

private:
    QSqlError isWatching(bool *watching) const;
    QSqlError build();
    QSqlError catchUp();
    void addRow(int number, const QString &stored);
    void removeRow(int number);

    AdoConnection *m_connection;
    Decipher m_decipher;
    bool m_built = false;
    // Herb name to the 编号 of its rows, each list kept in ascending order.
    QHash<QString, QList<int>> m_rows;
};
