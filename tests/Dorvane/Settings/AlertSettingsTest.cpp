/*
 * Drives the alert settings pane through its own widgets, with fixture lambdas and a fake login
 * item behind the services it calls. A test calls make() to build and show the pane, finds a
 * switch or button by its text, clicks it, then checks the prefs, the recorded calls or what the
 * pane displays. Answers about notification permission are asynchronous: the pane's callbacks wait
 * in pending until a test runs one, so the test decides when an answer arrives and for which
 * showing. Prefs changed directly by a test reach the pane after a hide and a show.
 */
#include "FakeLoginItem.h"
#include "FakeStickyServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Settings/AlertSettings.h"
#include "Settings/SettingsForm.h"
#include "Store/Clock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AlertSettingsTest : public ::testing::Test {
protected:
    void make(const char* locale = "en_US")
    {
        AlertSettings::Services services;
        // The returned flag tells the pane whether the chime could be heard; false makes the
        // noSound label appear.
        services.playChime = [this](int count) {
            chimes << count;
            return soundWorks;
        };
        // The callback is only stored here, so the status row stays unanswered until the test runs
        // an entry of pending.
        services.authorizationState = [this](std::function<void(std::optional<bool>)> done) {
            pending << std::move(done);
        };
        services.openNotificationSettings = [this] { ++openedSettings; };
        services.invalidateCalendar = [this] { ++invalidations; };
        services.setCalendarAddresses = [this](const QStringList& own) { addresses << own; };
        services.loginItem = &loginItem;
        // Given explicitly so that the hour labels do not depend on the locale of the machine
        // running the test.
        services.locale = QLocale(QString::fromLatin1(locale));
        pane = std::make_unique<AlertSettings>(harness.model, services);
        pane->resize(600, 460);
        pane->show();
    }
    Prefs& prefs() { return harness.model.prefs(); }
    // Read at each chime, so a test can flip it after make().
    bool soundWorks = true;
    QAbstractButton* toggle(const QString& title)
    {
        for (QAbstractButton* button : pane->findChildren<SettingsSwitch*>()) {
            if (button->accessibleName() == title)
                return button;
        }
        ADD_FAILURE() << "no switch " << title.toStdString();
        return nullptr;
    }
    // Gives null without recording a failure when no button has exactly this text, unlike
    // toggle().
    QPushButton* button(const QString& text)
    {
        for (QPushButton* found : pane->findChildren<QPushButton*>()) {
            if (found->text() == text)
                return found;
        }
        return nullptr;
    }
    // Relies on the workday list being the only combo box in the pane; the lookup names no object.
    QComboBox* workdayEnd() { return pane->findChild<QComboBox*>(); }
    // What the status row shows: its label's text, or the button's text.
    QString status()
    {
        QStringList shown;
        auto* row = pane->findChild<QWidget*>(QStringLiteral("notificationStatus"));
        for (QWidget* child : row->findChildren<QWidget*>()) {
            // isHidden() asks about the child itself, so the text does not depend on the pane
            // being on screen.
            if (child->isHidden())
                continue;
            if (auto* label = qobject_cast<QLabel*>(child))
                shown << label->text();
            else if (auto* push = qobject_cast<QPushButton*>(child))
                shown << QStringLiteral("[") + push->text() + u']';
        }
        return shown.join(u'|');
    }

    // The order of these members matters: the clock and the harness are built from calendar, and
    // the harness also from the folder's path. Destruction runs backwards, so the folder is
    // deleted only after the harness is gone.
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    QList<int> chimes;
    QList<std::function<void(std::optional<bool>)>> pending;
    int openedSettings = 0;
    int invalidations = 0;
    QList<QStringList> addresses;
    FakeLoginItem loginItem;
    // Declared last so that it is destroyed first: its services capture the fixture and point to
    // loginItem, and it is built on harness.model.
    std::unique_ptr<AlertSettings> pane;
};

TEST_F(AlertSettingsTest, theNotificationRowShowsEachAnswerOfTheShowingThatAskedIt)
{
    make();
    EXPECT_EQ(status(), "Asked when you set your first reminder");
    ASSERT_EQ(pending.size(), 1);
    struct Case {
        std::optional<bool> answer;
        const char* shown;
    };
    for (const Case& c : {Case{true, "On"}, Case{false, "[Open system settings…]"},
                          Case{std::nullopt, "Asked when you set your first reminder"}}) {
        // Showing again asks again and puts a new callback at the end of pending. The one from
        // make() stays at the front, unanswered through the whole loop.
        pane->hide();
        pane->show();
        pending.takeLast()(c.answer);
        EXPECT_EQ(status(), c.shown);
        EXPECT_EQ(pane->authorized(), c.answer);
    }
    // An answer that comes after its showing ended changes nothing.
    pane->hide();
    pane->show();
    pending.takeLast()(false);
    pane->hide();
    pane->show();
    // The front entry is still the callback from make(), whose showing ended long ago. Its true is
    // dropped, and the row keeps the false of the previous showing although the newest question is
    // still open.
    pending.first()(true);
    EXPECT_EQ(status(), "[Open system settings…]");
    button("Open system settings…")->click();
    EXPECT_EQ(openedSettings, 1);
}

TEST_F(AlertSettingsTest, workdayEndsListsTwelveHoursInTheLocalesTimeStyle)
{
    struct Case {
        const char* locale;
        QStringList labels;
    };
    const Case cases[] = {
        {"en_US", {"12:00 PM", "1:00 PM", "2:00 PM", "3:00 PM", "4:00 PM", "5:00 PM", "6:00 PM", "7:00 PM", "8:00 PM",
                   "9:00 PM", "10:00 PM", "11:00 PM"}},
        {"de_DE", {"12:00", "13:00", "14:00", "15:00", "16:00", "17:00", "18:00", "19:00", "20:00", "21:00", "22:00",
                   "23:00"}},
    };
    for (const Case& c : cases) {
        const QList<AlertSettings::WorkdayChoice> choices =
            AlertSettings::workdayChoices(TestTime::worked(calendar), calendar, QLocale(QString::fromLatin1(c.locale)));
        QStringList labels;
        QList<int> hours;
        for (const AlertSettings::WorkdayChoice& choice : choices) {
            labels << choice.label;
            hours << choice.hour;
        }
        EXPECT_EQ(labels, c.labels) << c.locale;
        // The pref stores the hour, not the label, so the hours must be the same in both locales:
        // 18 is "6:00 PM" in one and "18:00" in the other.
        EXPECT_EQ(hours, QList<int>({12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    }
    make("de_DE");
    EXPECT_EQ(workdayEnd()->count(), 12);
    EXPECT_EQ(workdayEnd()->currentText(), "18:00");
    workdayEnd()->setCurrentIndex(workdayEnd()->findText("21:00"));
    EXPECT_EQ(prefs().intValue("workdayEnd"), 21);
    // An hour written elsewhere that is not in the list selects nothing.
    prefs().setValue("workdayEnd", 9);
    pane->hide();
    pane->show();
    // Index -1 means no selection. The check after it makes sure that refilling the box did not
    // write a choice over the stored 9.
    EXPECT_EQ(workdayEnd()->currentIndex(), -1);
    EXPECT_EQ(prefs().intValue("workdayEnd"), 9);
}

TEST_F(AlertSettingsTest, theTestChimeFollowsTheChimeSwitchAndTheCalendarSwitchResetsTheFeed)
{
    make();
    // Filling the switches from the prefs must not count as a change.
    EXPECT_EQ(invalidations, 0);
    QPushButton* test = button("Test Chime");
    ASSERT_TRUE(test);
    EXPECT_TRUE(test->isEnabled());
    test->click();
    // One click is one call with count 2, not two calls.
    EXPECT_EQ(chimes, QList<int>({2}));
    // Without a sound output the pane says why nothing was heard.
    auto* noSound = pane->findChild<QLabel*>(QStringLiteral("noSound"));
    ASSERT_TRUE(noSound);
    EXPECT_FALSE(noSound->isVisible());
    soundWorks = false;
    test->click();
    EXPECT_TRUE(noSound->isVisible());
    EXPECT_EQ(noSound->text(), "No sound output is available, so the chime can’t be heard.");
    soundWorks = true;
    test->click();
    EXPECT_FALSE(noSound->isVisible());
    toggle("Play the chime")->click();
    EXPECT_FALSE(prefs().boolValue("chime"));
    EXPECT_FALSE(test->isEnabled());

    toggle("Show calendar events in day plans")->click();
    toggle("Show calendar events in day plans")->click();
    // The first click turns the switch off and the second on again, so the pref ends as it began
    // while the feed was reset both times.
    EXPECT_EQ(invalidations, 2);
    EXPECT_TRUE(prefs().boolValue("planCalendar"));

    // A choice made elsewhere ("Don’t ask again") shows when the pane shows again.
    prefs().setValue("confirmTimedDelete", false);
    pane->hide();
    pane->show();
    EXPECT_FALSE(toggle("Ask before deleting anything with a reminder, timer or time")->isChecked());
    toggle("Evening Sweep at 6 PM")->click();
    toggle("Weekly reset on Monday morning")->click();
    EXPECT_TRUE(prefs().boolValue("autoSweep"));
    EXPECT_TRUE(prefs().boolValue("weeklyReset"));
}

TEST_F(AlertSettingsTest, calendarAddressesStartFromEmailAndTheLoginSwitchFollowsTheLoginItem)
{
    const QByteArray email = qgetenv("EMAIL");
    // Set before make(), because the field takes its first text from the variable while no
    // addresses are stored. The previous value is written back further down.
    qputenv("EMAIL", "me@example.org");
    make();
    auto* field = pane->findChild<QLineEdit*>(QStringLiteral("calendarAddresses"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "me@example.org");
    field->setText(QStringLiteral(" me@example.org,  work@example.com ,"));
    // setText() does not emit editingFinished, so the test emits it to commit the text. The spaces
    // and the empty entry after the last comma must be gone from the stored list.
    Q_EMIT field->editingFinished();
    const QStringList own{QStringLiteral("me@example.org"), QStringLiteral("work@example.com")};
    EXPECT_EQ(prefs().value("calendarAddresses").toStringList(), own);
    EXPECT_EQ(addresses, QList<QStringList>{own});
    EXPECT_EQ(invalidations, 1);
    // Emptied by the user: $EMAIL no longer counts.
    field->clear();
    Q_EMIT field->editingFinished();
    EXPECT_EQ(addresses.last(), QStringList());
    qputenv("EMAIL", email);

    // Reminders ring only while the app runs, so the pane offers the start at login.
    toggle("Open Dorvane when you log in")->click();
    EXPECT_EQ(loginItem.current, LoginItem::Status::enabled);
    // The fake now refuses the change, so the switch clicked towards off must return to on, the
    // state the login item still has.
    loginItem.refusal = QStringLiteral("no autostart folder");
    toggle("Open Dorvane when you log in")->click();
    EXPECT_TRUE(toggle("Open Dorvane when you log in")->isChecked());
}

TEST_F(AlertSettingsTest, looksRightInLightAndDark)
{
    make();
    // Answered first so that the pictures show the "On" row.
    pending.takeLast()(true);
    for (const bool dark : {false, true}) {
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        // Lets the new palette reach the widgets before they are grabbed.
        QCoreApplication::processEvents();
        saveGrab(pane->grab(), dark ? "settings-alerts-dark" : "settings-alerts-light");
    }
    Theme::applyAppearance(Prefs::Appearance::light);
}

} // namespace
