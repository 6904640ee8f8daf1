#pragma once

#include <QList>
#include <QString>
#include <QUuid>

class AppModel;
class Pad;
class QMenu;
class QWidget;

// The pad's two menus, both reached from its name tab: the tab's context menu and the "Pad" menu
// of its ellipsis button. Built from the pad's flags as they are when shown, so titles name the
// state each command leads to. Entries act on the pad by its identifier when chosen.
namespace PadMenus {

enum class Command { rename, newSheet, collapse, spread, layer, hide, openAsNote, unstack, remove };

struct Entry {
    QString title; // empty for a separator
    QString symbol;
    Command command = Command::rename;
    bool destructive = false;
    bool separator() const { return title.isEmpty(); }
    bool operator==(const Entry&) const = default;
};

QList<Entry> contextMenuItems(const Pad& pad);
QList<Entry> moreMenuItems(const Pad& pad);

// Runs a command on the pad now.
void run(AppModel& model, Command command, const QUuid& padID);

// Menus of those entries; the caller shows them and deletes them afterwards.
QMenu* contextMenu(AppModel& model, const Pad& pad, QWidget* parent = nullptr);
QMenu* moreMenu(AppModel& model, const Pad& pad, QWidget* parent = nullptr);

} // namespace PadMenus
