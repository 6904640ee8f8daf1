#pragma once

#include "FakeModelServices.h"
#include "FakeNotesServices.h"
#include "FakeScreens.h"
#include "Model/NoteOps.h"
#include "Model/StickyOps.h"
#include "TestTime.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

// A model on an in-memory store with every service of the note and pad operations recorded,
// a London calendar, a fixed clock and one 1440 x 900 screen. The undo stack starts empty.
struct NotesHarness : ModelHarness {
    explicit NotesHarness(const QString& dataFolder, bool inMemory = true)
        : ModelHarness(dataFolder, TestTime::calendar(), inMemory)
    {
        model.noteOps().setNotesWindow(&window);
        model.noteOps().setNoteLock(&lock);
        model.setOnboarding(&onboarding);
        model.noteOps().setFileChooser(&chooser);
        model.setScreens(&screens);
        model.undoManager()->removeAllActions();
    }

    // Pins the note to the desktop; the linked sticky that shows it, none when none came.
    Sticky* pin(Note& note)
    {
        model.stickyOps().pinNoteToDesktop(note);
        for (Sticky* s : model.stickies()) {
            if (s->noteUUID() == note.uuid())
                return s;
        }
        return nullptr;
    }

    RecordingNotesWindow window;
    FakeNoteLock lock;
    RecordingOnboarding onboarding;
    FakeFileChooser chooser;
    FakeScreens screens{{Screens::Screen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}}};
};

inline BlockData paragraph(const QString& text)
{
    return BlockData::make(BlockKind::paragraph, text);
}

inline BlockData todo(const QString& text, bool done = false, int indent = 0)
{
    return BlockData::make(BlockKind::todo, text, done, indent);
}

// The blocks' kinds and texts, for comparing lists whose ids are new.
inline QStringList describe(const QList<BlockData>& blocks)
{
    QStringList out;
    for (const BlockData& b : blocks) {
        QString line = BlockKinds::raw(b.kind) + u':' + b.text;
        if (b.kind == BlockKind::todo)
            line += QStringLiteral(":%1:%2").arg(b.done ? "x" : " ").arg(b.indent);
        out << line;
    }
    return out;
}
