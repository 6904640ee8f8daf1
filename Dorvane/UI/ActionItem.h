#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QString>

#include <functional>

class QWidget;

// A menu item that runs a closure. Always enabled; choosing it runs the handler when one is set.
class ActionItem : public QAction {
    Q_OBJECT
public:
    explicit ActionItem(const QString& title, QObject* parent = nullptr);
    ActionItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);

    std::function<void()> handler;

    void fire();
};

// A menu that draws the titles of its destructive entries (`markDestructive`) in red: QMenu has no
// destructive role of its own.
class AppMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// Marks an entry as one that deletes: its title draws in red in an `AppMenu`, its symbol in red.
void markDestructive(QAction* action, const QString& symbol);
bool isDestructive(const QAction* action);

// A menu with that title holding the items in order (null items become separators).
QMenu* menuWithItems(const QString& title, const QList<QAction*>& items, QWidget* parent = nullptr);
