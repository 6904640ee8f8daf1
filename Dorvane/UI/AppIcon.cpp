#include "UI/AppIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

namespace AppIcon {

namespace {

// The scalable icon, offered to window managers at two small sizes only: left to itself Qt would
// draw it at four sizes up to 128 pixels and send all of them with every window it creates
// (some 87 KB each, on a desk of a thousand windows). Drawn at any size it is still the SVG.
class WindowManagerSizes final : public QIconEngine {
public:
    explicit WindowManagerSizes(QIcon scalable) : m_scalable(std::move(scalable)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_scalable.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_scalable.pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_scalable.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }
    bool isNull() override { return m_scalable.isNull(); }
    QString key() const override { return QStringLiteral("dorvane-app-icon"); }
    QIconEngine* clone() const override { return new WindowManagerSizes(m_scalable); }

private:
    QIcon m_scalable;
};

} // namespace

QByteArray svg()
{
    QFile file(resourcePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QIcon icon()
{
    const QIcon scalable(resourcePath);
    return scalable.isNull() ? scalable : QIcon(new WindowManagerSizes(scalable));
}

} // namespace AppIcon
