#pragma once

#include "PersistentObject.h"

#include <QList>

// A named selection of stickies and pads the desk can switch to.
class DesktopSet final : public PersistentObject {
public:
    struct Attr {
        enum : int {
            uuid,
            name,
            membersData,
            focusName,
            order,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString name() const { return stringAt(Attr::name); }
    void setName(const QString& value) { setValue(Attr::name, value); }
    std::optional<QByteArray> membersData() const { return bytesAt(Attr::membersData); }
    void setMembersData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::membersData, value); }
    std::optional<QString> focusName() const { return optionalStringAt(Attr::focusName); }
    void setFocusName(const std::optional<QString>& value) { setOptionalAt(Attr::focusName, value); }
    qint64 order() const { return int64At(Attr::order); }
    void setOrder(qint64 value) { setValue(Attr::order, QVariant::fromValue(value)); }

    // The members' UUIDs. None (an absent or unreadable column) stands for every sticky
    // and differs from an empty list; writing none stores the column as absent.
    std::optional<QList<QUuid>> members() const;
    void setMembers(const std::optional<QList<QUuid>>& members);

    static const Entity& entity();

    // Every attribute at its default.
    DesktopSet();
    DesktopSet(const QString& name, const std::optional<QList<QUuid>>& members, qint64 order,
        const std::optional<QString>& focusName);

private:
    explicit DesktopSet(Blank);
};
