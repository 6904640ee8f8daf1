/*
 * Starts the widget program and wires its parts together. It claims a name on the session bus
 * first, so a second start can pass on its request and end before it builds a host. The first one
 * builds the window, notice, sleep and zone services, hands them to the host and runs the event
 * loop. Waking and zone changes lead to a reload; links and changes in whether widgets are placed
 * come back from the host through two local functions.
 */
#include "WidgetProgram.h"

#include "AppLink.h"
#include "DBusWidgetNotice.h"
#include "LogindSleepWatcher.h"
#include "SystemZoneSource.h"
#include "WidgetHost.h"
#include "WidgetLog.h"
#include "WidgetShared.h"
#include "WidgetsCompanion.h"
#include "XdgAutostart.h"
#include "XcbWindowSystem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>

// Reached over the bus when a second start was given `--gallery`.
void WidgetProgramBus::ShowGallery()
{
    m_host.showGallery();
}

namespace {

// A widget's link goes straight to the running app; only when it is not running does the
// desktop start it with the link.
void openInApp(const QUrl& url)
{
    // Only the host part goes to the log, which keeps the link's path and query out of it.
    const QString host = url.host();
    // The lambda is the way to the desktop that `AppLink::open` may use. The outcome is only
    // logged: no case tries the link a second time.
    switch (AppLink::open(url, [](const QUrl& link) { return QDesktopServices::openUrl(link); })) {
    case AppLink::Handed::toApp:
        qCInfo(logWidgets, "widgets: link to %s handed to the running app", qUtf8Printable(host));
        break;
    case AppLink::Handed::refused:
        qCWarning(logWidgets, "widgets: the app turned down a link to %s", qUtf8Printable(host));
        break;
    case AppLink::Handed::notTaken:
        qCWarning(logWidgets, "widgets: the running app did not take a link to %s; it was not opened", qUtf8Printable(host));
        break;
    case AppLink::Handed::toDesktop:
        qCInfo(logWidgets, "widgets: the app is not running; link to %s handed to the desktop", qUtf8Printable(host));
        break;
    case AppLink::Handed::nowhere:
        qCWarning(logWidgets, "widgets: the app is not running and the desktop cannot open a link to %s", qUtf8Printable(host));
        break;
    }
}

// The widgets start at login with the app while one is placed.
void keepLoginInStep(bool widgetsPlaced)
{
    // A failure is logged and goes no further, so adding or removing a widget does not depend on
    // the login entry.
    QString error;
    if (!WidgetsCompanion::keepLoginInStep(XdgAutostart::defaultFolder(), QCoreApplication::applicationFilePath(), widgetsPlaced, &error))
        qCWarning(logWidgets, "widgets: the login entry could not follow: %s", qUtf8Printable(error));
}

} // namespace

int runWidgetProgram(int argc, char** argv)
{
    // Desktop-level windows need X11; on a Wayland session the program runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The platform is chosen while the application object is built, so the variable has to be set
    // before this line. A platform the user set is left alone.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("dorvane"));
    QApplication::setApplicationName(QStringLiteral("dorvane-widgets"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvane Widgets"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvane-widgets"));
    // Removing the last widget leaves the program running, ready for the next one.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Dorvane desktop widgets."));
    parser.addHelpOption();
    const QCommandLineOption gallery(QStringLiteral("gallery"), QStringLiteral("Open the widget gallery to add a widget."));
    parser.addOption(gallery);
    // Ends the process itself for `--help` or an unknown option, which is why it runs before the
    // bus name is claimed.
    parser.process(app);

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the name cannot be claimed, and the program runs on without the
    // one-per-session check. When another program holds the name, the gallery call waits up to
    // 5000 ms for it; the interface name in that call must match the one in `WidgetProgramBus`'s
    // class info.
    if (bus.isConnected() && !bus.registerService(QString::fromLatin1(WidgetProgramBus::serviceName))) {
        // One program per session: a second start hands its request on and ends.
        if (parser.isSet(gallery))
            bus.call(QDBusMessage::createMethodCall(QString::fromLatin1(WidgetProgramBus::serviceName),
                                                    QString::fromLatin1(WidgetProgramBus::path),
                                                    QStringLiteral("com.brenvik.dorvane.widgets.Program"),
                                                    QStringLiteral("ShowGallery")),
                     QDBus::Block, 5000);
        else
            qCInfo(logWidgets, "widgets: already running");
        return 0;
    }

    // These services are declared before the host because it keeps pointers to them, and its
    // calendar function a reference to `zone`. Locals are destroyed in reverse order, so the host
    // goes first.
    XcbWindowSystem windows;
    DBusWidgetNotice actionPosted(WidgetShared::actionPosted, bus);
    DBusWidgetNotice reloadTimelines(WidgetShared::reloadTimelines, bus);
    LogindSleepWatcher sleep;
    SystemZoneSource zone;
    // The values follow the order of the fields in `Services`, so a field added in the middle
    // shifts them. The empty braces stand for container, clock and placements path, which fall
    // back to their defaults.
    WidgetHost host(WidgetHost::Services{&windows, &actionPosted, &reloadTimelines, {}, {},
                                         [&zone] { return Calendar(zone.zone(), QLocale::system()); }, {}, openInApp,
                                         keepLoginInStep});
    // The zone is checked before the reload, as the host's calendar function reads `zone.zone()`
    // when called and the computer may have woken in another zone.
    QObject::connect(&sleep, &SleepWatcher::woke, &host, [&host, &zone] {
        zone.recheck();
        host.reload();
    });
    QObject::connect(&zone, &ZoneSource::zoneChanged, &host, &WidgetHost::reload);
    // Holds a reference to the host, so it is declared after it and destroyed before it. Only
    // slots marked scriptable are exported, which leaves `ShowGallery` as the one this class
    // offers.
    WidgetProgramBus programBus(host);
    if (bus.isConnected())
        bus.registerObject(QString::fromLatin1(WidgetProgramBus::path), &programBus, QDBusConnection::ExportScriptableSlots);

    host.start();
    if (parser.isSet(gallery))
        host.showGallery();
    // `%ld` needs a `long`, and `qsizetype` is not one on every platform, hence the cast.
    qCInfo(logWidgets, "widgets: started with %ld widgets", long(host.placements().size()));
    return app.exec();
}
