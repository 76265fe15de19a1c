#include "WebLinks.h"

namespace WebLinks {

QString siteAddress()
{
    return QStringLiteral("https://www.corvelle.example/");
}

QString upgradeAddress()
{
    return QStringLiteral("https://update.corvelle.example/");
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
