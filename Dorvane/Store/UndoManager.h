#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Undo and redo of the store's changes, grouped into named steps.
//
// Groups nest; only the outermost one becomes a step. A registration made outside any
// group opens a group of its own that closes at the end of the current event-loop turn
// (or at `closeImplicitGroup`), so one user event gives one step. While undoing, the
// registrations the undone actions make form the redo step, and the other way round.
class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_level; }
    // Runs `body` inside one group named `actionName`.
    void withGroup(const QString& actionName, const std::function<void()>& body);

    // Names the step being built, or else the newest undo step.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;

    void registerUndo(std::function<void()> action);
    // The same, owned by `target`, whose actions can later be removed together.
    void registerUndo(std::function<void()> action, const void* target);
    // Removes every action of `target` from both stacks and the open group; steps left empty go.
    // For an owner that is going away or can no longer replay what it registered.
    void removeAllActions(const void* target);
    // Removes, from both stacks, every whole step that holds an action of `target`: a step that
    // must not be replayed any more.
    void removeStepsWith(const void* target);

    // Calls nest: registration is on again after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabled == 0; }

    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }
    void undo();
    void redo();

    // Empties both stacks, drops an open group and switches registration back on.
    void removeAllActions();

    // Closes the group opened by a registration outside any group, if it is open.
    void closeImplicitGroup();

    // Identifies the newest undo step (0 when there is none); a step keeps its serial
    // through undo and redo.
    quint64 undoSerial() const;

Q_SIGNALS:
    void didUndo();
    void didRedo();
    // The stacks or their names changed (a step closed, undo, redo, removal).
    void stackChanged();

private:
    struct Group {
        QString actionName;
        std::vector<std::function<void()>> actions;
        quint64 serial = 0;
        // The owner of each action, side by side with `actions`; null for none.
        std::vector<const void*> targets;
    };

    void closeTopGroup();
    void replay(std::vector<Group>& from, std::vector<Group>& to, bool undoing);

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    std::optional<Group> m_open;
    std::optional<Group> m_replayGroup;
    int m_level = 0;
    int m_disabled = 0;
    bool m_implicitOpen = false;
    bool m_closeScheduled = false;
    bool m_undoing = false;
    bool m_redoing = false;
    quint64 m_nextSerial = 1;
};
