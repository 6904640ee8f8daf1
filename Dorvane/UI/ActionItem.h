#pragma once

#include <QAction>
#include <QList>
#include <QString>

#include <functional>

class QMenu;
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

// A menu with that title holding the items in order (null items become separators).
QMenu* menuWithItems(const QString& title, const QList<QAction*>& items, QWidget* parent = nullptr);
