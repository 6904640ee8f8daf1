#pragma once

#include <QUuid>

#include <optional>

class AppModel;
class Note;
class Screens;

// The app-model operations that the menus, hot keys, launch and quit call, in one place, so the
// shell names each once.
namespace ModelCalls {

void createNewSticky(AppModel& model);
void createNewChecklist(AppModel& model);
void createNewSketch(AppModel& model);
void createNewPad(AppModel& model);
// An empty note, opened in the notes window.
void newNote(AppModel& model);
void importNotes(AppModel& model);
void exportNotesAsMarkdown(AppModel& model);
void toggleAppearance(AppModel& model);
void toggleHidden(AppModel& model);
// Not automatic: shows its toast and clears the watcher's flag.
void setPresentation(AppModel& model, bool on);
void tidy(AppModel& model);
void addReminder(AppModel& model);
void pinNoteToDesktop(AppModel& model, Note& note);
void showNote(AppModel& model, const std::optional<QUuid>& id);
void purgeDeletedNoteVersions(AppModel& model);
// Sample content on the first run; needs the screens to place it.
void seedIfNeeded(AppModel& model, const Screens* screens);

} // namespace ModelCalls
