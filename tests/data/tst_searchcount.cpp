// The search's row count, which the status bar shows, against the rows the search
// statement itself returns, on a small database made for the test, before and
// after rows are written through the program and through another connection.
#include "AdoConnection.h"
#include "AdoQuery.h"
#include "DataTable.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace DataTable;

namespace {

// The texts are UTF-8. A null pointer in `functions` stands for SQL NULL, which is not the same as
// the empty string of the last fixture row.
struct Row {
    const char *name;
    const char *functions;
    const char *indications;
};

// Latin letters of both cases, one-character and longer CJK words, pattern
// characters, and a searched column left NULL.
const Row fixtureRows[] = {
    {"麻黄汤", "发汗解表，宣肺平喘", "外感风寒表实证"},
    {"Abc汤", "清热解毒", "a证"},
    {"白虎汤", "清热生津", "阳明气分热盛证。ABC"},
    {"百分_百", "含%与\\与'", "主治"},
    {"清热散", nullptr, "热病"},
    {"Éabc丸", "", "丸证"},
};

// The writes that change which rows match: an insert, an update and a delete.
struct Writes {
    // Only the new text of the updated row is given: the two writers choose that row themselves,
    // 麻黄汤 in one and 白虎汤 in the other. The fields are filled by position, so their order matters
    // to the callers.
    QString insertedName;
    QString updatedIndications;
    QString deletedName;
};

} // namespace

// The fixture is written once to a template. The counting test writes to a new copy for each
// keyword, while the plan test reads the template itself.
class tst_SearchCount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countIsTheStatementsRowCount_data();
    void countIsTheStatementsRowCount();
    void countReadsTheIndexAndSearchTheTable_data();
    void countReadsTheIndexAndSearchTheTable();

private:
    QString freshCopy();

    QTemporaryDir m_dir;
    QString m_template;
    // Numbers the copies, since QFile::copy() refuses to overwrite a file that exists.
    int m_copies = 0;
};

void tst_SearchCount::initTestCase()
{
    m_template = m_dir.filePath(QStringLiteral("template.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(m_template);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql : createStatements())
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        // The placeholders follow the columns listed here, so the three values below must be bound
        // in the same order.
        QVERIFY(q.prepare(insertStatement({Name, Functions, Indications})));
        for (const Row &row : fixtureRows) {
            q.addBindValue(QString::fromUtf8(row.name));
            // A null pointer becomes an empty QVariant, which is bound as NULL.
            q.addBindValue(row.functions ? QVariant(QString::fromUtf8(row.functions)) : QVariant());
            q.addBindValue(QString::fromUtf8(row.indications));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
}

QString tst_SearchCount::freshCopy()
{
    const QString file = m_dir.filePath(QStringLiteral("copy%1.db").arg(++m_copies));
    // An empty string tells the caller that copying failed.
    return QFile::copy(m_template, file) ? file : QString();
}

namespace {

// The rows the search statement returns for `keyword`, stepped through one by one
// on a connection of its own.
int rowsReturned(const QString &file, const QString &keyword)
{
    // Stays -1 if opening or running the statement fails. Counting starts from 0 only once exec()
    // has succeeded, so a failure can't pass for no match.
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            const QString pattern = containsPattern(keyword);
            q.prepare(searchStatement());
            // The same pattern is bound three times, once for each searched column.
            for (int i = 0; i < 3; ++i)
                q.addBindValue(pattern);
            if (q.exec())
                for (rows = 0; q.next();)
                    ++rows;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return rows;
}

// The count the program shows for `keyword`, from its own query.
int programCount(AdoConnection &connection, const QString &keyword)
{
    AdoQuery query(&connection);
    const QString pattern = containsPattern(keyword);
    query.setSql(searchStatement());
    query.setParameters({pattern, pattern, pattern});
    // -1 sets a failed search apart from one that finds nothing.
    return query.open().isValid() ? -1 : query.recordCount();
}

// The row of `query` named `name`; -1 if none is.
int rowNamed(const AdoQuery &query, const QString &name)
{
    for (int row = 0; row < query.recordCount(); ++row) {
        if (query.fieldText(row, Name) == name)
            return row;
    }
    return -1;
}

// Inserts, updates and deletes a row through the program's query.
bool writeThroughProgram(AdoConnection &connection, const Writes &writes)
{
    AdoQuery query(&connection);
    // All rows are listed, so that the rows to update and delete can be found by name whether or
    // not they match the keyword.
    query.setSql(selectAllStatement());
    const int added = query.open().isValid() ? -1 : query.recordCount();
    // The new row goes in at position recordCount(), after the last one. The chain stops at the
    // first failure, so nothing is posted from a row filled in part.
    if (added < 0 || query.insertRow(added).isValid()
        || query.setFieldText(added, Name, writes.insertedName).isValid()
        || query.setFieldText(added, Composition, QStringLiteral("0123456789ABCDEF")).isValid()
        || query.setFieldText(added, Functions, QStringLiteral("清热a")).isValid()
        || query.post().isValid())
        return false;
    // Looked up after the insert is posted, as is the row to delete after the update, so the
    // positions are those of the current list.
    const int updated = rowNamed(query, QStringLiteral("麻黄汤"));
    if (updated < 0
        || query.setFieldText(updated, Indications, writes.updatedIndications).isValid()
        || query.post().isValid())
        return false;
    const int deleted = rowNamed(query, writes.deletedName);
    return deleted >= 0 && !query.deleteRow(deleted).isValid();
}

// The same kinds of writes through a connection of another program.
bool writeThroughOtherConnection(const QString &file, const Writes &writes)
{
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        QSqlQuery q(db);
        // Each step runs only if those before it succeeded, and `written` carries the result
        // through the three statements.
        written = db.open()
            && q.prepare(QStringLiteral("INSERT INTO data (方名, 功用, 主治) VALUES (?, 'A', '清热')"));
        q.addBindValue(writes.insertedName);
        written = written && q.exec()
            && q.prepare(QStringLiteral("UPDATE data SET 主治 = ? WHERE 方名 = '白虎汤'"));
        q.addBindValue(writes.updatedIndications);
        written = written && q.exec() && q.prepare(QStringLiteral("DELETE FROM data WHERE 方名 = ?"));
        q.addBindValue(writes.deletedName);
        // A DELETE that matches no row succeeds as well, so the row count is what proves that the
        // named row was there.
        written = written && q.exec() && q.numRowsAffected() == 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return written;
}

} // namespace

// A row counts once however many of its columns match: for "a", Abc汤 matches by name and by
// indication, and with 白虎汤 and Éabc丸 the count is 3.
void tst_SearchCount::countIsTheStatementsRowCount_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("found"); // in the fixture, before any write
    QTest::newRow("lower-case letter, LIKE folds its case") << QStringLiteral("a") << 3;
    QTest::newRow("upper-case letter, LIKE folds its case") << QStringLiteral("A") << 3;
    QTest::newRow("mixed-case word") << QStringLiteral("aBc") << 3;
    // SQLite's LIKE folds case for ASCII letters only, so é doesn't find the É that the next row
    // finds.
    QTest::newRow("letter outside ASCII, LIKE keeps its case") << QStringLiteral("é") << 0;
    QTest::newRow("letter outside ASCII, same case") << QStringLiteral("É") << 1;
    // 清热散 is found by its name although its functions column is NULL: a NULL in one column must
    // not hide a match in another.
    QTest::newRow("CJK word in two columns") << QStringLiteral("清热") << 3;
    QTest::newRow("one CJK character") << QStringLiteral("热") << 3;
    QTest::newRow("whole name") << QStringLiteral("麻黄汤") << 1;
    // 百分_百 has the sign in its functions. Were it taken as a wildcard, all six rows would match.
    QTest::newRow("percent sign matches itself") << QStringLiteral("%") << 1;
    QTest::newRow("underscore matches itself") << QStringLiteral("_") << 1;
    QTest::newRow("backslash matches itself") << QStringLiteral("\\") << 1;
    QTest::newRow("quote") << QStringLiteral("'") << 1;
    QTest::newRow("no match") << QStringLiteral("查无此方") << 0;
}

void tst_SearchCount::countIsTheStatementsRowCount()
{
    QFETCH(QString, keyword);
    QFETCH(int, found);
    const QString file = freshCopy();
    QVERIFY(!file.isEmpty());
    AdoConnection connection;
    connection.setDatabaseFile(file);

    // First both counts are held to the number known from the fixture; after the writes they are
    // compared with each other.
    QCOMPARE(rowsReturned(file, keyword), found);
    QCOMPARE(programCount(connection, keyword), found);

    // For "a" the insert and the update each add a match and the delete takes one away, so 3
    // becomes 4.
    QVERIFY(writeThroughProgram(connection, {QStringLiteral("新方甲"), QStringLiteral("热a证"),
                                             QStringLiteral("Abc汤")}));
    QCOMPARE(programCount(connection, keyword), rowsReturned(file, keyword));

    // The program's connection isn't reopened after this write, so its next count has to see what
    // another connection has committed. For "%" the inserted name takes the count from 1 to 2.
    QVERIFY(writeThroughOtherConnection(file, {QStringLiteral("新方乙_%"), QStringLiteral("无"),
                                               QStringLiteral("清热散")}));
    QCOMPARE(programCount(connection, keyword), rowsReturned(file, keyword));
}

void tst_SearchCount::countReadsTheIndexAndSearchTheTable_data()
{
    QTest::addColumn<QString>("statement");
    // The expected text is SQLite's own wording of a plan step, so it depends on the engine as
    // well as on the statement and the index.
    QTest::addColumn<QString>("plan");
    // The count reads only the index of the three searched columns; the search
    // itself scans the table, so that its rows keep the table's order.
    QTest::newRow("count")
        << QStringLiteral("select count(*) from (%1\n)").arg(searchStatement())
        << QStringLiteral("SCAN data USING COVERING INDEX 搜索");
    QTest::newRow("search") << searchStatement() << QStringLiteral("SCAN data");
}

void tst_SearchCount::countReadsTheIndexAndSearchTheTable()
{
    QFETCH(QString, statement);
    QFETCH(QString, plan);
    QStringList steps;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
        db.setDatabaseName(m_template);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // With this prefix SQLite returns the steps it would take instead of running the search.
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement));
        for (int i = 0; i < 3; ++i)
            q.addBindValue(containsPattern(QStringLiteral("清热")));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // The fourth column of a plan row holds the description of the step.
        while (q.next())
            steps << q.value(3).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plan"));
    // The whole list is compared, so a further step, such as a separate sort, fails the test too.
    QCOMPARE(steps, QStringList{plan});
}

QTEST_GUILESS_MAIN(tst_SearchCount)
#include "tst_searchcount.moc"
