// Real windows for tests: a private X server (Xvfb, never the user's desktop) with openbox and,
// for end-to-end runs, a private session bus; the program under test in a temporary home; its
// windows read and driven from outside with wmctrl, xwininfo, xprop and xdotool. Every wait has a
// bound and waits on a condition.
#pragma once

#include "PrivateDisplay.h"
#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qwindowdefs.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace RealDesk {

// What a tool prints; empty when it fails or outlasts the bound.
inline QString output(const QString& program, const QStringList& arguments, int bound = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(bound) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

inline bool run(const QString& program, const QStringList& arguments, int bound = 10000)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(bound) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The tools of `tools` not on the path, joined for a skip message; empty when all are there.
inline QString missingTools(const QStringList& tools)
{
    QStringList missing;
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.isEmpty() ? QString() : missing.join(QStringLiteral(", ")) + QStringLiteral(" needed");
}

inline void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// The real pointer to a point in Qt's global coordinates (the server's pixels on a scaled
// screen), then `then` ("click", "3").
inline void pointAt(const QPoint& at, const QStringList& then = {})
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    xdotool(QStringList{QStringLiteral("mousemove"), QString::number(qRound(at.x() * ratio)), QString::number(qRound(at.y() * ratio))}
        + then);
}

// Keys as xdotool names them, sent to whichever window has the keyboard.
inline void key(const QString& keys)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// A window id as the tools print it ("0x1c00003" or decimal) as a number.
inline qulonglong windowNumber(const QString& window)
{
    return window.trimmed().toULongLong(nullptr, 0);
}

inline qulonglong activeWindow()
{
    return windowNumber(output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}));
}

// The window manager may still be settling, or a loaded machine may move the focus: ask it to
// activate `window` until it names it active.
inline bool activate(const QString& window, int bound = 20000)
{
    return QTest::qWaitFor(
        [&] {
            xdotool({QStringLiteral("windowactivate"), window});
            return activeWindow() == windowNumber(window);
        },
        bound);
}

// The windows the window manager lists, by id, whose title starts with one of `prefixes`.
inline QHash<QString, QString> windows(const QStringList& prefixes)
{
    QHash<QString, QString> found;
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+\S+\s?(.*)$)"));
    for (const QString& text : output(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        const QString title = match.captured(2);
        if (std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString& prefix) { return title.startsWith(prefix); }))
            found.insert(match.captured(1), title);
    }
    return found;
}

// The frame the window manager lists for the window whose title starts with `title` (the desktop may
// add the app's name); empty when none is.
inline QRect listedFrame(const QString& title)
{
    static const QRegularExpression line(QStringLiteral(R"(^0x[0-9a-f]+\s+-?\d+\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+\S+\s(.*)$)"));
    for (const QString& text : output(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G")})
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && match.captured(5).startsWith(title))
            return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                         match.captured(4).toInt());
    }
    return {};
}

// The first window whose title matches `pattern`, as a number; 0 when there is none.
inline qulonglong windowNamed(const QString& pattern)
{
    const QStringList ids = output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), pattern})
                                .split(u'\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? 0 : windowNumber(ids.first());
}

// The window manager's clients, bottom to top.
inline QList<WId> stackingOrder()
{
    QList<WId> order;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto it = id.globalMatch(output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
         it.hasNext();)
        order << WId(it.next().captured(0).toULongLong(nullptr, 16));
    return order;
}

// A window id as the tools take it.
inline QString hex(WId window)
{
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

// Both listed, `upper` above `lower`.
inline bool stackedAbove(WId upper, WId lower)
{
    const QList<WId> order = stackingOrder();
    return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}

inline bool viewable(const QString& window)
{
    return output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QStringLiteral("Map State: IsViewable"));
}

// Mapped, viewable and not minimised.
inline bool onScreen(const QString& window)
{
    return viewable(window)
        && !output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
                .contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

// What the window shows on the screen: its shape's extents at its place; with the window
// manager's frame for a decorated window.
inline QRect shownRect(const QString& window)
{
    const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-shape"), QStringLiteral("-id"), window});
    static const QRegularExpression corner(QStringLiteral(R"(Absolute upper-left X:\s+(-?\d+)[\s\S]*Absolute upper-left Y:\s+(-?\d+))"));
    static const QRegularExpression size(QStringLiteral(R"(Width:\s+(\d+)[\s\S]*Height:\s+(\d+))"));
    static const QRegularExpression shape(QStringLiteral(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch at = corner.match(info);
    const QRegularExpressionMatch whole = size.match(info);
    if (!at.hasMatch() || !whole.hasMatch())
        return {};
    const QPoint origin(at.captured(1).toInt(), at.captured(2).toInt());
    QRect rect(origin, QSize(whole.captured(1).toInt(), whole.captured(2).toInt()));
    if (const QRegularExpressionMatch cut = shape.match(info); cut.hasMatch())
        rect = QRect(origin + QPoint(cut.captured(3).toInt(), cut.captured(4).toInt()),
                     QSize(cut.captured(1).toInt(), cut.captured(2).toInt()));
    static const QRegularExpression extents(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))"));
    const QRegularExpressionMatch frame = extents.match(
        output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (frame.hasMatch())
        rect.adjust(-frame.captured(1).toInt(), -frame.captured(3).toInt(), frame.captured(2).toInt(), frame.captured(4).toInt());
    return rect;
}

// The X server's screen, as its root window has it.
inline QRect rootRect()
{
    static const QRegularExpression size(QStringLiteral(R"(Width:\s+(\d+)[\s\S]*Height:\s+(\d+))"));
    const QRegularExpressionMatch match = size.match(output(QStringLiteral("xwininfo"), {QStringLiteral("-root")}));
    return match.hasMatch() ? QRect(0, 0, match.captured(1).toInt(), match.captured(2).toInt()) : QRect();
}

// Starts a compositor that shows clear margins and draws no shadows of its own (picom without a
// configuration): under xcompmgr, which may shadow every window whole, the app cuts its windows as
// where no compositor runs. False when picom is missing or did not start.
inline bool startClearCompositor(QProcess& process)
{
    const QString picom = QStandardPaths::findExecutable(QStringLiteral("picom"));
    if (picom.isEmpty())
        return false;
    process.start(picom, {QStringLiteral("--config"), QStringLiteral("/dev/null"), QStringLiteral("--backend"),
                          QStringLiteral("xrender")});
    return process.waitForStarted(5000);
}

// A bare X server of the test's own, for a program that needs a display but no window manager;
// gone with the object (or with the test, if it dies).
class Display {
public:
    // The display's name (":7") once the server is up; empty when it did not start within the bound.
    QString start(int bound = PrivateDisplay::startBound)
    {
        name = m_server.start(QStringLiteral("800x600x24"), bound);
        return name;
    }

    QString name;

private:
    PrivateDisplay::Server m_server;
};

// openbox on the current display, up once it answers as an EWMH window manager; gone with the object.
class WindowManager {
public:
    ~WindowManager() { stop(); }
    // Up within the bound. An openbox that ends, or is not up in a third of the bound, is started
    // again: on a loaded machine one can stall while starting up.
    bool start(int bound = PrivateDisplay::startBound)
    {
        QElapsedTimer clock;
        clock.start();
        for (int attempt = 1; clock.elapsed() < bound; ++attempt) {
            const int left = int(bound - clock.elapsed());
            const int slice = attempt < 3 ? std::min(left, bound / 3) : left;
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QElapsedTimer tried;
            tried.start();
            const bool up = m_process.waitForStarted(10000)
                && QTest::qWaitFor([&] {
                       return m_process.state() != QProcess::Running
                           || !output(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).isEmpty();
                   }, slice)
                && m_process.state() == QProcess::Running
                && takesWindows(std::max(1000, int(slice - tried.elapsed())));
            log += QString::fromLocal8Bit(m_process.readAll());
            if (up)
                return true;
            log += QStringLiteral("openbox not up after %1 ms (attempt %2)\n").arg(tried.elapsed()).arg(attempt);
            stop();
        }
        return false;
    }
    // What openbox printed, and each attempt that did not come up.
    QString log;
    // openbox answers as a window manager a while before it takes windows in: a window mapped in
    // between can stay unmapped and unmanaged for good. Up means a window of our own got listed
    // (mapped again now and then, in case its first map went the same way).
    static bool takesWindows(int bound)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char name[] = "_NET_CLIENT_LIST";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        const auto listed = [&] {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            if (!reply)
                return false;
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
            const bool found = std::find(windows, windows + count, probe) != windows + count;
            std::free(reply);
            return found;
        };
        QElapsedTimer sinceMap;
        bool found = false;
        for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < bound;) {
            if (!waited.isValid())
                waited.start();
            if (!sinceMap.isValid() || sinceMap.elapsed() > 2000) {
                xcb_unmap_window(connection, probe);
                xcb_map_window(connection, probe);
                xcb_flush(connection);
                sinceMap.start();
            }
            if ((found = listed()))
                break;
            QTest::qWait(20);
        }
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
        xcb_disconnect(connection);
        return found;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// A temporary home for the program: its own data, settings and private runtime folder, and an
// environment that points it there and at the real X server rather than the tests' offscreen one.
class Home {
public:
    Home()
    {
        for (const QString& folder : {data(), config(), runtime()})
            QDir().mkpath(folder);
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("HOME"), m_dir.path());
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    QString runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }
    // Where the program keeps its store.
    QString store() const { return data() + QStringLiteral("/dorvane"); }

    QProcessEnvironment environment;

private:
    QTemporaryDir m_dir;
};

// The program under test, its output gathered into one log.
class App {
public:
    bool start(const QString& program, const QProcessEnvironment& environment, const QStringList& arguments = {})
    {
        log.clear();
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForStarted(10000);
    }
    const QString& read()
    {
        log += QString::fromUtf8(process.readAll());
        return log;
    }
    std::string text() { return read().toStdString(); }
    bool waitFor(const QString& line, int bound) { return QTest::qWaitFor([&] { return read().contains(line); }, bound); }
    // Up once it logs its launch time.
    bool waitForLaunch(int bound = 60000) { return waitFor(QStringLiteral("launched in"), bound); }
    // SIGTERM, and a clean exit within the bound.
    ::testing::AssertionResult quit(int bound = 60000)
    {
        process.terminate();
        if (!process.waitForFinished(bound))
            return ::testing::AssertionFailure() << "still running\n" << text();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return ::testing::AssertionFailure() << "exit " << process.exitCode() << "\n" << text();
        return ::testing::AssertionSuccess();
    }

    QProcess process;
    QString log;
};

// How the outer run of an end-to-end test goes: the tools it skips without (besides Xvfb and
// dbus-run-session), whether the inner run may skip its test, whether its output is printed.
struct Outer {
    QStringList tools;
    bool maySkip = false;
    bool echo = false;
    QString screen = QStringLiteral("1280x800x24"); // the private display's size and depth
};

// The outer run: this program again on a private display and bus with `marker` set, limited to
// `filter`; it holds when the inner run passed its one test (or skipped it, where it may).
inline ::testing::AssertionResult runInside(const char* marker, const QString& filter, int bound, const Outer& how)
{
    PrivateDisplay::Server server;
    if (server.start(how.screen).isEmpty())
        return ::testing::AssertionFailure() << "Xvfb did not start";
    QProcess outer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), server.name);
    environment.remove(QStringLiteral("XAUTHORITY"));
    outer.setProcessEnvironment(environment);
    outer.setProcessChannelMode(QProcess::MergedChannels);
    PrivateSessionBus::dieWithTest(outer);
    outer.start(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")),
        {QStringLiteral("--"), QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
    if (!outer.waitForStarted(10000))
        return ::testing::AssertionFailure() << "dbus-run-session did not start";
    const bool finished = outer.waitForFinished(bound);
    const std::string text = outer.readAll().toStdString();
    if (how.echo)
        std::printf("%s", text.c_str());
    if (!finished)
        return ::testing::AssertionFailure() << "still running\n" << text;
    const bool passed = text.find("[  PASSED  ] 1 test") != std::string::npos;
    const bool skipped = how.maySkip && text.find("[  SKIPPED ] 1 test") != std::string::npos;
    if (outer.exitCode() != 0 || !(passed || skipped))
        return ::testing::AssertionFailure() << "exit " << outer.exitCode() << "\n" << text;
    return ::testing::AssertionSuccess();
}

// The body of an end-to-end test: inside the private display and bus it runs `scenario`; outside
// it runs itself again there, and skips where the tools are missing.
inline void endToEnd(const char* marker, void (*scenario)(), const QString& filter, int bound, const Outer& how = {})
{
    if (qEnvironmentVariableIsSet(marker)) {
        scenario();
        return;
    }
    if (const QString missing = missingTools(QStringList{QStringLiteral("Xvfb"), QStringLiteral("dbus-run-session")} + how.tools);
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    EXPECT_TRUE(runInside(marker, filter, bound, how));
}

// A picture of the whole screen at `path`, taken by this program run again as a client of the
// display with `filter`, which names a test calling saveScreen(marker).
inline bool grabScreen(const char* marker, const QString& filter, const QString& path)
{
    QProcess grabber;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(marker), QDir::current().filePath(path));
    grabber.setProcessEnvironment(environment);
    grabber.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    return grabber.waitForFinished(20000);
}

// The grabbing half: saves the screen where `marker` says; skips outside a grab.
inline void saveScreen(const char* marker)
{
    if (!qEnvironmentVariableIsSet(marker))
        GTEST_SKIP() << "only inside an end-to-end scenario";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QString path = qEnvironmentVariable(marker);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(screen->grabWindow(0).save(path));
}

// For programs with their own main whose tests make real windows themselves: why they skip
// (empty while they can run).
inline QString& skipReason()
{
    static QString reason;
    return reason;
}

// openbox for the whole program, when `tools` are there.
class WindowManagerEnvironment : public ::testing::Environment {
public:
    WindowManagerEnvironment(QStringList tools, QString what) : m_tools(std::move(tools)), m_what(std::move(what)) {}
    void SetUp() override
    {
        if (!skipReason().isEmpty())
            return;
        if (const QString missing = missingTools(m_tools); !missing.isEmpty())
            skipReason() = missing + QStringLiteral(" for ") + m_what;
        else if (!m_manager.start())
            skipReason() = QStringLiteral("openbox did not start: ") + m_manager.log;
    }
    void TearDown() override { m_manager.stop(); }

private:
    QStringList m_tools;
    QString m_what;
    WindowManager m_manager;
};

// The main of such a program: its tests on a private X server of their own (never the user's
// desktop, whatever DISPLAY says) with `marker` set, and openbox up.
inline int runTestsUnderXvfb(int argc, char** argv, const char* marker, const QStringList& tools, const QString& what)
{
    // Up for the whole run, gone when the program ends.
    static PrivateDisplay::Server server;
    if (!qEnvironmentVariableIsSet(marker)) {
        if (!server.start().isEmpty()) {
            setenv("DISPLAY", server.name.toLocal8Bit().constData(), 1);
            unsetenv("XAUTHORITY");
            setenv(marker, "1", 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        } else {
            skipReason() = QStringLiteral("Xvfb is needed for ") + what;
            // The widget environment still needs a platform.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new WindowManagerEnvironment(tools, what));
    return RUN_ALL_TESTS();
}

} // namespace RealDesk
