/*
 * Declares the sticky as a persistent object whose columns are reached by index, with typed views
 * layered over them. The Attr enumerators are those indexes and must match the rows of entity() in
 * order and number. Inline accessors read and write one column without checking its meaning, while
 * the views further down decode, apply fallbacks and in some cases write several columns together.
 * Code that uses a raw setter therefore has to keep related columns, and `updated`, in step
 * itself.
 */
#pragma once

#include "AlertLevel.h"
#include "CheckItem.h"
#include "PaperColor.h"
#include "PersistentObject.h"
#include "Repeat.h"
#include "RichText.h"
#include "Stroke.h"

#include <QJsonValue>
#include <QList>
#include <QSizeF>

#include <array>

// What a sticky shows; stored as its raw string.
enum class StickyKind {
    // Order here does not affect stored data, since rawValue maps enumerators to strings. Changing
    // one of those strings would make existing records fall back to text.
    text,
    list,
    draw,
    linked,
};

// stickyKindFromRaw searches this list, so a new enumerator must be added here and the size raised
// with it. A size raised without an entry would leave a second `text` at the end, because missing
// elements are zero.
inline constexpr std::array<StickyKind, 4> allStickyKinds = {
    StickyKind::text, StickyKind::list, StickyKind::draw, StickyKind::linked};

QString rawValue(StickyKind kind);
// Exact, case-sensitive raw names only.
std::optional<StickyKind> stickyKindFromRaw(QStringView raw);
QJsonValue toJson(StickyKind kind);
std::optional<StickyKind> stickyKindFromJson(const QJsonValue& value);

// QHash and QSet find this overload through argument-dependent lookup when a kind is the key.
// Equal kinds share a raw name, so they hash alike under the same seed.
inline size_t qHash(StickyKind kind, size_t seed = 0)
{
    return qHash(rawValue(kind), seed);
}

// One note on the desktop. The raw attributes are stored exactly as written; the typed
// views below read them through their fallbacks and never rewrite them.
class Sticky final : public PersistentObject {
public:
    // Indexes into the attribute list of entity(). A new attribute must be put at the same place
    // in both, or the accessors after it would read their neighbours' columns.
    struct Attr {
        // Left unscoped inside a struct so that names need the Attr prefix, yet convert to int
        // without a cast when passed to the accessors of the base class.
        enum : int {
            uuid,
            kindRaw,
            colorRaw,
            width,
            height,
            richText,
            plainText,
            listTitle,
            itemsData,
            strokesData,
            inkRaw,
            noteUUID,
            // The underscore is there because float is a keyword; the stored column is still
            // called "float".
            float_,
            collapsed,
            tag,
            meet,
            meetURL,
            planDay,
            due,
            levelRaw,
            canvasX,
            canvasY,
            canvasHidden,
            repeatData,
            early,
            stageRaw,
            lastRing,
            timerTotal,
            timerEnd,
            timerLeft,
            timerRang,
            padUUID,
            padOrder,
            archived,
            created,
            updated,
            // Must stay last: it equals the number of attributes, and entity() asserts on it.
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    // Takes strings that name no kind as well. They are kept as they are, and kind() reads them as
    // text.
    QString kindRaw() const { return stringAt(Attr::kindRaw); }
    void setKindRaw(const QString& value) { setValue(Attr::kindRaw, value); }
    QString colorRaw() const { return stringAt(Attr::colorRaw); }
    void setColorRaw(const QString& value) { setValue(Attr::colorRaw, value); }
    double width() const { return doubleAt(Attr::width); }
    void setWidth(double value) { setValue(Attr::width, value); }
    double height() const { return doubleAt(Attr::height); }
    void setHeight(double value) { setValue(Attr::height, value); }
    // Setting this directly leaves plainText as it was, and the title and the fallback text come
    // from there. setAttributedText writes both.
    std::optional<QByteArray> richText() const { return bytesAt(Attr::richText); }
    void setRichText(const std::optional<QByteArray>& value) { setOptionalAt(Attr::richText, value); }
    QString plainText() const { return stringAt(Attr::plainText); }
    void setPlainText(const QString& value) { setValue(Attr::plainText, value); }
    // displayTitle uses this for draw, list and linked stickies; a text sticky takes its title
    // from plainText instead.
    QString listTitle() const { return stringAt(Attr::listTitle); }
    void setListTitle(const QString& value) { setValue(Attr::listTitle, value); }
    std::optional<QByteArray> itemsData() const { return bytesAt(Attr::itemsData); }
    void setItemsData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::itemsData, value); }
    std::optional<QByteArray> strokesData() const { return bytesAt(Attr::strokesData); }
    void setStrokesData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::strokesData, value); }
    // Read through 64 bits and then narrowed, because an unsigned value such as 4294967295 does
    // not fit in a signed 32-bit integer.
    quint32 inkRaw() const { return quint32(int64At(Attr::inkRaw)); }
    void setInkRaw(quint32 value) { setValue(Attr::inkRaw, QVariant::fromValue(value)); }
    std::optional<QUuid> noteUUID() const { return optionalUuidAt(Attr::noteUUID); }
    void setNoteUUID(const std::optional<QUuid>& value) { setOptionalAt(Attr::noteUUID, value); }
    bool isFloat() const { return boolAt(Attr::float_); }
    void setFloat(bool value) { setValue(Attr::float_, value); }
    bool collapsed() const { return boolAt(Attr::collapsed); }
    void setCollapsed(bool value) { setValue(Attr::collapsed, value); }
    std::optional<QString> tag() const { return optionalStringAt(Attr::tag); }
    void setTag(const std::optional<QString>& value) { setOptionalAt(Attr::tag, value); }
    std::optional<QString> meet() const { return optionalStringAt(Attr::meet); }
    void setMeet(const std::optional<QString>& value) { setOptionalAt(Attr::meet, value); }
    std::optional<QString> meetURL() const { return optionalStringAt(Attr::meetURL); }
    void setMeetURL(const std::optional<QString>& value) { setOptionalAt(Attr::meetURL, value); }
    // Date columns go through their own pair of helpers, not setOptionalAt. Follow the same route
    // when adding another date.
    std::optional<QDateTime> planDay() const { return optionalDateAt(Attr::planDay); }
    void setPlanDay(const std::optional<QDateTime>& value) { setOptionalDateAt(Attr::planDay, value); }
    std::optional<QDateTime> due() const { return optionalDateAt(Attr::due); }
    void setDue(const std::optional<QDateTime>& value) { setOptionalDateAt(Attr::due, value); }
    // Stores codes outside 1 to 3 too; level() is where they turn into no level.
    std::optional<qint64> levelRaw() const { return optionalInt64At(Attr::levelRaw); }
    void setLevelRaw(const std::optional<qint64>& value) { setOptionalAt(Attr::levelRaw, value); }
    // Each coordinate is optional by itself and nothing here ties the two together, so a reader
    // has to allow for one being set without the other.
    std::optional<double> canvasX() const { return optionalDoubleAt(Attr::canvasX); }
    void setCanvasX(const std::optional<double>& value) { setOptionalAt(Attr::canvasX, value); }
    std::optional<double> canvasY() const { return optionalDoubleAt(Attr::canvasY); }
    void setCanvasY(const std::optional<double>& value) { setOptionalAt(Attr::canvasY, value); }
    bool canvasHidden() const { return boolAt(Attr::canvasHidden); }
    void setCanvasHidden(bool value) { setValue(Attr::canvasHidden, value); }
    std::optional<QByteArray> repeatData() const { return bytesAt(Attr::repeatData); }
    void setRepeatData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::repeatData, value); }
    // Absent and 0 are different values here, so test the optional itself and not the number.
    std::optional<qint64> early() const { return optionalInt64At(Attr::early); }
    void setEarly(const std::optional<qint64>& value) { setOptionalAt(Attr::early, value); }
    qint64 stageRaw() const { return int64At(Attr::stageRaw); }
    void setStageRaw(qint64 value) { setValue(Attr::stageRaw, QVariant::fromValue(value)); }
    std::optional<QDateTime> lastRing() const { return optionalDateAt(Attr::lastRing); }
    void setLastRing(const std::optional<QDateTime>& value) { setOptionalDateAt(Attr::lastRing, value); }
    std::optional<double> timerTotal() const { return optionalDoubleAt(Attr::timerTotal); }
    void setTimerTotal(const std::optional<double>& value) { setOptionalAt(Attr::timerTotal, value); }
    std::optional<QDateTime> timerEnd() const { return optionalDateAt(Attr::timerEnd); }
    void setTimerEnd(const std::optional<QDateTime>& value) { setOptionalDateAt(Attr::timerEnd, value); }
    std::optional<double> timerLeft() const { return optionalDoubleAt(Attr::timerLeft); }
    void setTimerLeft(const std::optional<double>& value) { setOptionalAt(Attr::timerLeft, value); }
    // The other timer setters leave this flag alone, so a caller that wants it false again must
    // set it. Unlike them it is not optional and starts as false.
    bool timerRang() const { return boolAt(Attr::timerRang); }
    void setTimerRang(bool value) { setValue(Attr::timerRang, value); }
    std::optional<QUuid> padUUID() const { return optionalUuidAt(Attr::padUUID); }
    void setPadUUID(const std::optional<QUuid>& value) { setOptionalAt(Attr::padUUID, value); }
    // Nothing here keeps the numbers unique, so two stickies can hold the same one; both start at
    // 0.
    qint64 padOrder() const { return int64At(Attr::padOrder); }
    void setPadOrder(qint64 value) { setValue(Attr::padOrder, QVariant::fromValue(value)); }
    bool archived() const { return boolAt(Attr::archived); }
    void setArchived(bool value) { setValue(Attr::archived, value); }
    QDateTime created() const { return dateAt(Attr::created); }
    void setCreated(const QDateTime& value) { setDateAt(Attr::created, value); }
    // Starts as the time of creation. The single-column setters do not stamp it, so a caller whose
    // change should count as an update must call setUpdated as well.
    QDateTime updated() const { return dateAt(Attr::updated); }
    void setUpdated(const QDateTime& value) { setDateAt(Attr::updated, value); }

    // Views of the stored columns, decoded on every read and encoded on every write.
    // Unreadable lists read as empty and rules as none; a value that cannot be encoded is
    // stored as absent.
    QList<CheckItem> items() const;
    // The stamp is written even when the new list equals the old one.
    void setItems(const QList<CheckItem>& items); // then `updated` = now
    // Unlike items(), which can reuse the last list decoded on the thread, this parses the bytes
    // on each call. Take the result once before looping over it.
    QList<Stroke> strokes() const;
    void setStrokes(const QList<Stroke>& strokes); // then `updated` = now
    // None stands both for no rule and for one that cannot be read; repeatData() tells the two
    // apart, being absent in the first case.
    std::optional<Repeat> repeatRule() const;
    void setRepeatRule(const std::optional<Repeat>& rule); // `updated` untouched
    // The RTF document when it reads, else the plain text without attributes.
    RichText attributedText() const;
    // `richText` (absent when it cannot be written), then `plainText`, then `updated`.
    void setAttributedText(const RichText& text);
    // Any other raw string reads as text.
    StickyKind kind() const;
    // Codes 1 to 3 only; anything else is no level.
    std::optional<AlertLevel> level() const;
    // Any other raw string reads as lemon.
    PaperColor color() const;
    // Leaves `updated` as it is, as setSize does.
    void setColor(PaperColor color);
    QSizeF size() const;
    void setSize(const QSizeF& size); // `width`, then `height`
    // text: the first non-empty line, trimmed of spaces and tabs; draw: the list title or
    // "Sketch"; list and linked: the list title.
    QString displayTitle() const;

    // Returns the same object on each call, and it lives until the program exits, so its address
    // can go into the list of entity pointers that Store::open takes.
    static const Entity& entity();

    // Every attribute at its default.
    Sticky();
    // Leaves the other attributes at their defaults, so the new sticky has its own uuid and its
    // text and lists are empty.
    Sticky(StickyKind kind, PaperColor color);

private:
    // Used by the factory inside entity(). Being private, it is out of reach of std::make_unique,
    // which is why the factory calls new itself; a lambda in a member function has the access of
    // the class.
    explicit Sticky(Blank);
};
