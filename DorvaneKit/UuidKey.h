#pragma once

#include <QHash>
#include <QSet>
#include <QUuid>

// A uuid as the key of a hash table. QUuid's own hash folds its words together with XOR and
// adds the seed last, so identifiers whose words cancel (as a crafted file can hold by the
// thousand) all share one bucket whatever the seed. This one hashes the bytes with the table's
// seed, which differs per process.
struct UuidKey {
    QUuid uuid;

    UuidKey() = default;
    UuidKey(const QUuid& id) // NOLINT(google-explicit-constructor): stands in for a QUuid
        : uuid(id)
    {
    }
    operator const QUuid&() const { return uuid; } // NOLINT(google-explicit-constructor)

    friend bool operator==(const UuidKey&, const UuidKey&) = default;
    friend bool operator==(const UuidKey& a, const QUuid& b) { return a.uuid == b; }
    friend bool operator<(const UuidKey& a, const UuidKey& b) { return a.uuid < b.uuid; }
};

inline size_t qHash(const UuidKey& key, size_t seed = 0) noexcept
{
    static_assert(sizeof(QUuid) == 16, "the uuid's bytes are hashed as they lie");
    return qHashBits(&key.uuid, sizeof(QUuid), seed);
}

template <typename Value>
using UuidHash = QHash<UuidKey, Value>;
using UuidSet = QSet<UuidKey>;
