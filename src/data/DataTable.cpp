#include "DataTable.h"

#include "Codepage.h"
#include <algorithm>

namespace DataTable {

namespace {

const ColumnInfo columns[ColumnCount] = {
    {"编号", Kind::AutoNumber, 0},
    {"方名", Kind::Text, 50},
    {"出处", Kind::Text, 20},
    {"分类", Kind::Text, 20},
    {"组成", Kind::Memo, 0},
    {"方诀", Kind::Text, 50},
    {"功用", Kind::Text, 255},
    {"主治", Kind::Text, 255},
    {"用法", Kind::Text, 255},
    {"禁忌", Kind::Text, 255},
    {"方解", Kind::Memo, 0},
    {"化裁", Kind::Memo, 0},
    {"附方", Kind::Text, 50},
    {"附注", Kind::Memo, 0},
    {"文献", Kind::Memo, 0},
    {"研究", Kind::Memo, 0},
    {"运用", Kind::Memo, 0},
};

QString columnDefinition(const ColumnInfo &c)
{
    const QString name = QString::fromUtf8(c.name);
    switch (c.kind) {
    case Kind::AutoNumber:
        return QStringLiteral("\"%1\" INTEGER PRIMARY KEY AUTOINCREMENT").arg(name);
    case Kind::Text:
        return QStringLiteral("\"%1\" VARCHAR(%2) CHECK (length(\"%1\") <= %2)")
            .arg(name).arg(c.maxLength);
    case Kind::Memo:
        return QStringLiteral("\"%1\" TEXT").arg(name);
    }
    return {};
}

QString quoted(int position)
{
    return u'"' + columnName(position) + u'"';
}

// Control characters other than the CR of a CR LF pair and its LF.
// Line breaks (CR LF) are allowed only where asked for: the searched columns hold
// none, since the search takes a keyword with a control character for one that
// cannot match.
bool holdsControl(const QString &value, bool lineBreaksAllowed)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i].category() != QChar::Other_Control)
            continue;
        if (lineBreaksAllowed && value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// What the detail text rewrites ("<br>" in any case, as the build always refused
// it), and the ASCII range mark.
bool holdsDetailMark(const QString &value)
{
    return value.contains(u'#') || value.contains(QStringLiteral("<br>"), Qt::CaseInsensitive)
        || value.contains(u'【') || value.contains(u'】') || value.contains(u'~');
}

// What would act as a pattern or quote character in a search.
bool holdsSearchMark(const QString &value)
{
    return std::any_of(value.begin(), value.end(), [](QChar c) {
        return QStringView(u"%_[]'\"").contains(c);
    });
}

// The three searched columns, each by its own LIKE pattern with "\" as its
// escape character.
QString searchCondition()
{
    return QStringLiteral("方名 like ? escape '\\' or 功用 like ? escape '\\' or 主治 like ? escape '\\'");
}

} // namespace

const ColumnInfo &column(int position)
{
    return columns[position];
}

QString columnName(int position)
{
    return QString::fromUtf8(columns[position].name);
}

bool isRequired(int position)
{
    return position == Name || position == Composition;
}

bool isRequiredInNewRow(int position)
{
    return position == Name;
}

Rule valueRule(int position, const QString &value)
{
    if (isRequired(position) && value.isEmpty())
        return Rule::Required;
    const int limit = column(position).maxLength;
    if (limit > 0 && characterCount(value) > limit)
        return Rule::MaxLength;
    const bool searched = position == Name || position == Functions || position == Indications;
    if (holdsControl(value, !searched))
        return Rule::NoControl;
    if (!Codepage::toCompositionBytes(value))
        return Rule::Gbk;
    if (holdsDetailMark(value))
        return Rule::DetailMark;
    if (searched && holdsSearchMark(value))
        return Rule::SearchMark;
    return Rule::None;
}

qsizetype characterCount(const QString &text)
{
    // A character beyond the BMP is a surrogate pair: two QChars, one character.
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            ++pairs;
    }
    return text.size() - pairs;
}

QString selectAllStatement()
{
    return QStringLiteral("Select * from data");
}

QString listStatement()
{
    return QStringLiteral(
        "Select 编号,方名,出处,分类,组成,方诀,功用,主治,用法,禁忌,方解,化裁,附方,附注,文献 from data");
}

QString searchStatement()
{
    return QStringLiteral("Select * from data where ") + searchCondition();
}

QString searchTwoFormsStatement()
{
    return searchStatement() + QStringLiteral(" or ") + searchCondition();
}

// Every value it looks at is in the index of the searched columns, which is read
// instead of the far larger table.
QString searchBySoundStatement()
{
    return QStringLiteral("Select 编号 from data indexed by \"搜索\" where ") + searchCondition()
        + QStringLiteral(" or pinyin_spells(?, 方名)");
}

// Each row is looked up by its 编号, the table's own key, and the values of the
// list are visited in ascending order, so the rows come in the table's order
// without a sort, which would read every row in full before the first. The order
// is asked for all the same, so that it does not rest on the engine's choice.
QString numberedStatement(const QString &statement)
{
    return statement + QStringLiteral(" where 编号 in (select value from json_each(?)) order by 编号");
}

QString numberList(const QList<qint64> &numbers)
{
    QString list = QStringLiteral("[");
    for (const qint64 number : numbers) {
        if (list.size() > 1)
            list += u',';
        list += QString::number(number);
    }
    return list + u']';
}

// "+编号" keeps SQLite from reading the table in 编号 order to spare the sort:
// the names alone, in the index of 方名, are far fewer pages to read than the
// whole rows, and only the few names found need sorting.
QString suggestionStatement(int limit)
{
    return QStringLiteral("Select 方名 from data where 方名 like ? escape '\\'"
                          " or 方名 like ? escape '\\' order by +编号 limit %1")
        .arg(limit);
}

QString suggestionBySoundStatement(int limit)
{
    return QStringLiteral("Select 方名 from data where pinyin_spells(?, 方名) order by +编号 limit %1")
        .arg(limit);
}

QString containsPattern(const QString &keyword)
{
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    for (const QChar c : keyword) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString insertStatement(const QList<int> &positions)
{
    QStringList names, marks;
    for (const int position : positions) {
        names << quoted(position);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO data (%1) VALUES (%2)")
        .arg(names.join(u','), marks.join(u','));
}

QString updateStatement(const QList<int> &positions)
{
    QStringList settings;
    for (const int position : positions)
        settings << quoted(position) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE data SET %1 WHERE %2 = ?")
        .arg(settings.join(QStringLiteral(", ")), quoted(Number));
}

QString deleteStatement()
{
    return QStringLiteral("DELETE FROM data WHERE %1 = ?").arg(quoted(Number));
}

QString nameCountStatement()
{
    return QStringLiteral("SELECT COUNT(*) FROM data WHERE %1 = ? AND %2 IS NOT ?")
        .arg(quoted(Name), quoted(Number));
}

bool canBeFound(const QString &keyword)
{
    const bool holdsControl = std::any_of(keyword.begin(), keyword.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
    const int longest = std::max({column(Name).maxLength, column(Functions).maxLength,
                                  column(Indications).maxLength});
    return !holdsControl && characterCount(keyword) <= longest;
}

QStringList createStatements()
{
    QStringList definitions;
    for (const ColumnInfo &c : columns)
        definitions << columnDefinition(c);
    return {
        QStringLiteral("CREATE TABLE data (%1)").arg(definitions.join(QStringLiteral(", "))),
        QStringLiteral("CREATE INDEX \"ID\" ON data (\"编号\")"),
        QStringLiteral("CREATE UNIQUE INDEX \"方名\" ON data (\"方名\")"),
        // The three searched columns side by side: a search's count, and the
        // search by sound, read this index instead of every row, while the search
        // itself still reads the table.
        QStringLiteral("CREATE INDEX \"搜索\" ON data (\"方名\", \"功用\", \"主治\")"),
    };
}

} // namespace DataTable
