/*
 * Stores a window's passing state and announces its changes. The setters go through assign, which
 * writes the field and tells whether it differed, so a repeated value emits nothing. The field is
 * already written when the signals go out, and listeners can read the new value back.
 * followFocusRequests turns changes of the focus counter into deferred calls.
 */
#include "UI/PanelUI.h"

#include <QTimer>

namespace {

template<class T>
bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Exact comparison: a point moved by a fraction is a change.
bool assign(std::optional<QPointF>& field, const std::optional<QPointF>& value)
{
    // QPointF's own == is fuzzy and could swallow a tiny move, so this overload, preferred to the
    // template for points, compares the coordinates. Two absent points are the same, and testing
    // field first keeps an absent one from being read.
    const bool same = field.has_value() == value.has_value()
        && (!field || (field->x() == value->x() && field->y() == value->y()));
    if (same)
        return false;
    field = value;
    return true;
}

} // namespace

void PanelUI::setHovered(bool value)
{
    if (assign(m_hovered, value))
        Q_EMIT hoveredChanged();
}

void PanelUI::setLifted(bool value)
{
    if (assign(m_lifted, value)) {
        Q_EMIT motionChanged(Motion::lifted);
        Q_EMIT liftedChanged();
    }
}

void PanelUI::setDropLabel(const std::optional<QString>& value)
{
    if (assign(m_dropLabel, value))
        Q_EMIT dropLabelChanged();
}

void PanelUI::setEntering(bool value)
{
    if (assign(m_entering, value)) {
        Q_EMIT motionChanged(Motion::entering);
        Q_EMIT enteringChanged();
    }
}

void PanelUI::setPeeling(bool value)
{
    if (assign(m_peeling, value)) {
        Q_EMIT motionChanged(Motion::peeling);
        Q_EMIT peelingChanged();
    }
}

void PanelUI::setPulse(int value)
{
    if (assign(m_pulse, value)) {
        Q_EMIT motionChanged(Motion::pulse);
        Q_EMIT pulseChanged();
    }
}

void PanelUI::setRenaming(bool value)
{
    if (assign(m_renaming, value))
        Q_EMIT renamingChanged();
}

void PanelUI::setFocusRequest(int value)
{
    if (assign(m_focusRequest, value))
        Q_EMIT focusRequestChanged();
}

void PanelUI::setHiddenSheet(const std::optional<QUuid>& value)
{
    if (assign(m_hiddenSheet, value))
        Q_EMIT hiddenSheetChanged();
}

void PanelUI::setPeelingSheet(const std::optional<QUuid>& value)
{
    if (assign(m_peelingSheet, value))
        Q_EMIT peelingSheetChanged();
}

void PanelUI::setFlippingSheet(const std::optional<QUuid>& value)
{
    if (assign(m_flippingSheet, value))
        Q_EMIT flippingSheetChanged();
}

void PanelUI::setTilt(double value)
{
    // NaN never equals itself, so writing NaN always announces.
    if (assign(m_tilt, value)) {
        Q_EMIT motionChanged(Motion::tilt);
        Q_EMIT tiltChanged();
    }
}

void PanelUI::setHoverPoint(const std::optional<QPointF>& value)
{
    if (assign(m_hoverPoint, value))
        Q_EMIT hoverPointChanged();
}

void followFocusRequests(PanelUI& ui, QObject* context, const std::function<void()>& focus)
{
    // The counter starts at 0, so another value means a request came before this call. A counter
    // already at 2 still leads to one call of focus, not two.
    int seen = 0;
    if (ui.focusRequest() != seen) {
        seen = ui.focusRequest();
        QTimer::singleShot(0, context, focus);
    }
    // The connection ends when either ui or context is destroyed, so the captured reference to ui
    // is not used after it.
    QObject::connect(&ui, &PanelUI::focusRequestChanged, context, [&ui, context, focus, seen]() mutable {
        if (ui.focusRequest() == seen)
            return;
        seen = ui.focusRequest();
        QTimer::singleShot(0, context, focus);
    });
}
