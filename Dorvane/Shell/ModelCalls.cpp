#include "ModelCalls.h"

#include "Model/AppModel.h"

// Operations built in other areas of the model are wired here as they land; until then the
// item does nothing.
namespace ModelCalls {

void createNewSticky(AppModel& model) { model.createNewSticky(); }
void createNewChecklist(AppModel& model) { model.createNewChecklist(); }
void createNewSketch(AppModel& model) { model.createNewSketch(); }
void createNewPad(AppModel&) {}
void newNote(AppModel&) {}
void importNotes(AppModel&) {}
void exportNotesAsMarkdown(AppModel&) {}
void toggleAppearance(AppModel& model) { model.toggleAppearance(); }
void toggleHidden(AppModel& model) { model.toggleHidden(); }
void setPresentation(AppModel& model, bool on) { model.setPresentation(on, false); }
void tidy(AppModel&) {}
void addReminder(AppModel& model) { model.addReminder(); }
void pinNoteToDesktop(AppModel&, Note&) {}
void showNote(AppModel& model, const std::optional<QUuid>& id) { model.setSelectedNote(id); }
void purgeDeletedNoteVersions(AppModel&) {}
void seedIfNeeded(AppModel& model, const Screens* screens)
{
    if (screens)
        model.seedIfNeeded(*screens);
}

} // namespace ModelCalls
