#pragma once

#include "Theme.h"

#include <QWidget>

class QPainter;

// The backing of floating panels and cards: a rounded surface drawn behind the content. Normally
// glass over a tint of the surface colour at the caller's opacity; opaque with an inner border when
// the user asks for reduced transparency or increased contrast. It adds no shadow, inset or size.
class GlassSurface : public QWidget {
    Q_OBJECT
public:
    enum class Look : int {
        glass = 0,
        opaque = 1,             // reduced transparency: 0.5-point border
        opaqueHighContrast = 2, // increased contrast: 1-point border
    };

    // Increased contrast wins over reduced transparency.
    static Look look(bool increaseContrast, bool reduceTransparency);
    static qreal borderWidth(Look look);
    // Whether the compositor blurs what lies behind glass windows (asked once at launch). Without
    // blur, text behind would run into the panel's own, so glass is then filled nearly opaque.
    static void setBlurredBehind(bool blurred);
    static bool blurredBehind();
    // Paints the surface in `rect`; `scrim` (0...1) is the tint's opacity and counts only for glass.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, qreal scrim, Theme::Appearance appearance,
                      Look look);

    GlassSurface(qreal radius, qreal scrim, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }
    qreal scrim() const { return m_scrim; }
    // The look for the current accessibility options.
    Look currentLook() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    qreal m_scrim;
};

// Puts `content` on a glass surface that fills it edge to edge and returns the surface, which now owns it.
GlassSurface* glass(QWidget* content, qreal radius, qreal scrim);
