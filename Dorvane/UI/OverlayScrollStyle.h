#pragma once

#include <QProxyStyle>

// Scroll bars as thin overlay scrollers: laid over the content's edge rather than beside it,
// without arrows or a track, shown while the view scrolls or the pointer is on them and faded
// out a moment after. Everything else is the wrapped style's.
class OverlayScrollStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int thickness = 10; // the bar's width, where it takes the pointer
    static constexpr int knobWidth = 6;  // 8 while the pointer is on the bar
    static constexpr int lingerMs = 900; // shown after the last scroll, before the fade
    static constexpr int fadeMs = 250;

    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& point,
                                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // How visible the bar's knob is now, 0...1.
    static qreal knobOpacity(const QWidget* scrollBar);
};
