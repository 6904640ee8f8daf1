#include "SoundOutput.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

namespace {

using Factory = SoundOutput* (*)();

// Beside the program, else where the build put it (the tests run from elsewhere). Loaded once and
// kept: the outputs it makes live in its code.
Factory loadFactory()
{
    static const Factory factory = [] {
        const QString name = QStringLiteral("dorvane-sound.so");
        const QStringList places = {QCoreApplication::applicationDirPath(), QStringLiteral(DORVANE_MODULE_DIR)};
        QString error;
        for (const QString& place : places) {
            const QString path = QDir(place).filePath(name);
            if (!QFile::exists(path))
                continue;
            auto* library = new QLibrary(path);
            if (auto made = reinterpret_cast<Factory>(library->resolve("dorvaneMakeSoundOutput"))) {
                // Held for good, where a leak check sees it held.
                static const QLibrary* const kept = library;
                Q_UNUSED(kept);
                return made;
            }
            error = library->errorString();
            delete library;
        }
        qCWarning(logApp, "sound: the sound module could not be loaded (%s)",
                  qUtf8Printable(error.isEmpty() ? QStringLiteral("not found") : error));
        return Factory(nullptr);
    }();
    return factory;
}

} // namespace

std::unique_ptr<SoundOutput> makeSoundOutput()
{
    const Factory factory = loadFactory();
    return std::unique_ptr<SoundOutput>(factory ? factory() : nullptr);
}
