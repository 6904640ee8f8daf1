#pragma once

#include "BlockData.h"

#include <QList>
#include <QString>

#include <optional>

class AppModel;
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

// Puts the version's title and blocks back into the note as the one undo step "Restore Version",
// after writing the open editor's typing and keeping the note's current state as a further
// version; then the toast "Restored version from <time>" with "Undo". Does nothing and returns
// false when `whyNotRestorable` gives a reason.
bool restore(AppModel& model, Note& note, const NoteVersion& version);

} // namespace VersionHistory
