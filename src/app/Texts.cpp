#include "Texts.h"

#include "Codepage.h"
#include "Unit_DESCrypt.h"
#include "WebLinks.h"

namespace Texts {

namespace {

const char *const labels[] = {
    "【方名】", "【出处】", "【分类】", "【组成】", "【方诀】", "【功用】", "【主治】",
    "【用法】", "【禁忌】", "【方解】", "【化裁】", "【附方】", "【附注】", "【文献】",
};

const QString lineBreak = QStringLiteral("\r\n");

} // namespace

QString countText(int count)
{
    return QStringLiteral("共%1条信息").arg(count);
}

QString searchText(const QString &keyword, int count)
{
    return QStringLiteral("关于") + keyword + QStringLiteral("的信息,共搜索到")
        + QString::number(count) + QStringLiteral("条");
}

QString compositionText(const QString &cipherHex)
{
    // Hexadecimal digits convert unchanged; anything else fails to decipher anyway.
    const QByteArray hex = Codepage::toCompositionBytes(cipherHex).value_or(QByteArray("?"));
    const QByteArray key = QByteArrayLiteral(VELMORA_KEY_TEXT);
    const std::string plain = DecryptHexText(std::string_view(hex.constData(), size_t(hex.size())),
                                             std::string_view(key.constData(), size_t(key.size())));
    return Codepage::fromCompositionBytes(QByteArray::fromStdString(plain));
}

QString detailText(const QStringList &fields)
{
    QString text;
    for (int i = 0; i < 14; ++i)
        text += QString::fromUtf8(labels[i]) + fields.value(i) + lineBreak;
    text += QStringLiteral("【推荐】Corvelle ") + WebLinks::siteAddress();

    // QString::replace scans once, left to right, and skips what it inserts.
    text.replace(QStringLiteral("【"), lineBreak + QStringLiteral("【"), Qt::CaseSensitive);
    text.remove(u'#');
    text.replace(QStringLiteral("<br>"), lineBreak, Qt::CaseSensitive);
    return text;
}

} // namespace Texts
