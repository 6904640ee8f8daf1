#pragma once

#include "PersistentObject.h"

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

    static const Entity& entity();

    // Every attribute at its default.
    DesktopSet();

private:
    explicit DesktopSet(Blank);
};
