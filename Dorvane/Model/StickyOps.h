#pragma once

#include "BlockData.h"
#include "Screens.h"
#include "Store/Sticky.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class Note;
class Pad;
class DeskOps;
class PadOps;
class SavePanelService;

// A sticky's life: made (by hand, from a command, for a note or a pad), copied, changed, peeled
// off or deleted, and a sketch exported as an image. Reached through `AppModel::stickyOps`.
class StickyOps {
public:
    // What a new sticky is made from; callers set only what they need.
    struct NewSticky {
        StickyKind kind = StickyKind::text;
        std::optional<PaperColor> color{};  // the user's default colour when absent
        QString text{};                     // text stickies only
        QString title{};                    // stored as the list title
        QList<CheckItem> items{};           // list stickies only; one empty row when none
        std::optional<QSizeF> size{};       // 236 x 160 when absent
        // The window's top-left corner from the top-left of the screen's visible frame, y downward;
        // the cascade when absent.
        std::optional<QPointF> at{};
        std::optional<Screens::Screen> screen{}; // the main screen when absent
        std::optional<QUuid> noteUUID{};
        std::optional<bool> isFloat{};      // the user's default when absent
        Pad* pad = nullptr;                 // joins this pad as its top sheet
        std::optional<QDateTime> due{};
        std::optional<AlertLevel> level{};
        std::optional<Repeat> repeatRule{};
        std::optional<qint64> early{};      // minutes before `due`
        std::optional<qint64> timerMinutes{};
        std::optional<QString> tag{};
        std::optional<QString> meet{};
        std::optional<QString> meetURL{};
        std::optional<QDateTime> planDay{};
        bool quiet = false;                 // no confirmation toast
        // `at` stands even over other windows (a copy lands over its source on purpose); otherwise
        // the sticky goes to the nearest place that covers no other desk window.
        bool keepPlace = false;

        bool operator==(const NewSticky&) const = default;
    };

    // A linked sticky's row: a to-do block and its place in the note's block list.
    struct LinkedTodo {
        int index = 0;
        BlockData block;
        bool operator==(const LinkedTodo&) const = default;
    };

    StickyOps(AppModel& model, DeskOps& desk, PadOps& pads);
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
    DeskOps& m_desk;
    PadOps& m_pads;
    SavePanelService* m_savePanel = nullptr;
};
