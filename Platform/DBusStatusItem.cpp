/*
 * Publishes a status icon on the session bus as a StatusNotifierItem and turns a host's calls into
 * Qt signals. Setters store a value and, if it changed, announce it with a D-Bus signal; hosts
 * then read the value back through the Properties interface, which handle() answers from the same
 * members. The item owns its bus name only while visible, and nothing is announced without that
 * name. A service watcher follows the StatusNotifier watcher, registers the item again when one
 * appears, and keeps the host state that hostChanged reports.
 */
#include "DBusStatusItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QtEndian>

namespace {

// The ToolTip property's structure, (sa(iiay)ss) on the bus: the streaming operators must keep
// this field order.
struct ToolTipValue {
    QString iconName;
    QList<DBusStatusItem::Pixmap> pixmaps;
    QString title;
    QString text;
};

} // namespace

Q_DECLARE_METATYPE(ToolTipValue)

QDBusArgument& operator<<(QDBusArgument& argument, const DBusStatusItem::Pixmap& pixmap)
{
    // The order written here is the wire type (iiay) and must match the reading operator and the
    // introspection text.
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusStatusItem::Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const ToolTipValue& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ToolTipValue& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kItem = QLatin1String(DBusStatusItem::itemInterface);

void registerTypes()
{
    // QtDBus can send these types inside a QVariant only after registration. The static's
    // initialiser runs once, however many items are made.
    static const bool done = [] {
        qDBusRegisterMetaType<DBusStatusItem::Pixmap>();
        qDBusRegisterMetaType<QList<DBusStatusItem::Pixmap>>();
        qDBusRegisterMetaType<ToolTipValue>();
        return true;
    }();
    Q_UNUSED(done);
}

// The types here must agree with what property() returns, and the argument types with the
// signatures handle() checks. A new property belongs in allProperties() too.
const char* const kIntrospection = R"xml(<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="XAyatanaLabel" type="s" access="read"/>
  <property name="XAyatanaLabelGuide" type="s" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
  <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
</interface>
)xml";

} // namespace

// Passes bus calls for the item's path on to the item. It holds a plain reference, so it must not
// outlive the item, whose destructor deletes it.
class DBusStatusItem::Object : public QDBusVirtualObject {
public:
    explicit Object(DBusStatusItem& item) : m_item(item) {}
    QString introspect(const QString& path) const override
    {
        // Gives the bare interface element; the surrounding node element is added in handle() for
        // the calls answered there.
        return path == QLatin1String(itemPath) ? QString::fromLatin1(kIntrospection) : QString();
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        return m_item.handle(message, connection);
    }

private:
    DBusStatusItem& m_item;
};

// The process id and the serial make the bus name unique: process 4321 with serial 2 gets
// org.kde.StatusNotifierItem-4321-2. Two items in one process therefore need different serials.
DBusStatusItem::DBusStatusItem(QDBusConnection bus, const QString& autosaveName, int serial, QObject* parent)
    : StatusItem(parent)
    , m_bus(std::move(bus))
    , m_id(autosaveName)
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(serial))
{
    registerTypes();
    // Installed before the connection test, so a template icon is repainted for a new palette even
    // without a bus.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (!m_bus.isConnected())
        return;
    // Has no QObject parent, so the destructor must delete it. The object is exported here, but
    // hosts learn of the item only when setVisible(true) registers it.
    m_object = new Object(*this);
    m_bus.registerVirtualObject(QLatin1String(itemPath), m_object, QDBusConnection::SingleNode);
    m_watcher = new QDBusServiceWatcher(QLatin1String(watcherService), m_bus, QDBusServiceWatcher::WatchForOwnerChange,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // An empty new owner means the watcher has left the bus, so no host can show the
                // item.
                if (newOwner.isEmpty()) {
                    setHost(Host::none);
                    return;
                }
                // A watcher that (re)started knows no items yet.
                if (m_visible)
                    registerWithWatcher();
            });
    // Set directly rather than through setHost(): nobody can be connected to hostChanged during
    // construction.
    if (watcherRunning(m_bus))
        m_host = Host::statusNotifier;
}

DBusStatusItem::~DBusStatusItem()
{
    // The name goes first so that hosts drop the item, then the path, and the object is deleted
    // last, when the bus no longer refers to it.
    if (m_bus.isConnected()) {
        if (m_ownsName)
            m_bus.unregisterService(m_service);
        m_bus.unregisterObject(QLatin1String(itemPath));
    }
    delete m_object;
}

bool DBusStatusItem::watcherRunning(const QDBusConnection& bus)
{
    // The query waits for the bus daemon; a failed one counts as no watcher.
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    return daemon && daemon->isServiceRegistered(QLatin1String(watcherService)).value();
}

QColor DBusStatusItem::templateColor()
{
    return QGuiApplication::palette().color(QPalette::WindowText);
}

// Renders the image once for each height in iconSizes, so that a host can pick the nearest. A null
// image gives an empty list, which hosts read as no icon.
QList<DBusStatusItem::Pixmap> DBusStatusItem::pixmaps(const QImage& image)
{
    QList<Pixmap> list;
    if (image.isNull())
        return list;
    for (int side : iconSizes) {
        // Wide images (a badge) keep their proportions at the size's height.
        const QImage scaled = image.scaledToHeight(side, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        Pixmap pixmap{scaled.width(), scaled.height(), QByteArray()};
        // Four bytes a pixel with no row padding. A 36 by 18 image at height 22 becomes 44 by 22
        // and takes 3872 bytes.
        pixmap.bytes.resize(qsizetype(scaled.width()) * scaled.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < scaled.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
            // The protocol wants ARGB in network byte order: 0x80FF0000 must leave as the bytes 80
            // FF 00 00 whatever the machine's own order.
            for (int x = 0; x < scaled.width(); ++x)
                *out++ = qToBigEndian(row[x]);
        }
        list << pixmap;
    }
    return list;
}

void DBusStatusItem::setIcon(const QImage& image, bool isTemplate)
{
    // The image is kept as given, since paintIcon() starts from it again at every palette change;
    // recolouring an already painted copy would lose the source.
    m_source = image;
    m_template = isTemplate;
    paintIcon();
}

void DBusStatusItem::paintIcon()
{
    QImage drawn = m_source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_template && !drawn.isNull()) {
        QPainter painter(&drawn);
        // SourceIn keeps the image's alpha and replaces its colour, so a half-transparent edge
        // stays half transparent in the text colour. A null image is skipped above because it
        // cannot be painted on.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(drawn.rect(), templateColor());
    }
    const QList<Pixmap> icon = pixmaps(drawn);
    // Compares the finished pixels, so a palette change that leaves the text colour alone sends no
    // signal.
    if (icon == m_icon)
        return;
    m_icon = icon;
    announce("NewIcon");
}

void DBusStatusItem::setIconName(const QString& name, const QString& themePath)
{
    if (name == m_iconName && themePath == m_iconThemePath)
        return;
    m_iconName = name;
    m_iconThemePath = themePath;
    // The same signal as for pixels: hosts read both the name and the pixmaps again after it.
    announce("NewIcon");
}

bool DBusStatusItem::eventFilter(QObject* watched, QEvent* event)
{
    // A new appearance: the template takes the new text colour.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() && m_template)
        paintIcon();
    // The event is only observed here, never swallowed, so the application still handles it.
    return StatusItem::eventFilter(watched, event);
}

void DBusStatusItem::setLabel(const QString& text)
{
    if (text == m_label)
        return;
    m_label = text;
    // The label doubles as its own width guide, just as property() answers for both names.
    announce("XAyatanaNewLabel", {m_label, m_label});
}

void DBusStatusItem::setToolTip(const QString& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    announce("NewToolTip");
}

void DBusStatusItem::setAccessibleName(const QString& text)
{
    if (text == m_title)
        return;
    // The accessible name is published as the item's Title.
    m_title = text;
    announce("NewTitle");
}

void DBusStatusItem::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Stored before the connection test, so the state is right even when there is nothing to
    // publish on.
    m_visible = visible;
    if (!m_bus.isConnected())
        return;
    if (!visible) {
        // The watcher drops an item whose name leaves the bus.
        if (m_ownsName)
            m_bus.unregisterService(m_service);
        m_ownsName = false;
        return;
    }
    // The name must be owned before the watcher hears of it, because the watcher follows the item
    // by that name. If registration fails, registerWithWatcher() and announce() do nothing.
    m_ownsName = m_bus.registerService(m_service);
    registerWithWatcher();
}

// Called when the item is shown and whenever a watcher appears; the guard covers an item whose
// name could not be taken.
void DBusStatusItem::registerWithWatcher()
{
    if (!m_bus.isConnected() || !m_ownsName)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(watcherService), QLatin1String(watcherPath),
                                                          QLatin1String(watcherInterface),
                                                          QStringLiteral("RegisterStatusNotifierItem"));
    message.setArguments({m_service});
    // Without this the call itself could make the bus start a watcher. With none running it fails,
    // and the reply handler sets Host::none.
    message.setAutoStartService(false);
    // Being a child of the item, the pending call goes with it, so the handler cannot run on a
    // destroyed item.
    auto* call = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // A timeout counts as an error too, so a watcher that does not answer in time is treated
        // as no host.
        setHost(finished->isError() ? Host::none : Host::statusNotifier);
    });
}

void DBusStatusItem::setHost(Host host)
{
    // Emits on real changes only, since the owner watcher and the registration reply can both
    // report the same state.
    if (host == m_host)
        return;
    m_host = host;
    Q_EMIT hostChanged();
}

void DBusStatusItem::announce(const char* signal, const QVariantList& arguments)
{
    // A change made while hidden is not sent, but it is not lost: the value is stored and is read
    // when the item is next registered.
    if (!m_bus.isConnected() || !m_ownsName)
        return;
    QDBusMessage message =
        QDBusMessage::createSignal(QLatin1String(itemPath), kItem, QString::fromLatin1(signal));
    message.setArguments(arguments);
    m_bus.send(message);
}

// Answers one property by name. The C++ type inside the variant decides the D-Bus type sent, and
// an invalid variant means the name is unknown, so a known property must always return a valid
// one.
QVariant DBusStatusItem::property(const QString& name) const
{
    static const QList<Pixmap> none;
    if (name == QLatin1String("Category"))
        return QStringLiteral("ApplicationStatus");
    if (name == QLatin1String("Id"))
        return m_id;
    if (name == QLatin1String("Title"))
        return m_title;
    if (name == QLatin1String("Status"))
        return QStringLiteral("Active");
    if (name == QLatin1String("WindowId"))
        return 0;
    if (name == QLatin1String("IconName"))
        return m_iconName;
    if (name == QLatin1String("IconThemePath"))
        return m_iconThemePath;
    // An empty string is still a valid variant, so these answer as present but unset rather than
    // as unknown.
    if (name == QLatin1String("OverlayIconName") || name == QLatin1String("AttentionIconName")
        || name == QLatin1String("AttentionMovieName"))
        return QString();
    if (name == QLatin1String("IconPixmap"))
        return QVariant::fromValue(m_icon);
    // A typed empty list keeps the signature a(iiay), which an untyped empty value could not
    // carry.
    if (name == QLatin1String("OverlayIconPixmap") || name == QLatin1String("AttentionIconPixmap"))
        return QVariant::fromValue(none);
    // The text travels in the title field, with the icon and body left empty.
    if (name == QLatin1String("ToolTip"))
        return QVariant::fromValue(ToolTipValue{QString(), {}, m_toolTip, QString()});
    // False tells the host that a primary click should call Activate instead of opening a menu.
    if (name == QLatin1String("ItemIsMenu"))
        return false;
    // A conventional path meaning that no menu is exported over the bus, so the host calls
    // ContextMenu and the app shows its own.
    if (name == QLatin1String("Menu"))
        return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")));
    if (name == QLatin1String("XAyatanaLabel") || name == QLatin1String("XAyatanaLabelGuide"))
        return m_label;
    return {};
}

QVariantMap DBusStatusItem::allProperties() const
{
    QVariantMap all;
    // Each name must be one that property() knows; an unknown one would put an invalid variant
    // into the reply.
    for (const char* name : {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconThemePath", "IconPixmap",
                             "OverlayIconName", "OverlayIconPixmap", "AttentionIconName", "AttentionIconPixmap",
                             "AttentionMovieName", "ToolTip", "ItemIsMenu", "Menu", "XAyatanaLabel",
                             "XAyatanaLabelGuide"}) {
        all.insert(QString::fromLatin1(name), property(QString::fromLatin1(name)));
    }
    return all;
}

// Dispatches by interface, then member, then signature. Signatures are checked before arguments
// are read, so the fixed indexes stay in range. Returning true means the message was dealt with,
// including when an error was sent; only messages that are not method calls return false.
bool DBusStatusItem::handle(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString interface = message.interface();
    const QString member = message.member();
    const QString signature = message.signature();
    const QVariantList arguments = message.arguments();
    // Both helpers return true so that a branch can answer and leave in one statement. A caller
    // that asked for no reply gets none from this one.
    auto reply = [&](const QVariantList& values = {}) {
        if (!message.isReplyRequired())
            return true;
        QDBusMessage answer = message.createReply();
        answer.setArguments(values);
        connection.send(answer);
        return true;
    };
    auto refuse = [&](QDBusError::ErrorType type, const QString& text) {
        connection.send(message.createErrorReply(type, text));
        return true;
    };

    if (interface == kIntrospectable && member == QLatin1String("Introspect") && signature.isEmpty()) {
        return reply({QVariant(QStringLiteral("<node>") + QString::fromLatin1(kIntrospection) + QStringLiteral("</node>"))});
    }
    if (interface == kProperties) {
        if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
            // A request for another interface's property ends as an invalid value, the same as an
            // unknown name.
            const QVariant value = arguments.at(0).toString() == kItem ? property(arguments.at(1).toString()) : QVariant();
            if (!value.isValid())
                return refuse(QDBusError::UnknownProperty, QStringLiteral("no such property"));
            // Get is declared to return a variant; without QDBusVariant the bare value would be
            // sent with its own type.
            return reply({QVariant::fromValue(QDBusVariant(value))});
        }
        if (member == QLatin1String("GetAll") && signature == QLatin1String("s")) {
            // Unlike Get, an unknown interface here yields an empty map rather than an error.
            const QVariantMap all = arguments.at(0).toString() == kItem ? allProperties() : QVariantMap();
            QDBusMessage answer = message.createReply();
            answer << all;
            connection.send(answer);
            return true;
        }
        if (member == QLatin1String("Set"))
            return refuse(QDBusError::PropertyReadOnly, QStringLiteral("read only"));
        return refuse(QDBusError::UnknownMethod, QStringLiteral("unknown method"));
    }
    // D-Bus lets a caller leave out the interface, and such calls are matched by member name
    // alone.
    if (interface == kItem || interface.isEmpty()) {
        if (member == QLatin1String("Activate") || member == QLatin1String("ContextMenu")) {
            if (signature != QLatin1String("ii"))
                return refuse(QDBusError::InvalidArgs, QStringLiteral("expected two integers"));
            // The position given by the host, passed on unchanged with the signal.
            const QPoint at(arguments.at(0).toInt(), arguments.at(1).toInt());
            reply();
            // Answered first, acted on at the next turn: a host waits for the reply, the menu and the
            // popover must not keep it waiting.
            QPointer<DBusStatusItem> self(this);
            const bool menu = member == QLatin1String("ContextMenu");
            // The lambda carries copies of the point and the choice, because the message is a
            // reference that may be gone by the time the event loop runs it. The QPointer is
            // tested before any signal is sent.
            QMetaObject::invokeMethod(
                this,
                [self, at, menu] {
                    if (!self)
                        return;
                    if (menu)
                        Q_EMIT self->contextRequested(at);
                    else
                        Q_EMIT self->activated(at);
                },
                Qt::QueuedConnection);
            return true;
        }
        // A middle click means nothing to this item.
        if (member == QLatin1String("SecondaryActivate")) {
            if (signature != QLatin1String("ii"))
                return refuse(QDBusError::InvalidArgs, QStringLiteral("expected two integers"));
            return reply();
        }
        // Accepted so that the host gets a normal reply, but scrolling changes nothing.
        if (member == QLatin1String("Scroll")) {
            if (signature != QLatin1String("is"))
                return refuse(QDBusError::InvalidArgs, QStringLiteral("expected an integer and a string"));
            return reply();
        }
        // The token is acknowledged and not kept.
        if (member == QLatin1String("ProvideXdgActivationToken")) {
            if (signature != QLatin1String("s"))
                return refuse(QDBusError::InvalidArgs, QStringLiteral("expected a string"));
            return reply();
        }
    }
    // Reached by an unknown interface and by an unknown member of the item's own, so the caller
    // gets an error at once instead of waiting for its timeout.
    return refuse(QDBusError::UnknownMethod, QStringLiteral("unknown method"));
}
