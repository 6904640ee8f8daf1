/*
 * Checks how the next calendar event becomes a checklist sticky, and how the link to its call is
 * found, labelled and opened. Each test fills a fake calendar, runs a PlanOps command and reads
 * the newest sticky and the toasts. makeMeetingSticky() builds the sticky within the call, while
 * startMeetingSticky() also deals with calendar access and finishes once the event loop has run.
 * The clock stands at 14:00 on 11 March, and the events are placed around that moment. The fakes
 * have to be attached before a command and detached before they are destroyed, which the fixture
 * does.
 */
#include "FakeCalendarStore.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "FakeUrlOpener.h"
#include "Model/PlanOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// London in March is on UTC.
QDateTime meetingAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

// A timed event lasts 30 minutes, so one that began at 13:57 is still running at the fixed 14:00,
// while one from 13:00 is over. An all-day event lasts one day from its start.
CalendarStore::Event event(const QString& title, const QDateTime& start, bool allDay = false)
{
    CalendarStore::Event made;
    made.identifier = title;
    made.title = title;
    made.start = start;
    made.end = allDay ? start.addDays(1) : start.addSecs(30 * 60);
    made.allDay = allDay;
    return made;
}

struct LinkCase {
    const char* text;
    const char* link; // empty: none
    const char* label;
};

// Punctuation around a link is not part of it: a closing full stop, angle brackets and round
// brackets are cut off. An address that starts with www counts as a link and gets http in front,
// while a bare "zoom.us" in a sentence does not.
const LinkCase kLinkCases[] = {
    // A known service anywhere beats a plain page met first.
    {"see https://example.com/agenda then https://us02web.zoom.us/j/123?pwd=x", "https://us02web.zoom.us/j/123?pwd=x", "Zoom"},
    {"https://example.com/agenda.", "https://example.com/agenda", "Link"},
    {"Join: <https://meet.google.com/abc-defg-hij>", "https://meet.google.com/abc-defg-hij", "Google Meet"},
    {"(https://teams.microsoft.com/l/meetup-join/1)", "https://teams.microsoft.com/l/meetup-join/1", "Teams"},
    {"https://acme.webex.com/meet/ann", "https://acme.webex.com/meet/ann", "Webex"},
    {"https://whereby.com/team", "https://whereby.com/team", "Link"},
    {"https://facetime.apple.com/join#v=1", "https://facetime.apple.com/join#v=1", "FaceTime"},
    // A known service is taken whatever its scheme; a plain page only over https.
    {"http://zoom.us/j/9", "http://zoom.us/j/9", "Zoom"},
    {"http://example.com and ftp://files.example.com", "", ""},
    {"www.zoom.us/j/5", "http://www.zoom.us/j/5", "Zoom"},
    // A look-alike host is no service.
    {"https://notzoom.us/j/1 https://example.org", "https://notzoom.us/j/1", "Zoom"},
    {"no links here, just zoom.us talk", "", ""},
};

class MeetingLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MeetingLink, findsTheServiceLinkFirstThenTheFirstHttpsOne)
{
    const LinkCase& c = GetParam();
    const std::optional<QUrl> found = PlanOps::findMeetingLink(QString::fromUtf8(c.text));
    // An empty expected link means that none may be found, and there is then no label to check.
    if (!*c.link) {
        EXPECT_EQ(found, std::nullopt);
        return;
    }
    ASSERT_TRUE(found);
    // Compared in fully encoded form, because the default form of toString() may decode parts of
    // the address for display.
    EXPECT_EQ(found->toString(QUrl::FullyEncoded), QString::fromUtf8(c.link));
    EXPECT_EQ(PlanOps::meetingServiceLabel(*found), QString::fromUtf8(c.label));
}

INSTANTIATE_TEST_SUITE_P(Meetings, MeetingLink, ::testing::ValuesIn(kLinkCases));

class MeetingStickiesTest : public ::testing::Test {
protected:
    // Declared before the harness, which is built from its path.
    QTemporaryDir folder;
    Clock::Fixed clock{meetingAt(11, 14)};
    ModelHarness harness{folder.path(), TestTime::calendar("Europe/London")};
    AppModel& model = harness.model;
    // The visible frame is 25 points shorter than the screen, so a position measured from the
    // wrong one of the two is off by 25.
    FakeScreens screens{{Screens::Screen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}}};
    FakeCalendarStore calendars;
    FakeUrlOpener opener;

    void SetUp() override
    {
        calendars.current = CalendarStore::Status::fullAccess;
        model.setScreens(&screens);
        model.planOps().setCalendarStore(&calendars);
        model.planOps().setUrlOpener(&opener);
    }
    // The fakes are declared after the harness and so are destroyed before it. Without this, the
    // model would hold pointers to dead objects during its own teardown.
    void TearDown() override
    {
        model.setScreens(nullptr);
        model.planOps().setCalendarStore(nullptr);
        model.planOps().setUrlOpener(nullptr);
    }
    // Returns the texts of the recorded toasts in order, so comparing with a list of one also
    // proves that no second toast was shown.
    QStringList toasts() const
    {
        QStringList texts;
        for (const ToastMessage& toast : harness.toasts.shown)
            texts << toast.text;
        return texts;
    }
    QStringList items(const Sticky& sticky) const
    {
        QStringList texts;
        for (const CheckItem& item : sticky.items())
            texts << item.text;
        return texts;
    }
    // The newest sticky, or null when none was made; tests check for null before they use it.
    Sticky* made() const { return model.stickies().isEmpty() ? nullptr : model.stickies().last(); }
};

TEST_F(MeetingStickiesTest, theNextMeetingBecomesASkyChecklistThatRemindsFiveMinutesBefore)
{
    CalendarStore::Event later = event(QStringLiteral("Later"), meetingAt(11, 14, 20));
    // It began three minutes before the fixed 14:00, and a start up to five minutes back still
    // counts as the next meeting.
    CalendarStore::Event begun = event(QStringLiteral("Roadmap sync"), meetingAt(11, 13, 57));
    begun.location = QStringLiteral("https://us02web.zoom.us/j/42");
    // Holds several kinds of line break: \n, \r\n, the Unicode line and paragraph separators,
    // vertical tab and form feed. Each has to split the agenda, blank lines drop out, and blanks
    // around an item are trimmed.
    begun.notes = QStringLiteral("Join at https://example.com/doc\n  Budget\t\n\nHiring\r\nOKRs \u2028Q3\u2029Risks\vDemos\fWrap-up");
    // The wanted event is stored last, so the choice has to go by start time and not by position.
    // The all-day event starts earlier still, at midnight, and is passed over.
    calendars.stored = {event(QStringLiteral("Offsite"), meetingAt(11, 0), true), later, begun};

    model.planOps().makeMeetingSticky();
    Sticky* sticky = made();
    ASSERT_TRUE(sticky);
    EXPECT_EQ(sticky->kind(), StickyKind::list);
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    EXPECT_EQ(sticky->listTitle(), QStringLiteral("Roadmap sync"));
    // Seven agenda lines give five; the link line is not one of them.
    EXPECT_EQ(items(*sticky), (QStringList{QStringLiteral("Budget"), QStringLiteral("Hiring"), QStringLiteral("OKRs"),
                                           QStringLiteral("Q3"), QStringLiteral("Risks")}));
    EXPECT_EQ(sticky->size(), QSizeF(248, 190));
    // 560 points in from the visible frame's right edge, 80 down from its top (stored y grows upward).
    EXPECT_EQ(model.device().frames.value(sticky->uuid()).rect(), QRectF(1440 - 560, 875 - 80 - 190, 248, 190));
    // The due time is the meeting's start as it is, even though that has already passed.
    EXPECT_EQ(sticky->due(), meetingAt(11, 13, 57));
    EXPECT_EQ(sticky->levelRaw(), 2); // stays until clicked
    EXPECT_EQ(sticky->early(), 5);
    EXPECT_EQ(sticky->meet(), QStringLiteral("Calendar · 1:57 PM · Zoom"));
    // The link comes from the event's location; the plain page in the notes does not displace it.
    EXPECT_EQ(sticky->meetURL(), QStringLiteral("https://us02web.zoom.us/j/42"));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Meeting sticky ready · reminds you 5 min before")});
    // The window is asked for the events of the coming day only, from five minutes back.
    EXPECT_EQ(calendars.queries, 1);
    EXPECT_EQ(calendars.requests, 0);
    // Notifications are asked for on the next turn, never waited for.
    EXPECT_EQ(harness.alerts.authorizationChecks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.alerts.authorizationChecks, 1);
}

TEST_F(MeetingStickiesTest, aMeetingWithoutNotesOrLinkGetsOneEmptyItemAndTheCalendarLabel)
{
    CalendarStore::Event bare = event(QStringLiteral("1:1"), meetingAt(11, 15));
    bare.title.reset();
    // The second event starts one minute after the 24 hours that end at 14:00 the next day, and
    // the third ended at 13:30. Only the untitled one at 15:00 is left.
    calendars.stored = {bare, event(QStringLiteral("Too late"), meetingAt(12, 14, 1)), event(QStringLiteral("Long gone"), meetingAt(11, 13, 0))};
    model.planOps().makeMeetingSticky();
    Sticky* sticky = made();
    ASSERT_TRUE(sticky);
    EXPECT_EQ(sticky->listTitle(), QStringLiteral("Meeting"));
    // A list without an agenda still gets one blank row, not an empty list of items.
    EXPECT_EQ(items(*sticky), QStringList{QString()});
    // Without a link, the word "Calendar" takes the place of the service's name at the end.
    EXPECT_EQ(sticky->meet(), QStringLiteral("Calendar · 3:00 PM · Calendar"));
    EXPECT_EQ(sticky->meetURL(), std::nullopt);
}

struct RefusalCase {
    const char* name;
    CalendarStore::Status status;
    // The answer the fake gives if it is asked for access; it has no effect in rows that expect no
    // request.
    bool grants;
    // Set when the request itself breaks down. That outranks the answer: "askingFailed" has grants
    // set to true and still ends in the toast about reading the calendar.
    std::optional<QString> failure;
    bool withEvent;
    const char* toast;
    // How often access may be asked for. Full and restricted access lead to no request, denied and
    // undecided access to exactly one.
    int requests;
};

const RefusalCase kRefusals[] = {
    {"noMeetings", CalendarStore::Status::fullAccess, true, std::nullopt, false, "No meetings in the next 24 hours", 0},
    // Refused before: the command asks again, as a plan's "Calendar off" does.
    {"refusedBefore", CalendarStore::Status::denied, false, std::nullopt, true,
     "Calendar access is off — choose Allow when Dorvane asks, here or with “Calendar off” in a day plan", 1},
    {"allowedAgain", CalendarStore::Status::denied, true, std::nullopt, true,
     "Meeting sticky ready · reminds you 5 min before", 1},
    {"unreadableFolder", CalendarStore::Status::restricted, true, std::nullopt, true, "Couldn’t read your calendar", 0},
    {"refusedNow", CalendarStore::Status::notDetermined, false, std::nullopt, true,
     "Calendar access is off — choose Allow when Dorvane asks, here or with “Calendar off” in a day plan", 1},
    {"askingFailed", CalendarStore::Status::notDetermined, true, QStringLiteral("no dialog"), true,
     "Couldn’t read your calendar", 1},
    {"grantedNow", CalendarStore::Status::notDetermined, true, std::nullopt, true,
     "Meeting sticky ready · reminds you 5 min before", 1},
};

// The base is a plain fixture, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second ::testing::Test.
class MeetingRefusal : public MeetingStickiesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MeetingRefusal, endsInOneToastThatSaysWhy)
{
    const RefusalCase& c = GetParam();
    calendars.current = c.status;
    calendars.grants = c.grants;
    calendars.failure = c.failure;
    if (c.withEvent)
        calendars.stored = {event(QStringLiteral("Standup"), meetingAt(11, 16))};
    // The start variant is used here because it is the one that deals with calendar access before
    // it makes the sticky.
    model.planOps().startMeetingSticky();
    EXPECT_TRUE(toasts().isEmpty()); // the command returns at once
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts(), QStringList{QString::fromUtf8(c.toast)});
    EXPECT_EQ(calendars.requests, c.requests);
    // The expected count follows from the toast: the rows that announce a ready sticky must leave
    // one, the others none.
    EXPECT_EQ(model.stickies().size(), QString::fromUtf8(c.toast).startsWith(QLatin1String("Meeting sticky")) ? 1 : 0);
}

// Names each case after its first field, so these have to be unique and made of characters that a
// test name may hold, without spaces.
INSTANTIATE_TEST_SUITE_P(Meetings, MeetingRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeetingStickiesTest, cancelledAndDeclinedMeetingsAreSkipped)
{
    CalendarStore::Event cancelled = event(QStringLiteral("Cancelled"), meetingAt(11, 15));
    cancelled.cancelled = true;
    CalendarStore::Event declined = event(QStringLiteral("Declined"), meetingAt(11, 15, 30));
    declined.declinedByUser = true;
    // Both skipped events start before Standup, at 15:00 and 15:30, so either would be chosen if
    // its flag were ignored.
    calendars.stored = {cancelled, declined, event(QStringLiteral("Standup"), meetingAt(11, 16))};
    model.planOps().startMeetingSticky();
    QCoreApplication::processEvents();
    ASSERT_TRUE(made());
    EXPECT_EQ(made()->listTitle(), QStringLiteral("Standup"));
}

TEST_F(MeetingStickiesTest, onlyHttpsLinksAreOpened)
{
    struct Case {
        std::optional<QString> stored;
        bool opens;
    };
    const Case cases[] = {
        {QStringLiteral("https://zoom.us/j/1"), true},
        {QStringLiteral("http://zoom.us/j/1"), false}, // a known service, stored, but not secure
        {QStringLiteral("zoommtg://zoom.us/join?confno=1"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("not a link"), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        // Built on its own and not added to the model: opening a link needs just the stored
        // address.
        Sticky sticky(StickyKind::list, PaperColor::sky);
        sticky.setMeetURL(c.stored);
        // The fakes collect across the rounds of the loop, so both lists are emptied before each
        // call.
        opener.opened.clear();
        harness.toasts.shown.clear();
        model.planOps().openMeetingLink(sticky);
        // The stored text is read only in the branch that expects an opening, so the row without a
        // link does not dereference an empty optional.
        EXPECT_EQ(opener.opened, c.opens ? QList<QUrl>{QUrl(*c.stored)} : QList<QUrl>{});
        EXPECT_EQ(toasts(), c.opens ? QStringList{} : QStringList{QStringLiteral("No meeting link on this sticky")});
    }
}

} // namespace
