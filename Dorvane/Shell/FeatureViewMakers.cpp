/*
 * Supplies the factories through which a host makes a note page, a canvas or a database block; a
 * note page also gets the database block factory and, before it is returned, its lock callback.
 */
#include "Shell/FeatureViewMakers.h"

#include "Canvas/CanvasView.h"
#include "Databases/DatabaseBlockView.h"
#include "Editor/NoteEditorView.h"

NotePageFactory notePageMaker(std::function<void(Note&)> toggleLock)
{
    return [toggleLock = std::move(toggleLock)](AppModel& model, Note& note, QWidget* parent) -> QWidget* {
        auto* page = new NoteEditorView(model, note, parent, databaseBlockMaker());
        page->setLockToggle(toggleLock);
        return page;
    };
}

CanvasViewFactory canvasViewMaker()
{
    return &makeCanvasView;
}

DatabaseBlockFactory databaseBlockMaker()
{
    return &DatabaseBlockView::make;
}
