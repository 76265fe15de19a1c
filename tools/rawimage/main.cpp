// Turns a picture into the raw pixels the program draws straight from its own
// mapped resource, without an image decoder: the width and the height as 32-bit
// numbers, then the rows of premultiplied ARGB pixels, all in this machine's
// byte order.
//
// usage: velmora_rawimage INPUT.png OUTPUT

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_rawimage INPUT.png OUTPUT\n");
        return 1;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1]))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "velmora_rawimage: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile output(QString::fromLocal8Bit(argv[2]));
    const quint32 size[2] = {quint32(image.width()), quint32(image.height())};
    bool written = output.open(QIODevice::WriteOnly)
        && output.write(reinterpret_cast<const char *>(size), sizeof size) == sizeof size;
    for (int y = 0; written && y < image.height(); ++y) {
        const qint64 bytes = qint64(image.width()) * 4;
        written = output.write(reinterpret_cast<const char *>(image.constScanLine(y)), bytes) == bytes;
    }
    if (!written || !output.flush()) {
        std::fprintf(stderr, "velmora_rawimage: cannot write %s\n", argv[2]);
        output.remove();
        return 1;
    }
    return 0;
}
