#pragma once

#include "UI/DragBar.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The frame of a desktop card: a glass card of fixed width around its content, moved by a press
// anywhere that is not a control, reporting its natural height whenever that changes.
class WidgetChrome : public DragBarView {
    Q_OBJECT
public:
    static constexpr int cardWidth = 262;
    static constexpr int paddingX = 16;
    static constexpr int paddingY = 14;
    static constexpr qreal radius = 22;
    static constexpr qreal scrim = 0.6;

    // `fit` gets each new height; `moved` follows a drag that moved the card.
    WidgetChrome(QWidget* content, std::function<void(int)> fit, std::function<void()> moved,
                 QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // The card's height for its content at the fixed width.
    int naturalHeight() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void measure();

    QWidget* m_content;
    QVBoxLayout* m_layout = nullptr;
    std::function<void(int)> m_fit;
    std::function<void()> m_moved;
    int m_reported = -1;
};

// A card's small heading: a tinted symbol and an upper-case title in the secondary colour.
class WidgetHeader : public QWidget {
    Q_OBJECT
public:
    WidgetHeader(const QString& symbol, const Theme::DynamicColor& tint, const QString& title,
                 QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // Upper-cased as shown.
    QString shownTitle() const;
    void setTitle(const QString& title);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Theme::DynamicColor m_tint;
    QString m_title;
    QFont m_font;
};

// Plain text that wraps to at most `maxLines` lines, the last one cut with an ellipsis; optionally
// struck through. Its height follows its width.
class WidgetText : public QWidget {
    Q_OBJECT
public:
    WidgetText(const QString& text, const QFont& font, const Theme::DynamicColor& color, int maxLines,
               QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const Theme::DynamicColor& color);
    void setStruck(bool struck);
    bool struck() const { return m_font.strikeOut(); }
    // The lines as drawn at a width, the last one elided when the text runs on.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    Theme::DynamicColor m_color;
    int m_maxLines;
};

// A plain button of a card: a symbol and a title in one colour, optionally on a rounded fill.
class WidgetButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        Theme::DynamicColor color;
        std::optional<Theme::DynamicColor> fill;
        qreal padding = 0;
        qreal height = 0; // the text's own height when 0
        qreal radius = 0;
        qreal symbolSize = 12; // the size of text the symbol sits beside
    };
    WidgetButton(const QString& symbol, const QString& title, Look look, QWidget* parent = nullptr);

    // With its padding; a row too narrow for it may take the padding down to 3 points a side.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal contentWidth() const;

    QString m_symbol;
    Look m_look;
};
