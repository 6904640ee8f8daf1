#pragma once

#include <QUrl>

// The product's web pages, shared by the About panel and the Help menu.
namespace Links {

inline const QUrl& website()
{
    static const QUrl url(QStringLiteral("https://dorvane.app/"));
    return url;
}

inline const QUrl& support()
{
    static const QUrl url(QStringLiteral("https://dorvane.app/support"));
    return url;
}

inline const QUrl& privacy()
{
    static const QUrl url(QStringLiteral("https://dorvane.app/privacy"));
    return url;
}

// The maker's terms page.
inline const QUrl& terms()
{
    static const QUrl url(QStringLiteral("https://brenvik.com/terms"));
    return url;
}

} // namespace Links
