// Fills a data folder for the notes launch measurement (bench/notes-launch.sh) through the app's
// own store: `notes` notes of the shape in ManyNotes.h, newest now, and an empty desk.
// Usage: FillNotes <data folder> <notes>

#include "ManyNotes.h"

#include "Store/DeviceState.h"
#include "Store/Persistence.h"
#include "Store/Store.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: FillNotes <data folder> <notes>\n");
        return 2;
    }
    const QString folder = args.at(1);
    QDir().mkpath(folder);
    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(), storeSchemaVersion, &error);
    if (!store) {
        std::fprintf(stderr, "FillNotes: %s\n", qPrintable(error));
        return 1;
    }
    ManyNotes::insert(store->mainContext(), args.at(2).toInt(), QDateTime::currentDateTimeUtc());
    if (!store->mainContext().save()) {
        std::fprintf(stderr, "FillNotes: could not save the store\n");
        return 1;
    }
    DeviceState device;
    device.seeded = true;
    device.save(folder);
    return 0;
}
