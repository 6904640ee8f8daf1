#pragma once

#include "Screens.h"

class QScreen;

// The screens Qt knows of (on X11, the RandR outputs), the primary screen being the main one.
class QtScreens : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);

    QList<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;

    static std::optional<QString> displayUUID(const QScreen* screen);
    // Qt coordinates of the primary screen; empty when there is no screen.
    static QRectF primaryGeometry();

private:
    void watch(QScreen* screen);
    static Screen describe(const QScreen* screen, const QRectF& primary);
};
