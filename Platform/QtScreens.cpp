/*
 * Turns Qt's live screen list into the stored form and emits changed() when a screen, its geometry
 * or the primary screen changes. Nothing is cached: each query reads Qt again, so listeners should
 * fetch the screens anew after the signal.
 */
#include "QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens(QObject* parent) : Screens(parent)
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Screens::changed);
    // Stored coordinates hang on the primary screen, so every frame moves with it.
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &Screens::changed);
}

// Called once per screen, at construction or when it is added. Qt drops the connections when the
// screen object is destroyed, so removal needs no counterpart.
void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::changed);
}

std::optional<QString> QtScreens::displayUUID(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    return displayIdentifier(screen->manufacturer(), screen->model(), screen->serialNumber(), screen->name());
}

QRectF QtScreens::primaryGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? QRectF(primary->geometry()) : QRectF();
}

Screens::Screen QtScreens::describe(const QScreen* screen, const QRectF& primary)
{
    // With a 1920x1080 primary at 0,0 and a 40-point panel on top, the available area starts at y
    // 40 with height 1040 and is stored at y 1080 - (40 + 1040) = 0.
    return Screen{displayUUID(screen), toStoredCoordinates(QRectF(screen->geometry()), primary),
                  toStoredCoordinates(QRectF(screen->availableGeometry()), primary)};
}

QList<Screens::Screen> QtScreens::screens() const
{
    // Read once so that all frames in the list share one origin.
    const QRectF primary = primaryGeometry();
    QList<Screen> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.append(describe(screen, primary));
    return result;
}

std::optional<Screens::Screen> QtScreens::mainScreen() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return describe(primary, primaryGeometry());
}
