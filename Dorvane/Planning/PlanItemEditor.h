#pragma once

#include "CheckItem.h"
#include "UuidKey.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class Sticky;

// The typed lines of one plan's rows. While a row has the keyboard its field shows the row's
// editable line ("9:30 deep work 2h") and what is typed stays here as a draft; the line is written
// back, read again into words, start and length, only when the row lets go of it ("Edit Plan"), so
// alerts, widgets and the timeline see a change once it is finished. Return, Tab, Shift+Tab and
// Backspace in an empty row are named steps of their own. Main thread only.
class PlanItemEditor : public QObject {
    Q_OBJECT
public:
    PlanItemEditor(AppModel& model, const QUuid& stickyID, QObject* parent = nullptr);

    // The row whose field has the keyboard.
    const std::optional<QUuid>& focused() const { return m_focused; }
    // Text typed into a row and not yet written, by row id.
    const UuidHash<QString>& drafts() const { return m_drafts; }
    // The row whose deletion is being confirmed; its losing the keyboard writes nothing.
    const std::optional<QUuid>& asking() const { return m_asking; }

    // What the row's field shows: its draft, else its stored words, else nothing.
    QString text(const QUuid& id) const;
    // One keystroke's text.
    void setText(const QUuid& id, const QString& text);
    // The keyboard moved: the row that had it writes its line, the row that takes it shows its
    // editable line.
    void setFocused(const std::optional<QUuid>& id);
    // Writes the row's draft, if it has one.
    void commit(const QUuid& id);
    // Writes every draft (the body is leaving the screen).
    void commitAllDrafts();

    // Return: writes the row and adds an empty one below it (after its sub-items).
    void submit(const QUuid& id);
    // Tab (+1) and Shift+Tab (-1): writes the row and changes its level.
    void indent(const QUuid& id, int delta);
    // Backspace in the focused row while it is empty: deletes it, asking first for a timed row.
    void backspaceOnEmptyRow();
    // The sticky's focus request: the keyboard into the last row.
    void focusLast();

Q_SIGNALS:
    // The row should take the keyboard; its draft is ready.
    void focusWanted(const QUuid& id);
    // A row's draft was set or written other than by typing: its field shows the new text.
    void draftChanged(const QUuid& id);

private:
    // A row's sticky, a copy of its items and the row's index in them.
    struct Place {
        Sticky* sticky;
        QList<CheckItem> items;
        int index;
    };

    Sticky* sticky() const;
    // Nothing when the sticky or the row is gone.
    std::optional<Place> place(const QUuid& id) const;
    std::optional<CheckItem> stored(const QUuid& id) const;
    // Gives the row its editable line unless it has a draft.
    void seed(const QUuid& id);
    // Focuses the row on the next turn, once the list written now has been drawn.
    void focusLater(const QUuid& id);
    void keep(const QUuid& id);
    void remove(const QUuid& id);

    AppModel& m_model;
    QUuid m_id;
    std::optional<QUuid> m_focused;
    UuidHash<QString> m_drafts;
    std::optional<QUuid> m_asking;
};
