/*
 * Gives typed access to the values of one line, each getter and setter naming its value by an Attr
 * index that the base class resolves.
 */
#pragma once

#include "PersistentObject.h"

// One line of the Today list.
class TodayItem final : public PersistentObject {
public:
    // The numbers are positions in the attribute list of entity(), so both must keep the same
    // order. `count` stays last to equal the number of attributes.
    struct Attr {
        enum : int {
            uuid,
            text,
            done,
            order,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString text() const { return stringAt(Attr::text); }
    void setText(const QString& value) { setValue(Attr::text, value); }
    bool done() const { return boolAt(Attr::done); }
    void setDone(bool value) { setValue(Attr::done, value); }
    qint64 order() const { return int64At(Attr::order); }
    void setOrder(qint64 value) { setValue(Attr::order, QVariant::fromValue(value)); }

    static const Entity& entity();

    // Every attribute at its default.
    TodayItem();
    TodayItem(const QString& text, bool done, qint64 order);

private:
    // Reached through the entity's factory, which load uses before filling in the values itself.
    explicit TodayItem(Blank);
};
