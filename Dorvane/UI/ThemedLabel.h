#pragma once

#include "UI/Theme.h"

#include <QLabel>

// A label whose text colour is a theme token and follows the appearance when it changes.
class ThemedLabel : public QLabel {
public:
    ThemedLabel(const Theme::DynamicColor* color, QWidget* parent);
    // A word-wrapped plain-text label.
    ThemedLabel(const QString& text, const QFont& font, const Theme::DynamicColor* color, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    const Theme::DynamicColor* m_color;
    bool m_applying = false;
};
