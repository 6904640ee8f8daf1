/*
 * Builds the settings page for alerts, routines and day plans and keeps its controls in step with
 * the preferences. The constructor lays out the rows, fills them through readSettings() and only
 * then connects the handlers, which write each change straight to the preferences. readSettings()
 * runs again whenever the page is shown or its window becomes active, with signals blocked so that
 * reading does not write. The notification status takes another path: showEvent() asks for it, and
 * the answer may come later, so a counter tells a current answer from a stale one.
 */
#include "Settings/AlertSettings.h"

#include "Calendar.h"
#include "LoginItem.h"
#include "Model/AppModel.h"
#include "Model/CalendarFeed.h"
#include "Settings/SettingsForm.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "UI/ThemedLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Each key is used both by the handler that writes it and by readSettings(), so the two must go on
// sharing one constant.
const QString kAlertsChime = QStringLiteral("chime");
const QString kAlertsConfirm = QStringLiteral("confirmTimedDelete");
const QString kAlertsSweep = QStringLiteral("autoSweep");
const QString kAlertsWeekly = QStringLiteral("weeklyReset");
const QString kAlertsWorkdayEnd = QStringLiteral("workdayEnd");
const QString kAlertsCalendar = QStringLiteral("planCalendar");

} // namespace

// Twelve choices, noon to 23:00. Only the hour is stored; the day merely gives a moment to format,
// so the label follows the calendar and locale.
QList<AlertSettings::WorkdayChoice> AlertSettings::workdayChoices(const QDateTime& now, const Calendar& calendar,
                                                                  const QLocale& locale)
{
    QList<WorkdayChoice> choices;
    const QDate day = calendar.dateOf(now);
    for (int hour = 12; hour <= 23; ++hour)
        choices.append({Shorthand::time(calendar.make(day, QTime(hour, 0)), calendar, locale), hour});
    return choices;
}

// No value means the question is still open, which is not the same as false. The constructor takes
// the text of all three states from here.
QString AlertSettings::statusText(std::optional<bool> authorized)
{
    if (!authorized)
        return tr("Asked when you set your first reminder");
    return *authorized ? tr("On") : tr("Open system settings…");
}

AlertSettings::AlertSettings(AppModel& model, Services services, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_services(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The handlers below keep this reference, so the model has to outlive the page.
    Prefs& prefs = m_model.prefs();

    SettingsSection* alerts = form->addSection();
    // The test button sits in the chime's row, beside its switch.
    auto* chimeControls = new QWidget;
    auto* chimeLine = new QHBoxLayout(chimeControls);
    chimeLine->setContentsMargins(0, 0, 0, 0);
    chimeLine->setSpacing(12);
    m_testChime = new QPushButton(tr("Test Chime"), chimeControls);
    m_chime = new SettingsSwitch(chimeControls);
    chimeLine->addWidget(m_testChime, 0, Qt::AlignVCenter);
    chimeLine->addWidget(m_chime, 0, Qt::AlignVCenter);
    alerts->addRow(tr("Play the chime"), chimeControls);
    // Said only once a test found no sound output, so a silent test is not a mystery.
    m_noSound = alerts->addCaption(tr("No sound output is available, so the chime can’t be heard."));
    m_noSound->setObjectName(QStringLiteral("noSound"));
    m_noSound->hide();
    // The container carries no accessible name; the switch inside it has the row's title instead.
    chimeControls->setAccessibleName(QString());
    m_chime->setAccessibleName(tr("Play the chime"));
    // Three widgets share this row, one for each state of the authorization, and showStatus()
    // leaves one of them visible.
    m_status = new QWidget;
    m_status->setObjectName(QStringLiteral("notificationStatus"));
    auto* statusLine = new QHBoxLayout(m_status);
    statusLine->setContentsMargins(0, 0, 0, 0);
    m_asked = new ThemedLabel(statusText(std::nullopt), Theme::systemFont(13), &Theme::textSecondary(), m_status);
    m_asked->setWordWrap(false);
    m_asked->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_on = new ThemedLabel(statusText(true), Theme::systemFont(13), &Theme::green(), m_status);
    m_on->setWordWrap(false);
    m_on->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_openSettings = new QPushButton(statusText(false), m_status);
    m_openSettings->setEnabled(bool(m_services.openNotificationSettings));
    statusLine->addWidget(m_asked);
    statusLine->addWidget(m_on);
    statusLine->addWidget(m_openSettings);
    alerts->addRow(tr("System notifications"), m_status);
    m_confirm = new SettingsSwitch;
    alerts->addRow(tr("Ask before deleting anything with a reminder, timer or time"), m_confirm);
    // Notifications are shown by the running app too: nothing rings once it has quit.
    if (m_services.loginItem) {
        // Without a login item service there is no such row and m_login stays null, so later uses
        // test it first.
        m_login = new SettingsSwitch;
        alerts->addRow(tr("Open Dorvane when you log in"), m_login);
        m_login->setAccessibleName(tr("Open Dorvane when you log in"));
    }
    alerts->addCaption(tr("Dorvane rings and shows reminders while it runs — its own banner and a system notification; "
                          "“Stays” and “Alarm” stay until you click. Nothing rings once it has quit, so let it open "
                          "when you log in."));

    SettingsSection* routines = form->addSection(tr("Routines"));
    m_sweep = new SettingsSwitch;
    routines->addRow(tr("Evening Sweep at 6 PM"), m_sweep);
    routines->addCaption(tr("Archives finished lists and offers to move overdue reminders to tomorrow."));
    m_weekly = new SettingsSwitch;
    routines->addRow(tr("Weekly reset on Monday morning"), m_weekly);
    routines->addCaption(tr("Sweeps and unchecks your Today list."));

    SettingsSection* plans = form->addSection(tr("Day plans"));
    m_workdayEnd = new QComboBox;
    for (const WorkdayChoice& choice : workdayChoices(Clock::now(), m_model.calendar(), m_services.locale))
        m_workdayEnd->addItem(choice.label, choice.hour);
    plans->addRow(tr("Workday ends"), m_workdayEnd);
    plans->addCaption(tr("A plan warns “Over by …” when more is planned than the free time left before this hour."));
    m_calendar = new SettingsSwitch;
    plans->addRow(tr("Show calendar events in day plans"), m_calendar);
    plans->addCaption(tr("Read-only: meetings appear between your items so you can plan around them. Your calendar "
                         "is never changed and nothing leaves this computer."));
    m_addresses = new QLineEdit;
    m_addresses->setObjectName(QStringLiteral("calendarAddresses"));
    m_addresses->setPlaceholderText(tr("you@example.org"));
    m_addresses->setAccessibleName(tr("Your calendar addresses"));
    plans->addRow(tr("Your calendar addresses"), m_addresses);
    plans->addCaption(tr("Meetings you declined at these addresses are left out of plans and meeting stickies. "
                         "Separate several with commas."));

    // This has to come before the connections. Filling the picker has already selected its first
    // entry, and a connected handler would have stored 12 as the end of the workday.
    readSettings();
    showStatus();

    // The test button follows the switch here; readSettings() blocks this signal and therefore
    // sets the button itself.
    connect(m_chime, &QAbstractButton::toggled, this, [this, &prefs](bool on) {
        prefs.setValue(kAlertsChime, on);
        m_testChime->setEnabled(on);
    });
    // The caption follows the latest test: a false result shows it and a true one hides it again.
    connect(m_testChime, &QPushButton::clicked, this, [this] {
        if (m_services.playChime)
            m_noSound->setVisible(!m_services.playChime(2));
    });
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        if (m_services.openNotificationSettings)
            m_services.openNotificationSettings();
    });
    connect(m_confirm, &QAbstractButton::toggled, this, [&prefs](bool on) { prefs.setValue(kAlertsConfirm, on); });
    connect(m_sweep, &QAbstractButton::toggled, this, [&prefs](bool on) { prefs.setValue(kAlertsSweep, on); });
    connect(m_weekly, &QAbstractButton::toggled, this, [&prefs](bool on) { prefs.setValue(kAlertsWeekly, on); });
    // An index of -1 means no selection and has no hour, so the stored value is left alone.
    connect(m_workdayEnd, &QComboBox::currentIndexChanged, this, [this, &prefs](int index) {
        if (index >= 0)
            prefs.setValue(kAlertsWorkdayEnd, m_workdayEnd->itemData(index).toInt());
    });
    // Runs when Return is pressed or the field loses focus, not at each key. The addresses passed
    // on are read back from the preferences rather than taken from the typed text, so the store
    // has to come first.
    connect(m_addresses, &QLineEdit::editingFinished, this, [this, &prefs] {
        CalendarFeed::setOwnAddresses(prefs, m_addresses->text().split(u','));
        if (m_services.setCalendarAddresses)
            m_services.setCalendarAddresses(CalendarFeed::ownAddresses(prefs));
        if (m_services.invalidateCalendar)
            m_services.invalidateCalendar();
    });
    if (m_login) {
        // The switch is set from the registration's status afterwards, not from the click.
        // readSettings() blocks the signal, so putting the switch back does not run this handler
        // again.
        connect(m_login, &QAbstractButton::toggled, this, [this](bool on) {
            QString error;
            if (on)
                m_services.loginItem->registerApp(&error);
            else
                m_services.loginItem->unregisterApp(&error);
            // A refused change leaves the switch where the registration is.
            readSettings();
        });
    }
    // The preference is written before the calendar is invalidated, so that anything read
    // afterwards finds the new value.
    connect(m_calendar, &QAbstractButton::toggled, this, [this, &prefs](bool on) {
        prefs.setValue(kAlertsCalendar, on);
        if (m_services.invalidateCalendar)
            m_services.invalidateCalendar();
    });
}

void AlertSettings::readSettings()
{
    const Prefs& prefs = m_model.prefs();
    for (const auto& [control, key] : {std::pair{m_chime, kAlertsChime}, std::pair{m_confirm, kAlertsConfirm},
                                       std::pair{m_sweep, kAlertsSweep}, std::pair{m_weekly, kAlertsWeekly},
                                       std::pair{m_calendar, kAlertsCalendar}}) {
        // setChecked() would otherwise emit toggled() and run the handler that writes the
        // preference. The blocker lasts for one control, one turn of the loop.
        const QSignalBlocker quiet(control);
        control->setChecked(prefs.boolValue(key));
    }
    m_testChime->setEnabled(m_chime->isChecked());
    if (m_login) {
        const QSignalBlocker quiet(m_login);
        // This state comes from the login item, not from the preferences; any status other than
        // enabled shows as off.
        m_login->setChecked(m_services.loginItem->status() == LoginItem::Status::enabled);
    }
    // Text being typed is not replaced when the window becomes active again. setText() does not
    // emit editingFinished(), so no blocker is needed.
    if (!m_addresses->hasFocus())
        m_addresses->setText(CalendarFeed::ownAddresses(prefs).join(QStringLiteral(", ")));
    // Lasts to the end of the method, covering the selection below: a stored 18 selects index 6,
    // while 9 is not found and gives -1.
    const QSignalBlocker quiet(m_workdayEnd);
    // An hour outside the list (written elsewhere) leaves the picker without a selection.
    m_workdayEnd->setCurrentIndex(m_workdayEnd->findData(prefs.intValue(kAlertsWorkdayEnd)));
}

void AlertSettings::showStatus()
{
    // This tests whether there is an answer at all, not what it says. An empty optional equals
    // neither true nor false, so just one of the three is visible.
    m_asked->setVisible(!m_authorized);
    m_on->setVisible(m_authorized == true);
    m_openSettings->setVisible(m_authorized == false);
}

void AlertSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readSettings();
    // Each showing gets its own number. If the page is shown (1), hidden (2) and shown again (3),
    // an answer to the first question still carries 1 and is dropped.
    const int showing = ++m_showing;
    if (!m_services.authorizationState)
        return;
    // The answer may arrive after the page is deleted, so the callback holds a weak pointer and
    // tests it before reading the counter.
    QPointer<AlertSettings> self(this);
    m_services.authorizationState([self, showing](std::optional<bool> answer) {
        if (!self || self->m_showing != showing)
            return;
        self->m_authorized = answer;
        self->showStatus();
    });
}

void AlertSettings::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Makes an answer still on its way stale; the next showing asks again.
    ++m_showing;
}

void AlertSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only gaining it
    // rereads, to pick up changes made elsewhere meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        readSettings();
}
