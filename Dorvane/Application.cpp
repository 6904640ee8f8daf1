/*
 * Creates and names the Qt application, then runs its event loop until it quits, which a
 * termination request from UnixSignals also brings about.
 */
#include "Application.h"

#include "UnixSignals.h"

#include <QApplication>

namespace Dorvane {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvane"));

    UnixSignals signals_;
    QObject::connect(&signals_, &UnixSignals::terminationRequested, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace Dorvane
