/*
 * Keeps a table from names to key combinations and handlers, and leaves registration with the
 * system to a backend through grab and ungrab. Combinations change only in setShortcut, which
 * checks the new one, releases the old grab, takes the new grab and then signals; load goes
 * through it as well. The backend reports presses and releases to keyEvent, which finds the
 * grabbed entry and runs its handlers while currentEventTime holds the arrival time.
 */
#include "HotKeys.h"

#include <QElapsedTimer>
#include <QSettings>

Qt::KeyboardModifiers HotKeys::modifiers(std::initializer_list<DesignModifier> keys)
{
    Qt::KeyboardModifiers result;
    for (DesignModifier key : keys) {
        switch (key) {
        // Command becomes Ctrl and Control becomes Meta, so the two stay distinct.
        case DesignModifier::Command: result |= Qt::ControlModifier; break;
        case DesignModifier::Option: result |= Qt::AltModifier; break;
        case DesignModifier::Control: result |= Qt::MetaModifier; break;
        case DesignModifier::Shift: result |= Qt::ShiftModifier; break;
        }
    }
    return result;
}

bool HotKeys::isUsable(QKeyCombination keys)
{
    const Qt::Key key = keys.key();
    // A modifier or lock key is refused as the main key, whatever modifiers are held with it.
    switch (key) {
    case Qt::Key_unknown:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return false;
    default:
        break;
    }
    if (key == 0)
        return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    // Shift alone does not count: Shift+N is refused, Ctrl+N and Ctrl+Shift+N pass.
    return keys.keyboardModifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool HotKeys::setShortcut(const QString& name, const QKeySequence& sequence)
{
    std::optional<QKeyCombination> keys;
    if (!sequence.isEmpty()) {
        if (sequence.count() != 1)
            return false;
        // A group switch does not name a different shortcut; a keypad key does.
        const QKeyCombination chord = sequence[0];
        keys = QKeyCombination(chord.keyboardModifiers() & ~Qt::GroupSwitchModifier, chord.key());
        if (!isUsable(*keys))
            return false;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.key() != name && it->keys == keys)
                return false;
        }
    }

    // Creates the entry if the name is new. Every refusal has returned by now, so a refused call
    // leaves the table untouched.
    Entry& entry = m_entries[name];
    // Setting the same combination again neither signals nor repeats the grab.
    if (entry.keys == keys)
        return true;
    // Only a combination that was really grabbed is released, and before entry.keys is
    // overwritten, as the old value is needed for it.
    if (entry.keys && entry.grabbed)
        ungrab(*entry.keys);
    entry.keys = keys;
    // A failed grab still counts as success here: the keys stay stored and only isGrabbed shows
    // the difference.
    entry.grabbed = keys && grab(*keys);
    // Emitted once the entry is complete, so slots read the new shortcut and grab state.
    Q_EMIT shortcutChanged(name);
    return true;
}

std::optional<QKeyCombination> HotKeys::shortcut(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.cend() ? std::nullopt : it->keys;
}

bool HotKeys::isGrabbed(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it != m_entries.cend() && it->grabbed;
}

QString HotKeys::displayText(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

QString HotKeys::displayText(const QString& name) const
{
    const std::optional<QKeyCombination> keys = shortcut(name);
    return keys ? displayText(*keys) : QString();
}

void HotKeys::onKeyDown(const QString& name, Handler handler)
{
    // Handlers can be added before the name has a shortcut, and they stay when the shortcut
    // changes or is removed.
    m_entries[name].down.append(std::move(handler));
}

void HotKeys::onKeyUp(const QString& name, Handler handler)
{
    m_entries[name].up.append(std::move(handler));
}

QString HotKeys::settingsKey(const QString& name)
{
    return QStringLiteral("hotKeys/") + name;
}

void HotKeys::load(const QSettings& settings, const QStringList& names)
{
    for (const QString& name : names) {
        // A missing value is not a string either, so it gives an empty sequence and clears the
        // name's shortcut.
        const QVariant stored = settings.value(settingsKey(name));
        const QKeySequence keys = stored.typeId() == QMetaType::QString
                                      ? QKeySequence::fromString(stored.toString(), QKeySequence::PortableText)
                                      : QKeySequence();
        // Text that is not one usable shortcut is treated as no shortcut.
        if (!setShortcut(name, keys))
            setShortcut(name, QKeySequence());
    }
}

void HotKeys::save(QSettings& settings) const
{
    // A name without a shortcut has its key removed, otherwise the old value would return at the
    // next load.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->keys)
            settings.setValue(settingsKey(it.key()), QKeySequence(*it->keys).toString(QKeySequence::PortableText));
        else
            settings.remove(settingsKey(it.key()));
    }
}

qint64 HotKeys::monotonicNow()
{
    QElapsedTimer clock;
    clock.start();
    // For a timer started just now, this is the clock's current reading.
    return clock.msecsSinceReference();
}

void HotKeys::keyEvent(QKeyCombination keys, bool down)
{
    // Read once before the handlers run, so a slow one does not shift the time the next one sees.
    const qint64 arrived = monotonicNow();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->keys != keys || !it->grabbed)
            continue;
        // A handler may change the table; run a copy.
        const QList<Handler> handlers = down ? it->down : it->up;
        m_currentEventTime = arrived;
        for (const Handler& handler : handlers)
            handler();
        m_currentEventTime.reset();
        // setShortcut keeps combinations unique, so no other entry can match. Leaving here also
        // avoids using the iterator after handlers may have changed the table.
        return;
    }
}

void HotKeys::regrabAll()
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // There is no ungrab first, since the old grabs are already gone. A failure keeps the keys
        // and clears the flag, without a signal.
        if (it->keys)
            it->grabbed = grab(*it->keys);
    }
}
