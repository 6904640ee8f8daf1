#pragma once

#include "PaperColor.h"
#include "Store/Sticky.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class PanelUI;
class ResizeGripView;
class StickyBar;

// The paper of one sticky: bar, body and footer, edges, contrast border, ringing edge and resize
// grip, its context menu and its accessible name. A loose sticky's window hosts it through a
// StickyView; a pad window shows each sheet with one (`inPad`). It looks its sticky up by
// identifier whenever it needs it and shows nothing once the sticky is gone.
class StickyPaper : public QWidget {
    Q_OBJECT
public:
    StickyPaper(AppModel& model, const QUuid& stickyID, PanelUI& ui, bool inPad, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    bool inPad() const { return m_inPad; }
    // Reads the sticky again; rebuilds the body only when its kind or day plan changed.
    void refresh();

    StickyBar* bar() const { return m_bar; }
    QWidget* body() const { return m_body; }
    QWidget* footer() const { return m_footer; }
    ResizeGripView* grip() const { return m_grip; }
    bool ringing() const { return m_ringing; }
    PaperColor color() const { return m_color; }

    enum class Grip { none, window, sheet };
    // Loose and expanded: the window's; a sheet of a spread pad: the sheet's; else none.
    static Grip gripFor(AppModel& model, const Sticky& sticky, bool inPad);

Q_SIGNALS:
    // The ring came or went.
    void ringingChanged(bool ringing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Overlay;
    void layoutChildren();
    void rebuildBody(const Sticky& sticky);
    void wireGrip(Grip grip);

    QUuid m_id;
    AppModel& m_model;
    PanelUI& m_ui;
    bool m_inPad;
    StickyBar* m_bar = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_footer;
    Overlay* m_overlay = nullptr;
    ResizeGripView* m_grip = nullptr;
    PaperColor m_color = PaperColor::lemon;
    bool m_collapsed = false;
    bool m_ringing = false;
    Grip m_gripKind = Grip::none;
    // What the body was built for.
    std::optional<std::pair<StickyKind, bool>> m_bodyKey;
};

// The root view of a loose sticky's window: the paper, or nothing once the sticky is gone.
class StickyView : public QWidget {
    Q_OBJECT
public:
    StickyView(AppModel& model, const QUuid& stickyID, PanelUI& ui, QWidget* parent = nullptr);

    StickyPaper* paper() const { return m_paper; }
    // Whether the sticky still exists (and its paper shows).
    bool present() const { return m_present; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPresence();

    AppModel& m_model;
    QUuid m_id;
    StickyPaper* m_paper = nullptr;
    bool m_present = false;
};
