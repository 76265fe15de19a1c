#include "Pictures.h"

namespace Pictures {

QPixmap banner(qreal ratio)
{
    if (ratio <= 1)
        return QPixmap(QStringLiteral(":/images/banner.png"));
    QPixmap banner(QStringLiteral(":/images/banner@2x.png"));
    if (!qFuzzyCompare(ratio, 2.0))
        banner = banner.scaled(QSize(619, 97) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    banner.setDevicePixelRatio(ratio);
    return banner;
}

QIcon windowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/velmora.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace Pictures
