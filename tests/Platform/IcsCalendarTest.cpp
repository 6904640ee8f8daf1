#include "QtPrint.h"
#include "QtTestApp.h"

#include "IcsCalendar.h"
#include "IcsCalendarStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QTimeZone london{QByteArrayLiteral("Europe/London")};

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(DORVANE_FIXTURES "/calendars/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

QDateTime londonDay(int month, int day)
{
    return QDate(2026, month, day).startOfDay(london);
}

// Every event of the file on one London day, as "start-end title" in UTC, with flags.
QStringList dayOf(const char* file, int month, int day, const QStringList& own = {QStringLiteral("me@example.org")})
{
    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(fixture(file), QString::fromLatin1(file));
    if (!calendar)
        return {QStringLiteral("no calendar")};
    QStringList lines;
    for (const CalendarStore::Event& event : calendar->events(londonDay(month, day), londonDay(month, day + 1), london, own)) {
        QString line = event.start.toUTC().toString(QStringLiteral("dd HH:mm")) + QLatin1Char('-')
            + event.end.toUTC().toString(QStringLiteral("dd HH:mm")) + QLatin1Char(' ')
            + event.title.value_or(QStringLiteral("<none>"));
        if (event.allDay)
            line += QLatin1String(" [all day]");
        if (event.cancelled)
            line += QLatin1String(" [cancelled]");
        if (event.declinedByUser)
            line += QLatin1String(" [declined]");
        lines << line;
    }
    return lines;
}

TEST(IcsCalendar, readsTheEventsOfOneDayWithTheirFlags)
{
    EXPECT_EQ(dayOf("day.ics", 3, 11), (QStringList{
                                           QStringLiteral("11 09:00-11 09:15 Standup"),
                                           QStringLiteral("11 11:00-11 11:30 Design review"),
                                           QStringLiteral("11 12:30-11 13:30 Lunch"),
                                           QStringLiteral("11 00:00-12 00:00 Offsite [all day]"),
                                           QStringLiteral("11 14:00-11 15:00 Cancelled sync [cancelled]"),
                                           QStringLiteral("11 15:00-11 15:30 Declined chat [declined]"),
                                           QStringLiteral("11 16:00-11 16:30 Maybe drinks"),
                                           QStringLiteral("11 17:00-11 17:15 <none>"),
                                           QStringLiteral("11 17:00-11 17:30 "),
                                           QStringLiteral("10 23:30-11 00:30 Late call"),
                                       }));
    // Without the user's address nobody's answer is theirs.
    EXPECT_FALSE(dayOf("day.ics", 3, 11, {}).join(QLatin1Char('\n')).contains(QLatin1String("[declined]")));

    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(fixture("day.ics"), QStringLiteral("day.ics"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->color(), QColor(Qt::red));
    const QList<CalendarStore::Event> events = calendar->events(londonDay(3, 11), londonDay(3, 12), london, {});
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().identifier, QStringLiteral("day.ics/standup"));
    EXPECT_EQ(events.first().calendarColor, QColor(Qt::red));
    // The markup in a location or title stays text: nothing is interpreted here.
    EXPECT_EQ(dayOf("day.ics", 3, 12), QStringList{QStringLiteral("12 09:00-12 10:00 Tomorrow's planning")});

    // The link, place and notes, for meeting stickies; absent where the event has none.
    EXPECT_EQ(events.first().location, std::nullopt);
    EXPECT_EQ(events.first().notes, std::nullopt);
    const auto review = std::find_if(events.begin(), events.end(),
        [](const CalendarStore::Event& event) { return event.title == QStringLiteral("Design review"); });
    ASSERT_NE(review, events.end());
    EXPECT_EQ(review->location, QStringLiteral("Room <b>4</b>"));
    const QList<CalendarStore::Event> next = calendar->events(londonDay(3, 12), londonDay(3, 13), london, {});
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.first().url, QStringLiteral("https://zoom.us/j/123"));
    EXPECT_EQ(next.first().notes, QStringLiteral("Join https://zoom.us/j/123\nBudget, roadmap"));
}

TEST(IcsCalendar, floatingTimesAndDatesAreReadInTheUsersZone)
{
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(fixture("day.ics"), QStringLiteral("day.ics"));
    ASSERT_TRUE(calendar);
    const QDateTime day = QDate(2026, 3, 11).startOfDay(tokyo);
    QHash<QString, CalendarStore::Event> byTitle;
    for (const CalendarStore::Event& event : calendar->events(day, day.addDays(1), tokyo, {}))
        byTitle.insert(event.title.value_or(QString()), event);
    EXPECT_EQ(byTitle.value(QStringLiteral("Lunch")).start, QDateTime(QDate(2026, 3, 11), QTime(12, 30), tokyo));
    EXPECT_EQ(byTitle.value(QStringLiteral("Offsite")).start, day);
    EXPECT_EQ(byTitle.value(QStringLiteral("Offsite")).end, day.addDays(1));
    // A zone the file names keeps its own meaning.
    EXPECT_EQ(byTitle.value(QStringLiteral("Design review")).start, utc(3, 11, 11));
}

TEST(IcsCalendar, repeatingEventsAreExpandedInsideTheSpanOnly)
{
    const struct {
        int month, day;
        QStringList expected;
    } table[] = {
        // Every Wednesday at 15:00 London since 2020.
        {3, 11, {QStringLiteral("11 15:00-11 15:30 1:1"), QStringLiteral("11 08:00-11 08:15 Three mornings")}},
        // Excluded that week.
        {3, 4, {}},
        // Moved to 17:00 that week: the override replaces the occurrence.
        {3, 18, {QStringLiteral("18 17:00-18 17:30 1:1 (moved)")}},
        // After the clocks go forward the wall-clock time stays 15:00.
        {4, 1, {QStringLiteral("01 14:00-01 14:30 1:1")}},
        // The count of three ends on the 11th; Thursdays have nothing.
        {3, 12, {}},
        {3, 9, {QStringLiteral("09 08:00-09 08:15 Three mornings")}},
    };
    for (const auto& row : table)
        EXPECT_EQ(dayOf("weekly.ics", row.month, row.day), row.expected) << row.month << "/" << row.day;

    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(fixture("weekly.ics"), QStringLiteral("weekly.ics"));
    ASSERT_TRUE(calendar);
    const QList<CalendarStore::Event> month = calendar->events(londonDay(3, 1), londonDay(4, 1), london, {});
    QList<QDateTime> starts;
    for (const CalendarStore::Event& event : month) {
        if (event.identifier == QLatin1String("weekly.ics/weekly-1on1"))
            starts << event.start;
    }
    EXPECT_EQ(starts, (QList<QDateTime>{utc(3, 11, 15), utc(3, 25, 15), utc(3, 18, 17)}));
}

TEST(IcsCalendar, aZoneDefinedInTheFileIsUsed)
{
    // 09:00 in New York on 11 March 2026 is daylight time there.
    EXPECT_EQ(dayOf("outlook.ics", 3, 11), QStringList{QStringLiteral("11 13:00-11 14:00 New York sync")});
}

TEST(IcsCalendar, aZoneRuleOfManyChangesAYearIsLeftOut)
{
    // libical walks a zone's rules from their start, 1601 here, to the year asked for. A change of
    // offset every minute (found by fuzzing) or every minute of one day a year took minutes; such a
    // rule is no zone's, so the zone keeps the rest of its definition. Yearly rules are kept.
    const struct {
        const char* file;
        int month, day;
        const char* events;
    } cases[] = {
        // The daylight part's last start, 9 March 2026, still counts once.
        {"zone-rule-every-minute.ics", 3, 11, "11 13:00-11 14:00 New York sync"},
        // Without its rule the daylight part starts in 1601 only: standard time.
        {"zone-rule-every-minute-of-a-day.ics", 3, 11, "11 14:00-11 15:00 New York sync"},
        // Changes on the same date every year: summer time in July.
        {"zone-rule-on-a-fixed-date.ics", 7, 1, "01 08:00-01 09:00 Summer sync"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dayOf(c.file, c.month, c.day), QStringList{QString::fromLatin1(c.events)}) << c.file;
}

TEST(IcsCalendar, textWithoutACalendarIsRefused)
{
    for (const QByteArray& text : {fixture("malformed.ics"), QByteArray(), QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n"),
                                   QByteArray("BEGIN:VEVENT\r\nDTSTART:20260311T090000Z\r\nEND:VEVENT\r\n")})
        EXPECT_FALSE(IcsCalendar::parse(text, QStringLiteral("x.ics"))) << text.constData();
}

TEST(IcsCalendar, longRulesAreWalkedWithinTheirBounds)
{
    // Found by fuzzing: rules repeating every minute from 1990, a hundred million times, once took
    // seconds per look. Now each rule and each file walks a bounded number of steps.
    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(fixture("many-steps.ics"), QStringLiteral("many-steps.ics"));
    ASSERT_TRUE(calendar);
    const QDateTime from = londonDay(3, 11);
    const QList<CalendarStore::Event> year = calendar->events(from, from.addYears(1), london, {});
    QHash<QString, int> perEvent;
    for (const CalendarStore::Event& event : year)
        ++perEvent[event.identifier];
    for (auto it = perEvent.cbegin(); it != perEvent.cend(); ++it)
        EXPECT_LE(it.value(), IcsCalendar::maxRecurrenceSteps + 1) << it.key().toStdString();
    EXPECT_LE(year.size(), IcsCalendar::maxFileRecurrenceSteps + calendar->eventCount());
    EXPECT_LE(calendar->events(from, from.addDays(1), london, {}).size(), year.size());
}

TEST(IcsCalendar, finishedSeriesBeforeTheSpanCostNoSteps)
{
    // Sixty old daily series, each longer than a file could walk sixty times over, then a weekly
    // standup: the old series ended long ago and must not use up the standup's steps.
    const struct {
        const char* name;
        const char* end;
    } table[] = {{"counted", "COUNT=1000"}, {"until", "UNTIL=20121001T000000Z"}};
    for (const auto& c : table) {
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("BEGIN:VEVENT\r\nUID:old-%1\r\nDTSTAMP:20100101T000000Z\r\nDTSTART:20100101T%2Z\r\n"
                                   "DTEND:20100101T%3Z\r\nRRULE:FREQ=DAILY;%4\r\nSUMMARY:Old %1\r\nEND:VEVENT\r\n")
                        .arg(i)
                        .arg(QStringLiteral("%1%2000").arg(8 + i / 12, 2, 10, QLatin1Char('0')).arg(i % 12 * 5, 2, 10, QLatin1Char('0')),
                            QStringLiteral("%1%2300").arg(8 + i / 12, 2, 10, QLatin1Char('0')).arg(i % 12 * 5, 2, 10, QLatin1Char('0')),
                            QLatin1String(c.end))
                        .toUtf8();
        // Still running in the span: walked as before.
        text += "BEGIN:VEVENT\r\nUID:course\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260301T120000Z\r\n"
                "DTEND:20260301T130000Z\r\nRRULE:FREQ=DAILY;COUNT=20\r\nSUMMARY:Course\r\nEND:VEVENT\r\n";
        text += "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T093000Z\r\n"
                "DTEND:20260105T094500Z\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const std::optional<IcsCalendar> calendar = IcsCalendar::parse(text, QStringLiteral("old-series.ics"));
        ASSERT_TRUE(calendar) << c.name;
        QStringList titles;
        for (const CalendarStore::Event& event : calendar->events(londonDay(3, 9), londonDay(3, 10), london, {}))
            titles << event.title.value_or(QString());
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Course"), QStringLiteral("Standup")})) << c.name;
    }
}

TEST(IcsCalendar, anEventAddsABoundedNumberOfOccurrences)
{
    // Found by fuzzing: one event whose start names a zone nobody knows, with a pile of rules
    // repeating every second, hour and day, took seconds per look: each rule walked its own
    // allowance, every step looked the zone up again and thousands of occurrences were kept.
    const std::optional<IcsCalendar> calendar =
        IcsCalendar::parse(fixture("rules-in-an-unknown-zone.ics"), QStringLiteral("unknown-zone.ics"));
    ASSERT_TRUE(calendar);
    const QDateTime from = londonDay(3, 11);
    for (const QDateTime& to : {from.addDays(1), from.addDays(7)}) {
        const QList<CalendarStore::Event> events = calendar->events(from, to, london, {});
        QHash<QString, int> perEvent;
        for (const CalendarStore::Event& event : events) {
            ++perEvent[event.identifier];
            EXPECT_TRUE(event.start < to && (event.end > from || event.start >= from));
        }
        EXPECT_FALSE(perEvent.isEmpty());
        for (auto it = perEvent.cbegin(); it != perEvent.cend(); ++it)
            EXPECT_LE(it.value(), IcsCalendar::maxOccurrences) << it.key().toStdString();
    }
}

// A title of megabytes stalled every look at the day: each content line, a folded one too, is read
// up to its bound, and a character is never cut in half.
TEST(IcsCalendar, longFieldsAreCutAsTheyAreRead)
{
    QByteArray folded = "DESCRIPTION:start";
    for (int i = 0; i < 2000; ++i)
        folded += "\r\n " + QByteArray(70, 'y');
    QByteArray accented;
    for (int i = 0; i < 20000; ++i)
        accented += "\xC3\xA9"; // é
    const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dorvane//Tests//EN\r\nBEGIN:VEVENT\r\n"
                           "UID:long\r\nDTSTART:20260311T090000Z\r\nDTEND:20260311T100000Z\r\nSUMMARY:"
        + QByteArray(3900000, 'x') + "\r\nLOCATION:" + accented + "\r\n" + folded + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(ics, QStringLiteral("long.ics"));
    ASSERT_TRUE(calendar);
    const QList<CalendarStore::Event> events = calendar->events(londonDay(3, 11), londonDay(3, 12), london, {});
    ASSERT_EQ(events.size(), 1);
    const CalendarStore::Event& event = events.first();
    for (const std::optional<QString>& field : {event.title, event.location, event.notes}) {
        ASSERT_TRUE(field);
        EXPECT_LE(field->toUtf8().size(), IcsCalendar::maxContentLine);
        EXPECT_GT(field->size(), IcsCalendar::maxContentLine / 4);
        EXPECT_FALSE(field->contains(QChar::ReplacementCharacter));
    }
    EXPECT_TRUE(event.notes->startsWith(QStringLiteral("startyyy")));
}

TEST(IcsCalendar, aRuleThatWalksForYearsIsLeftOut)
{
    // libical steps such a rule at its frequency until every part matches, and if none ever does,
    // until 2037: from a minute to seconds for one look (found by fuzzing). An hourly or finer rule
    // that chooses days or months, and a daily one that names a day that never comes, are left
    // out; the event keeps its first occurrence. Rules that match as they go still repeat.
    EXPECT_EQ(dayOf("rules-that-walk-for-years.ics", 3, 11),
              (QStringList{QStringLiteral("11 08:00-11 08:01 Every minute in November"),
                           QStringLiteral("11 08:00-11 08:01 Every four hours in March"),
                           QStringLiteral("11 09:00-11 09:01 Hourly on first Sundays"),
                           QStringLiteral("11 00:00-11 00:01 Every six hours"),
                           QStringLiteral("11 06:00-11 06:01 Every six hours"),
                           QStringLiteral("11 12:00-11 12:01 Every six hours"),
                           QStringLiteral("11 18:00-11 18:01 Every six hours"),
                           QStringLiteral("11 12:00-11 12:01 Daily on Wednesdays")}));
}

// Log lines of the data category while the test runs.
class LogLines {
public:
    LogLines()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QLatin1String(context.category) != QLatin1String("default"))
                s_lines << message;
        });
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class IcsCalendarStoreTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("calendars"));
    std::optional<bool> consent = true;
    QList<std::function<void(bool)>> questions;
    IcsCalendarStore store{IcsCalendarStore::Consent{[this] { return consent; }, [this](bool yes) { consent = yes; },
                                                     [this](std::function<void(bool)> answer) { questions << answer; }},
                           folder};

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList titles()
    {
        QStringList found;
        for (const CalendarStore::Event& event : store.events(londonDay(3, 11), londonDay(3, 12), london))
            found << event.title.value_or(QStringLiteral("<none>"));
        return found;
    }
};

TEST_F(IcsCalendarStoreTest, readsNothingWithoutTheUsersConsentAndAsksOnce)
{
    put(QStringLiteral("day.ics"), fixture("day.ics"));
    consent.reset();
    EXPECT_EQ(store.status(), CalendarStore::Status::notDetermined);
    EXPECT_TRUE(titles().isEmpty());

    std::optional<bool> granted;
    store.requestFullAccess([&](bool yes, std::optional<QString> error) {
        EXPECT_FALSE(error);
        granted = yes;
    });
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(granted);
    questions.takeFirst()(false);
    EXPECT_EQ(granted, false);
    EXPECT_EQ(store.status(), CalendarStore::Status::denied);
    EXPECT_TRUE(titles().isEmpty());

    consent = true;
    EXPECT_EQ(store.status(), CalendarStore::Status::fullAccess);
    EXPECT_EQ(titles().size(), 10);

    // A folder that cannot be listed is out of reach whatever the user said.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::WriteOwner));
    if (::access(QFile::encodeName(folder).constData(), R_OK) != 0) {
        EXPECT_EQ(store.status(), CalendarStore::Status::restricted);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    IcsCalendarStore nobodyToAsk(IcsCalendarStore::Consent{[] { return std::nullopt; }, [](bool) {}, {}}, folder);
    std::optional<QString> failure;
    nobodyToAsk.requestFullAccess([&](bool yes, std::optional<QString> error) {
        EXPECT_FALSE(yes);
        failure = error;
    });
    EXPECT_TRUE(failure);
}

TEST_F(IcsCalendarStoreTest, badFilesAreSkippedWithOneLogLineEach)
{
    put(QStringLiteral("day.ics"), fixture("day.ics"));
    put(QStringLiteral("malformed.ics"), fixture("malformed.ics"));
    put(QStringLiteral("notes.txt"), fixture("day.ics"));
    // Larger than the limit: a valid calendar padded with folded white space.
    {
        QFile huge(QDir(folder).filePath(QStringLiteral("huge.ics")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(fixture("day.ics"));
        ASSERT_TRUE(huge.resize(IcsCalendarStore::maxFileSize + 1));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("pipe.ics"))).constData(), 0600), 0);
    const QString outsidePipe = root.filePath(QStringLiteral("outside-pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(outsidePipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(outsidePipe, QDir(folder).filePath(QStringLiteral("to-pipe.ics"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(folder).filePath(QStringLiteral("zero.ics"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone.ics")), QDir(folder).filePath(QStringLiteral("dangling.ics"))));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.ics")));
    // A link to a calendar kept elsewhere (a sync tool's folder) is read like the file itself.
    {
        QFile elsewhere(root.filePath(QStringLiteral("synced.ics")));
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
        elsewhere.write(fixture("outlook.ics"));
    }
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("synced.ics")), QDir(folder).filePath(QStringLiteral("synced.ics"))));

    LogLines log;
    const QStringList read = titles();
    EXPECT_EQ(read.size(), 11);
    EXPECT_TRUE(read.contains(QStringLiteral("New York sync")));
    QStringList skipped = log.lines();
    skipped.sort();
    ASSERT_EQ(skipped.size(), 6) << skipped.join(QLatin1Char('\n')).toStdString();
    for (const char* name : {"dangling.ics", "huge.ics", "malformed.ics", "pipe.ics", "to-pipe.ics", "zero.ics"})
        EXPECT_TRUE(skipped.join(QLatin1Char('\n')).contains(QLatin1String(name))) << name;

    // The same files are not read or logged again.
    EXPECT_EQ(titles(), read);
    EXPECT_EQ(log.lines().size(), 6);
}

TEST_F(IcsCalendarStoreTest, watchingReportsNewAndEditedFiles)
{
    QTemporaryDir fresh;
    const QString missing = fresh.filePath(QStringLiteral("data/calendars"));
    IcsCalendarStore watched(IcsCalendarStore::Consent{[] { return true; }, [](bool) {}, {}}, missing);
    watched.startObserving();
    // The folder is made for the user, private to them.
    ASSERT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(QFileInfo(missing).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QSignalSpy changed(&watched, &CalendarStore::changed);
    const auto count = [&] { return watched.events(londonDay(3, 11), londonDay(3, 12), london).size(); };
    EXPECT_EQ(count(), 0);

    QFile file(QDir(missing).filePath(QStringLiteral("day.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixture("day.ics"));
    file.close();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(count(), 10);

    // Edited in place: the standup moves to tomorrow.
    changed.clear();
    QByteArray edited = fixture("day.ics");
    edited.replace("DTSTART:20260311T090000Z\r\nDTEND:20260311T091500Z", "DTSTART:20260312T090000Z\r\nDTEND:20260312T091500Z");
    edited.replace("DTSTART:20260311T090000Z\nDTEND:20260311T091500Z", "DTSTART:20260312T090000Z\nDTEND:20260312T091500Z");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(edited);
    file.close();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(count(), 9);
}

} // namespace
