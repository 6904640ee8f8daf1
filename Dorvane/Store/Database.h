#pragma once

#include "PersistentObject.h"

class Database final : public PersistentObject {
public:
    struct Attr {
        enum : int {
            uuid,
            name,
            rowsData,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString name() const { return stringAt(Attr::name); }
    void setName(const QString& value) { setValue(Attr::name, value); }
    std::optional<QByteArray> rowsData() const { return bytesAt(Attr::rowsData); }
    void setRowsData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::rowsData, value); }

    static const Entity& entity();

    // Every attribute at its default.
    Database();

private:
    explicit Database(Blank);
};
