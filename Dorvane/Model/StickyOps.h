#pragma once

#include "Model/AppModel.h"
#include "Screens.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class Note;
class Pad;
class PadOps;
class SavePanelService;
class Sticky;
struct CheckItem;

// A sticky's life: made (by hand, from a command, for a note or a pad), copied, changed, peeled
// off or deleted, and a sketch exported as an image. Reached through `AppModel::stickyOps`.
class StickyOps {
public:
    using NewSticky = AppModel::NewSticky;
    using LinkedTodo = AppModel::LinkedTodo;

    StickyOps(AppModel& model, PadOps& pads);
    StickyOps(const StickyOps&) = delete;
    StickyOps& operator=(const StickyOps&) = delete;

    Sticky* addSticky(const NewSticky& request);
    // The same with undo registration off throughout, so the sticky cannot be undone.
    Sticky* addStickyWithoutUndo(const NewSticky& request);
    void duplicate(Sticky& source);

    void deleteSticky(Sticky& sticky, bool toast);
    void peelOff(Sticky& sticky);
    void setItems(Sticky& sticky, const QList<CheckItem>& items, const QString& actionName);
    void toggleItem(Sticky& sticky, qsizetype index);
    void setColor(Sticky& sticky, PaperColor color);
    void toggleFloat(Sticky& sticky);
    void toggleCollapsed(Sticky& sticky);
    void resizeSticky(Sticky& sticky, double width, double height);
    void storeRichText(Sticky& sticky, const RichText& text);

    // Menu, palette and hot-key commands.
    void createNewSticky(const std::optional<QPointF>& at = std::nullopt,
        const std::optional<Screens::Screen>& screen = std::nullopt);
    void createNewChecklist(const std::optional<QPointF>& at = std::nullopt);
    void createNewSketch(const std::optional<QPointF>& at = std::nullopt);
    void createNewPad(const std::optional<QPointF>& at = std::nullopt);
    // A new top sheet on the pad, in its colour and size.
    void addSheet(Pad& pad);

    // A note's linked sticky on the desk, its to-do rows, and a reminder sticky for tomorrow.
    void pinNoteToDesktop(Note& note);
    QList<LinkedTodo> linkedTodos(const Sticky& sticky) const;
    void remindTomorrow(Note& note);

    // Renders the sketch at twice its window size and saves it where the user chooses.
    void exportSketchPNG(Sticky& sticky);
    // The sketch as PNG data at twice its window size on its paper colour; empty when it cannot be made.
    QByteArray sketchPNG(Sticky& sticky);
    // The suggested file name: the display title made safe for a file system, then ".png".
    QString sketchFileName(const Sticky& sticky) const;
    SavePanelService* savePanel() const { return m_savePanel; }
    void setSavePanel(SavePanelService* panel) { m_savePanel = panel; }

private:
    // `fill` writes more into the new sticky inside its "New Sticky" step.
    Sticky* createSticky(const NewSticky& request, bool undoable, const std::function<void(Sticky&)>& fill);
    void placeNewSticky(Sticky& sticky, const NewSticky& request);
    void removeSticky(Sticky& sticky, const QString& actionName, const QString& toastText);
    // Stored placement, or none without any screen.
    std::optional<Screens::Screen> screenFor(const std::optional<Screens::Screen>& requested) const;

    AppModel& m_model;
    PadOps& m_pads;
    SavePanelService* m_savePanel = nullptr;
};
