#pragma once

#include "AlertLevel.h"
#include "Repeat.h"
#include "Shorthand.h"
#include "UI/GlassCardView.h"
#include "UI/KeyPanel.h"

#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Calendar;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QAbstractButton;
class PillButton;
class Sticky;

// The shorthand line of the picker: Return submits the line and goes no further, so a line that
// only sets a level never presses "Set".
class ShorthandField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The card of the reminder picker for one sticky: a date and time, an alert level, a repeat
// choice, or one line of shorthand that fills them in. It writes nothing until "Set" or
// "Remove Reminder"; every other way out discards the edits.
class ReminderPickerView : public GlassCardView {
    Q_OBJECT
public:
    // The card's fixed width, the inset of its content and the clear margin around it.
    static constexpr int cardWidth = 320;
    static constexpr int inset = 16;
    static constexpr int margin = 22;

    // The repeat menu's rows, in order.
    enum RepeatKind : int { never = 0, everyDay = 1, weekdays = 2, everyWeek = 3, everyMonth = 4 };
    static const QStringList& repeatTitles();

    ReminderPickerView(AppModel& model, const QUuid& stickyID, std::function<void()> done, QWidget* parent = nullptr);

    const QDateTime& date() const { return m_date; }
    AlertLevel level() const { return m_level; }
    int repeatKind() const { return m_repeatKind; }
    void setDate(const QDateTime& date);
    void setLevel(AlertLevel level);
    void setRepeatKind(int kind);

    ShorthandField* shorthandField() const { return m_shorthand; }
    QDateTimeEdit* dateEdit() const { return m_dateEdit; }
    QComboBox* levelMenu() const { return m_levelMenu; }
    QComboBox* repeatMenu() const { return m_repeatMenu; }
    // Present only while the sticky has a reminder.
    QAbstractButton* removeButton() const;
    QAbstractButton* setButton() const;
    QAbstractButton* cancelButton() const;

    // The form from the sticky: its reminder (never earlier than now), else an hour from now.
    void load();
    // The shorthand line into the controls (what it yields of date, level and repeat); Return
    // also sets the reminder when the line yields a date.
    When followShorthand();
    void applyShorthand();
    void save();
    void remove();

    // The rule "Set" writes for a repeat choice on a date; none for "Never" and unknown choices.
    static std::optional<Repeat> ruleFor(int kind, const QDateTime& date, const Calendar& calendar);
    // The choice a stored rule shows as, by its unit alone.
    static int kindFor(const std::optional<Repeat>& rule);
    // The "When" field's format: the locale's short date and its time to the minute.
    static QString whenFormat(const QLocale& locale);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Sticky* sticky() const;
    void showDate();
    void applyColors();

    AppModel& m_model;
    QUuid m_stickyID;
    std::function<void()> m_done;
    QDateTime m_date;
    AlertLevel m_level = AlertLevel::banner;
    int m_repeatKind = never;
    bool m_writing = false;

    QLabel* m_title;
    QList<QLabel*> m_labels;
    ShorthandField* m_shorthand;
    QDateTimeEdit* m_dateEdit;
    QComboBox* m_levelMenu;
    QComboBox* m_repeatMenu;
    PillButton* m_remove;
    PillButton* m_cancel;
    PillButton* m_set;
};

// The app's one reminder picker: a small key panel beside the sticky it edits, closed as soon as
// the user sets, removes, cancels or clicks elsewhere.
class ReminderPicker : public QObject {
    Q_OBJECT
public:
    // A screen as the picker sees it, in Qt's global coordinates.
    struct ScreenArea {
        QRect frame;
        QRect visibleFrame;
        bool operator==(const ScreenArea&) const = default;
    };
    struct Services {
        // Where the sticky's paper is on screen (its window without the margin, or its sheet in a
        // pad); none when it is not on the desk. The desk's windows are asked when empty.
        std::function<std::optional<QRect>(const Sticky&)> anchor;
        // The pointer in Qt's global coordinates; the real cursor when empty.
        std::function<QPoint()> cursor;
    };

    explicit ReminderPicker(AppModel& model, QObject* parent = nullptr);
    ReminderPicker(AppModel& model, Services services, QObject* parent = nullptr);
    ~ReminderPicker() override;

    KeyPanel* panel() const { return m_panel; }
    ReminderPickerView* view() const { return m_view; }
    bool isVisible() const;

    // A fresh card for the sticky, beside it; an open picker takes the new sticky and moves.
    void show(Sticky& sticky);
    void close();

    // The screen of an anchor: the first whose frame meets it (holds it, for a point), else the
    // primary one, else the first.
    static std::optional<ScreenArea> screenFor(const QList<ScreenArea>& screens, int primary, const QRect& anchor);
    // The panel's top-left: the card 8 to the right of the anchor, or 8 to its left when it would
    // pass the visible frame's right edge; its top level with the anchor's, lifted to keep its
    // bottom inside the visible frame, but never above the frame's top. The card never leaves the
    // frame's sides either.
    static QPoint placement(const QRect& anchor, const QSize& panel, const QRect& visibleFrame);

private:
    std::optional<QRect> anchorOf(const Sticky& sticky) const;

    AppModel& m_model;
    Services m_services;
    QPointer<KeyPanel> m_panel;
    QPointer<ReminderPickerView> m_view;
};
