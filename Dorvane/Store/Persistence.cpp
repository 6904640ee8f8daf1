/*
 * Decides where the app's data lives and opens its store. Command line and environment settle once
 * whether this is a test run, which moves the data folder to a temporary place and keeps the store
 * in memory. makeContainer() tries the configured store first and, if that fails, records the
 * failure and carries on with an empty one in memory.
 */
#include "Persistence.h"

#include "ArchivedItem.h"
#include "Database.h"
#include "DesktopSet.h"
#include "ModelContext.h"
#include "Note.h"
#include "NoteVersion.h"
#include "Pad.h"
#include "PrivateFiles.h"
#include "Sticky.h"
#include "Log.h"
#include "TodayItem.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Set by a failed open and not cleared again, so a later successful open does not reset it.
bool g_storeFailed = false;

QStringList processArguments()
{
    // Read from the kernel so the answer does not depend on an application object.
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList arguments;
    if (file.open(QIODevice::ReadOnly)) {
        // The kernel ends each argument with a zero byte, so "app\0-uiTesting\0" splits into
        // "app", "-uiTesting" and an empty last entry. The exact match in isTestRun() is not
        // disturbed by it.
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments << QString::fromLocal8Bit(argument);
    } else if (QCoreApplication::instance()) {
        arguments = QCoreApplication::arguments();
    }
    return arguments;
}
} // namespace

const std::vector<const Entity*>& modelList()
{
    // The pointers stay valid because each entity() returns a static object. Both opens in
    // makeContainer() use this same list.
    static const std::vector<const Entity*> list{&Sticky::entity(), &Pad::entity(), &Note::entity(),
        &Database::entity(), &DesktopSet::entity(), &TodayItem::entity(), &NoteVersion::entity(),
        &ArchivedItem::entity()};
    return list;
}

bool isTestRun(const QStringList& arguments, bool hasTestConfigurationVariable)
{
    return hasTestConfigurationVariable || arguments.contains(QStringLiteral("-uiTesting"));
}

bool isTesting()
{
    static const bool testing = isTestRun(processArguments(), qEnvironmentVariableIsSet("XCTestConfigurationFilePath"));
    return testing;
}

bool storeFailed()
{
    return g_storeFailed;
}

QString dataFolder()
{
    QString folder;
    if (isTesting()) {
        // Private (0700) and unpredictable, unlike a fixed name in the shared /tmp.
        static QTemporaryDir testRoot(
            QDir::tempPath() + QStringLiteral("/DorvaneTests-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
        folder = testRoot.filePath(QStringLiteral("Dorvane"));
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dorvane");
    }
    PrivateFiles::makeFolder(folder);
    return folder;
}

std::unique_ptr<Store> makeContainer(bool inMemory)
{
    // The folder matters only on disk; a test run must not create one it never uses.
    return makeContainer(inMemory, (inMemory || isTesting()) ? QString() : dataFolder());
}

std::unique_ptr<Store> makeContainer(bool inMemory, const QString& folder)
{
    const bool memoryOnly = inMemory || isTesting();
    if (isTesting() && !inMemory)
        qCWarning(logApp) << "test run: the store is kept in memory and nothing is saved";
    QString error;
    std::unique_ptr<Store> store = Store::open(
        StoreConfiguration{QStringLiteral("Dorvane"), memoryOnly, folder}, modelList(), storeSchemaVersion, &error);
    if (store) {
        store->attachUndoManager();
        // Only the main store saves on its own; the fallback below is left without autosave.
        store->mainContext().setAutosaveEnabled(true);
        return store;
    }
    qCCritical(logApp, "Store failed to open: %s", qPrintable(error));
    g_storeFailed = true;
    QString fallbackError;
    store = Store::open(
        StoreConfiguration{QStringLiteral("DorvaneFallback"), true, {}}, modelList(), storeSchemaVersion, &fallbackError);
    // qFatal() ends the process, which is why callers need no null check.
    if (!store)
        qFatal("SQLite unavailable: %s", qPrintable(fallbackError));
    // The fallback gets one too: without it Undo would do nothing after "Continue Without Saving".
    store->attachUndoManager();
    return store;
}
