#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSettings;

// Named global shortcuts that work while any application is in front. A name has no shortcut
// until one is set; a shortcut is one key with modifiers. The shortcut is kept even where it
// cannot be grabbed (no backend, or another program holds the key), so settings never lose it.
class HotKeys : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // The design's modifier keys, as they map onto this desktop's.
    enum class DesignModifier { Command, Option, Control, Shift };
    static Qt::KeyboardModifiers modifiers(std::initializer_list<DesignModifier> keys);

    using QObject::QObject;

    // False where global shortcuts cannot be had at all; the app then runs without them.
    virtual bool available() const = 0;

    // Replaces the name's shortcut; an empty sequence removes it. Refused (false, nothing changes)
    // when the sequence is more than one key, has no real key, would swallow plain typing, or is
    // already another name's.
    bool setShortcut(const QString& name, const QKeySequence& keys);
    void removeShortcut(const QString& name) { setShortcut(name, QKeySequence()); }
    std::optional<QKeyCombination> shortcut(const QString& name) const;
    // Whether the shortcut is registered with the system now and will fire.
    bool isGrabbed(const QString& name) const;
    // "Ctrl+Shift+N"; empty when the name has no shortcut.
    QString displayText(const QString& name) const;
    static QString displayText(QKeyCombination keys);
    // A global shortcut needs Ctrl, Alt or Meta, or a function key: anything else steals typing.
    static bool isUsable(QKeyCombination keys);

    // Handlers run on the main thread; a held key goes down once and up once.
    void onKeyDown(const QString& name, Handler handler);
    void onKeyUp(const QString& name, Handler handler);

    // While a handler runs: when its key event arrived, on the monotonic clock of `monotonicNow`.
    std::optional<qint64> currentEventTime() const { return m_currentEventTime; }
    // Milliseconds on the monotonic clock.
    static qint64 monotonicNow();

    // Stored under "hotKeys/<name>" in Qt's portable text; unreadable entries read as none.
    static QString settingsKey(const QString& name);
    void load(const QSettings& settings, const QStringList& names);
    void save(QSettings& settings) const;

Q_SIGNALS:
    void shortcutChanged(const QString& name);

protected:
    // Backends register a combination with the system; false when it cannot be had.
    virtual bool grab(QKeyCombination keys) = 0;
    virtual void ungrab(QKeyCombination keys) = 0;
    // Backends report a grabbed combination going down or up.
    void keyEvent(QKeyCombination keys, bool down);
    // Grabs every shortcut again, after the backend lost them (a keyboard mapping change).
    void regrabAll();

private:
    struct Entry {
        std::optional<QKeyCombination> keys;
        bool grabbed = false;
        QList<Handler> down;
        QList<Handler> up;
    };
    QHash<QString, Entry> m_entries;
    std::optional<qint64> m_currentEventTime;
};
