#pragma once

#include "PadLayout.h"
#include "Screens.h"
#include "UI/FloatingPanel.h"

#include <QPointF>
#include <QRect>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class Pad;

// The window of one pad on the desk. The desk controller keeps one per pad it shows and asks it
// these questions; the pads feature builds the window itself. Rectangles are in Qt's global
// coordinates (y downward).
class PadWindow : public FloatingPanel {
    Q_OBJECT
public:
    // Opaque and cut to its paper where no compositor draws clear margins without a shadow of
    // the whole window, as a sticky's window.
    explicit PadWindow(const QRect& contentRect) : FloatingPanel(contentRect, true) {}

    virtual QUuid padID() const = 0;
    // The pad's top sheet; none when the pad or its sheets are gone.
    virtual std::optional<QUuid> topSheetID() const = 0;
    // Where that sheet of this pad lies on screen, without margin; none when it is not one of the
    // pad's sheets or the pad shows no sheets (collapsed).
    virtual std::optional<QRect> sheetFrame(const QUuid& sheetID) const = 0;
    // Sends the top sheet to the back, with the short flip of the top sheet first.
    virtual void flip() = 0;
    // The pad's share of a peel-off: the margin widens, the sheet slides away, then `completion`.
    virtual void peelTopSheet(const QUuid& sheetID, std::function<void()> completion) = 0;
};

// Makes the window of a pad at its content rectangle; registered once by the composition root.
class PadWindowFactory {
public:
    virtual ~PadWindowFactory() = default;
    // Not yet on screen; null when none can be made. The window reads the pad from `model`.
    virtual PadWindow* createPadWindow(AppModel& model, const Pad& pad, const QRect& contentRect) = 0;

    static PadWindowFactory* shared();
    // The owner clears it (null) before it goes.
    static void setShared(PadWindowFactory* factory);
};

// What the views inside the desk's windows ask of the desk controller: moving windows by their
// bars, tearing sheets out of pads, and the pads' windows and places. Reached through the app
// model's desk; absent while there is no desk, and then every caller does nothing.
class DeskWindows {
public:
    virtual ~DeskWindows() = default;

    // The desk of `model`, when it has one.
    static DeskWindows* of(AppModel& model);

    // The window (a sticky's or a pad's) being moved by its bar; none between drags.
    virtual void setDragging(const std::optional<QUuid>& id) = 0;
    // A loose sticky moved by its bar (points in Qt's global coordinates).
    virtual void beginStickyDrag(const QUuid& id) = 0;
    virtual void stickyDragMoved(const QUuid& id, const QPointF& point) = 0;
    virtual void endStickyDrag(const QUuid& id, bool moved) = 0;
    virtual void stickyResizeEnded(const QUuid& id) = 0;
    // A sheet dragged out of its pad; `byCorner` when the drag began at the pad's curl.
    virtual void beginSheetDrag(const QUuid& sheetID, bool byCorner) = 0;
    virtual void moveSheetDrag(const QPointF& point) = 0;
    virtual void endSheetDrag(bool moved, const QPointF& point) = 0;

    virtual PadWindow* padWindow(const QUuid& padID) const = 0;
    virtual PadGeometry padGeometry(const Pad& pad) const = 0;
    // Stores the pad window's frame, brings the pad to the front and saves.
    virtual void storePadFrame(const QUuid& padID) = 0;
    // A pad window's content rectangle in stored coordinates and the screen it is on; none
    // without a window.
    struct Place {
        QRectF stored;
        std::optional<Screens::Screen> screen;
    };
    virtual std::optional<Place> padPlace(const QUuid& padID) const = 0;
};
