/*
 * Maps between the raw columns a sticky is stored in and the typed values the program works with.
 * The entity table names the columns with their types and defaults, and the constructors pass it
 * to PersistentObject. Typed getters decode a column and fall back when it is absent or
 * unreadable, so a damaged value still gives a usable sticky. The setters for items, strokes and
 * rich text encode their value and then stamp `updated`; those for size, colour and the repeat
 * rule do not stamp it. Besides the entity table, the state shared between stickies is the last
 * decoded item list, held per thread.
 */
#include "Sticky.h"

#include "Clock.h"
#include "RichTextRtf.h"
#include "StoreJson.h"

QString rawValue(StickyKind kind)
{
    // There is no default case, so a compiler that checks enum switches can warn when a new kind
    // has no name here.
    switch (kind) {
    case StickyKind::text:
        return QStringLiteral("text");
    case StickyKind::list:
        return QStringLiteral("list");
    case StickyKind::draw:
        return QStringLiteral("draw");
    case StickyKind::linked:
        return QStringLiteral("linked");
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The null string
    // matches no kind when it is read back.
    return {};
}

std::optional<StickyKind> stickyKindFromRaw(QStringView raw)
{
    // Comparing with rawValue keeps the names in one place. A new kind is recognised here only
    // once it is also listed in allStickyKinds.
    for (const StickyKind kind : allStickyKinds) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

QJsonValue toJson(StickyKind kind)
{
    return rawValue(kind);
}

std::optional<StickyKind> stickyKindFromJson(const QJsonValue& value)
{
    // A number, null or other non-string gives none. The temporary string outlives the call, so
    // passing it as a view is sound.
    return value.isString() ? stickyKindFromRaw(value.toString()) : std::nullopt;
}

const Entity& Sticky::entity()
{
    // Built once, on the first call. Accessors address a row by its position, so the rows must
    // follow the order of Attr: row 0 is uuid and row 12 is float. The third field is true for the
    // columns whose accessors use std::optional.
    static const Entity description{QStringLiteral("Sticky"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"kindRaw", AttributeType::Text, false, QVariant(QStringLiteral("text"))},
            {"colorRaw", AttributeType::Text, false, QVariant(QStringLiteral("lemon"))},
            {"width", AttributeType::Double, false, QVariant(236.0)},
            {"height", AttributeType::Double, false, QVariant(160.0)},
            {"richText", AttributeType::Bytes, true},
            {"plainText", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"listTitle", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"itemsData", AttributeType::Bytes, true},
            {"strokesData", AttributeType::Bytes, true},
            {"inkRaw", AttributeType::UInt32, false, QVariant(quint32(3022928))},
            {"noteUUID", AttributeType::Uuid, true},
            {"float", AttributeType::Boolean, false, QVariant(true)},
            {"collapsed", AttributeType::Boolean, false, QVariant(false)},
            {"tag", AttributeType::Text, true},
            {"meet", AttributeType::Text, true},
            {"meetURL", AttributeType::Text, true},
            {"planDay", AttributeType::Date, true},
            {"due", AttributeType::Date, true},
            {"levelRaw", AttributeType::Integer, true},
            {"canvasX", AttributeType::Double, true},
            {"canvasY", AttributeType::Double, true},
            {"canvasHidden", AttributeType::Boolean, false, QVariant(false)},
            {"repeatData", AttributeType::Bytes, true},
            {"early", AttributeType::Integer, true},
            {"stageRaw", AttributeType::Integer, false, QVariant(qint64(0))},
            {"lastRing", AttributeType::Date, true},
            {"timerTotal", AttributeType::Double, true},
            {"timerEnd", AttributeType::Date, true},
            {"timerLeft", AttributeType::Double, true},
            {"timerRang", AttributeType::Boolean, false, QVariant(false)},
            {"padUUID", AttributeType::Uuid, true},
            {"padOrder", AttributeType::Integer, false, QVariant(qint64(0))},
            {"archived", AttributeType::Boolean, false, QVariant(false)},
            {"created", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"updated", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
        },
        [] { return std::unique_ptr<PersistentObject>(new Sticky(Blank{})); }};
    // Both sides must come to 36, which catches a row added without its enumerator or the reverse.
    // Two swapped rows still pass, and Q_ASSERT does nothing in a release build, so compare the
    // order by eye after an edit.
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

Sticky::Sticky()
    : PersistentObject(entity())
{
}

Sticky::Sticky(Blank)
    : PersistentObject(entity(), Blank{})
{
}

QList<Stroke> Sticky::strokes() const
{
    const auto data = strokesData();
    if (!data)
        return {};
    const auto json = StoreJson::decode(*data);
    // Bytes that are not JSON and JSON that is not a stroke list both end as an empty list, so the
    // caller cannot tell them from a sticky with no strokes.
    return json ? strokesFromJson(*json).value_or(QList<Stroke>()) : QList<Stroke>();
}

void Sticky::setStrokes(const QList<Stroke>& strokes)
{
    setStrokesData(StoreJson::encode(strokesToJson(strokes)));
    setUpdated(Clock::now());
}

RichText Sticky::attributedText() const
{
    if (const auto rtf = richText()) {
        if (auto text = RichTextRtf::read(*rtf))
            return *text;
    }
    return RichText::plain(plainText());
}

void Sticky::setAttributedText(const RichText& text)
{
    // When a run cannot be written the column becomes absent instead of keeping the old RTF.
    // attributedText then falls back to the plain text set next, so the formatting is lost but the
    // words are not stale.
    setRichText(RichTextRtf::write(text));
    setPlainText(text.plainText());
    setUpdated(Clock::now());
}

StickyKind Sticky::kind() const
{
    return stickyKindFromRaw(kindRaw()).value_or(StickyKind::text);
}

QSizeF Sticky::size() const
{
    return QSizeF(width(), height());
}

void Sticky::setSize(const QSizeF& size)
{
    setWidth(size.width());
    setHeight(size.height());
}

namespace {
bool isLineBreak(QChar ch)
{
    // These fit in one UTF-16 unit, so testing single QChars is enough. A CR LF pair counts as two
    // breaks, which does no harm where runs of breaks are skipped.
    switch (ch.unicode()) {
    case u'\n':
    case 0x0B:
    case 0x0C:
    case u'\r':
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isSpaceOrTab(QChar ch)
{
    // Tab is a control character in Unicode, not a space separator, so it needs its own test. The
    // category also covers the no-break space.
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}
} // namespace

QString Sticky::displayTitle() const
{
    switch (kind()) {
    case StickyKind::draw: {
        const QString title = listTitle();
        return title.isEmpty() ? QStringLiteral("Sketch") : title;
    }
    case StickyKind::list:
    case StickyKind::linked:
        return listTitle();
    // Leaves the switch for the line scan below. Unknown raw kinds come this way too, because
    // kind() reads them as text.
    case StickyKind::text:
        break;
    }
    const QString text = plainText();
    qsizetype start = 0;
    // For "\n\n  Milk \nEggs" start stops at 2 and end at 9; trimming moves them to 4 and 8, which
    // gives "Milk". Empty text leaves both at 0 and gives an empty title.
    while (start < text.size() && isLineBreak(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !isLineBreak(text[end]))
        ++end;
    // Bounded by end, so a line of spaces alone shrinks to nothing and the next loop stops at
    // once.
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

Sticky::Sticky(StickyKind kind, PaperColor color)
    : Sticky()
{
    // The delegated constructor has already filled in the defaults, including a new uuid and the
    // dates, so these two writes replace "text" and "lemon".
    setKindRaw(rawValue(kind));
    setColorRaw(rawValue(color));
}

QList<CheckItem> Sticky::items() const
{
    const auto data = itemsData();
    if (!data)
        return {};
    // One tick of a row reads the list several times over (the model, the body, the footer): the
    // list last decoded is kept with the very bytes it came from. Holding them keeps their
    // address from being reused by other bytes; new bytes written come at a new address.
    thread_local QByteArray lastData;
    // Being per thread, the pair needs no lock. It holds a single list, so reading two stickies in
    // turn decodes at each switch.
    thread_local QList<CheckItem> lastItems;
    // The null test keeps a thread's first call from matching before something has been cached.
    // Comparing address and size costs the same however long the list is.
    if (!lastData.isNull() && lastData.constData() == data->constData() && lastData.size() == data->size())
        return lastItems;
    const auto json = StoreJson::decode(*data);
    QList<CheckItem> items = json ? checkItemsFromJson(*json).value_or(QList<CheckItem>()) : QList<CheckItem>();
    // A failed decode is kept as well, as an empty list, so unreadable bytes are not parsed again
    // on the next read.
    lastData = *data;
    lastItems = items;
    return items;
}

void Sticky::setItems(const QList<CheckItem>& items)
{
    setItemsData(StoreJson::encode(checkItemsToJson(items)));
    setUpdated(Clock::now());
}

std::optional<Repeat> Sticky::repeatRule() const
{
    const auto data = repeatData();
    // An absent column, bytes that are not JSON and JSON that is not a rule all come out as none.
    const auto json = data ? StoreJson::decode(*data) : std::nullopt;
    return json ? Repeat::fromJson(*json) : std::nullopt;
}

void Sticky::setRepeatRule(const std::optional<Repeat>& rule)
{
    setRepeatData(rule ? StoreJson::encode(rule->toJson()) : std::nullopt);
}

std::optional<AlertLevel> Sticky::level() const
{
    const auto code = levelRaw();
    // The range is tested on the 64-bit value before it is narrowed: 4294967297 would become 1 as
    // a 32-bit int and pass for a real level.
    if (!code || *code < 1 || *code > 3)
        return std::nullopt;
    return alertLevelFromRaw(int(*code));
}

AlertState::Stage Sticky::stage() const
{
    return AlertState::stageFromRaw(stageRaw()).value_or(AlertState::Stage::pending);
}

PaperColor Sticky::color() const
{
    return paperColorFromRaw(colorRaw()).value_or(PaperColor::lemon);
}

void Sticky::setColor(PaperColor color)
{
    setColorRaw(rawValue(color));
}
