#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModelContext;
class PersistentObject;

enum class AttributeType { Uuid, Text, Double, Integer, UInt32, Boolean, Date, Bytes };

struct AttributeSpec {
    enum class Default { Value, NewUuid, Now };

    const char* name;
    AttributeType type;
    bool optional = false;
    // Required attributes only; optional ones default to absent.
    QVariant value = {};
    Default kind = Default::Value;
    // Large values read from the store only when first asked for, so opening a big store does not
    // hold every one of them.
    bool deferred = false;
};

// A persistent class as the store sees it: its table and its attributes in schema order.
struct Entity {
    QString name;
    std::vector<AttributeSpec> attributes;
    // An object of the class with no values yet, for materialising a stored record.
    std::function<std::unique_ptr<PersistentObject>()> makeBlank;

    // A fresh default: a new random UUID and the current time are drawn on each call.
    QVariant defaultValue(int attribute) const;
};

// Base of the eight persistent classes. Values live in one variant per attribute
// (an invalid variant is "absent"). An object belongs to at most one context; two
// references are equal exactly when they point at the same object.
class PersistentObject {
public:
    virtual ~PersistentObject();
    PersistentObject(const PersistentObject&) = delete;
    PersistentObject& operator=(const PersistentObject&) = delete;

    const Entity& entity() const { return *m_entity; }
    // The context holding the object; none while detached or once deleted.
    ModelContext* context() const;
    bool isDeleted() const { return m_context && !m_live; }
    // The store's own identifier, fixed on insertion (0 before).
    qint64 persistentId() const { return m_pk; }

    const QVariant& value(int attribute) const
    {
        if (m_unread & (quint64(1) << attribute)) [[unlikely]]
            read(attribute);
        return m_values[size_t(attribute)];
    }
    // One change of one attribute: records it for saving, registers its inverse with the
    // context's undo manager and announces it. Writing the value already held does nothing.
    void setValue(int attribute, QVariant value);

protected:
    struct Blank {};
    explicit PersistentObject(const Entity& entity);
    PersistentObject(const Entity& entity, Blank);

    QString stringAt(int attribute) const { return held<QString>(value(attribute), &QVariant::toString); }
    std::optional<QString> optionalStringAt(int attribute) const;
    double doubleAt(int attribute) const { return value(attribute).toDouble(); }
    std::optional<double> optionalDoubleAt(int attribute) const;
    qint64 int64At(int attribute) const { return value(attribute).toLongLong(); }
    std::optional<qint64> optionalInt64At(int attribute) const;
    bool boolAt(int attribute) const { return held<bool>(value(attribute), &QVariant::toBool); }
    QDateTime dateAt(int attribute) const { return held<QDateTime>(value(attribute), &QVariant::toDateTime); }
    std::optional<QDateTime> optionalDateAt(int attribute) const;
    QUuid uuidAt(int attribute) const { return value(attribute).toUuid(); }
    std::optional<QUuid> optionalUuidAt(int attribute) const;
    std::optional<QByteArray> bytesAt(int attribute) const;

    void setDateAt(int attribute, const QDateTime& date);
    template<class T>
    void setOptionalAt(int attribute, const std::optional<T>& value)
    {
        setValue(attribute, value ? QVariant::fromValue(*value) : QVariant());
    }
    void setOptionalDateAt(int attribute, const std::optional<QDateTime>& date);

private:
    // A value of the type it is held as, straight from the variant: lists of thousands of notes read
    // these for every row, and the variant's general conversion costs more than the rest of the read.
    template<class T>
    static T held(const QVariant& value, T (QVariant::*convert)() const)
    {
        if (value.metaType() == QMetaType::fromType<T>())
            return *static_cast<const T*>(value.constData());
        return (value.*convert)();
    }

    friend class ModelContext;
    friend class StoreDatabase;

    // Reads a deferred value from the store; false when the store could not give it.
    bool read(int attribute) const;
    // Reads every deferred value still in the store.
    bool readAll() const;

    const Entity* m_entity;
    // Deferred values are filled in on first read.
    mutable std::vector<QVariant> m_values;
    // Deferred attributes whose value is still only in the store, one bit each.
    mutable quint64 m_unread = 0;
    ModelContext* m_context = nullptr;
    qint64 m_pk = 0;
    bool m_live = false; // in the context, not deleted
    bool m_inDb = false; // its row exists in the last committed save
    // Attributes set since that save, one bit each: an update writes only these.
    quint64 m_changed = 0;
    bool m_pending = false; // listed among the context's unsaved objects
};
