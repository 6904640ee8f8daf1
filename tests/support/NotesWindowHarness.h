#pragma once

#include "Model/NoteOps.h"
#include "PixelCount.h"
#include "NotesHarness.h"

#include "Model/EditorOps.h"
#include "Model/FolderOps.h"
#include "Model/Folders.h"
#include "Model/NotesUI.h"
#include "Model/NotesWindowService.h"
#include "Notes/NotesWindowController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

// The notes window over a model on an in-memory store: the window controller, the folder store and
// operations, and a page maker that records the notes it made pages for. The model reaches the
// window the way the app's does.
struct NotesWindowHarness : NotesHarness, NotesWindowService {
    explicit NotesWindowHarness(const QString& dataFolder, bool withPages = true, bool inMemory = true)
        : NotesHarness(dataFolder, inMemory),
          ui(model.editorOps().ui()),
          folders(model.prefs(), [this] { return model.undoManager(); }, QLocale(QLocale::English)),
          folderOps(model, folders, ui, [this] { controller.show(); }),
          controller(model, ui, folders, folderOps, services(withPages))
    {
        model.noteOps().setNotesWindow(this);
    }
    ~NotesWindowHarness() override { model.noteOps().setNotesWindow(nullptr); }

    void show() override { controller.show(); }
    std::optional<QString> folderFilter() const override { return ui.filter().folder(); }
    void focusTitleFor(const QUuid& id) override { ui.setFocusTitleFor(id); }

    NotesWindowController::Services services(bool withPages)
    {
        NotesWindowController::Services made;
        if (withPages) {
            made.window.notePage = [this](AppModel&, Note& note, QWidget* parent) {
                pages << note.uuid();
                auto* page = new QLabel(note.title(), parent);
                page->setObjectName(QStringLiteral("page"));
                return page;
            };
        }
        made.window.captureKeys = [] { return QStringLiteral("Ctrl+Alt+C"); };
        made.setInTaskBar = [this](bool regular) { taskBar << regular; };
        made.hideSlashMenu = [this] { ++slashHides; };
        return made;
    }

    Note* note(const QString& title, const QString& space, const QDateTime& updated, QList<BlockData> blocks = {})
    {
        Note* made = model.noteOps().newNote(title, space, blocks, false);
        made->setUpdated(updated);
        model.deskChanged();
        model.undoManager()->removeAllActions();
        return made;
    }

    NotesUI& ui;
    FolderStore folders;
    FolderOps folderOps;
    NotesWindowController controller;
    QList<QUuid> pages;
    QList<bool> taskBar;
    int slashHides = 0;
};

// A right click as the window system delivers it: the press, the menu request, the release.
inline void rightClick(QWidget& widget, const QPoint& at)
{
    QTest::mousePress(&widget, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &request);
    QTest::mouseRelease(&widget, Qt::RightButton, {}, at);
}

// The menu on screen, or null.
inline QMenu* shownMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

