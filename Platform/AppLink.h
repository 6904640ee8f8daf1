#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// The app's own links ("dorvane:") as another program of the app hands them on: straight to the
// running app over its socket, and to the desktop's opener (which starts the app through its
// desktop entry) only when the app is not running.
namespace AppLink {

// The running app's socket name in the user's runtime folder.
inline constexpr char socketName[] = "dorvane";
// A message on that socket that asks the app to open the link after it.
inline const QByteArray urlPrefix = QByteArrayLiteral("url\n");

enum class Handed {
    toApp, // the running app took it
    refused, // the running app is there but turned it down
    notTaken, // the running app is there but did not take it (busy, or no answer in time)
    toDesktop, // the app was not running: the opener had it
    nowhere, // the app was not running and the opener found nothing to open it with
};

// Hands `url` to the app listening at `socketPath` (the user's app when empty), waiting at most
// `timeoutMs` for it to answer; `opener` has it only when nothing listens there.
Handed open(const QUrl& url, const std::function<bool(const QUrl&)>& opener, const QString& socketPath = {},
            int timeoutMs = 2000);

} // namespace AppLink
