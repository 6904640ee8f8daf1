#pragma once

#include "AppCatalogue.h"

#include <QHash>

// Applications held in memory: the test installs some, names the window classes they own and
// says which are running.
class FakeAppCatalogue : public AppCatalogue {
public:
    QList<App> installed;
    QHash<QString, QString> classes; // window class -> application id
    QList<App> runningApps;

    std::optional<App> application(const QString& id) const override
    {
        for (const App& app : installed) {
            if (app.id == id)
                return app;
        }
        return std::nullopt;
    }
    QString applicationOf(const QString& windowClass, const QString& windowInstance) const override
    {
        const QString name = windowClass.isEmpty() ? windowInstance : windowClass;
        return classes.value(name, name);
    }
    QList<App> running() const override { return runningApps; }
};
