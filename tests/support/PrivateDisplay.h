// A private X server for real-window tests, started without an event loop (also before the
// program's application object exists): Xvfb picks a free display number itself and names it on
// a pipe (-displayfd), so two tests started together never share a display. The server dies with
// the test, also when the test crashes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PrivateDisplay {

// How long a server or a window manager may take to come up on a loaded machine.
constexpr int startBound = 90000;

// `program` as a child that dies with this process, its output thrown away; `keepFd` stays open.
inline pid_t spawn(const QString& program, const QStringList& arguments, int keepFd = -1)
{
    // Everything allocated before fork: Qt's threads may hold the allocator's lock.
    QList<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        storage.append(argument.toLocal8Bit());
    QList<char*> argv;
    for (QByteArray& item : storage)
        argv.append(item.data());
    argv.append(nullptr);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            close(fd);
    }
    execv(argv.first(), argv.data());
    _exit(127);
}

// Ends a child started by spawn(): SIGTERM, then SIGKILL if it outlasts the bound.
inline void stop(pid_t& pid, int bound = 10000)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (clock.elapsed() > bound) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        usleep(10000);
    }
    pid = 0;
}

// An Xvfb of its own; gone with the object.
class Server {
public:
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() { stop(); }

    // The display's name (":7") once the server is up; empty when Xvfb is missing or did not
    // name its display within the bound.
    QString start(const QString& screen = QStringLiteral("1280x800x24"), int bound = startBound)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        int fds[2];
        if (xvfb.isEmpty() || pipe(fds) != 0)
            return {};
        m_pid = spawn(xvfb,
            {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"), QStringLiteral("0"), screen,
                QStringLiteral("-nolisten"), QStringLiteral("tcp")},
            fds[1]);
        close(fds[1]);
        QByteArray number;
        pollfd reader{fds[0], POLLIN, 0};
        QElapsedTimer clock;
        clock.start();
        while (!number.endsWith('\n') && clock.elapsed() < bound
            && poll(&reader, 1, int(bound - clock.elapsed())) > 0) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, n);
        }
        close(fds[0]);
        if (!number.endsWith('\n')) {
            stop();
            return {};
        }
        name = u':' + QString::fromLatin1(number.trimmed());
        return name;
    }

    void stop() { PrivateDisplay::stop(m_pid); }

    QString name;

private:
    pid_t m_pid = 0;
};

} // namespace PrivateDisplay
