#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// References to one object of the content store, carried by drag and drop inside the app. A drag
// carries only the identifier; the drop target looks the object up again. Each kind has a MIME type
// of its own, so a target that asks for notes never receives a block.
enum class DragPayloadKind {
    noteRef,
    blockRef,
    cardRef,
};

namespace DragPayloads {

// "com.brenvik.dorvane.note-ref" and its siblings.
QString mimeType(DragPayloadKind kind);

// {"id":"<UPPER-CASE UUID>"}.
QByteArray encode(const QUuid& id);
// The "id" member of a JSON object when it is a UUID in its 8-4-4-4-12 form; other members are
// ignored. Anything else (not JSON, not an object, no such member, a string that is not one UUID,
// more data than one reference needs) is refused. The data may come from another program.
std::optional<QUuid> decode(const QByteArray& data);

// Drag data offering exactly this one representation.
QMimeData* mimeData(DragPayloadKind kind, const QUuid& id);
// The reference of that kind the data carries; none when it carries none or it does not decode.
std::optional<QUuid> read(const QMimeData* data, DragPayloadKind kind);

} // namespace DragPayloads

// One payload of each kind, made from the identifier alone.
struct NoteRef {
    QUuid id;
    static constexpr DragPayloadKind kind = DragPayloadKind::noteRef;
};
struct BlockRef {
    QUuid id;
    static constexpr DragPayloadKind kind = DragPayloadKind::blockRef;
};
struct CardRef {
    QUuid id;
    static constexpr DragPayloadKind kind = DragPayloadKind::cardRef;
};
