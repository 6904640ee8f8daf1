/*
 * Times looking up a day's events in a folder of generated calendar files, once with a new store
 * for each pass and once with a single store kept across days. Both cases build the same
 * CalendarFolder before timing starts and ask for days in London time, with a consent stub that
 * says yes.
 */
#include "IcsCalendarStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QTimeZone london{QByteArrayLiteral("Europe/London")};

// Five files of 1,000 events each over five years, one of them a weekly meeting for all five.
struct CalendarFolder {
    // Deletes the folder when destroyed, so a CalendarFolder must outlive the stores reading from
    // it.
    QTemporaryDir root;
    CalendarFolder()
    {
        const QDateTime first(QDate(2022, 1, 3), QTime(9, 0), QTimeZone::utc());
        int made = 0;
        for (int file = 0; file < 5; ++file) {
            QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nCOLOR:teal\r\n";
            // The counter made runs on across the files, which keeps every UID unique.
            for (int i = 0; i < 1000; ++i, ++made) {
                // The step is 157,680,000 / 5000 = 31,536 seconds, or 8 h 45 min 36 s, so 1,000
                // events fill exactly 365 days and each file covers its own year.
                const QDateTime start = first.addSecs(qint64(made) * (5 * 365 * 86400LL / 5000));
                text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(made) + "\r\nDTSTART:"
                    + start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1() + "\r\nDURATION:PT45M\r\n";
                // Only the very first event repeats. It starts on a Monday, as 3 June 2024 is, so
                // the day looked up below includes an occurrence of it.
                if (made == 0)
                    text += "RRULE:FREQ=WEEKLY;UNTIL=20270101T000000Z\r\n";
                text += "SUMMARY:Meeting " + QByteArray::number(made)
                    + "\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.org\r\nEND:VEVENT\r\n";
            }
            text += "END:VCALENDAR\r\n";
            QFile out(root.filePath(QStringLiteral("cal%1.ics").arg(file)));
            if (out.open(QIODevice::WriteOnly))
                out.write(text);
        }
    }
};

IcsCalendarStore::Consent granted()
{
    return {[] { return std::optional<bool>(true); }, [](bool) {}, {}};
}

} // namespace

// The first look at a day after the calendars changed: every file read and parsed, then the day's events.
static void BM_ReadFolderForOneDay(benchmark::State& state)
{
    CalendarFolder folder;
    const QDateTime day = QDate(2024, 6, 3).startOfDay(london);
    for (auto _ : state) {
        IcsCalendarStore store(granted(), folder.root.path());
        const QList<CalendarStore::Event> events = store.events(day, day.addDays(1), london);
        // Events start less than nine hours apart, so an empty day means the files were not read
        // and the timing would be meaningless.
        if (events.isEmpty())
            state.SkipWithError("no events");
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(BM_ReadFolderForOneDay)->Unit(benchmark::kMillisecond);

// Another day with the files unchanged: they are not read again.
static void BM_AnotherDayFromParsedFiles(benchmark::State& state)
{
    CalendarFolder folder;
    IcsCalendarStore store(granted(), folder.root.path());
    QDateTime day = QDate(2024, 6, 3).startOfDay(london);
    // This untimed lookup makes the store parse the files, keeping that cost out of the loop.
    store.events(day, day.addDays(1), london);
    for (auto _ : state) {
        day = day.addDays(1);
        benchmark::DoNotOptimize(store.events(day, day.addDays(1), london));
    }
}
BENCHMARK(BM_AnotherDayFromParsedFiles)->Unit(benchmark::kMillisecond);
