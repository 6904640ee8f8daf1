#pragma once

#include "StatusItem.h"

// A tray item made only when it is first shown or asked for its host. Each real item opens a bus
// connection of its own; items that start hidden and may never show (the next reminder, the
// presenting badge) then cost nothing at launch. What is set before goes to the item once made.
class DeferredStatusItem : public StatusItem {
    Q_OBJECT
public:
    using Make = std::function<std::unique_ptr<StatusItem>()>;

    explicit DeferredStatusItem(Make make, QObject* parent = nullptr);
    ~DeferredStatusItem() override;

    Host host() const override;
    void setIcon(const QImage& image, bool isTemplate) override;
    void setIconName(const QString& name, const QString& themePath) override;
    void setLabel(const QString& text) override;
    void setToolTip(const QString& text) override;
    void setAccessibleName(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;

    bool made() const { return m_item != nullptr; }

private:
    StatusItem& item();

    Make m_make;
    std::unique_ptr<StatusItem> m_item;
    // Kept until the item is made.
    QImage m_icon;
    bool m_template = false;
    QString m_iconName;
    QString m_iconThemePath;
    QString m_label;
    QString m_toolTip;
    QString m_accessibleName;
};
