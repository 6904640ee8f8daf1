#include "ActionItem.h"

#include <QMenu>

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

QMenu* menuWithItems(const QString& title, const QList<QAction*>& items, QWidget* parent)
{
    auto* menu = new QMenu(title, parent);
    for (QAction* item : items) {
        if (item)
            menu->addAction(item);
        else
            menu->addSeparator();
    }
    return menu;
}
