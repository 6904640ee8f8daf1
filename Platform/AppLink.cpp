#include "AppLink.h"

#include "SingleInstance.h"

namespace AppLink {

Handed open(const QUrl& url, const std::function<bool(const QUrl&)>& opener, const QString& socketPath, int timeoutMs)
{
    const QString path = socketPath.isEmpty() ? SingleInstance::socketPath(QString::fromLatin1(socketName)) : socketPath;
    switch (SingleInstance::forward(path, {urlPrefix + url.toString(QUrl::FullyEncoded).toUtf8()}, timeoutMs)) {
    case SingleInstance::Forwarded::delivered:
        return Handed::toApp;
    case SingleInstance::Forwarded::refused:
        // The desktop would start the app, which would hand the link to this same app again.
        return Handed::refused;
    case SingleInstance::Forwarded::notDelivered:
        // Not the desktop either, for the same reason: the link is reported as not opened.
        return Handed::notTaken;
    case SingleInstance::Forwarded::noInstance:
        break;
    }
    return opener && opener(url) ? Handed::toDesktop : Handed::nowhere;
}

} // namespace AppLink
