#pragma once

#include "Identifier.h"
#include "StoreJson.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// What a block of a note is. Stored and coded as its raw string.
enum class BlockKind {
    paragraph = 0,
    heading = 1,
    subheading = 2,
    todo = 3,
    callout = 4,
    quote = 5,
    divider = 6,
    database = 7,
    drawing = 8,
};

namespace BlockKinds {

inline constexpr std::array<BlockKind, 9> all{
    BlockKind::paragraph, BlockKind::heading, BlockKind::subheading, BlockKind::todo,    BlockKind::callout,
    BlockKind::quote,     BlockKind::divider, BlockKind::database,   BlockKind::drawing,
};

QString raw(BlockKind kind);
std::optional<BlockKind> fromRaw(const QString& raw);

} // namespace BlockKinds

size_t qHash(BlockKind kind, size_t seed = 0) noexcept;

// One block of a note. To-dos take part in checklist trees through done, indent and isTask.
struct BlockData {
    QUuid id{}; // a drawing block's strokes are found by it
    BlockKind kind = BlockKind::paragraph;
    QString text{}; // without Markdown markers
    bool done = false;
    int indent = 0; // a to-do's nesting level; never negative when written by the library
    bool folded = false;
    std::optional<QUuid> databaseID{};
    std::optional<QString> databaseView{};

    bool isTask() const { return kind == BlockKind::todo; }

    // A new block with a fresh id, as the app makes them.
    static BlockData make(BlockKind kind, const QString& text = {}, bool done = false, int indent = 0,
        bool folded = false)
    {
        return BlockData{newIdentifier(), kind, text, done, indent, folded, std::nullopt, std::nullopt};
    }

    bool operator==(const BlockData&) const = default;

    // The note column's form: upper-case UUIDs, database keys only when present.
    QJsonObject toJson() const;
    // None when one of the six required keys is missing or mistyped, or the kind is unknown.
    static std::optional<BlockData> fromJson(const QJsonValue& value);
};

size_t qHash(const BlockData& block, size_t seed = 0) noexcept;

inline QJsonArray blocksToJson(const QList<BlockData>& blocks) { return StoreJson::listToJson(blocks); }
// The compact JSON text of `blocksToJson`, byte for byte, written directly: a long note is
// rewritten on every edit, and building the JSON objects first costs many times more.
QByteArray blocksToJsonText(const QList<BlockData>& blocks);
// One unreadable block fails the whole list.
inline std::optional<QList<BlockData>> blocksFromJson(const QJsonValue& value) { return StoreJson::listFromJson<BlockData>(value); }
