#pragma once

#include "UI/Components.h"

#include <QMargins>

// A borderless button drawn as its label: an optional symbol and a title in one colour, with
// space around it; when checked it sits on a rounded fill. The database header's switch, "New",
// options and empty-table buttons.
class LabelButton : public HoverButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        // The font while checked; the normal one when none.
        std::optional<QFont> checkedFont;
        const Theme::DynamicColor* ink = nullptr;
        const Theme::DynamicColor* checkedInk = nullptr;
        const Theme::DynamicColor* checkedFill = nullptr;
        QMargins padding;
        qreal radius = 0;
        // A fixed size for an icon-only button.
        QSize fixedSize;
        // Stretches across the width, its label on the leading side.
        bool fullWidth = false;
    };

    LabelButton(const QString& symbol, const QString& title, const Look& look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QFont& currentFont() const;

    QString m_symbol;
    Look m_look;
};
