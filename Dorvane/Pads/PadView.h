#pragma once

#include "PadLayout.h"
#include "Pads/PadEffects.h"
#include "PaperColor.h"
#include "UuidKey.h"

#include <QHash>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class PadCurl;
class PadTab;
class PanelUI;
class QSequentialAnimationGroup;
class QVariantAnimation;
class StickyPaper;

// The content of one pad window: the sheets as a stack of paper (side by side when spread, only
// edges under the tab when collapsed), the name tab on top and the curl on the top sheet's
// corner. It reads the pad from the app model whenever the model changes and routes the window's
// hover point, focus requests and pulse to the sheets. Coordinates are the pad's content (origin
// top left, y down), the same as the pad layout's.
class PadView : public QWidget {
    Q_OBJECT
public:
    PadView(AppModel& model, const QUuid& padID, PanelUI& ui, QWidget* parent = nullptr);
    ~PadView() override;

    // Each sheet's own window state, kept for the life of the process (also after it leaves the pad).
    static PanelUI& sheetUI(const QUuid& stickyID);
    // Asks that sheet's content for the keyboard; nothing for none.
    static void requestSheetFocus(const std::optional<QUuid>& stickyID);
    // Hovered: the point is in the sheet's rect and the sheet is the top one or the pad is spread.
    static void updateHover(const std::optional<QPointF>& point, const QList<QUuid>& sheets,
        const QList<QRectF>& rects, bool spread);

    const QUuid& padID() const { return m_padID; }
    // Reads the pad and its sheets again and lays them out.
    void refresh();

    bool exists() const { return m_exists; }
    const PadGeometry& geometry() const { return m_geometry; }
    const QList<QUuid>& sheetIDs() const { return m_ids; }
    PadTab* tab() const { return m_tab; }
    PadCurl* curl() const { return m_curl; }
    // The live paper of a sheet shown in full (the top one, or each of a spread pad); null otherwise.
    StickyPaper* paper(const QUuid& stickyID) const { return m_papers.value(stickyID); }
    // Where the tab and a sheet are drawn now (their layout places once nothing moves them).
    QRectF tabRect() const;
    QRectF sheetRect(int index) const;
    // The look a sheet's motion has reached.
    PadEffects::SheetLook sheetLook(const QUuid& stickyID) const;
    double pulseScale() const { return m_pulseScale; }
    // Everything drawn, as it is drawn now, in the view's coordinates; each part shrunk by
    // `inset` (a window cut along it shows no half-covered edge pixels).
    QPainterPath shape(double inset = 0) const;
    // A sheet moves, the stack slides or the pad pulses.
    bool animating() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // What `shape` answers changed.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Effect;
    struct Motion {
        PadEffects::SheetLook from;
        PadEffects::SheetLook to;
        PadEffects::SheetLook current;
        QVariantAnimation* animation = nullptr;
        QPixmap pixmap;
        QRectF lastRect;
    };
    bool showsFull(int index) const;
    bool inMotion(const QUuid& id) const;
    void scheduleRefresh();
    void placeChildren();
    void syncMotions();
    void hoverMoved();
    void focusRequested();
    void playPulse();
    void updateEffect();
    void changed();
    // One sheet drawn as bare paper under the top one.
    void paintUnderSheet(QPainter& painter, int index, const QRectF& rect, bool bare) const;
    void paintMoving(QPainter& painter) const;
    bool masked() const;

    QUuid m_padID;
    AppModel& m_model;
    PanelUI& m_ui;
    bool m_exists = false;
    bool m_spread = false;
    bool m_collapsed = false;
    bool m_laidOut = false;
    bool m_curlShown = false;
    QList<QUuid> m_ids;
    QList<PaperColor> m_colors;
    PadGeometry m_geometry;
    UuidHash<StickyPaper*> m_papers;
    PadTab* m_tab = nullptr;
    PadCurl* m_curl = nullptr;
    QTimer* m_refreshTimer = nullptr;
    // The stack sliding to a new layout: where each sheet and the tab started.
    UuidHash<QRectF> m_slideFrom;
    QRectF m_tabFrom;
    double m_slide = 1;
    QVariantAnimation* m_slideAnimation = nullptr;
    UuidHash<Motion> m_motions;
    double m_pulseScale = 1;
    QPointer<QSequentialAnimationGroup> m_pulse;
    QPointer<Effect> m_effect;
};
