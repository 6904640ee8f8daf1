// Controls of the program under test found by their accessible names, as a screen reader finds
// them: through the accessibility bus of the test's private session bus. The program must be
// started with `exposeControls` applied to its environment.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcessEnvironment>
#include <QRect>

#include <functional>
#include <optional>

namespace RealDesk {

// Qt offers its widgets to the accessibility bus even where no screen reader has asked for them.
inline void exposeControls(QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

// States of the accessibility bus's state set (its first word) a control may be asked to be in.
constexpr uint focusedState = 12; // ATSPI_STATE_FOCUSED
constexpr uint showingState = 25; // ATSPI_STATE_SHOWING

// The screen rectangle of the shown control named `name` (labels passed over: a label beside a
// control often carries the same words), in `state` as well when one is given; none while no such
// control is on the screen.
inline std::optional<QRect> accessibleControl(const QString& name, std::optional<uint> state = std::nullopt)
{
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, 5000);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return std::nullopt;
    const QString connectionName = QStringLiteral("RealDeskAccessible");
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().first().toString(), connectionName);
    const auto call = [&](const QString& service, const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus.call(message, QDBus::Block, 2000);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() ? reply.arguments().first()
                                                                                           : QVariant();
    };
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    constexpr uint labelRole = 29; // ATSPI_ROLE_LABEL

    std::optional<QRect> found;
    const std::function<void(const QString&, const QString&, int)> visit = [&](const QString& service,
                                                                               const QString& path, int depth) {
        const QVariant named = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
        if (named.value<QDBusVariant>().variant().toString() == name
            && call(service, path, accessible, QStringLiteral("GetRole")).toUInt() != labelRole) {
            QList<uint> states;
            call(service, path, accessible, QStringLiteral("GetState")).value<QDBusArgument>() >> states;
            const QVariant extents = call(service, path, QStringLiteral("org.a11y.atspi.Component"),
                                          QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}); // screen
            if (!states.isEmpty() && (states.first() & (1u << showingState)) && (!state || (states.first() & (1u << *state)))
                && extents.isValid()) {
                int x = 0, y = 0, width = 0, height = 0;
                const QDBusArgument box = extents.value<QDBusArgument>();
                box.beginStructure();
                box >> x >> y >> width >> height;
                box.endStructure();
                if (width > 0 && height > 0) {
                    found = QRect(x, y, width, height);
                    return;
                }
            }
        }
        if (depth >= 40)
            return;
        const QDBusArgument children = call(service, path, accessible, QStringLiteral("GetChildren")).value<QDBusArgument>();
        if (children.currentType() != QDBusArgument::ArrayType)
            return;
        QList<QPair<QString, QString>> list;
        children.beginArray();
        while (!children.atEnd()) {
            QString child;
            QDBusObjectPath childPath;
            children.beginStructure();
            children >> child >> childPath;
            children.endStructure();
            list.append({child, childPath.path()});
        }
        children.endArray();
        for (const auto& [child, childPath] : list) {
            if (found)
                return;
            visit(child, childPath, depth + 1);
        }
    };
    if (bus.isConnected()) {
        // Every program on the bus offers its tree at the same root.
        for (const QString& service : bus.interface()->registeredServiceNames().value()) {
            if (found)
                break;
            if (service.startsWith(u':') && service != bus.baseService())
                visit(service, QStringLiteral("/org/a11y/atspi/accessible/root"), 0);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return found;
}

} // namespace RealDesk
