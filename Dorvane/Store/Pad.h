/*
 * Gives typed access to a pad's attributes. The class has no data fields of its own: each getter
 * and setter passes an Attr index to PersistentObject, which holds the value and reports a change
 * to the context.
 */
#pragma once

#include "PersistentObject.h"

// A named stack of stickies; its sheets are the stickies whose `padUUID` is its `uuid`.
class Pad final : public PersistentObject {
public:
    struct Attr {
        // The numbers are positions in the attribute list of entity(), so both must change
        // together; `count` stays last to equal their number.
        enum : int {
            uuid,
            name,
            // The underscore is there because `float` is a keyword; the attribute itself is named
            // "float".
            float_,
            collapsed,
            spread,
            hidden,
            created,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString name() const { return stringAt(Attr::name); }
    void setName(const QString& value) { setValue(Attr::name, value); }
    bool isFloat() const { return boolAt(Attr::float_); }
    void setFloat(bool value) { setValue(Attr::float_, value); }
    bool collapsed() const { return boolAt(Attr::collapsed); }
    void setCollapsed(bool value) { setValue(Attr::collapsed, value); }
    bool spread() const { return boolAt(Attr::spread); }
    void setSpread(bool value) { setValue(Attr::spread, value); }
    bool hidden() const { return boolAt(Attr::hidden); }
    void setHidden(bool value) { setValue(Attr::hidden, value); }
    QDateTime created() const { return dateAt(Attr::created); }
    void setCreated(const QDateTime& value) { setDateAt(Attr::created, value); }

    static const Entity& entity();

    // Every attribute at its default.
    Pad();
    explicit Pad(const QString& name);

private:
    explicit Pad(Blank);
};
