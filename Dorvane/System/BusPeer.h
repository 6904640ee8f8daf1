#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

// Whether the process that sent `message` runs as the same user as the app. A bus that cannot
// say counts as a stranger.
bool fromSameUser(const QDBusConnection& connection, const QDBusMessage& message);
