/*
 * Holds the attribute values of one object as a list of QVariants indexed by attribute, where an
 * invalid QVariant means absent. Deferred attributes are marked by a bit in `m_unread` and fetched
 * from the database on demand, which clears the bit. Writes go through setValue(), which passes
 * the old value to the context for change tracking and undo.
 */
#include "PersistentObject.h"

#include "Clock.h"
#include "Identifier.h"
#include "ModelContext.h"
#include "StoreDatabase.h"

QVariant Entity::defaultValue(int attribute) const
{
    const AttributeSpec& spec = attributes[size_t(attribute)];
    switch (spec.kind) {
    case AttributeSpec::Default::NewUuid:
        return newIdentifier();
    case AttributeSpec::Default::Now:
        return Clock::now().toUTC();
    case AttributeSpec::Default::Value:
        break;
    }
    return spec.value;
}

// Defaults are worked out anew for each object, so two objects do not share a generated UUID.
PersistentObject::PersistentObject(const Entity& entity)
    : m_entity(&entity)
{
    m_values.reserve(entity.attributes.size());
    for (int i = 0; i < int(entity.attributes.size()); ++i)
        m_values.push_back(entity.defaultValue(i));
}

// Leaves every slot invalid and spends no UUIDs or clock reads on values that loading would
// replace.
PersistentObject::PersistentObject(const Entity& entity, Blank)
    : m_entity(&entity)
    , m_values(entity.attributes.size())
{
}

PersistentObject::~PersistentObject() = default;

ModelContext* PersistentObject::context() const
{
    // An object that is no longer live reports no context even while `m_context` is still set.
    return m_live ? m_context : nullptr;
}

namespace {
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Absent and empty are different values: going from no bytes to an empty byte array counts as
    // a change.
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a == b;
}
} // namespace

bool PersistentObject::read(int attribute) const
{
    StoreDatabase* database = m_context ? m_context->m_database : nullptr;
    std::optional<QVariant> stored = database ? database->read(*this, attribute) : std::nullopt;
    // Unreadable, the value stays unread: a save then fails instead of writing a blank over it.
    if (!stored)
        return false;
    m_values[size_t(attribute)] = std::move(*stored);
    m_unread &= ~(quint64(1) << attribute);
    return true;
}

bool PersistentObject::readAll() const
{
    // Each successful read clears its bit, so the loop ends after the last one. With bits 0 and 3
    // set (binary 1001), it reads 0, passes 1 and 2, reads 3 and stops at zero. A failure keeps
    // what was read before it.
    for (int attribute = 0; m_unread; ++attribute) {
        if ((m_unread & (quint64(1) << attribute)) && !read(attribute))
            return false;
    }
    return true;
}

void PersistentObject::setValue(int attribute, QVariant value)
{
    // The old value is what undo brings back.
    this->value(attribute);
    QVariant& slot = m_values[size_t(attribute)];
    // Writing an equal value registers no change and no undo step.
    if (sameValue(slot, value))
        return;
    QVariant old = std::exchange(slot, std::move(value));
    // The slot now holds the newer value; a bit left set would let a later read overwrite it with
    // the stored one.
    m_unread &= ~(quint64(1) << attribute);
    if (m_context)
        m_context->attributeChanged(this, attribute, std::move(old));
}

std::optional<QString> PersistentObject::optionalStringAt(int attribute) const
{
    const QVariant& v = value(attribute);
    return v.isValid() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<double> PersistentObject::optionalDoubleAt(int attribute) const
{
    const QVariant& v = value(attribute);
    // Validity decides, not the number, so a stored 0.0 is returned as 0.0 and not as none.
    return v.isValid() ? std::optional(v.toDouble()) : std::nullopt;
}

std::optional<qint64> PersistentObject::optionalInt64At(int attribute) const
{
    const QVariant& v = value(attribute);
    return v.isValid() ? std::optional(v.toLongLong()) : std::nullopt;
}

std::optional<QDateTime> PersistentObject::optionalDateAt(int attribute) const
{
    const QVariant& v = value(attribute);
    return v.isValid() ? std::optional(v.toDateTime()) : std::nullopt;
}

std::optional<QUuid> PersistentObject::optionalUuidAt(int attribute) const
{
    const QVariant& v = value(attribute);
    return v.isValid() ? std::optional(v.toUuid()) : std::nullopt;
}

std::optional<QByteArray> PersistentObject::bytesAt(int attribute) const
{
    const QVariant& v = value(attribute);
    return v.isValid() ? std::optional(v.toByteArray()) : std::nullopt;
}

void PersistentObject::setDateAt(int attribute, const QDateTime& date)
{
    // Dates are kept in UTC, like the default from Entity::defaultValue().
    setValue(attribute, date.toUTC());
}

void PersistentObject::setOptionalDateAt(int attribute, const std::optional<QDateTime>& date)
{
    setValue(attribute, date ? QVariant(date->toUTC()) : QVariant());
}
