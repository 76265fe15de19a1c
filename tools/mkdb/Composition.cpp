#include "Composition.h"

#include "Codepage.h"
#include "TextEncipher.h"

QString encipherComposition(const QString &plain, const QByteArray &keyText)
{
    const QByteArray bytes = Codepage::toCompositionBytes(plain).value();
    return QString::fromStdString(
        EncryptHexText(std::string_view(bytes.constData(), size_t(bytes.size())),
                       std::string_view(keyText.constData(), size_t(keyText.size()))));
}
