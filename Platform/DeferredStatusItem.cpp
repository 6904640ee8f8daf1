/*
 * Puts off making the real status item until it is first shown or its host is asked for. Until
 * then the icon and text setters store their values here; item() makes the real one, relays its
 * signals and hands the values over, and later calls go straight to it.
 */
#include "DeferredStatusItem.h"

DeferredStatusItem::DeferredStatusItem(Make make, QObject* parent) : StatusItem(parent), m_make(std::move(make)) {}

DeferredStatusItem::~DeferredStatusItem() = default;

StatusItem& DeferredStatusItem::item()
{
    if (m_item)
        return *m_item;
    // m_make must return an item, as it is used at once. Signals are connected before the values
    // are handed over, so one emitted meanwhile is relayed.
    m_item = m_make();
    connect(m_item.get(), &StatusItem::activated, this, &StatusItem::activated);
    connect(m_item.get(), &StatusItem::contextRequested, this, &StatusItem::contextRequested);
    connect(m_item.get(), &StatusItem::hostChanged, this, &StatusItem::hostChanged);
    if (!m_icon.isNull())
        m_item->setIcon(m_icon, m_template);
    if (!m_iconName.isEmpty())
        m_item->setIconName(m_iconName, m_iconThemePath);
    if (!m_label.isEmpty())
        m_item->setLabel(m_label);
    if (!m_toolTip.isEmpty())
        m_item->setToolTip(m_toolTip);
    if (!m_accessibleName.isEmpty())
        m_item->setAccessibleName(m_accessibleName);
    // The item has the image now, and this copy is not read again.
    m_icon = {};
    return *m_item;
}

// Even this const question makes the item if there is none yet.
StatusItem::Host DeferredStatusItem::host() const
{
    // Whether a tray shows it is the made item's to say.
    return const_cast<DeferredStatusItem*>(this)->item().host();
}

void DeferredStatusItem::setIcon(const QImage& image, bool isTemplate)
{
    if (m_item) {
        m_item->setIcon(image, isTemplate);
        return;
    }
    m_icon = image;
    m_template = isTemplate;
}

void DeferredStatusItem::setIconName(const QString& name, const QString& themePath)
{
    if (m_item) {
        m_item->setIconName(name, themePath);
        return;
    }
    m_iconName = name;
    m_iconThemePath = themePath;
}

void DeferredStatusItem::setLabel(const QString& text)
{
    if (m_item)
        m_item->setLabel(text);
    else
        m_label = text;
}

void DeferredStatusItem::setToolTip(const QString& text)
{
    if (m_item)
        m_item->setToolTip(text);
    else
        m_toolTip = text;
}

void DeferredStatusItem::setAccessibleName(const QString& text)
{
    if (m_item)
        m_item->setAccessibleName(text);
    else
        m_accessibleName = text;
}

void DeferredStatusItem::setVisible(bool visible)
{
    // Hiding an item never made leaves nothing to do.
    if (!visible && !m_item)
        return;
    item().setVisible(visible);
}

// Unlike host, this does not make the item: one never made is not visible.
bool DeferredStatusItem::isVisible() const
{
    return m_item && m_item->isVisible();
}
