#include "OpenSslDes.h"
#include "TextEncipher.h"
#include "Unit_DESCrypt.h"

#include <QTest>

#include <string_view>

namespace {

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

class TestTextEncipher : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data();
    void roundTrips();
};

void TestTextEncipher::roundTrips_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("keyText");
    QTest::addColumn<QByteArray>("key");   // the folded key text, for OpenSSL

    const QByteArray programKeyText = "590478";
    const QByteArray programKey = QByteArray::fromHex("0035393034373800");

    // 麻黄9g 桂枝6g 杏仁6g 炙甘草3g (GBK, 29 bytes)
    QTest::newRow("GBK composition, short last block")
        << QByteArray("\xc2\xe9\xbb\xc6\x39\x67\x20\xb9\xf0\xd6\xa6\x36\x67\x20\xd0\xd3\xc8\xca\x36\x67"
                      "\x20\xd6\xcb\xb8\xca\xb2\xdd\x33\x67")
        << programKeyText << programKey;
    // 人参12g 白术12g 茯苓12g 炙甘草6g (GBK, 32 bytes)
    QTest::newRow("GBK composition of whole blocks")
        << QByteArray("\xc8\xcb\xb2\xce\x31\x32\x67\x20\xb0\xd7\xca\xf5\x31\x32\x67\x20\xdc\xf2\xdc\xdf"
                      "\x31\x32\x67\x20\xd6\xcb\xb8\xca\xb2\xdd\x36\x67")
        << programKeyText << programKey;
    // 麻黄9g CR LF 桂枝6g (GBK, 14 bytes): a composition of two lines
    QTest::newRow("GBK composition of two lines")
        << QByteArray("\xc2\xe9\xbb\xc6\x39\x67\x0d\x0a\xb9\xf0\xd6\xa6\x36\x67")
        << programKeyText << programKey;
    // 桂枝9g 芍药9g 炙甘草6g 生姜9g 大枣12枚 (GBK, 38 bytes) under a key text that wraps
    QTest::newRow("GBK composition, key text of nine bytes")
        << QByteArray("\xb9\xf0\xd6\xa6\x39\x67\x20\xc9\xd6\xd2\xa9\x39\x67\x20\xd6\xcb\xb8\xca\xb2\xdd"
                      "\x36\x67\x20\xc9\xfa\xbd\xaa\x39\x67\x20\xb4\xf3\xd4\xe6\x31\x32\xc3\xb6")
        << QByteArray("123456789") << QByteArray::fromHex("386A323334353637");
    QTest::newRow("one byte") << QByteArray("A") << programKeyText << programKey;
    QTest::newRow("empty plain text") << QByteArray() << programKeyText << programKey;
}

void TestTextEncipher::roundTrips()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, keyText);
    QFETCH(QByteArray, key);

    const QByteArray hex = QByteArray::fromStdString(EncryptHexText(view(plain), view(keyText)));
    QCOMPARE(hex, opensslEncipherHex(plain, key));   // also: upper case, whole blocks
    QCOMPARE(QByteArray::fromStdString(DecryptHexText(view(hex), view(keyText))), plain);
}

QTEST_GUILESS_MAIN(TestTextEncipher)
#include "tst_textencipher.moc"
