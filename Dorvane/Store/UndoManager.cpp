/*
 * Keeps undo and redo steps as groups of closures that are run last to first. A registered action
 * joins the open group, or opens an implicit one that the event loop closes later, so the changes
 * of one event form one step. While a step is replayed, whatever its closures register is
 * collected as the opposite step, which is how an undo becomes redoable.
 */
#include "UndoManager.h"

#include "Log.h"

#include <QMetaObject>

#include <algorithm>

UndoManager::UndoManager(QObject* parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

// Only the outermost call creates a group and takes a serial; inner calls just raise the level, so
// nested groups end up in one step.
void UndoManager::beginUndoGrouping()
{
    if (m_level++ == 0)
        m_open = Group{{}, {}, m_nextSerial++, {}};
}

void UndoManager::endUndoGrouping()
{
    if (m_level == 0) {
        qCWarning(logApp) << "undo: endUndoGrouping without an open group";
        return;
    }
    if (--m_level == 0)
        closeTopGroup();
}

void UndoManager::withGroup(const QString& actionName, const std::function<void()>& body)
{
    beginUndoGrouping();
    body();
    // Named while the group is still open: after the end, an empty group would be gone and the
    // name would land on the step before it.
    setActionName(actionName);
    endUndoGrouping();
}

void UndoManager::closeTopGroup()
{
    m_implicitOpen = false;
    Group group = std::move(*m_open);
    m_open.reset();
    // An empty group is no step.
    if (group.actions.empty())
        return;
    m_undoStack.push_back(std::move(group));
    Q_EMIT stackChanged();
}

void UndoManager::setActionName(const QString& name)
{
    if (m_open)
        m_open->actionName = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = name;
    else
        return;
    Q_EMIT stackChanged();
}

QString UndoManager::undoActionName() const
{
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

void UndoManager::registerUndo(std::function<void()> action)
{
    registerUndo(std::move(action), nullptr);
}

// The checks run in this order for a reason: disabled registration drops the action even during a
// replay, and a replay must collect its inverses without opening a group or clearing the redo
// stack.
void UndoManager::registerUndo(std::function<void()> action, const void* target)
{
    if (m_disabled > 0)
        return;
    if (m_replayGroup) {
        m_replayGroup->actions.push_back(std::move(action));
        m_replayGroup->targets.push_back(target);
        return;
    }
    if (m_level == 0) {
        beginUndoGrouping();
        m_implicitOpen = true;
        // At most one closing call is queued at a time. If undo has closed the group before it
        // arrives, closeImplicitGroup finds nothing to do.
        if (!m_closeScheduled) {
            m_closeScheduled = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_closeScheduled = false;
                    closeImplicitGroup();
                },
                Qt::QueuedConnection);
        }
    }
    m_open->actions.push_back(std::move(action));
    m_open->targets.push_back(target);
    // A new change makes the undone steps unreachable.
    if (!m_redoStack.empty()) {
        m_redoStack.clear();
        Q_EMIT stackChanged();
    }
}

void UndoManager::disableUndoRegistration()
{
    ++m_disabled;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabled > 0)
        --m_disabled;
}

bool UndoManager::canUndo() const
{
    if (m_undoing || m_redoing)
        return false;
    // An open group of the current event counts: undo closes it first.
    const bool openStep = m_implicitOpen && m_level == 1 && m_open && !m_open->actions.empty();
    return openStep || !m_undoStack.empty();
}

bool UndoManager::canRedo() const
{
    return !m_undoing && !m_redoing && !m_redoStack.empty();
}

void UndoManager::closeImplicitGroup()
{
    if (m_implicitOpen && m_level == 1) {
        m_level = 0;
        closeTopGroup();
    }
}

// Undoing actions A, B runs B then A and collects their inverses in that order; redo runs these
// backwards, so A's change comes first again. Name and serial carry over, so it remains the same
// step. A step whose closures register nothing is not put on the other stack.
void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, bool undoing)
{
    Group group = std::move(from.back());
    from.pop_back();
    m_replayGroup = Group{group.actionName, {}, group.serial, {}};
    (undoing ? m_undoing : m_redoing) = true;
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
        (*it)();
    (undoing ? m_undoing : m_redoing) = false;
    Group inverse = std::move(*m_replayGroup);
    m_replayGroup.reset();
    if (!inverse.actions.empty())
        to.push_back(std::move(inverse));
}

void UndoManager::undo()
{
    if (m_undoing || m_redoing)
        return;
    closeImplicitGroup();
    if (m_level > 0) {
        qCWarning(logApp) << "undo: refused while a group is open";
        return;
    }
    if (m_undoStack.empty())
        return;
    replay(m_undoStack, m_redoStack, true);
    Q_EMIT didUndo();
    Q_EMIT stackChanged();
}

void UndoManager::redo()
{
    if (m_undoing || m_redoing)
        return;
    closeImplicitGroup();
    if (m_level > 0) {
        qCWarning(logApp) << "redo: refused while a group is open";
        return;
    }
    if (m_redoStack.empty())
        return;
    replay(m_redoStack, m_undoStack, false);
    Q_EMIT didRedo();
    Q_EMIT stackChanged();
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_open.reset();
    m_level = 0;
    m_implicitOpen = false;
    // Outstanding disable calls are forgotten too; enableUndoRegistration ignores the enable that
    // then has no partner.
    m_disabled = 0;
    Q_EMIT stackChanged();
}

// Removes single actions and keeps the rest of each step; steps left empty are dropped. An open
// group may become empty here and is discarded when it closes.
void UndoManager::removeAllActions(const void* target)
{
    if (!target)
        return;
    const auto strip = [target](Group& group) {
        group.targets.resize(group.actions.size(), nullptr);
        // Going backwards keeps the indexes still to be visited valid after an erase. Both vectors
        // are erased alike, since targets[i] belongs to actions[i].
        for (size_t i = group.actions.size(); i-- > 0;) {
            if (group.targets[i] == target) {
                group.actions.erase(group.actions.begin() + qsizetype(i));
                group.targets.erase(group.targets.begin() + qsizetype(i));
            }
        }
    };
    bool changed = false;
    for (std::vector<Group>* stack : {&m_undoStack, &m_redoStack}) {
        for (Group& group : *stack)
            strip(group);
        const auto empty = std::remove_if(stack->begin(), stack->end(), [](const Group& group) { return group.actions.empty(); });
        changed = changed || empty != stack->end();
        stack->erase(empty, stack->end());
    }
    if (m_open)
        strip(*m_open);
    if (m_replayGroup)
        strip(*m_replayGroup);
    if (changed)
        Q_EMIT stackChanged();
}

// Drops a whole step if one of its actions has the target. With steps {a, b} and {b}, removing a
// leaves {b}, where removeAllActions(a) would leave {b} and {b}. An open group is not touched.
void UndoManager::removeStepsWith(const void* target)
{
    if (!target)
        return;
    bool changed = false;
    for (std::vector<Group>* stack : {&m_undoStack, &m_redoStack}) {
        const auto gone = std::remove_if(stack->begin(), stack->end(), [target](const Group& group) {
            return std::find(group.targets.begin(), group.targets.end(), target) != group.targets.end();
        });
        changed = changed || gone != stack->end();
        stack->erase(gone, stack->end());
    }
    if (changed)
        Q_EMIT stackChanged();
}

// Undo makes this the serial of the step before, and redo brings the old one back, so equal
// serials point to the same top step. Zero stands for an empty stack.
quint64 UndoManager::undoSerial() const
{
    return m_undoStack.empty() ? 0 : m_undoStack.back().serial;
}
