#include "QtTestApp.h"
#include "UnixSignals.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process whose event loop is held up by long work still ends on SIGTERM, by that signal,
// once its grace has passed; it used to run on until killed.
TEST(UnixSignals, aTerminationEndsAProcessWhoseLoopIsBusy)
{
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UnixSignals handler(nullptr, 1);
        [[maybe_unused]] auto written = ::write(ready[1], "r", 1);
        for (;;) // the loop is never returned to
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not start";
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    const QDeadlineTimer deadline(30000);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        ::usleep(20 * 1000);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the process was still running 30 s after SIGTERM";
    }
    ASSERT_EQ(ended, child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
