/*
 * Picks screens by role or identifier, builds those identifiers, and converts rectangles between
 * Qt's and the stored coordinates. The lookups rest on the virtual screens() and mainScreen().
 */
#include "Screens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

std::optional<Screens::Screen> Screens::mainOrFirstScreen() const
{
    if (std::optional<Screen> main = mainScreen())
        return main;
    const QList<Screen> all = screens();
    return all.isEmpty() ? std::nullopt : std::optional<Screen>(all.first());
}

std::optional<Screens::Screen> Screens::forDisplayUUID(const std::optional<QString>& displayUUID) const
{
    for (const Screen& screen : screens()) {
        // Screens reporting identical parts share an identifier, so the earlier one in the list
        // wins.
        if (screen.displayUUID == displayUUID)
            return screen;
    }
    return std::nullopt;
}

std::optional<QString> Screens::displayIdentifier(const QString& manufacturer, const QString& model,
                                                  const QString& serialNumber, const QString& name)
{
    const QString serialOrName = serialNumber.isEmpty() ? name : serialNumber;
    if (manufacturer.isEmpty() && model.isEmpty() && serialOrName.isEmpty())
        return std::nullopt;
    // Fixed for good: changing it would orphan every stored frame's display.
    static const QUuid ns(QStringLiteral("38F02611-EE06-41A1-9A81-2248245D1A7D"));
    // A JSON array keeps the parts apart whatever characters they hold.
    const QByteArray key = QJsonDocument(QJsonArray{manufacturer, model, serialOrName}).toJson(QJsonDocument::Compact);
    // A version 5 UUID is a hash of namespace and key, so the order of the parts and the compact
    // JSON form must stay fixed too.
    return QUuid::createUuidV5(ns, key).toString(QUuid::WithoutBraces).toUpper();
}

QRectF toStoredCoordinates(const QRectF& qtRect, const QRectF& primaryGeometry)
{
    // The primary's bottom edge in Qt's coordinates. With it at 1080, a 720-high screen at y 0 is
    // stored at 1080 - (0 + 720) = 360, and 1080 - (360 + 720) gives 0 again.
    const double flip = primaryGeometry.y() + primaryGeometry.height();
    return QRectF(qtRect.x(), flip - (qtRect.y() + qtRect.height()), qtRect.width(), qtRect.height());
}

QRectF toQtCoordinates(const QRectF& storedRect, const QRectF& primaryGeometry)
{
    return toStoredCoordinates(storedRect, primaryGeometry);
}
