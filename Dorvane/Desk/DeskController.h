#pragma once

#include "Model/ModelServices.h"
#include "UI/DeskWindows.h"
#include "PadLayout.h"
#include "Screens.h"
#include "UuidKey.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

class AppModel;
class FloatingPanel;
class PanelUI;
class Pad;
class Sticky;
class StickyPanel;

// Keeps the desktop in step with the app model: one borderless window per loose sticky on the
// desk and one per visible pad with sheets, each at its place, level, stacking order and label.
// Stored frames are in stored coordinates (origin bottom left, y upward); windows live in Qt's.
// Main thread only.
class DeskController : public QObject, public DeskService, public DeskWindows {
    Q_OBJECT
public:
    struct DropTarget {
        QPointer<FloatingPanel> panel;
        PanelUI* ui = nullptr;
        bool operator==(const DropTarget&) const = default;
    };
    // A sheet being dragged out of its pad: the ghost window that follows the pointer, where the
    // pointer and the sheet were when the drag began (Qt's global coordinates).
    struct SheetDrag {
        QUuid id;
        QUuid padID;
        QPointer<StickyPanel> ghost;
        QPointF startCursor;
        QRect startRect;
        bool byCorner = false;
    };

    DeskController(AppModel& model, Screens& screens, QObject* parent = nullptr);
    ~DeskController() override;

    AppModel& model() const { return m_model; }
    Screens& screens() const { return m_screens; }
    // Qt's geometry of the primary screen, the anchor of stored coordinates; the real one by default.
    void setPrimaryGeometry(std::function<QRectF()> primaryGeometry);

    const UuidHash<StickyPanel*>& stickyPanels() const { return m_stickyPanels; }
    const UuidHash<PadWindow*>& padPanels() const { return m_padPanels; }
    const std::optional<QUuid>& dragging() const { return m_dragging; }
    void setDragging(const std::optional<QUuid>& id) override { m_dragging = id; }
    const std::optional<DropTarget>& dropTarget() const { return m_dropTarget; }

    // The desk's windows.
    void syncPanels(bool animated) override;
    bool isOnDesk(const QUuid& id) const;
    void restack() override;
    void bringToFront(const QUuid& id) override;
    void focus(const QUuid& id) override;
    void showReminderMenu(const QUuid& stickyID) override;
    std::optional<QUuid> keyWindowStickyID() const;
    std::optional<QUuid> keyStickyID() const override { return keyWindowStickyID(); }
    void startRenamingPad(const QUuid& padID) override;
    void animateEntrance(const QUuid& stickyID);
    void animateIn(const QUuid& stickyID) override { animateEntrance(stickyID); }
    PanelUI* panelUI(const QUuid& id) const;
    void peelOff(const QUuid& stickyID, std::function<void()> completion) override;

    // Placement and stored frames.
    QRectF stickyFrame(Sticky& sticky) override;
    QRectF padFrame(Pad& pad) override;
    PadGeometry padLayout(const Pad& pad) const;
    PadGeometry padGeometry(const Pad& pad) const override { return padLayout(pad); }
    PadWindow* padWindow(const QUuid& padID) const override { return m_padPanels.value(padID); }
    std::optional<Place> padPlace(const QUuid& padID) const override;
    static PadGeometry padLayout(const Pad& pad, const QList<Sticky*>& sheets);
    void screensChanged();
    void refitToScreens() override { screensChanged(); }
    void saveFrames() override;

    // Moving and resizing by the bar and the grip.
    void beginStickyDrag(const QUuid& id) override;
    void stickyDragMoved(const QUuid& id, const QPointF& point) override;
    void endStickyDrag(const QUuid& id, bool moved) override;
    void endDrag(const QUuid& id);
    void stickyResizeEnded(const QUuid& id) override;
    void padMoved(const QUuid& id);
    void storePadFrame(const QUuid& padID) override { padMoved(padID); }
    // The window under the pointer below the dragged one, when it is a sticky's or a pad's and the
    // pointer is on its content; it then shows a drop hint.
    std::optional<DropTarget> findDropTarget(const FloatingPanel& dragged, const QPointF& point) const;
    void updateDropTarget(const FloatingPanel& dragged, const std::optional<QUuid>& excludedPad, const QPointF& point);
    // Dragging a sheet out of its pad (points in Qt's global coordinates): the sheet follows the
    // pointer as a window of its own and lands on a sticky (a new pad), on a pad (its top sheet),
    // back in its pad (a short drag) or on the desk as a free sticky.
    void beginSheetDrag(const QUuid& sheetID, bool byCorner) override;
    void moveSheetDrag(const QPointF& point) override;
    void endSheetDrag(bool moved, const QPointF& point) override;
    const std::optional<SheetDrag>& sheetDrag() const { return m_sheetDragState; }
    // A drag released nearer than this to where it began puts the sheet back.
    static constexpr double putBackDistance = 60;
    // Degrees of tilt per point of sideways travel of a drag by the corner, and the most.
    static constexpr double tiltPerPoint = 0.0625;
    static constexpr double maxTilt = 9;
    // Where the pointer is now; the real cursor by default.
    void setCursorPosition(std::function<QPointF()> cursor) { m_cursor = std::move(cursor); }
    static inline const QString dropOnSticky = QStringLiteral("Drop to make a pad");
    static inline const QString dropOnPad = QStringLiteral("Add to pad");
    // How long a peel plays and how far the window's margin grows for it.
    static constexpr int peelMs = 480;
    static constexpr int peelMargin = 160;

    // Between stored coordinates and Qt's (whole pixels, each edge rounded).
    QRect toQt(const QRectF& stored) const;
    QRectF toStored(const QRect& qt) const;
    // The screen holding most of a window, as stored coordinates see it; none when it is off every screen.
    std::optional<Screens::Screen> screenOf(const FloatingPanel& panel) const;

private:
    // The screens as they are now, read once for a whole sync.
    struct ScreenSet {
        QList<Screens::Screen> all;
        std::optional<Screens::Screen> main;
        QList<QRectF> visibleFrames;
        std::optional<Screens::Screen> forDisplay(const std::optional<QString>& display) const;
        // As keepOnScreen, over these screens.
        QRectF keep(const QRectF& frame, const std::optional<QString>& display) const;
    };
    ScreenSet screenSet() const;
    QRectF stickyFrame(Sticky& sticky, const ScreenSet& screens);
    QRectF padFrame(Pad& pad, const QList<Sticky*>& sheets, const ScreenSet& screens);
    // Every pad's sheets from one pass over the stickies, in the order the model gives them.
    UuidHash<QList<Sticky*>> sheetsByPad() const;
    // Who is on the desk, worked out once per sync.
    struct DeskFilter {
        bool shown = true;
        UuidSet hiddenPads;
        std::optional<UuidSet> members;
        bool contains(const QUuid& id) const;
    };
    DeskFilter deskFilter() const;
    FloatingPanel* resolveWindow(const QUuid& id) const;
    // The next of the five cascade spots for a window of this height, stored at once.
    std::optional<QRectF> cascade(const QUuid& id, const QSizeF& fullSize, const ScreenSet& screens);
    std::optional<QString> displayOf(const FloatingPanel& panel) const;
    void closePanel(FloatingPanel* panel);
    void adopt(FloatingPanel* panel);
    void stickyObjectChanged(const QUuid& id);

    AppModel& m_model;
    Screens& m_screens;
    std::function<QRectF()> m_primaryGeometry;
    std::function<QPointF()> m_cursor;
    UuidHash<StickyPanel*> m_stickyPanels;
    UuidHash<PadWindow*> m_padPanels;
    std::optional<QUuid> m_dragging;
    std::optional<DropTarget> m_dropTarget;
    std::optional<SheetDrag> m_sheetDragState;
    // Windows playing a peel, with what runs when it ends: a second peel of the same window joins
    // the first instead of widening the window again.
    QHash<FloatingPanel*, QList<std::function<void()>>> m_peels;
    // Several screen notices of one change make one refit.
    QTimer m_screensTimer;
    // The windows from the bottom up as the desk last ordered them (each one brought to the front
    // goes last); dirty once something else may have reordered them (a window clicked).
    QList<FloatingPanel*> m_stackOrder;
    bool m_stackDirty = false;
};
