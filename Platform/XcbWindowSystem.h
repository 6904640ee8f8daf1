/*
 * Puts the window-system interface on X11, taking events by two routes: raw platform events
 * through the native filter, and Qt events of watched objects through eventFilter. The class's own
 * state sits behind one pointer to Private, so code including this header sees no xcb types.
 */
#pragma once

#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>

#include <memory>

// The window system over X11 and an EWMH window manager, through Qt's own xcb connection.
// On any other Qt platform it reports itself unavailable and does nothing.
class XcbWindowSystem : public WindowSystem, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbWindowSystem(QObject* parent = nullptr);
    // Has to be defined where Private is complete: unique_ptr can't delete an incomplete type, so
    // an inline destructor would not compile in files that see only this header.
    ~XcbWindowSystem() override;

    bool available() const override;
    void setDeskWindow(QWindow* window) override;
    void setLevel(QWindow* window, Level level) override;
    void setInputRegion(QWindow* window, const std::optional<QRegion>& region) override;
    bool compositing() const override;
    bool shadowsEveryWindow() const override;
    bool blursBehind() const override;
    void setBlurRegion(QWindow* window, const std::optional<QRegion>& region) override;
    std::optional<WId> windowBelow(const QPoint& globalPoint, WId below) const override;
    std::optional<WindowInfo> activeWindow() const override;
    bool activate(WId window) override;
    QList<WindowInfo> applicationWindows() const override;
    QList<QRect> deskWindowFrames(const QString& application) const override;
    QList<QRect> notificationFrames() const override;
    void watchNotifications() override;
    QList<WId> stackingOrder() const override;
    void restackBelow(WId window, WId sibling) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Because the filter base is private, only code inside the class can hand this object to Qt as
    // a native event filter.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void track(QWindow* window);

    struct Private;
    std::unique_ptr<Private> d;
};
