#pragma once

#include "StatusItem.h"

#include <QHash>
#include <QStringList>

// Keeps what the app shows in the item and lets a test click it.
class FakeStatusItem : public StatusItem {
public:
    explicit FakeStatusItem(QString autosaveName, Host host = Host::statusNotifier)
        : name(std::move(autosaveName))
        , tray(host)
    {
    }

    QString name;
    Host tray;
    QImage icon;
    bool iconIsTemplate = false;
    int iconChanges = 0;
    QString label;
    int labelChanges = 0;
    QString toolTip;
    QString accessibleName;
    QString iconName;
    QString iconThemePath;
    bool visible = false;
    // Shown at some point while it had no icon: an empty slot in a real tray.
    bool shownWithoutIcon = false;

    Host host() const override { return tray; }
    void setIcon(const QImage& image, bool isTemplate) override
    {
        icon = image;
        iconIsTemplate = isTemplate;
        ++iconChanges;
    }
    void setLabel(const QString& text) override
    {
        label = text;
        ++labelChanges;
    }
    void setIconName(const QString& name, const QString& themePath) override
    {
        iconName = name;
        iconThemePath = themePath;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setAccessibleName(const QString& text) override { accessibleName = text; }
    void setVisible(bool show) override
    {
        visible = show;
        shownWithoutIcon = shownWithoutIcon || (show && icon.isNull());
    }
    bool isVisible() const override { return visible; }

    void click(const QPoint& at) { Q_EMIT activated(at); }
    void rightClick(const QPoint& at) { Q_EMIT contextRequested(at); }
};

// Makes fake items and keeps them by autosave name (the items are owned by the app).
class FakeStatusItems {
public:
    StatusItem::Host host = StatusItem::Host::statusNotifier;
    QHash<QString, FakeStatusItem*> items;
    QStringList made;

    StatusItemFactory factory()
    {
        return [this](const QString& name) {
            auto item = std::make_unique<FakeStatusItem>(name, host);
            items.insert(name, item.get());
            made << name;
            return item;
        };
    }
    FakeStatusItem* operator[](const QString& name) const { return items.value(name); }
};
