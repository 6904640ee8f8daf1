#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class AppModel;
class QMenu;
class QWidget;
class Sticky;

// The menus of one sticky, built anew each time they are shown from the sticky as it is then.
// Each entry acts on what it captured; the caller shows the menu and deletes it afterwards.

// "Remind": ready-made times, the picker, the three alert levels, and removal while a time is set.
QMenu* reminderMenu(AppModel& model, Sticky& sticky, QWidget* parent = nullptr);
// "Sticky": everything that can be done to the sticky as a whole.
QMenu* stickyMenu(AppModel& model, Sticky& sticky, QWidget* parent = nullptr);
// The paper's context menu: new things, this sticky, the whole desk.
QMenu* stickyContextMenu(AppModel& model, Sticky& sticky, QWidget* parent = nullptr);

// A menu entry's image from the app's symbol table, in the menu's text colour.
QIcon symbolIcon(const QString& symbol);
QIcon symbolIcon(const QString& symbol, const QColor& color);
// A title as a menu shows it: "&" is a literal, not a mnemonic.
QString menuTitle(QString text);
