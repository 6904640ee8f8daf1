#pragma once

#include "UI/StickyShadow.h"

#include <QMargins>
#include <QWidget>

// A panel's content drawn as a glass card with a shadow, inside clear margins the shadow falls
// into. Without a compositor the margins would show black: only the card is drawn and the
// window is cut to it.
class GlassCardView : public QWidget {
    Q_OBJECT
public:
    // `margins` lie between the view's edges and the card; the shadow falls into them.
    GlassCardView(const QMargins& margins, qreal radius, const Shadow& shadow, QWidget* parent = nullptr);

    // Whether a compositor shows the transparent margins.
    void setTranslucent(bool translucent);
    // Where no clear margin can show (no compositor, or one that shadows the whole window), the
    // view is the card: its margins and its layout's share of them go, and the owner sizes the
    // window to the card alone.
    void setCardOnly(bool cardOnly);
    // The margins around the card as the view lays out now.
    QMargins clearMargins() const { return m_cardOnly ? QMargins() : m_margins; }
    // The glass card in the view's coordinates.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr qreal scrim = 0.6;

    void updateMask();

    QMargins m_margins;
    qreal m_radius;
    Shadow m_shadow;
    bool m_translucent = true;
    bool m_cardOnly = false;
};
