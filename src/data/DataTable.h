// The prescription table `data`: its columns in the table's own order and the
// statements the program runs on it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace DataTable {

// Column positions, numbered as the table orders them. A "Select *" result and the
// list result share positions 0 to 14, so these name the same column in both.
enum Column {
    Number,        // 编号
    Name,          // 方名
    Source,        // 出处
    Category,      // 分类
    Composition,   // 组成, stored enciphered as hexadecimal text
    Verse,         // 方诀
    Functions,     // 功用
    Indications,   // 主治
    Usage,         // 用法
    Cautions,      // 禁忌
    Explanation,   // 方解
    Modifications, // 化裁
    Related,       // 附方
    Notes,         // 附注
    Literature,    // 文献
    Research,      // 研究
    Application,   // 运用
    ColumnCount
};

enum class Kind { AutoNumber, Text, Memo };

struct ColumnInfo {
    const char *name;
    Kind kind;
    int maxLength; // characters, for Text columns; 0 otherwise
};

const ColumnInfo &column(int position);
QString columnName(int position);

// What a stored value must be: the rules of the database build and of every row
// the program writes. Unique applies to 方名 only, and is checked against the
// other rows; Readable to the enciphered 组成 only, which the program checks by
// deciphering it and then applies the other rules to its plain text.
enum class Rule {
    None,
    Required,    // 方名 and 组成: present, not empty
    Unique,      // no other row holds the same
    MaxLength,   // at most the column's maxLength characters
    NoControl,   // no control character; a line break is the pair CR LF, and only
                 // outside the searched columns 方名, 功用 and 主治
    Gbk,         // every character encodable in the composition code page
    DetailMark,  // none of "#", "<br>", "【", "】", which the detail text rewrites,
                 // nor the ASCII "~": a range is written with "～"
    SearchMark,  // in the searched columns, none of % _ [ ] ' and the double quote
    Readable,    // deciphers into readable text
};

// Whether every row needs a value in the column at `position`.
bool isRequired(int position);
// Whether a row added by the program needs one: the name only. The list, where
// rows are added, does not show the composition; a row without one shows an
// empty composition in its detail.
bool isRequiredInNewRow(int position);

// The first rule but Unique and Readable that `value` breaks in the column at
// `position`, or Rule::None.
Rule valueRule(int position, const QString &value);

// Characters (Unicode code points) in `text`, the unit of every column length.
qsizetype characterCount(const QString &text);

// The three statements of the program.
QString selectAllStatement();
QString listStatement();
// The search with three positional parameters, one per searched column, each a
// LIKE pattern with "\" as its escape character.
QString searchStatement();
// The LIKE pattern that finds `keyword` anywhere in a value, with the pattern
// characters of the keyword escaped so that they match themselves.
QString containsPattern(const QString &keyword);
// The search for a keyword in two forms, as typed and in simplified characters:
// the three patterns of one, then the three of the other.
QString searchTwoFormsStatement();
// The 编号 of the rows a keyword of Latin letters finds: the three patterns of
// the search, then the letters, which also find the rows whose 方名 they spell
// in pinyin (the SQL function pinyin_spells).
QString searchBySoundStatement();
// `statement`, a select from data with no condition, limited to the rows whose
// 编号 are in the one parameter, a JSON array as numberList() writes it, in the
// table's order.
QString numberedStatement(const QString &statement);
QString numberList(const QList<qint64> &numbers);
// Up to `limit` 方名 in table order for the suggestions under the keyword box:
// those that hold a keyword, by a LIKE pattern on 方名 for each of its two forms,
// and those that letters spell.
QString suggestionStatement(int limit);
QString suggestionBySoundStatement(int limit);

// The statements that change rows. Each names the columns at `positions` and takes
// one bound value per column, in that order; the update and the delete then take
// the row's 编号.
QString insertStatement(const QList<int> &positions);
QString updateStatement(const QList<int> &positions);
QString deleteStatement();
// How many rows other than the one numbered by the second value have the 方名
// given by the first; a null second value counts every row.
QString nameCountStatement();

// Whether `keyword` can occur in a searched value at all. None of them holds a
// control character, and none is longer than its column allows.
bool canBeFound(const QString &keyword);

// Schema of the table and its indexes, for the tool that builds the database.
QStringList createStatements();

} // namespace DataTable
