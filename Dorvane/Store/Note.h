#pragma once

#include "BlockData.h"
#include "PersistentObject.h"
#include "Stroke.h"
#include "UuidKey.h"

#include <QHash>
#include <QList>

// A block-structured note of the notes window.
class Note final : public PersistentObject {
public:
    struct Attr {
        enum : int {
            uuid,
            title,
            space,
            created,
            updated,
            opened,
            pinned,
            locked,
            archived,
            blocksData,
            searchText,
            resurfaceAt,
            resurfaceStep,
            canvasX,
            canvasY,
            canvasHidden,
            drawingsData,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString title() const { return stringAt(Attr::title); }
    void setTitle(const QString& value) { setValue(Attr::title, value); }
    QString space() const { return stringAt(Attr::space); }
    void setSpace(const QString& value) { setValue(Attr::space, value); }
    QDateTime created() const { return dateAt(Attr::created); }
    void setCreated(const QDateTime& value) { setDateAt(Attr::created, value); }
    QDateTime updated() const { return dateAt(Attr::updated); }
    void setUpdated(const QDateTime& value) { setDateAt(Attr::updated, value); }
    QDateTime opened() const { return dateAt(Attr::opened); }
    void setOpened(const QDateTime& value) { setDateAt(Attr::opened, value); }
    bool pinned() const { return boolAt(Attr::pinned); }
    void setPinned(bool value) { setValue(Attr::pinned, value); }
    bool locked() const { return boolAt(Attr::locked); }
    void setLocked(bool value) { setValue(Attr::locked, value); }
    bool archived() const { return boolAt(Attr::archived); }
    void setArchived(bool value) { setValue(Attr::archived, value); }
    std::optional<QByteArray> blocksData() const { return bytesAt(Attr::blocksData); }
    void setBlocksData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::blocksData, value); }
    QString searchText() const { return stringAt(Attr::searchText); }
    void setSearchText(const QString& value) { setValue(Attr::searchText, value); }
    std::optional<QDateTime> resurfaceAt() const { return optionalDateAt(Attr::resurfaceAt); }
    void setResurfaceAt(const std::optional<QDateTime>& value) { setOptionalDateAt(Attr::resurfaceAt, value); }
    qint64 resurfaceStep() const { return int64At(Attr::resurfaceStep); }
    void setResurfaceStep(qint64 value) { setValue(Attr::resurfaceStep, QVariant::fromValue(value)); }
    std::optional<double> canvasX() const { return optionalDoubleAt(Attr::canvasX); }
    void setCanvasX(const std::optional<double>& value) { setOptionalAt(Attr::canvasX, value); }
    std::optional<double> canvasY() const { return optionalDoubleAt(Attr::canvasY); }
    void setCanvasY(const std::optional<double>& value) { setOptionalAt(Attr::canvasY, value); }
    bool canvasHidden() const { return boolAt(Attr::canvasHidden); }
    void setCanvasHidden(bool value) { setValue(Attr::canvasHidden, value); }
    std::optional<QByteArray> drawingsData() const { return bytesAt(Attr::drawingsData); }
    void setDrawingsData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::drawingsData, value); }

    // The ink of the note's drawing blocks by block id, kept as a JSON object keyed by the
    // upper-case UUID text. Unreadable data reads as an empty map; writing sets `updated`
    // too, also when the map cannot be encoded (then the column is stored as absent).
    UuidHash<QList<Stroke>> drawings() const;
    void setDrawings(const UuidHash<QList<Stroke>>& drawings);
    // The same map, but none when data is stored and cannot be read, so that a writer can leave
    // such data alone instead of replacing it.
    std::optional<UuidHash<QList<Stroke>>> readDrawings() const;
    // The stored form of a drawings map; none when it cannot be encoded.
    static std::optional<QByteArray> encodeDrawings(const UuidHash<QList<Stroke>>& drawings);

    // The block list; unreadable data reads as empty. Writing encodes the list (absent when
    // it cannot be encoded), then rebuilds `searchText` from the current title and the
    // blocks' plain text, then sets `updated`.
    QList<BlockData> blocks() const;
    void setBlocks(const QList<BlockData>& blocks);
    // Open to-dos at every indent, folded or not.
    int openTodoCount() const;
    // The tag words of all block texts, in order of appearance.
    QStringList tags() const;
    // The first three non-empty plain texts of blocks other than dividers, databases and
    // drawings, joined by " · ".
    QString snippet() const;

    static const Entity& entity();

    // Every attribute at its default.
    Note();
    // Sets the title, then the folder path, then the blocks (so the search text starts with the title).
    Note(const QString& title, const QString& space, const QList<BlockData>& blocks);

private:
    explicit Note(Blank);

    // The list last written with the bytes it was written as: an editor rewrites a long note
    // many times, and reading it back need not decode what was just encoded. Checked against
    // the stored bytes, so undo or any other write simply bypasses it.
    struct WrittenBlocks {
        QByteArray data;
        QList<BlockData> blocks;
    };
    std::optional<WrittenBlocks> m_written;
};
