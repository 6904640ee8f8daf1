/*
 * Describes the stored layout of a note and converts its two JSON columns to and from block lists
 * and ink maps. The values live in the slots of PersistentObject; the one extra field,
 * `m_written`, pairs the last written block list with its bytes so that blocks() can skip
 * decoding. setBlocks() also refreshes the search text and `updated`, while the to-do count, tags
 * and snippet are worked out from blocks() on each call and stored nowhere.
 */
#include "Note.h"

#include "Clock.h"
#include "Capture.h"
#include "Markdown.h"
#include "StoreJson.h"
#include "UuidKey.h"

#include <algorithm>

const Entity& Note::entity()
{
    // Rows match Note::Attr by position alone, since values are read and written by index. A new
    // attribute needs its row and its enumerator at the same place, or a getter would use another
    // attribute's slot.
    static const Entity description{QStringLiteral("Note"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"title", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"space", AttributeType::Text, false, QVariant(QStringLiteral("Inbox"))},
            {"created", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"updated", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"opened", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"pinned", AttributeType::Boolean, false, QVariant(false)},
            {"locked", AttributeType::Boolean, false, QVariant(false)},
            {"archived", AttributeType::Boolean, false, QVariant(false)},
            {"blocksData", AttributeType::Bytes, true, {}, AttributeSpec::Default::Value, true},
            {"searchText", AttributeType::Text, false, QVariant(QString::fromLatin1("")), AttributeSpec::Default::Value, true},
            {"resurfaceAt", AttributeType::Date, true},
            {"resurfaceStep", AttributeType::Integer, false, QVariant(qint64(0))},
            {"canvasX", AttributeType::Double, true},
            {"canvasY", AttributeType::Double, true},
            {"canvasHidden", AttributeType::Boolean, false, QVariant(false)},
            {"drawingsData", AttributeType::Bytes, true, {}, AttributeSpec::Default::Value, true},
        },
        [] { return std::unique_ptr<PersistentObject>(new Note(Blank{})); }};
    // Catches a missing or extra row, but not two rows that were swapped.
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

Note::Note()
    : PersistentObject(entity())
{
}

Note::Note(Blank)
    : PersistentObject(entity(), Blank{})
{
}

UuidHash<QList<Stroke>> Note::drawings() const
{
    return readDrawings().value_or(UuidHash<QList<Stroke>>());
}

std::optional<UuidHash<QList<Stroke>>> Note::readDrawings() const
{
    const auto data = drawingsData();
    // A note that never had ink is a valid empty map, unlike stored bytes that fail to decode.
    if (!data)
        return UuidHash<QList<Stroke>>();
    const auto json = StoreJson::decode(*data);
    if (!json || !json->isObject())
        return std::nullopt;
    UuidHash<QList<Stroke>> drawings;
    const QJsonObject object = json->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto id = StoreJson::readUuid(it.key());
        auto strokes = strokesFromJson(it.value());
        // One bad key or stroke list rejects the whole map. Returning the readable rest would let
        // a caller write it back and lose the other entries.
        if (!id || !strokes)
            return std::nullopt;
        drawings.insert(*id, std::move(*strokes));
    }
    return drawings;
}

std::optional<QByteArray> Note::encodeDrawings(const UuidHash<QList<Stroke>>& drawings)
{
    QJsonObject object;
    // QJsonObject keeps its keys sorted, so the arbitrary order of the hash does not reach the
    // stored text.
    for (auto it = drawings.begin(); it != drawings.end(); ++it)
        object.insert(StoreJson::uuidText(it.key()), strokesToJson(it.value()));
    return StoreJson::encode(object);
}

void Note::setDrawings(const UuidHash<QList<Stroke>>& drawings)
{
    setDrawingsData(encodeDrawings(drawings));
    setUpdated(Clock::now());
}

Note::Note(const QString& title, const QString& space, const QList<BlockData>& blocks)
    : Note()
{
    setTitle(title);
    setSpace(space);
    setBlocks(blocks);
}

QList<BlockData> Note::blocks() const
{
    const auto data = blocksData();
    if (data && m_written && m_written->data == *data)
        return m_written->blocks;
    const auto json = data ? StoreJson::decode(*data) : std::nullopt;
    return json ? blocksFromJson(*json).value_or(QList<BlockData>()) : QList<BlockData>();
}

namespace {

// Plain ASCII is most note text, and lowering it needs no Unicode tables: a long note's search
// text is rebuilt on every edit.
QString lowerCased(QString text)
{
    const auto begin = text.cbegin();
    const auto end = text.cend();
    // A single character from 0x80 up sends the whole text to toLower(); the loop below knows only
    // A to Z. There 'A' (0x41) plus 0x20 gives 'a' (0x61).
    if (std::any_of(begin, end, [](QChar c) { return c.unicode() >= 0x80; }))
        return text.toLower();
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

} // namespace

void Note::setBlocks(const QList<BlockData>& blocks)
{
    const QByteArray data = blocksToJsonText(blocks);
    setBlocksData(data);
    m_written = WrittenBlocks{data, blocks};
    // Title "Plan" with blocks "Buy Milk" and "Call" gives "plan\nbuy milk\ncall" when there is no
    // markup to strip. setTitle() alone does not rebuild this text.
    QString search = title() + u'\n';
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            search += u'\n';
        search += Markdown::plain(blocks[i].text);
    }
    setSearchText(lowerCased(std::move(search)));
    setUpdated(Clock::now());
}

int Note::openTodoCount() const
{
    const QList<BlockData> list = blocks();
    return int(std::count_if(list.begin(), list.end(), [](const BlockData& b) { return b.kind == BlockKind::todo && !b.done; }));
}

QStringList Note::tags() const
{
    QStringList texts;
    for (const BlockData& block : blocks())
        texts << block.text;
    // The space keeps the last word of one block from running into the first word of the next,
    // which would change the words found.
    return Capture::tags(texts.join(u' '));
}

QString Note::snippet() const
{
    QStringList parts;
    for (const BlockData& block : blocks()) {
        if (block.kind == BlockKind::divider || block.kind == BlockKind::database || block.kind == BlockKind::drawing)
            continue;
        const QString text = Markdown::plain(block.text);
        // Tested after the markup is stripped, so a block without visible text does not use up one
        // of the three places.
        if (text.isEmpty())
            continue;
        parts << text;
        if (parts.size() == 3)
            break;
    }
    return parts.join(QStringLiteral(" · "));
}
