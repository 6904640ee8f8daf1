/*
 * Turns a note's blocks into JSON and back. Each kind maps to a short raw string, which is what
 * gets written and hashed. toJson and fromJson go through Qt's JSON objects one block at a time,
 * and reading refuses a bad block instead of filling in defaults. blocksToJsonText handles a whole
 * list: it sizes a per-thread buffer for the worst case, lets JsonCursor write into it unchecked,
 * and copies out the bytes used. Both writers must give the same keys and forms, so a change to
 * one belongs in the other.
 */
#include "BlockData.h"

#include "StoreJson.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace BlockKinds {

QString raw(BlockKind kind)
{
    // The position in this list is the enum's value, so the order must follow BlockKind's
    // numbering: drawing is 8 and gives "draw". Stored blocks hold these strings; once one is
    // changed, blocks written with the old one no longer read.
    static const std::array<QString, 9> names{
        QStringLiteral("p"),       QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("todo"),    QStringLiteral("callout"), QStringLiteral("quote"),
        QStringLiteral("hr"),      QStringLiteral("db"),    QStringLiteral("draw"),
    };
    return names[std::size_t(kind)];
}

std::optional<BlockKind> fromRaw(const QString& raw)
{
    // Compares exactly, case included. A kind left out of `all` could be written but not read
    // back.
    for (BlockKind kind : all) {
        if (BlockKinds::raw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace BlockKinds

size_t qHash(BlockKind kind, size_t seed) noexcept
{
    return qHash(BlockKinds::raw(kind), seed);
}

QJsonObject BlockData::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), StoreJson::uuidText(id)},
        {QStringLiteral("kind"), BlockKinds::raw(kind)},
        {QStringLiteral("text"), text},
        {QStringLiteral("done"), done},
        {QStringLiteral("indent"), indent},
        {QStringLiteral("folded"), folded},
    };
    if (databaseID)
        object.insert(QStringLiteral("databaseID"), StoreJson::uuidText(*databaseID));
    if (databaseView)
        object.insert(QStringLiteral("databaseView"), *databaseView);
    return object;
}

std::optional<BlockData> BlockData::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = StoreJson::readUuid(object.value(QStringLiteral("id")));
    const QJsonValue kindText = object.value(QStringLiteral("kind"));
    const auto kind = kindText.isString() ? BlockKinds::fromRaw(kindText.toString()) : std::nullopt;
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue done = object.value(QStringLiteral("done"));
    const auto indent = StoreJson::readInt(object.value(QStringLiteral("indent")));
    const QJsonValue folded = object.value(QStringLiteral("folded"));
    // The types are checked before conversion because Qt's toString and toBool give a default for
    // a wrong type instead of failing.
    if (!id || !kind || !text.isString() || !done.isBool() || !indent || !folded.isBool())
        return std::nullopt;

    // Positional: the values follow BlockData's field order and must move with it.
    BlockData block{*id, *kind, text.toString(), done.toBool(), *indent, folded.toBool()};
    // Optional keys: missing or null is none, anything else must have the right type.
    const QJsonValue databaseID = object.value(QStringLiteral("databaseID"));
    if (!databaseID.isUndefined() && !databaseID.isNull()) {
        // Taking an unreadable ID as none would drop the link the next time the block is written.
        block.databaseID = StoreJson::readUuid(databaseID);
        if (!block.databaseID)
            return std::nullopt;
    }
    const QJsonValue databaseView = object.value(QStringLiteral("databaseView"));
    if (!databaseView.isUndefined() && !databaseView.isNull()) {
        if (!databaseView.isString())
            return std::nullopt;
        block.databaseView = databaseView.toString();
    }
    return block;
}

size_t qHash(const BlockData& block, size_t seed) noexcept
{
    // Covers the fields that operator== compares. has_value goes in beside each value so that an
    // absent ID and a present null one feed the hash differently.
    return qHashMulti(seed, block.id, block.kind, block.text, block.done, block.indent, block.folded,
                      block.databaseID.has_value(), block.databaseID.value_or(QUuid()),
                      block.databaseView.has_value(), block.databaseView.value_or(QString()));
}



namespace {

// Writes at a cursor into a buffer sized for the worst case beforehand: appending byte by byte
// to a growing array costs more than all the rest of the encoding.
struct JsonCursor {
    // The next byte to write. Nothing here checks for the buffer's end, so the caller's bound must
    // cover every path below.
    char* at;

    void raw(const char* text, qsizetype size)
    {
        std::memcpy(at, text, size_t(size));
        at += size;
    }
    template <qsizetype N>
    void literal(const char (&text)[N])
    {
        // N counts the literal's closing zero byte, which must stay out of the output.
        raw(text, N - 1);
    }
    void hex(uint value) { *at++ = char(value < 10 ? '0' + value : 'a' + value - 10); }

    // A JSON string as the compact document writer gives it: the short escapes, other controls
    // and lone surrogates as \uXXXX in lower-case hex, everything else as UTF-8.
    void string(const QString& text)
    {
        *at++ = '"';
        const char16_t* unit = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* const end = unit + text.size();
        while (unit != end) {
            const char16_t u = *unit++;
            if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
                *at++ = char(u);
            } else if (u < 0x80) {
                *at++ = '\\';
                switch (u) {
                case u'"': *at++ = '"'; break;
                case u'\\': *at++ = '\\'; break;
                case u'\b': *at++ = 'b'; break;
                case u'\f': *at++ = 'f'; break;
                case u'\n': *at++ = 'n'; break;
                case u'\r': *at++ = 'r'; break;
                case u'\t': *at++ = 't'; break;
                default:
                    literal("u00");
                    hex(u >> 4);
                    hex(u & 0xf);
                }
            } else if (u < 0x800) {
                *at++ = char(0xc0 | (u >> 6));
                *at++ = char(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
                // Takes the second unit as well, so two units give four bytes: d83d de00 is
                // U+1F600, written as f0 9f 98 80.
                const char32_t c = QChar::surrogateToUcs4(u, *unit++);
                *at++ = char(0xf0 | (c >> 18));
                *at++ = char(0x80 | ((c >> 12) & 0x3f));
                *at++ = char(0x80 | ((c >> 6) & 0x3f));
                *at++ = char(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                literal("\\u");
                for (int shift = 12; shift >= 0; shift -= 4)
                    hex((u >> shift) & 0xf);
            } else {
                *at++ = char(0xe0 | (u >> 12));
                *at++ = char(0x80 | ((u >> 6) & 0x3f));
                *at++ = char(0x80 | (u & 0x3f));
            }
        }
        *at++ = '"';
    }

    // Upper-case 8-4-4-4-12, as the stored form writes identifiers.
    void uuid(const QUuid& id)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        // Big-endian bytes, in the order the text form prints them.
        const QByteArray bytes = id.toRfc4122();
        *at++ = '"';
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                *at++ = '-';
            const auto b = uchar(bytes[i]);
            *at++ = digits[b >> 4];
            *at++ = digits[b & 0xf];
        }
        *at++ = '"';
    }
};

} // namespace

QByteArray blocksToJsonText(const QList<BlockData>& blocks)
{
    // Six bytes per UTF-16 unit at the most (a \u00XX escape), plus the keys and the fixed values.
    constexpr qsizetype fixedPerBlock = 200;
    // Starts with the two brackets. A block with both database keys, both flags false, the longest
    // kind name and an 11-character indent takes 192 bytes besides its strings' contents, so 200
    // covers it. Recount when a key or a longer kind name is added.
    qsizetype bound = 2;
    for (const BlockData& b : blocks)
        bound += fixedPerBlock + 6 * (b.text.size() + (b.databaseView ? b.databaseView->size() : 0));
    // Kept between calls: a fresh buffer of this size would be mapped and faulted in each time.
    thread_local std::vector<char> buffer;
    // Only grows, and bytes of earlier calls may remain; the copy at the end takes just what this
    // call wrote.
    if (buffer.size() < size_t(bound))
        buffer.resize(size_t(bound));
    JsonCursor out{buffer.data()};
    *out.at++ = '[';
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const BlockData& b = blocks[i];
        if (i > 0)
            *out.at++ = ',';
        // The keys in the order the JSON object keeps them: sorted.
        *out.at++ = '{';
        if (b.databaseID) {
            out.literal("\"databaseID\":");
            out.uuid(*b.databaseID);
            *out.at++ = ',';
        }
        if (b.databaseView) {
            out.literal("\"databaseView\":");
            out.string(*b.databaseView);
            *out.at++ = ',';
        }
        if (b.done)
            out.literal("\"done\":true,\"folded\":");
        else
            out.literal("\"done\":false,\"folded\":");
        if (b.folded)
            out.literal("true,\"id\":");
        else
            out.literal("false,\"id\":");
        out.uuid(b.id);
        out.literal(",\"indent\":");
        char number[16];
        // to_chars adds no closing zero, so the length comes from the returned pointer. The
        // longest 32-bit value, "-2147483648", needs 11 of the 16 characters.
        const auto written = std::to_chars(number, number + sizeof number, b.indent);
        out.raw(number, written.ptr - number);
        out.literal(",\"kind\":");
        out.string(BlockKinds::raw(b.kind));
        out.literal(",\"text\":");
        out.string(b.text);
        *out.at++ = '}';
    }
    *out.at++ = ']';
    // A copy of the exact size: the stored value and its undo copies keep no slack.
    return QByteArray(buffer.data(), out.at - buffer.data());
}
