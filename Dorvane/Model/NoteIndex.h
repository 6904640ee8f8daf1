#pragma once

#include "UuidKey.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>

class Note;

// What the notes say about each other, derived from all of them at one desk revision: who
// links to which title, how often each tag occurs and where each database block lives.
struct NoteIndex {
    struct DatabaseBlock {
        QUuid note;
        QUuid db;
        bool operator==(const DatabaseBlock&) const = default;
    };

    qint64 revision = 0;
    // Link key -> the notes holding at least one link with that key.
    QHash<QString, UuidSet> linkers;
    // Lower-cased tag word -> occurrences in notes whose lock flag is off.
    QHash<QString, int> tagCounts;
    // One entry per database id, naming the first note (in list order) that shows it.
    QList<DatabaseBlock> databaseBlocks;

    bool operator==(const NoteIndex&) const = default;

    // Reads every note's blocks once.
    static NoteIndex build(const QList<Note*>& notes, qint64 revision);
};

// The text without leading and trailing spaces and tabs; line breaks and other white space stay.
QString trimmedSpacesAndTabs(QStringView text);

// A wiki-link title as a lookup key: spaces and tabs trimmed, lower-cased. Links with the
// same key name the same note.
QString linkKey(QStringView title);
