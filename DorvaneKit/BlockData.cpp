#include "BlockData.h"

#include "StoreJson.h"

namespace BlockKinds {

QString raw(BlockKind kind)
{
    static const std::array<QString, 9> names{
        QStringLiteral("p"),       QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("todo"),    QStringLiteral("callout"), QStringLiteral("quote"),
        QStringLiteral("hr"),      QStringLiteral("db"),    QStringLiteral("draw"),
    };
    return names[std::size_t(kind)];
}

std::optional<BlockKind> fromRaw(const QString& raw)
{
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
    if (!id || !kind || !text.isString() || !done.isBool() || !indent || !folded.isBool())
        return std::nullopt;

    BlockData block{*id, *kind, text.toString(), done.toBool(), *indent, folded.toBool()};
    // Optional keys: missing or null is none, anything else must have the right type.
    const QJsonValue databaseID = object.value(QStringLiteral("databaseID"));
    if (!databaseID.isUndefined() && !databaseID.isNull()) {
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
    return qHashMulti(seed, block.id, block.kind, block.text, block.done, block.indent, block.folded,
                      block.databaseID.has_value(), block.databaseID.value_or(QUuid()),
                      block.databaseView.has_value(), block.databaseView.value_or(QString()));
}



namespace {

char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// A JSON string as the compact writer gives it: the short escapes, other controls and lone
// surrogates as \uXXXX, everything else as UTF-8.
void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    const char16_t* unit = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = unit + text.size();
    while (unit != end) {
        const char16_t u = *unit++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                out += char(u);
                continue;
            }
            out += '\\';
            switch (u) {
            case u'"': out += '"'; break;
            case u'\\': out += '\\'; break;
            case u'\b': out += 'b'; break;
            case u'\f': out += 'f'; break;
            case u'\n': out += 'n'; break;
            case u'\r': out += 'r'; break;
            case u'\t': out += 't'; break;
            default:
                out += "u00";
                out += hexDigit(u >> 4);
                out += hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            const char32_t c = QChar::surrogateToUcs4(u, *unit++);
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigit((u >> shift) & 0xf);
        } else {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    out += '"';
}

} // namespace

QByteArray blocksToJsonText(const QList<BlockData>& blocks)
{
    QByteArray out;
    out.reserve(blocks.size() * 128);
    out += '[';
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const BlockData& b = blocks[i];
        if (i > 0)
            out += ',';
        // The keys in the order the JSON object keeps them: sorted.
        out += '{';
        if (b.databaseID) {
            out += "\"databaseID\":";
            appendJsonString(out, StoreJson::uuidText(*b.databaseID));
            out += ',';
        }
        if (b.databaseView) {
            out += "\"databaseView\":";
            appendJsonString(out, *b.databaseView);
            out += ',';
        }
        out += b.done ? "\"done\":true,\"folded\":" : "\"done\":false,\"folded\":";
        out += b.folded ? "true,\"id\":" : "false,\"id\":";
        appendJsonString(out, StoreJson::uuidText(b.id));
        out += ",\"indent\":";
        out += QByteArray::number(b.indent);
        out += ",\"kind\":";
        appendJsonString(out, BlockKinds::raw(b.kind));
        out += ",\"text\":";
        appendJsonString(out, b.text);
        out += '}';
    }
    out += ']';
    return out;
}
