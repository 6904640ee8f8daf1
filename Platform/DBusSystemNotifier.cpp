/*
 * Keeps requests in a list sorted by time and shows them through the desktop's notification
 * server, using one timer set for the earliest. A request passes from add through deliverDue to
 * show, which asks what the server can do, and on to notify, which builds the message and files
 * the returned id in m_shown. That table leads back from the server's signals to the request, and
 * it is cleared of a server's entries when that server goes. Replies come later through the event
 * loop, so callbacks that use the notifier hold a QPointer to it.
 */
#include "DBusSystemNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

const QString kService = QLatin1String(DBusSystemNotifier::service);
const QString kPath = QLatin1String(DBusSystemNotifier::path);
const QString kInterface = QLatin1String(DBusSystemNotifier::interface);

// Timers count in int milliseconds; a later request is looked at again after a day.
constexpr qint64 kLongestWaitMs = 24 * 3600 * 1000;

// An error or an empty reply reads as false, so a failed NameHasOwner counts as no server running.
bool firstBool(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

} // namespace

DBusSystemNotifier::DBusSystemNotifier(QDBusConnection bus, QObject* parent)
    : SystemNotifier(parent)
    , m_bus(std::move(bus))
{
    m_timer.setSingleShot(true);
    // A coarse timer may be off by 5 percent: after an hour's wait that is three minutes, well
    // past lateLimitMs.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DBusSystemNotifier::deliverDue);
    if (!m_bus.isConnected())
        return;
    // Signals from any sender: each answer is checked against the connection that showed it.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusSystemNotifier::onOwnerChanged);
}

DBusSystemNotifier::~DBusSystemNotifier()
{
    if (!m_bus.isConnected())
        return;
    // These arguments must mirror the constructor's, as a subscription is found again by them.
    m_bus.disconnect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
}

// The watcher is a child of the notifier: if the notifier is destroyed before the answer, `done`
// is never run.
void DBusSystemNotifier::call(const QString& method, const QVariantList& arguments,
    std::function<void(const QDBusMessage&)> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // Many desktops start their notification server only when it is first called.
    message.setAutoStartService(m_startsServer);
    // A call that cannot be sent finishes at once with an error, reported on the next turn.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [done = std::move(done)](QDBusPendingCallWatcher* finished) {
            // The watcher is still emitting its signal here, so it cannot be deleted directly.
            finished->deleteLater();
            done(finished->reply());
        });
}

// Goes to the bus daemon, so asking about the notification server does not start it.
void DBusSystemNotifier::busCall(const QString& method, const QVariantList& arguments,
    std::function<void(const QDBusMessage&)> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [done = std::move(done)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            done(finished->reply());
        });
}

// Takes one or two bus calls. A running server settles the matter; otherwise the names the bus can
// start are searched. A failed call counts as a no, and m_refused then decides between denied and
// notDetermined.
void DBusSystemNotifier::authorizationStatus(std::function<void(Authorization)> done)
{
    // Asked of the bus: a server runs, or the bus would start one when called.
    const QPointer<DBusSystemNotifier> self(this);
    busCall(QStringLiteral("NameHasOwner"), {kService}, [self, done = std::move(done)](const QDBusMessage& owner) mutable {
        if (!self)
            return;
        if (firstBool(owner)) {
            done(Authorization::authorized);
            return;
        }
        // With starting switched off, a server that could be started is no use, because call would
        // not start it.
        if (!self->m_startsServer) {
            done(self->m_refused ? Authorization::denied : Authorization::notDetermined);
            return;
        }
        self->busCall(QStringLiteral("ListActivatableNames"), {}, [self, done = std::move(done)](const QDBusMessage& names) {
            if (!self)
                return;
            const bool startable = names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty()
                && names.arguments().constFirst().toStringList().contains(kService);
            if (startable)
                done(Authorization::authorized);
            else
                done(self->m_refused ? Authorization::denied : Authorization::notDetermined);
        });
    });
}

// m_refused is set before `done` runs, so a status asked from inside `done` already sees the
// refusal. Without a server the status is notDetermined before the first request and denied after
// it, until onOwnerChanged sees a new owner.
void DBusSystemNotifier::requestAuthorization(std::function<void(bool)> done)
{
    // Nobody to ask: a service that answers shows notifications. Without one the user is told once.
    const QPointer<DBusSystemNotifier> self(this);
    authorizationStatus([self, done = std::move(done)](Authorization status) {
        const bool granted = status == Authorization::authorized;
        if (self && !granted)
            self->m_refused = true;
        done(granted);
    });
}

// Read when a notification is built, so a new list also applies to requests already waiting.
void DBusSystemNotifier::setCategories(const QList<Category>& categories)
{
    m_categories = categories;
}

// `done` runs before this returns. A refused request changes nothing, even if one with its
// identifier is waiting; an accepted one takes that one's place.
void DBusSystemNotifier::add(const Request& request, std::function<void(bool)> done)
{
    if (!request.at.isValid() || request.identifier.isEmpty()) {
        done(false);
        return;
    }
    m_pending.removeIf([&](const Request& waiting) { return waiting.identifier == request.identifier; });
    // Finds the first request that is strictly later, which keeps equal times in order of arrival:
    // with 10, 20, 20 and 30 waiting, a new 20 goes in before the 30.
    const auto later = std::upper_bound(m_pending.begin(), m_pending.end(), request.at,
        [](const QDateTime& at, const Request& waiting) { return at < waiting.at; });
    m_pending.insert(later, request);
    arm();
    done(true);
}

// Affects only what still waits: requests already handed to show go ahead.
void DBusSystemNotifier::removeAllPending()
{
    m_pending.clear();
    m_timer.stop();
}

QStringList DBusSystemNotifier::pendingIdentifiers() const
{
    QStringList identifiers;
    for (const Request& request : m_pending)
        identifiers << request.identifier;
    return identifiers;
}

void DBusSystemNotifier::arm()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    // A time already past gives a negative wait, raised to 0 so that the timer fires on the next
    // turn. A wait of 30 days is 2,592,000,000 ms, too much for an int, and is cut to 86,400,000.
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(m_pending.constFirst().at);
    m_timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}

void DBusSystemNotifier::deliverDue()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Request> due;
    // The list is sorted, so the due requests are at its front. After a wait that was cut short
    // none may be due, and only the timer is set again.
    while (!m_pending.isEmpty() && m_pending.constFirst().at <= now)
        due << m_pending.takeFirst();
    arm();
    for (const Request& request : std::as_const(due)) {
        // A request for 12:00:00 is still shown at 12:01:00, exactly 60000 ms late, and dropped a
        // millisecond after that.
        if (request.at.msecsTo(now) <= lateLimitMs)
            show(request);
    }
}

// The request has left m_pending by now, so if GetCapabilities fails it is not shown and not tried
// again.
void DBusSystemNotifier::show(const Request& request)
{
    // Asked each time: the service may have been replaced by one that offers other things.
    const QPointer<DBusSystemNotifier> self(this);
    call(QStringLiteral("GetCapabilities"), {}, [self, request](const QDBusMessage& reply) {
        if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        self->notify(request, reply.arguments().constFirst().toStringList());
    });
}

void DBusSystemNotifier::notify(const Request& request, const QStringList& capabilities)
{
    const auto category = std::find_if(m_categories.cbegin(), m_categories.cend(),
        [&](const Category& c) { return c.identifier == request.category; });
    const bool buttons = capabilities.contains(QStringLiteral("actions"));

    // The protocol takes actions as one flat list of identifier and label in turn. The click on
    // the notification itself comes first with an empty label, so a category with two actions
    // gives six strings.
    QStringList actions;
    QString body = request.subtitle;
    if (buttons) {
        actions << clickAction() << QString();
        if (category != m_categories.cend()) {
            for (const Action& action : category->actions)
                actions << action.identifier << action.title;
        }
    } else if (category != m_categories.cend() && !category->withoutButtons.isEmpty()) {
        body += (body.isEmpty() ? QString() : QStringLiteral("\n")) + category->withoutButtons;
    }
    // Escaped once the body is complete, so that the category's text is covered as well as the
    // subtitle.
    if (capabilities.contains(QStringLiteral("body-markup")))
        body = body.toHtmlEscaped();

    const bool front = inFront();
    // The type of each value matters on the bus: urgency is defined as a byte, hence uchar, where
    // a plain int would be sent as a 32-bit integer.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(desktopEntry));
    if (!request.category.isEmpty())
        hints.insert(QStringLiteral("category"), QString(QStringLiteral("x-dorvane.") + request.category.toLower()));
    // While the app is in front the notification goes to the list: low urgency, no sound.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(front ? 0 : 1)));
    if (front || !request.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);

    // The same identifier replaces what the same service still shows.
    uint replaces = 0;
    // The table is keyed by id, so the identifier has to be searched for. If it is not found,
    // `replaces` stays 0, which asks for a new notification.
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (it->identifier == request.identifier)
            replaces = it.key();
    }

    // Types and order must match Notify's signature, so `replaces` stays a uint. The final -1
    // leaves the display time to the server.
    const QVariantList arguments{QLatin1String(appName), replaces, QLatin1String(desktopEntry), request.title, body,
        actions, hints, -1};
    const QPointer<DBusSystemNotifier> self(this);
    call(QStringLiteral("Notify"), arguments, [self, request, replaces](const QDBusMessage& reply) {
        if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const uint id = reply.arguments().constFirst().toUInt();
        // A server may answer with a new id: if 7 was to be replaced and 9 comes back, entry 7
        // goes and 9 is stored. With the same id, the insert below overwrites the entry.
        if (replaces && replaces != id)
            self->m_shown.remove(replaces);
        if (id == 0)
            return;
        self->m_shown.insert(id, Shown{request.identifier, request.thread, reply.service(), request.userInfo});
    });
}

bool DBusSystemNotifier::inFront() const
{
    // A function given to setInFront overrides the application's state. Without one, a process
    // with no GUI application counts as not in front.
    if (m_inFront)
        return m_inFront();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Answered at once from m_shown without asking the server, in no particular order.
void DBusSystemNotifier::deliveredNotifications(std::function<void(QList<Delivered>)> done)
{
    QList<Delivered> delivered;
    for (const Shown& shown : std::as_const(m_shown))
        delivered << Delivered{shown.identifier, shown.thread};
    done(delivered);
}

void DBusSystemNotifier::removeDelivered(const QStringList& identifiers)
{
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (!identifiers.contains(it->identifier)) {
            ++it;
            continue;
        }
        call(QStringLiteral("CloseNotification"), {it.key()}, [](const QDBusMessage&) {});
        // The entry goes without waiting for the reply; the NotificationClosed that follows finds
        // no entry and is ignored.
        it = m_shown.erase(it);
    }
}

void DBusSystemNotifier::onActionInvoked(uint id, const QString& action)
{
    const auto it = m_shown.constFind(id);
    // Anyone on the bus can send this signal: only the service that showed the notification counts.
    if (!calledFromDBus() || it == m_shown.cend() || message().service() != it->server)
        return;
    // Copied because erasing the entry below ends the iterator's validity, while the signal is
    // emitted last.
    const QVariantMap userInfo = it->userInfo;
    // An answered notification leaves the screen, as it would after a click anywhere else.
    call(QStringLiteral("CloseNotification"), {id}, [](const QDBusMessage&) {});
    m_shown.erase(it);
    Q_EMIT responded(action, userInfo);
}

void DBusSystemNotifier::onNotificationClosed(uint id, uint)
{
    const auto it = m_shown.constFind(id);
    // calledFromDBus is tested first, since message() may be used only while a D-Bus call is being
    // handled.
    if (!calledFromDBus() || it == m_shown.cend() || message().service() != it->server)
        return;
    m_shown.erase(it);
}

// An empty oldOwner means a server started, an empty newOwner that it stopped; with both set, one
// replaced the other. If :1.5 gives way to :1.9, the entries shown by :1.5 are dropped.
void DBusSystemNotifier::onOwnerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    if (!newOwner.isEmpty())
        m_refused = false;
    // What the old service showed is gone with it, and its ids may be given out again.
    if (!oldOwner.isEmpty())
        m_shown.removeIf([&](const auto& entry) { return entry.value().server == oldOwner; });
    Q_EMIT authorizationChanged();
}
