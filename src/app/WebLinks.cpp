#include "WebLinks.h"

namespace WebLinks {

QString siteAddress()
{
    return QStringLiteral(VELMORA_SITE_URL);
}

QString upgradeAddress()
{
    return QStringLiteral(VELMORA_UPGRADE_URL);
}

QString siteHost()
{
    return QUrl(siteAddress()).host();
}

QUrl linkAddress(const QString &base, const QString &versionText)
{
    QUrl url(base);
    url.setQuery(QStringLiteral("v=Velmora") + versionText, QUrl::TolerantMode);
    return url;
}

} // namespace WebLinks
