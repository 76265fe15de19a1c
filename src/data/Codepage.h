// Conversion between text and the code page in which the compositions are
// written (GBK). On Windows this is the system's ANSI code page.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Codepage {

// Empty optional when `text` holds a character the code page cannot represent.
std::optional<QByteArray> toCompositionBytes(const QString &text);
QString fromCompositionBytes(const QByteArray &bytes);
// Empty optional when `bytes` are not valid text in the code page.
std::optional<QString> fromCompositionBytesExactly(const QByteArray &bytes);

} // namespace Codepage
