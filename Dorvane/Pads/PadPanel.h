#pragma once

#include "UI/DeskWindows.h"

class AppModel;
class Pad;
class PadView;

// The desktop window of one pad: a floating window with the transparent margin of every desk
// window, showing the pad view. It answers which sheet is on top, which sticky keyboard commands
// act on (the top sheet of a stacked pad, none otherwise) and where a sheet lies on screen, and
// plays the flip and the pad's share of a peel. Cut to its paper and tab when no compositor runs.
class PadPanel : public PadWindow {
    Q_OBJECT
public:
    // How long a flip shows before the top sheet goes to the back.
    static constexpr int flipMs = 200;
    static constexpr int peelMs = 480;
    static constexpr int peelMargin = 160;

    // `contentRect` in Qt's global coordinates; not yet on screen.
    PadPanel(AppModel& model, const Pad& pad, const QRect& contentRect);

    QUuid padID() const override { return m_padID; }
    PadView* view() const { return m_view; }

    std::optional<QUuid> topSheetID() const override;
    // The command target: none while the pad is spread or collapsed.
    std::optional<QUuid> objectID() const override;
    AppModel* objectModel() const override { return &m_model; }
    std::optional<QRect> sheetFrame(const QUuid& sheetID) const override;
    void flip() override;
    void peelTopSheet(const QUuid& sheetID, std::function<void()> completion) override;

    // A sheet's rectangle in the pad's content (origin top left, y down) placed on screen in
    // coordinates whose y grows upward, for a content rectangle given in the same.
    static QRectF sheetOnScreen(const QRectF& content, const QRectF& sheet);
    // The window's cut, in window coordinates, as it would be without a compositor.
    QRegion paperShape() const { return paperRegion(); }

protected:
    QRegion paperRegion() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The tab's rectangle in window coordinates.
    QRectF tabInWindow() const;
    void shapeChanged();

    QUuid m_padID;
    AppModel& m_model;
    PadView* m_view = nullptr;
};

// Registered by the composition root: the desk asks it for each pad's window.
class PadPanelFactory : public PadWindowFactory {
public:
    PadWindow* createPadWindow(AppModel& model, const Pad& pad, const QRect& contentRect) override;
};
