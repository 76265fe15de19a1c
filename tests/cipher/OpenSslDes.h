// OpenSSL's DES as an independent oracle for the tests. Never linked into the program.
#pragma once

#include <QByteArray>

#include <openssl/des.h>

#include <cstring>

// Enciphers or deciphers `data` (whole 8-byte blocks) in ECB mode with the 8-byte `key`.
inline QByteArray opensslDesEcb(const QByteArray &key, const QByteArray &data, bool encipher)
{
    Q_ASSERT(key.size() == 8 && data.size() % 8 == 0);
    DES_cblock keyBlock;
    std::memcpy(keyBlock, key.constData(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&keyBlock, &schedule);

    QByteArray result(data.size(), '\0');
    for (qsizetype offset = 0; offset < data.size(); offset += 8) {
        const_DES_cblock in;
        DES_cblock out;
        std::memcpy(in, data.constData() + offset, 8);
        DES_ecb_encrypt(&in, &out, &schedule, encipher ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(result.data() + offset, out, 8);
    }
    return result;
}

// Upper-case hexadecimal cipher text of `plain`, its last block completed with zero bytes.
inline QByteArray opensslEncipherHex(const QByteArray &plain, const QByteArray &key)
{
    QByteArray padded = plain;
    padded.append((8 - plain.size() % 8) % 8, '\0');
    return opensslDesEcb(key, padded, true).toHex().toUpper();
}
