/*
 * Asks the bus which user id stands behind the message's sender and compares it with this
 * process's real user id.
 */
#include "BusPeer.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <unistd.h>

bool fromSameUser(const QDBusConnection& connection, const QDBusMessage& message)
{
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus)
        return false;
    const QDBusReply<uint> uid = bus->serviceUid(message.service());
    return uid.isValid() && uid.value() == uint(getuid());
}
