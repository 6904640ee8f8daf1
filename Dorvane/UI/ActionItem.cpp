/*
 * Builds menus whose deleting entries draw in red. `markDestructive` leaves a dynamic property on
 * the action and `AppMenu` looks for it while filling in an item's style, so the mark works on a
 * plain QAction too.
 */
#include "ActionItem.h"

#include "StickyMenus.h"
#include "Theme.h"

#include <QMenu>
#include <QStyleOptionMenuItem>

ActionItem::ActionItem(const QString& title, QObject* parent) : ActionItem(title, {}, parent) {}

ActionItem::ActionItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(title, parent)
    , handler(std::move(handler))
{
    connect(this, &QAction::triggered, this, &ActionItem::fire);
}

void ActionItem::fire()
{
    if (handler)
        handler();
}

namespace {
const char* const destructiveProperty = "destructive";
} // namespace

void AppMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // A disabled entry keeps its usual colours, so it doesn't look choosable.
    if (!isDestructive(action) || !action->isEnabled())
        return;
    const QColor red = Theme::red().resolve(Theme::appearanceOf(this));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, role, red);
}

void markDestructive(QAction* action, const QString& symbol)
{
    action->setProperty(destructiveProperty, true);
    // The icon's red is fixed here for the light appearance; the title's follows the menu's
    // appearance.
    action->setIcon(symbolIcon(symbol, Theme::red().resolve(Theme::Appearance::light)));
}

bool isDestructive(const QAction* action)
{
    return action && action->property(destructiveProperty).toBool();
}

QMenu* menuWithItems(const QString& title, const QList<QAction*>& items, QWidget* parent)
{
    // Adding an action doesn't transfer ownership, and without a parent the caller must delete the
    // menu.
    auto* menu = new AppMenu(title, parent);
    for (QAction* item : items) {
        if (item)
            menu->addAction(item);
        else
            menu->addSeparator();
    }
    return menu;
}
