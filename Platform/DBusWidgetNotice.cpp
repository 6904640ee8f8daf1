/*
 * Sends a named notice to other processes as a D-Bus signal and reports those that come in; the
 * name travels as the argument, so notices with different names share one signal and onNotice
 * picks out its own.
 */
#include "DBusWidgetNotice.h"

#include <QDBusMessage>

DBusWidgetNotice::DBusWidgetNotice(QString name, QDBusConnection bus, QObject* parent)
    : WidgetNotice(std::move(name), parent)
    , m_bus(std::move(bus))
{
    // Any sender: the app and the widget program have no well-known bus names.
    if (m_bus.isConnected())
        m_listening = m_bus.connect(QString(), QLatin1StringView(path), QLatin1StringView(interface),
                                    QLatin1StringView(member), this, SLOT(onNotice(QString)));
}

DBusWidgetNotice::~DBusWidgetNotice()
{
    if (m_listening)
        m_bus.disconnect(QString(), QLatin1StringView(path), QLatin1StringView(interface), QLatin1StringView(member),
                         this, SLOT(onNotice(QString)));
}

// Needs the constructor's subscription as well as the bus. That is tried only once, while post
// needs just the connection.
bool DBusWidgetNotice::available() const
{
    return m_bus.isConnected() && m_listening;
}

void DBusWidgetNotice::post()
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createSignal(QLatin1StringView(path), QLatin1StringView(interface),
                                                      QLatin1StringView(member));
    message << name();
    m_bus.send(message);
}

void DBusWidgetNotice::onNotice(const QString& noticeName)
{
    if (noticeName == name())
        Q_EMIT received();
}
