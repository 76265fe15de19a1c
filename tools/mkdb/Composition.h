// Enciphering a composition as the database stores it: its text in the
// composition code page, DES-enciphered with the key text, as upper-case
// hexadecimal digits. Only the build and the tests encipher.
#pragma once

#include <QByteArray>
#include <QString>

// `plain` must be encodable in the composition code page.
QString encipherComposition(const QString &plain, const QByteArray &keyText);
