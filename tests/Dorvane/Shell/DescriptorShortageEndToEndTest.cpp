// The real program on a private X server with openbox: for a few seconds it may open no
// descriptor (taken away from outside, as a flood of clients or another program of the user
// would), then gets them back. Meanwhile a link that arrives is not accepted, said once; once the
// descriptors are back it is taken and the app answers again. The test runs itself again on a
// private X server inside dbus-run-session; it skips where they are missing.
#include "QtTestApp.h"
#include "RealDesk.h"

#include "SingleInstance.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <set>

#include <sys/resource.h>

namespace {

const char* const kShortageInside = "DORVANE_DESCRIPTOR_SHORTAGE_INSIDE";

// The lowest descriptor number the process has free: a limit there leaves it none to open.
rlim_t lowestFree(qint64 pid)
{
    std::set<rlim_t> open;
    const QStringList names = QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        open.insert(rlim_t(name.toULongLong()));
    rlim_t free = 0;
    while (open.count(free))
        ++free;
    return free;
}

SingleInstance::Forwarded forwardWhileServing(const QString& socket, const QByteArray& message, int timeoutMs)
{
    auto pending = std::async(std::launch::async, [&] { return SingleInstance::forward(socket, {message}, timeoutMs); });
    while (pending.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pending.get();
}

void runShortageScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    const QString socket = home.runtime() + QStringLiteral("/dorvane");
    const qint64 pid = app.process.processId();

    // A new sticky: its window draws now, and its drawing buffer goes idle a couple of seconds later,
    // within the shortage below.
    ASSERT_EQ(forwardWhileServing(socket, "url\ndorvane://new?text=before%20the%20shortage", 20000),
              SingleInstance::Forwarded::delivered)
        << app.text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RealDesk::windows({QStringLiteral("Sticky: before the shortage")}).isEmpty(); },
                                30000))
        << app.text();

    rlimit previous{};
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &previous), 0);
    rlimit none = previous;
    none.rlim_cur = lowestFree(pid);
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &none, nullptr), 0);
    // A link sent during the shortage waits for it to end.
    auto during = std::async(std::launch::async, [&] {
        return SingleInstance::forward(socket, {"url\ndorvane://new?text=after%20the%20shortage"}, 60000);
    });
    const bool refused = QTest::qWaitFor([&] { return app.read().contains(QStringLiteral("single instance:")); }, 20000);
    // The shortage lasts past the new window's idle time (two seconds after it drew), and ends
    // before the work the new sticky schedules five seconds on (the search index's rebuild): a
    // thread started with no descriptor free ends the process, as GLib cannot make its wakeup pipe.
    QTest::qWait(3000);
    ASSERT_EQ(::prlimit(pid_t(pid), RLIMIT_NOFILE, &previous, nullptr), 0) << std::strerror(errno) << "\n" << app.text();
    EXPECT_TRUE(refused) << "no accept failed during the shortage\n" << app.text();

    while (during.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(during.get(), SingleInstance::Forwarded::delivered) << app.text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !RealDesk::windows({QStringLiteral("Sticky: after the shortage")}).isEmpty(); },
                                30000))
        << app.text();
    EXPECT_EQ(forwardWhileServing(socket, "reopen", 20000), SingleInstance::Forwarded::delivered) << app.text();
    EXPECT_EQ(app.read().count(QStringLiteral("single instance:")), 1) << app.text();
    EXPECT_TRUE(app.quit());
    openbox.stop();
}

// Off unless DORVANE_SHORTAGE_TEST is set, until a thread started during a shortage no longer ends
// the app (GLib's wakeup pipe): the launch's and the new sticky's later work may start one inside
// the shortage, so a run can fail by timing.
TEST(DescriptorShortageEndToEnd, theAppAnswersAgainOnceDescriptorsAreBack)
{
    if (!qEnvironmentVariableIsSet("DORVANE_SHORTAGE_TEST"))
        GTEST_SKIP() << "set DORVANE_SHORTAGE_TEST to run it";
    RealDesk::endToEnd(kShortageInside, runShortageScenario, QStringLiteral("DescriptorShortageEndToEnd.*"), 200000,
                       RealDesk::Outer{{QStringLiteral("openbox"), QStringLiteral("wmctrl")}});
}

} // namespace
