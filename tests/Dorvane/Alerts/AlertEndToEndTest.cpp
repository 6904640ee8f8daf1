// The real program on a private X server and session bus: a sticky made by a "dorvane://new" link
// "in 1 minute" rings within a second of its due time, in a copy started after the copy that made
// it has quit. The ring is read from the app's own log line, stamped by the app's clock.
// The test runs itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they are missing.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const kInside = "DORVANE_ALERT_END_TO_END_INSIDE";

// The due time and the id of the one sticky whose text starts with `text`.
std::optional<std::pair<QDateTime, QUuid>> storedReminder(const QString& folder, const QString& text)
{
    std::unique_ptr<Store> store = makeContainer(false, folder);
    for (Sticky* sticky : store->mainContext().fetch<Sticky>()) {
        if (sticky->plainText().startsWith(text) && sticky->due())
            return std::pair{*sticky->due(), sticky->uuid()};
    }
    return std::nullopt;
}

void runScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = home.environment;
    // Every log line carries the app's own time, in UTC.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time yyyy-MM-dd'T'HH:mm:ss.zzz} %{message}"));

    RealDesk::App first;
    ASSERT_TRUE(first.start(QStringLiteral(DORVANE_EXECUTABLE), environment,
                            {QStringLiteral("dorvane://new?text=Renew%20passport%20in%201%20minute")}));
    ASSERT_TRUE(first.waitFor(QStringLiteral("url: new"), 30000)) << first.log.toStdString();
    ASSERT_TRUE(first.quit());

    const auto reminder = storedReminder(home.store(), QStringLiteral("Renew passport"));
    ASSERT_TRUE(reminder) << first.log.toStdString();
    const auto [due, id] = *reminder;
    const qint64 ahead = QDateTime::currentDateTimeUtc().msecsTo(due);
    ASSERT_GT(ahead, 5000) << "the first copy took too long to quit";

    RealDesk::App second;
    ASSERT_TRUE(second.start(QStringLiteral(DORVANE_EXECUTABLE), environment));
    const QString ring = QStringLiteral("alert due(") + id.toString(QUuid::WithoutBraces).toUpper() + u')';
    ASSERT_TRUE(second.waitFor(ring, int(ahead) + 30000)) << second.log.toStdString();

    const QRegularExpression line(QStringLiteral("^(\\S+) ") + QRegularExpression::escape(ring) + u'$',
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(second.log);
    ASSERT_TRUE(match.hasMatch()) << second.log.toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    const QDateTime rang(stamp.date(), stamp.time(), Qt::UTC);
    EXPECT_GE(rang, due) << rang.toString(Qt::ISODateWithMs).toStdString() << " due "
                         << due.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LT(due.msecsTo(rang), 1000) << rang.toString(Qt::ISODateWithMs).toStdString() << " due "
                                       << due.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(second.log.count(ring), 1);

    EXPECT_TRUE(second.quit());
}

TEST(AlertEndToEnd, aLinkReminderRingsOnTimeInACopyStartedAfterTheFirstQuit)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("AlertEndToEnd.*"), 170000);
}

} // namespace
