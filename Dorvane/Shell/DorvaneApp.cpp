#include "DorvaneApp.h"

#include "AtomicFile.h"
#include "DesktopEntry.h"
#include "Log.h"
#include "QtScreens.h"
#include "SingleInstance.h"
#include "SleepWatcher.h"
#include "XcbHotKeys.h"
#include "XcbWindowSystem.h"

#include "Compositing.h"
#include "Desk/DeskController.h"
#include "Model/AppModel.h"
#include "Model/StoreLifetime.h"
#include "Shell/AppDelegate.h"
#include "Shell/ConfirmDeletePanel.h"
#include "Shell/DialogFileChooser.h"
#include "Shell/LaunchOptions.h"
#include "Shell/MessageBoxWarningAlerts.h"
#include "Shell/QtAppPlatform.h"
#include "Shell/SaveFileDialog.h"
#include "Shell/ToastPanel.h"
#include "Store/Persistence.h"
#include "UI/FloatingPanel.h"
#include "UI/ThemeAppearance.h"

#include <QApplication>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Borderless desk windows need positions and levels that only X11 gives a client.
void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("DISPLAY"))
        return;
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

class ToastPanelPresenter : public ToastPresenter {
public:
    void show(const ToastMessage& toast) override { ToastPanel::shared().show(toast); }
};

const QByteArray kReopen = QByteArrayLiteral("reopen");
const QByteArray kURL = QByteArrayLiteral("url\n");

} // namespace

namespace DorvaneApp {

QList<QByteArray> forwardMessages(const LaunchOptions& options)
{
    QList<QByteArray> messages;
    for (const QString& url : options.urls)
        messages << kURL + url.toUtf8();
    if (messages.isEmpty() && !options.autostart)
        messages << kReopen;
    return messages;
}

int run(int argc, char** argv)
{
    preferX11();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const LaunchOptions options = LaunchOptions::parse(arguments);

    // A UI test's copy never talks to the user's running app.
    const QString socket =
        SingleInstance::socketPath(options.uiTesting ? QStringLiteral("dorvane-uitest") : QStringLiteral("dorvane"));
    std::unique_ptr<QLockFile> claim;
    if (!socket.isEmpty()) {
        claim = std::make_unique<QLockFile>(socket + QStringLiteral(".lock"));
        claim->tryLock(5000);
    }
    if (SingleInstance::forward(socket, forwardMessages(options)) == SingleInstance::Forwarded::delivered)
        return 0;

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("dorvane"));
    QApplication::setApplicationName(QStringLiteral("dorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setQuitOnLastWindowClosed(AppDelegate::shouldTerminateAfterLastWindowClosed());
    // Test runs keep their settings beside their in-memory store, never in the user's.
    if (isTesting())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dataFolder());

    SingleInstance instance(socket);
    QString error;
    if (!socket.isEmpty() && !instance.listen(&error))
        qCWarning(logApp, "single instance: %s", qUtf8Printable(error));
    claim.reset();

    QtAppPlatform platform;
    QtScreens screens;
    XcbHotKeys hotKeys;
    SleepWatcher sleep;
    LaunchServices services;
    services.app = &platform;
    services.screens = &screens;
    services.hotKeys = &hotKeys;
    services.sleep = &sleep;
    XcbWindowSystem windowSystem;
    FloatingPanel::setWindowSystem(&windowSystem);
    services.makeDesk = [&screens](AppModel& model) -> std::unique_ptr<DeskService> {
        return std::make_unique<DeskController>(model, screens);
    };

    AppDelegate delegate(options, services);
    AppModel& model = delegate.model();
    ToastPanelPresenter toasts;
    MessageBoxWarningAlerts warnings;
    SaveFileDialog savePanel;
    DialogFileChooser openPanels;
    ConfirmDeletePanelPresenter deletePrompts(Compositing::active());
    ThemeAppearance appearance(model.prefs());
    model.setAppearance(&appearance);
    model.setToastPresenter(&toasts);
    model.setScreens(&screens);
    model.setWarningAlerts(&warnings);
    model.setSavePanel(&savePanel);
    model.setFileChooser(&openPanels);
    model.setConfirmDeletePresenter(&deletePrompts);

    delegate.installTerminationHandlers();
    QObject::connect(&instance, &SingleInstance::messageReceived, &delegate, [&delegate](const QByteArray& message) {
        if (message == kReopen)
            delegate.shouldHandleReopen();
        else if (message.startsWith(kURL))
            delegate.receiveURLEvent(QString::fromUtf8(message.mid(kURL.size())));
    });
    delegate.willFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.launch();
        if (!isTesting()) {
            QString failure;
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
            const auto writeNew = [](const QString& path, const QByteArray& bytes, QString* error) {
                // A name taken meanwhile is the user's own entry, which stays.
                return AtomicFile::write(path, bytes, AtomicFile::Mode::createNew, error) != AtomicFile::Result::failed;
            };
            if (!DesktopEntry::installIfMissing(folder, QCoreApplication::applicationFilePath(), writeNew, &failure))
                qCWarning(logApp, "desktop entry: %s", qUtf8Printable(failure));
        }
    });
    const int code = app.exec();
    // The quit sequence has saved; the store is closed only now, as nothing can change it any more.
    StoreLifetime::closeStore(model);

    model.setAppearance(nullptr);
    model.setToastPresenter(nullptr);
    model.setScreens(nullptr);
    model.setWarningAlerts(nullptr);
    model.setSavePanel(nullptr);
    model.setFileChooser(nullptr);
    model.setConfirmDeletePresenter(nullptr);
    FloatingPanel::setWindowSystem(nullptr);
    return code;
}

} // namespace DorvaneApp
