#pragma once

#include "Theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// A button that draws all of itself and knows whether the pointer is over it. Hover follows the
// pointer without animation; the whole widget takes clicks unless a subclass narrows it.
// A one-pixel rule between the sections of a panel, in the hairline colour.
class HairlineDivider : public QWidget {
public:
    explicit HairlineDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The mark of the control the keyboard is on: a ring in the accent colour just inside `bounds`,
// the same in every control that takes the keyboard, light and dark.
void paintFocusMark(QPainter& painter, const QRectF& bounds, qreal radius, Theme::Appearance appearance);

class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    bool hovering() const { return m_hovering; }

protected:
    explicit HoverButton(QWidget* parent = nullptr);
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

// One row of a keyboard-driven list: a symbol, a title, an optional detail, an optional key text at
// the right edge, a selected state and a hover highlight.
class MenuRow : public HoverButton {
    Q_OBJECT
public:
    MenuRow(const QString& symbol, const QString& title, const std::optional<QString>& detail,
            const std::optional<QString>& key, bool selected, qreal height, std::function<void()> action,
            QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    std::optional<QString> detail() const { return m_detail; }
    std::optional<QString> key() const { return m_key; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    // The title, or "title, detail".
    QString accessibleLabel() const;
    // The key text, or empty.
    QString accessibleValue() const;
    // Selection wins over hover; nothing when neither.
    static std::optional<QColor> fill(bool selected, bool hovering, Theme::Appearance appearance);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    std::optional<QString> m_detail;
    std::optional<QString> m_key;
    bool m_selected;
    qreal m_height;
    std::function<void()> m_action;
    QFont m_detailFont;
    QFont m_keyFont;
};

// A small tinted icon button of a sticky window's toolbar, 20 × 20.
class BarButton : public HoverButton {
    Q_OBJECT
public:
    BarButton(const QString& symbol, const QString& help, const Theme::DynamicColor& tint,
              std::function<void()> action, QWidget* parent = nullptr);

    // Dimmed whenever the pointer is outside.
    static qreal iconOpacity(bool hovering) { return hovering ? 1.0 : 0.7; }
    QSize sizeHint() const override { return QSize(20, 20); }

    const QString& symbol() const { return m_symbol; }
    // Each redraws only when the value changes.
    void setSymbol(const QString& symbol);
    void setHelp(const QString& help);
    void setTint(const Theme::DynamicColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Theme::DynamicColor m_tint;
    std::function<void()> m_action;
};

// The icon button of the note editor's and the notes list's headers, 28 × 26.
class HeaderIconButton : public HoverButton {
    Q_OBJECT
public:
    HeaderIconButton(const QString& symbol, const QString& help, std::function<void()> action,
                     QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(28, 26); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::function<void()> m_action;
};

// How a pill button looks: its fill, its label's colour and its height.
struct PillButtonStyle {
    Theme::DynamicColor fill;
    Theme::DynamicColor text;
    qreal height = 22;
};

// A text button drawn as a rounded pill, shaded with the primary colour while hovered or pressed.
// The label is plain text in the font the caller sets; the pill is the hit area.
class PillButton : public HoverButton {
    Q_OBJECT
public:
    PillButton(const QString& label, const PillButtonStyle& style, QWidget* parent = nullptr);

    const PillButtonStyle& pillStyle() const { return m_style; }
    // Pressed wins over hover.
    static qreal overlayOpacity(bool pressed, bool hovering);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QPainterPath shape() const;

    PillButtonStyle m_style;
};
