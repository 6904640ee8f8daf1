#pragma once

#include "Databases/RowEditing.h"
#include "Store/Database.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QPushButton;

// The menus of a row's controls, built afresh from the row each time they open. Every choice is one
// undo step through the model, recorded only when it changes the row; the caller pops the menu up
// and it deletes itself when it closes.
namespace RowMenus {

// "Rename", "Status" with its three statuses, and "Delete Row".
QMenu* rowMenu(const RowScope& scope, const DBRow& row, QWidget* parent);
// The three statuses, the current one checked (none for a status outside 0...2).
QMenu* statusMenu(const RowScope& scope, const DBRow& row, QWidget* parent);
// The owners in use, most used first, then "Other Initials…" (which runs `otherInitials`) and,
// for a row with an owner, "No Owner".
QMenu* ownerMenu(const RowScope& scope, const DBRow& row, QWidget* parent, std::function<void()> otherInitials);
// Qt's calendar drawn as the app's other popups are: no bar in the selection colour, the app's
// chevrons for the months, weekends like other days.
void styleCalendar(QCalendarWidget& calendar);

} // namespace RowMenus

// A small window under a control that closes on a click outside it or Escape.
class RowPopover : public QWidget {
    Q_OBJECT
public:
    // Opens below `anchor` (in `owner`'s coordinates).
    void popUp(QWidget* owner, const QRect& anchor);

protected:
    RowPopover(const RowScope& scope, const QUuid& rowID, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    RowScope m_scope;
    QUuid m_rowID;
};

// Other initials for the row's owner: "Set" (or Return) stores them; closing otherwise stores nothing.
class InitialsPopover : public RowPopover {
    Q_OBJECT
public:
    InitialsPopover(const RowScope& scope, const DBRow& row, QWidget* parent);
    QLineEdit* field() const { return m_field; }
    void commit();

private:
    QLineEdit* m_field;
};

// The due date: a day picked in the calendar is stored once, when the popover closes; "Today" and
// "Clear" store at once and close.
class DuePopover : public RowPopover {
    Q_OBJECT
public:
    DuePopover(const RowScope& scope, const DBRow& row, QWidget* parent);
    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* clearButton() const { return m_clear; }
    const std::optional<QDate>& picked() const { return m_picked; }
    void pick(const QDate& day);
    void today();
    void clear();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void storeDue(const std::optional<QDateTime>& due);

    QCalendarWidget* m_calendar;
    QPushButton* m_clear;
    std::optional<QDate> m_picked;
};
