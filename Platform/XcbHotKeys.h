#pragma once

#include "HotKeys.h"

#include <QAbstractNativeEventFilter>

#include <memory>

// Hot keys as passive key grabs on the X11 root window, through Qt's own xcb connection. On any
// other Qt platform it reports itself unavailable (logged once) and keeps the shortcuts unused.
class XcbHotKeys : public HotKeys, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbHotKeys(QObject* parent = nullptr);
    ~XcbHotKeys() override;

    bool available() const override;

protected:
    bool grab(QKeyCombination keys) override;
    void ungrab(QKeyCombination keys) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    struct Private;
    std::unique_ptr<Private> d;
};
