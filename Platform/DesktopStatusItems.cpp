#include "DesktopStatusItems.h"

#include "DBusStatusItem.h"
#include "DeferredStatusItem.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

QtTrayStatusItem::QtTrayStatusItem(QObject* parent)
    : StatusItem(parent)
    , m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            Q_EMIT contextRequested(QCursor::pos());
        else if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT activated(QCursor::pos());
    });
}

QtTrayStatusItem::~QtTrayStatusItem() = default;

void QtTrayStatusItem::setIcon(const QImage& image, bool isTemplate)
{
    QImage drawn = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (isTemplate && !drawn.isNull()) {
        QPainter painter(&drawn);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(drawn.rect(), DBusStatusItem::templateColor());
    }
    m_icon->setIcon(QIcon(QPixmap::fromImage(drawn)));
}

void QtTrayStatusItem::setToolTip(const QString& text)
{
    m_icon->setToolTip(text);
}

void QtTrayStatusItem::setVisible(bool visible)
{
    m_icon->setVisible(visible);
}

bool QtTrayStatusItem::isVisible() const
{
    return m_icon->isVisible();
}

namespace {

std::unique_ptr<StatusItem> makeItemNow(const QString& autosaveName)
{
    static int serial = 0;
    const int n = ++serial;
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dorvane-tray-%1").arg(n));
    if (!DBusStatusItem::watcherRunning(bus) && QSystemTrayIcon::isSystemTrayAvailable()) {
        QDBusConnection::disconnectFromBus(bus.name());
        return std::make_unique<QtTrayStatusItem>();
    }
    return std::make_unique<DBusStatusItem>(bus, autosaveName, n);
}

} // namespace

namespace DesktopStatusItems {

std::unique_ptr<StatusItem> make(const QString& autosaveName)
{
    return std::make_unique<DeferredStatusItem>([autosaveName] { return makeItemNow(autosaveName); });
}

} // namespace DesktopStatusItems
