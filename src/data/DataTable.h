// The prescription table `data`: its columns in the table's own order and the
// statements the program runs on it.
#pragma once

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

// The three statements of the program.
QString selectAllStatement();
QString listStatement();
// The search with three positional parameters, one per searched column, each a
// LIKE pattern with "\" as its escape character.
QString searchStatement();
// The LIKE pattern that finds `keyword` anywhere in a value, with the pattern
// characters of the keyword escaped so that they match themselves.
QString containsPattern(const QString &keyword);

// Whether `keyword` can occur in a searched value at all. None of them holds a
// control character, and none is longer than its column allows.
bool canBeFound(const QString &keyword);

// Schema of the table, for the tool that builds the database.
QStringList createStatements();

} // namespace DataTable
