#pragma once

#include "BlockData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class Calendar;
class Note;
class NoteVersion;

// What the version history sheet shows of a note's earlier versions and how it puts one back.
// Main thread only.
namespace VersionHistory {

// The version's blocks; none when its block data is missing or cannot be read.
std::optional<QList<BlockData>> blocks(const NoteVersion& version);
// A title as the sheet shows it: "Untitled" when empty.
QString shownTitle(const QString& title);
// Why the version cannot be put back into the note now; empty when it can. A version whose blocks
// cannot be read is never restored: that would leave the note empty while claiming success.
QString whyNotRestorable(const AppModel& model, const Note& note, const NoteVersion& version);

// One row of the version list, newest first.
struct Row {
    QUuid uuid;
    QString when;     // "Mar 11, 2026 at 2:00 PM"
    QString relative; // "2 hours ago", "yesterday"
    QString whyNotRestorable; // empty when the version can be restored
};
QList<Row> rows(const AppModel& model, const Note& note, const QDateTime& now);
// How long ago, in words: "now", "5 minutes ago", "yesterday", "last week", "3 months ago".
QString relative(const QDateTime& date, const QDateTime& now);
// The text a block previews as: database and drawing blocks only as their labels, a divider as
// nothing; other kinds their text unchanged.
QString previewText(const BlockData& block);

// Puts the version's title and blocks back into the note as the one undo step "Restore Version",
// after writing the open editor's typing and keeping the note's current state as a further
// version; then the toast "Restored version from <time>" with "Undo". Does nothing and returns
// false when `whyNotRestorable` gives a reason.
bool restore(AppModel& model, Note& note, const NoteVersion& version);

} // namespace VersionHistory
