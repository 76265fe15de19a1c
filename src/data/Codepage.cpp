#include "Codepage.h"

#include <QStringConverter>

namespace Codepage {

namespace {

#ifdef Q_OS_WIN
QStringEncoder encoder() { return QStringEncoder(QStringConverter::System); }
QStringDecoder decoder() { return QStringDecoder(QStringConverter::System); }
#else
QStringEncoder encoder() { return QStringEncoder("GBK"); }
QStringDecoder decoder() { return QStringDecoder("GBK"); }
#endif

} // namespace

std::optional<QByteArray> toCompositionBytes(const QString &text)
{
    QStringEncoder toBytes = encoder();
    QByteArray bytes = toBytes.encode(text);
    if (!toBytes.isValid() || toBytes.hasError())
        return std::nullopt;
    return bytes;
}

QString fromCompositionBytes(const QByteArray &bytes)
{
    QStringDecoder toText = decoder();
    return toText.decode(bytes);
}

std::optional<QString> fromCompositionBytesExactly(const QByteArray &bytes)
{
    QStringDecoder toText = decoder();
    QString text = toText.decode(bytes);
    if (!toText.isValid() || toText.hasError())
        return std::nullopt;
    return text;
}

} // namespace Codepage
