#pragma once

#include "ContainerJson.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// One change the user made in a widget. It carries the new state, not a toggle, so applying
// it twice is the same as applying it once.
struct WidgetAction {
    enum class Kind {
        setToday = 0,
    };
    static QString raw(Kind kind);
    static std::optional<Kind> fromRaw(const QString& raw);

    Kind kind = Kind::setToday;
    QUuid id;    // the Today item concerned
    bool done = false;
    QDateTime made;

    bool operator==(const WidgetAction&) const = default;

    // None when `made` has no file form.
    std::optional<QJsonObject> toJson() const;
    static std::optional<WidgetAction> fromJson(const QJsonObject& object);
};

// What the app and the widget program agree on: the shared container folder, its files, the
// mailbox of widget actions and the name of the notice that announces a new action. Nothing
// here reports an error: a file that cannot be read counts as absent, a failed write as not
// written.
namespace WidgetShared {

inline constexpr QLatin1StringView appGroup{"R2T7W9K3QX.com.brenvik.dorvane"};
inline constexpr QLatin1StringView snapshotFile{"widget-snapshot.json"};
inline constexpr QLatin1StringView actionsDir{"widget-actions"};
inline constexpr QLatin1StringView actionPosted{"com.brenvik.dorvane.widgetAction"};
// The app asks the widget program to read the snapshot again.
inline constexpr QLatin1StringView reloadTimelines{"com.brenvik.dorvane.widgets.reloadAllTimelines"};
inline constexpr QLatin1StringView todayKind{"DorvaneToday"};
inline constexpr QLatin1StringView upNextKind{"DorvaneUpNext"};

// Overrides the container's location (tests point it at a temporary folder).
inline constexpr char containerVariable[] = "DORVANE_GROUP_DIR";
// Larger files in the container are ignored.
inline constexpr qint64 maxFileSize = 64 * 1024;

// The container folder, created (mode 0700) when missing: $DORVANE_GROUP_DIR, else
// "dorvane/group" in the user's data folder. None when it cannot be made or is not the
// user's own folder. Asked afresh on every call.
std::optional<QString> container();

// The bytes of folder/name when it is a regular file (not a link) of at most maxFileSize.
std::optional<QByteArray> readFile(const QString& name, const std::optional<QString>& folder);
// Replaces folder/name atomically; the folder is not created. False when nothing was written.
bool writeFile(const QByteArray& bytes, const QString& name, const std::optional<QString>& folder);

template <typename Record>
std::optional<Record> read(const QString& name, const std::optional<QString>& folder)
{
    const std::optional<QByteArray> bytes = readFile(name, folder);
    if (!bytes)
        return std::nullopt;
    const std::optional<QJsonObject> object = ContainerJson::decode(*bytes);
    if (!object)
        return std::nullopt;
    return Record::fromJson(*object);
}

template <typename Record>
bool write(const Record& value, const QString& name, const std::optional<QString>& folder)
{
    if (!folder)
        return false;
    const std::optional<QJsonObject> object = value.toJson();
    if (!object)
        return false;
    return writeFile(ContainerJson::encode(*object), name, folder);
}

// Stores the action as a new file "<UUID>.json" in the mailbox, creating the mailbox first.
bool enqueue(const WidgetAction& action, const std::optional<QString>& folder);

struct Pending {
    QString url; // path of the action's file
    WidgetAction action;
    bool operator==(const Pending&) const = default;
};

// One look at the mailbox, each file read once. Removes nothing.
struct MailboxScan {
    // The decodable actions, oldest `made` first; actions of the same second follow their
    // files' modification times, then names. Files this process has already taken in but
    // could not remove are left out.
    QList<Pending> pending;
    // Paths of action files that will never decode: regular files that are malformed or
    // larger than maxFileSize, in name order. What cannot be read now (a link, a FIFO, a
    // folder, a file gone meanwhile) is in neither list.
    QStringList undecodable;
};
MailboxScan scanMailbox(const std::optional<QString>& folder);

// The decodable actions waiting in the mailbox (scanMailbox's `pending`).
QList<Pending> pending(const std::optional<QString>& folder);

// Removes a file; true when it is gone.
using FileRemover = std::function<bool(const QString& path)>;

// Removes the files of actions the caller has taken in; a file that cannot be removed is
// remembered for the life of the process so it is not returned again.
void removeTaken(const QList<Pending>& taken);
void removeTaken(const QList<Pending>& taken, const FileRemover& remove);

// The pending actions, each returned once: its file is removed first (as removeTaken does).
QList<WidgetAction> drain(const std::optional<QString>& folder);
QList<WidgetAction> drain(const std::optional<QString>& folder, const FileRemover& remove);

} // namespace WidgetShared
