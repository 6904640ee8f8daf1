/*
 * Chooses the backend for a tray item and implements the X11 one on QSystemTrayIcon. The choice is
 * wrapped in a DeferredStatusItem, so the bus connection and the search for a watcher happen when
 * that wrapper runs the factory, not when make returns. The Qt item keeps the wanted visibility
 * apart from the icon's real state; setIcon and setVisible can come in either order, and whichever
 * completes the pair shows the icon.
 */
#include "DesktopStatusItems.h"

#include "DBusStatusItem.h"
#include "DeferredStatusItem.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>

QtTrayStatusItem::QtTrayStatusItem(QObject* parent)
    : StatusItem(parent)
    , m_icon(new QSystemTrayIcon(this))
{
    // Double clicks, middle clicks and unknown reasons emit nothing.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            Q_EMIT contextRequested(QCursor::pos());
        else if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT activated(QCursor::pos());
    });
}

QtTrayStatusItem::~QtTrayStatusItem() = default;

QImage QtTrayStatusItem::fullColour(const QImage& shape)
{
    // The X11 tray does not say what its panel looks like: a template is drawn in dark ink on
    // a small sticky-yellow tile with a dark rim, which reads on light and dark panels alike.
    const QSize size = shape.size().expandedTo(QSize(1, 1));
    const int side = std::max(size.width(), size.height());
    QImage tile(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eighteenth of the side, but at least one pixel: 2 for a 36-pixel tile, 1 for a 16-pixel
    // one.
    const qreal rim = std::max(1.0, side / 18.0);
    // A pen is centred on its path, so half the rim is taken off each edge to keep the outline
    // inside the image.
    const QRectF box = QRectF(tile.rect()).adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2);
    painter.setPen(QPen(QColor(0x5C, 0x4A, 0x00), rim));
    painter.setBrush(QColor(0xFF, 0xD6, 0x4A));
    painter.drawRoundedRect(box, side / 5.0, side / 5.0);
    QImage ink = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&ink);
        // SourceIn keeps the shape's alpha and replaces its colour, so only the template's
        // transparency matters.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(ink.rect(), QColor(0x2B, 0x22, 0x00));
    }
    // The shape a little inside the tile, centred.
    const QSizeF inner = QSizeF(ink.size()).scaled(QSizeF(side, side) * 0.72, Qt::KeepAspectRatio);
    // A 50 by 25 shape gives side 50 and is drawn 36 by 18 at (7, 16).
    painter.drawImage(QRectF(QPointF((side - inner.width()) / 2, (side - inner.height()) / 2), inner), ink);
    return tile;
}

void QtTrayStatusItem::setIcon(const QImage& image, bool isTemplate)
{
    if (image.isNull())
        return;
    m_icon->setIcon(QIcon(QPixmap::fromImage(isTemplate ? fullColour(image) : image)));
    // Shown only once it has something to show.
    if (m_wantsVisible && !m_icon->isVisible())
        m_icon->setVisible(true);
}

void QtTrayStatusItem::setToolTip(const QString& text)
{
    m_icon->setToolTip(text);
}

void QtTrayStatusItem::setVisible(bool visible)
{
    m_wantsVisible = visible;
    // Hiding takes effect at once; showing without an icon is left to setIcon.
    if (!visible || !m_icon->icon().isNull())
        m_icon->setVisible(visible);
}

bool QtTrayStatusItem::isVisible() const
{
    return m_wantsVisible;
}

namespace {

std::unique_ptr<StatusItem> makeItemNow(const QString& autosaveName)
{
    static int serial = 0;
    // connectToBus hands back the existing connection for a name already in use, so the serial
    // keeps each item's connection its own.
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
    // The name is captured by value because the factory can run after make has returned.
    return std::make_unique<DeferredStatusItem>([autosaveName] { return makeItemNow(autosaveName); });
}

} // namespace DesktopStatusItems
