// The maker's two web pages, and the addresses that the links open.
#pragma once

#include <QString>
#include <QUrl>

namespace WebLinks {

// Roots of the maker's web site and upgrade page, as the build sets them.
QString siteAddress();
QString upgradeAddress();

// The site's host name, as the about page shows it.
QString siteHost();

// `base` with the query "v=Velmora" followed by the version text as typed. The
// version text only ever lands in the query, so scheme and host stay those of
// `base` whatever it holds.
QUrl linkAddress(const QString &base, const QString &versionText);

} // namespace WebLinks
