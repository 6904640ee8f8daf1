#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Calendar;
class LoginItem;
class QComboBox;
class QLineEdit;
class QPushButton;
class SettingsSwitch;
class ThemedLabel;

// The Alerts tab: the chime, the system notifications' status, the start at login, the delete
// confirmation, the two routines and the day plans' options with the user's calendar addresses. Each control writes its setting at once.
class AlertSettings : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // Plays the chime that many times (it stays quiet while "chime" is off); false when no
        // sound output could play it.
        std::function<bool(int)> playChime;
        // Answers once with the notification permission: none when never decided.
        std::function<void(std::function<void(std::optional<bool>)>)> authorizationState;
        // Opens the desktop's notification settings; absent where none is known.
        std::function<void()> openNotificationSettings;
        // Forgets the day plans' cached calendar events.
        std::function<void()> invalidateCalendar;
        // Hands the user's calendar addresses to the calendars (declined meetings are left out).
        std::function<void(const QStringList&)> setCalendarAddresses;
        // The app's start at login: reminders ring only while Dorvane runs. Absent: no switch.
        LoginItem* loginItem = nullptr;
        // The locale of the times shown.
        QLocale locale;
    };

    struct WorkdayChoice {
        QString label;
        int hour = 0;
        bool operator==(const WorkdayChoice&) const = default;
    };
    // The hours 12 to 23 of the day of `now`, each labelled in the locale's time style.
    static QList<WorkdayChoice> workdayChoices(const QDateTime& now, const Calendar& calendar, const QLocale& locale);

    // The status row's text for a permission; "Open system settings…" stands for the button.
    static QString statusText(std::optional<bool> authorized);

    AlertSettings(AppModel& model, Services services, QWidget* parent = nullptr);

    std::optional<bool> authorized() const { return m_authorized; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void readSettings();
    void showStatus();

    AppModel& m_model;
    Services m_services;
    std::optional<bool> m_authorized;
    // Answers of an earlier showing are dropped.
    int m_showing = 0;
    SettingsSwitch* m_chime = nullptr;
    QPushButton* m_testChime = nullptr;
    QWidget* m_noSound = nullptr;
    QWidget* m_status = nullptr;
    ThemedLabel* m_asked = nullptr;
    ThemedLabel* m_on = nullptr;
    QPushButton* m_openSettings = nullptr;
    SettingsSwitch* m_confirm = nullptr;
    SettingsSwitch* m_sweep = nullptr;
    SettingsSwitch* m_weekly = nullptr;
    QComboBox* m_workdayEnd = nullptr;
    SettingsSwitch* m_calendar = nullptr;
    QLineEdit* m_addresses = nullptr;
    SettingsSwitch* m_login = nullptr;
};
