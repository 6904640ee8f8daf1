#pragma once

#include "UI/Components.h"
#include "UI/Theme.h"

#include <QDateTime>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Calendar;
class MenuAnchor;
class Sticky;

// The small capsules along a sticky's bottom edge. They read the sticky and the time handed to them
// and never the clock themselves.

// A capsule with an optional symbol and one line of text in one of five looks. Measured against a
// narrower width it shortens its text with an ellipsis rather than wrap.
class StickyChip : public QWidget {
    Q_OBJECT
public:
    enum class Style { plain, outlined, alarm, late, rang };
    struct Look {
        std::optional<QString> symbol;
        QString text;
        Style style = Style::plain;
        bool operator==(const Look&) const = default;
    };
    struct Colours {
        QColor text;
        QColor fill;
        std::optional<QColor> outline;
    };
    static constexpr qreal sideInset = 7;
    static constexpr qreal verticalInset = 2;
    static constexpr qreal gap = 4;
    static constexpr qreal symbolSize = 10;

    StickyChip(const Look& look, const Theme::DynamicColor& ink, QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);
    void setInk(const Theme::DynamicColor& ink);

    static Colours colours(Style style, const QColor& ink, Theme::Appearance appearance);
    // The red of late reminders: the alarm red moved 30 % towards the ink, mixed perceptually.
    static QColor lateText(const QColor& ink, Theme::Appearance appearance);
    // The capsule's ideal size for a look.
    static QSizeF idealSize(const Look& look);
    // Draws the capsule filling `box`, its text shortened to fit.
    static void paint(QPainter& painter, const QRectF& box, const Look& look, const QColor& ink,
                      Theme::Appearance appearance);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    Theme::DynamicColor m_ink;
};

// A chip that is a button: plain look, a little darker while the pointer is over it; its text is its
// accessible name.
class ChipButton : public HoverButton {
    Q_OBJECT
public:
    ChipButton(const QString& symbol, const QString& text, const Theme::DynamicColor& ink,
               std::function<void()> action, QWidget* parent = nullptr);

    void setInk(const Theme::DynamicColor& ink);
    StickyChip::Look look() const { return {m_symbol, m_text, StickyChip::Style::plain}; }
    // Darkening while hovered, as a brightness change of each colour channel.
    static qreal brightness(bool hovering) { return hovering ? -0.05 : 0.0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
    Theme::DynamicColor m_ink;
    std::function<void()> m_action;
};

// The pie of a timer: a faint full disc, and over it the part of a turn still left, from twelve
// o'clock clockwise, in the foreground colour.
struct ConicRing {
    static void paint(QPainter& painter, const QRectF& frame, double progress, const QColor& foreground);
    static double clamped(double progress);
};

// The sticky's reminder: the time it is due, in the look of its level and lateness, opening the
// sticky's reminder menu on the press; or, without a time but with a level that stays or rings,
// a plain flag.
class ReminderChip : public QWidget {
    Q_OBJECT
public:
    struct Look {
        bool shown = false;
        bool levelOnly = false;
        StickyChip::Look chip;
        bool repeats = false;
        QString tooltip;
        QString accessibleLabel;
        bool operator==(const Look&) const = default;
    };
    // The level-only chip's word.
    static inline const QString flaggedText = QStringLiteral("Flagged");

    static Look look(const Sticky& sticky, const QDateTime& now, const Calendar& calendar);

    ReminderChip(AppModel& model, const QUuid& stickyID, const Theme::DynamicColor& ink, QWidget* parent = nullptr);

    const Look& current() const { return m_look; }
    // Reads the sticky for that time; false when nothing shows.
    bool refresh(const QDateTime& now);
    void setInk(const Theme::DynamicColor& ink);
    MenuAnchor* anchor() const { return m_anchor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QUuid m_id;
    AppModel& m_model;
    Theme::DynamicColor m_ink;
    Look m_look;
    MenuAnchor* m_anchor;
    StickyChip* m_flag;
};

// The sticky's countdown: a pie of the time left and the time itself, white on red once it has
// rung. A click pauses a running timer, resumes a stopped one, or restarts a rung one.
class TimerChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString text;
        double progress = 0;
        bool dim = false;
        bool rang = false;
        QString tooltip;
        QString accessibleLabel;
        bool operator==(const Look&) const = default;
    };
    static Look look(const Sticky& sticky, const QDateTime& now);

    TimerChip(AppModel& model, const QUuid& stickyID, const Theme::DynamicColor& ink, QWidget* parent = nullptr);

    const Look& current() const { return m_look; }
    void refresh(const QDateTime& now);
    void setInk(const Theme::DynamicColor& ink);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUuid m_id;
    AppModel& m_model;
    Theme::DynamicColor m_ink;
    Look m_look;
};
