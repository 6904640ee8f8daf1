#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The transient look of one floating window: the window side (its hover container, the desk
// controller) writes it, the views inside read it and animate. Nothing here is stored.
// Every setter announces a change only when the value really changes, because the hover fields
// are written on every pointer move. Main thread only.
class PanelUI : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // What moves the paper as a whole. Each of these fields is announced by `motionChanged` first,
    // then by its own signal: the paper's effects follow all five over one link.
    enum class Motion { lifted, entering, peeling, pulse, tilt };

    bool hovered() const { return m_hovered; }
    void setHovered(bool value);
    bool lifted() const { return m_lifted; }
    void setLifted(bool value);
    const std::optional<QString>& dropLabel() const { return m_dropLabel; }
    void setDropLabel(const std::optional<QString>& value);
    bool entering() const { return m_entering; }
    void setEntering(bool value);
    bool peeling() const { return m_peeling; }
    void setPeeling(bool value);
    // Counters: each increment asks once; readers react to the change, not to the value.
    int pulse() const { return m_pulse; }
    void setPulse(int value);
    bool renaming() const { return m_renaming; }
    void setRenaming(bool value);
    int focusRequest() const { return m_focusRequest; }
    void setFocusRequest(int value);
    const std::optional<QUuid>& hiddenSheet() const { return m_hiddenSheet; }
    void setHiddenSheet(const std::optional<QUuid>& value);
    const std::optional<QUuid>& peelingSheet() const { return m_peelingSheet; }
    void setPeelingSheet(const std::optional<QUuid>& value);
    const std::optional<QUuid>& flippingSheet() const { return m_flippingSheet; }
    void setFlippingSheet(const std::optional<QUuid>& value);
    // Degrees.
    double tilt() const { return m_tilt; }
    void setTilt(double value);
    // From the content's top-left corner, y downward; absent outside the content.
    const std::optional<QPointF>& hoverPoint() const { return m_hoverPoint; }
    void setHoverPoint(const std::optional<QPointF>& value);

Q_SIGNALS:
    void motionChanged(PanelUI::Motion what);
    void hoveredChanged();
    void liftedChanged();
    void dropLabelChanged();
    void enteringChanged();
    void peelingChanged();
    void pulseChanged();
    void renamingChanged();
    void focusRequestChanged();
    void hiddenSheetChanged();
    void peelingSheetChanged();
    void flippingSheetChanged();
    void tiltChanged();
    void hoverPointChanged();

private:
    bool m_hovered = false;
    bool m_lifted = false;
    std::optional<QString> m_dropLabel;
    bool m_entering = false;
    bool m_peeling = false;
    int m_pulse = 0;
    bool m_renaming = false;
    int m_focusRequest = 0;
    std::optional<QUuid> m_hiddenSheet;
    std::optional<QUuid> m_peelingSheet;
    std::optional<QUuid> m_flippingSheet;
    double m_tilt = 0;
    std::optional<QPointF> m_hoverPoint;
};

// Runs focus on the next turn, while context lives, each time the window asks for the keyboard,
// and once now when it asked before the view was made.
void followFocusRequests(PanelUI& ui, QObject* context, const std::function<void()>& focus);
