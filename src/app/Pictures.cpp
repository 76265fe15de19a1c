#include "Pictures.h"

#include <QResource>

#include <cstring>

namespace {

// A picture stored as raw pixels by the build: the width and the height as 32-bit
// numbers, then the rows of premultiplied ARGB pixels, read from the program's
// mapped file without decoding. Null when the resource is missing or not of that
// form.
QImage storedPicture(const QString &name)
{
    const QResource resource(QStringLiteral(":/%1.argb").arg(name));
    quint32 size[2] = {0, 0};
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression
        || resource.size() < qint64(sizeof size))
        return {};
    std::memcpy(size, resource.data(), sizeof size);
    if (size[0] == 0 || size[0] > 16384 || size[1] > 16384
        || resource.size() != qint64(sizeof size) + qint64(size[0]) * size[1] * 4)
        return {};
    // Copied rather than used in place: the resource's data need not be aligned
    // as an image's rows must be.
    QImage image(static_cast<int>(size[0]), static_cast<int>(size[1]), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    std::memcpy(image.bits(), resource.data() + sizeof size, image.sizeInBytes());
    return image;
}

} // namespace

namespace Pictures {

QPixmap banner(qreal ratio)
{
    if (ratio <= 1)
        return QPixmap::fromImage(storedPicture(QStringLiteral("images/banner")));
    QPixmap banner = QPixmap::fromImage(storedPicture(QStringLiteral("images/banner@2x")));
    if (!qFuzzyCompare(ratio, 2.0))
        banner = banner.scaled(QSize(619, 97) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    banner.setDevicePixelRatio(ratio);
    return banner;
}

QIcon windowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(
            storedPicture(QStringLiteral("icons/hicolor/%1x%1/apps/velmora").arg(size))));
    return icon;
}

} // namespace Pictures
