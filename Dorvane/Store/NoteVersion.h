#pragma once

#include "PersistentObject.h"

class Note;

// An earlier state of a note (title and blocks) for its version history.
class NoteVersion final : public PersistentObject {
public:
    struct Attr {
        enum : int {
            uuid,
            noteUUID,
            created,
            title,
            blocksData,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QUuid noteUUID() const { return uuidAt(Attr::noteUUID); }
    void setNoteUUID(const QUuid& value) { setValue(Attr::noteUUID, value); }
    QDateTime created() const { return dateAt(Attr::created); }
    void setCreated(const QDateTime& value) { setDateAt(Attr::created, value); }
    QString title() const { return stringAt(Attr::title); }
    void setTitle(const QString& value) { setValue(Attr::title, value); }
    std::optional<QByteArray> blocksData() const { return bytesAt(Attr::blocksData); }
    void setBlocksData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::blocksData, value); }

    static const Entity& entity();

    // Every attribute at its default.
    NoteVersion();
    // A version of the note as it is now: its uuid, title and block bytes exactly as
    // stored; `created` is the construction time.
    explicit NoteVersion(const Note& note);

private:
    explicit NoteVersion(Blank);
};
