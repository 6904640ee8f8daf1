/*
 * Lets a test stand in for the user and the windows around the notes code: queries answer from
 * public fields the test fills in, and the other calls leave a count or their arguments behind.
 * The two sides are not linked, so a recorded call does not change a later answer. A test sets the
 * fields first, runs the code, then reads the records.
 */
#pragma once

#include "Model/FileChooserService.h"
#include "Model/NoteLockService.h"
#include "Model/NotesWindowService.h"
#include "Model/OnboardingService.h"

#include <QList>
#include <QSet>
#include <QStringList>

// Recording stand-ins for the notes window, the note lock, onboarding and the open panels.

class RecordingNotesWindow : public NotesWindowService {
public:
    int shows = 0;
    QList<QUuid> focusedTitles;
    std::optional<QString> folder;

    void show() override { ++shows; }
    std::optional<QString> folderFilter() const override { return folder; }
    void focusTitleFor(const QUuid& id) override { focusedTitles << id; }
};

class FakeNoteLock : public NoteLockService {
public:
    QSet<QUuid> unlocked;
    QList<QUuid> unlockRequests;
    bool isUnlocked(const QUuid& id) const override { return unlocked.contains(id); }
    // Leaves `unlocked` as it is, so isUnlocked() keeps answering false until the test inserts the
    // id itself.
    void unlock(const QUuid& id, const QString&) override { unlockRequests << id; }
};

class RecordingOnboarding : public OnboardingService {
public:
    QList<int> ticked;
    void tick(int step) override { ticked << step; }
};

// Answers each panel with what the test put in; none means the user cancelled.
class FakeFileChooser : public FileChooserService {
public:
    std::optional<QString> folder;
    std::optional<QStringList> picked;
    QStringList prompts;

    std::optional<QString> chooseFolder(const QString& prompt, const QString& message) override
    {
        // Adds two entries per call where chooseFilesAndFolders() adds one, so positions in
        // `prompts` depend on which panels ran before.
        prompts << prompt << message;
        return folder;
    }
    std::optional<QStringList> chooseFilesAndFolders(const QString& message, const QStringList&) override
    {
        prompts << message;
        return picked;
    }
};
