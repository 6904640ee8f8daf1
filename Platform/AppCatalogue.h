#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the app needs to know of the desktop's applications: each is named by its desktop entry
// id ("org.gnome.Nautilus" for org.gnome.Nautilus.desktop), shown with the entry's name and icon,
// recognised from a window's WM_CLASS, and listed while it has windows on the desk. Names and
// icons are other programs' data: shown as plain text, never run.
class AppCatalogue {
public:
    struct App {
        QString id;
        QString name; // the entry's Name, in the user's language where it has one; empty without one
        QString icon; // the entry's Icon: a theme icon name or an absolute file path; empty without one
        bool operator==(const App&) const = default;
    };

    virtual ~AppCatalogue() = default;

    // The installed application with this desktop entry id; absent when none is installed.
    virtual std::optional<App> application(const QString& id) const = 0;
    // The id of the application a window with this WM_CLASS belongs to: the desktop entry that
    // names the class as its StartupWMClass or whose id is the class (or the instance), else the
    // class itself; empty when the window names neither.
    virtual QString applicationOf(const QString& windowClass, const QString& windowInstance) const = 0;
    // The applications with ordinary windows on the desk, each once, in the order of their oldest
    // window; this app's own windows are left out. An application without a desktop entry is
    // listed by its window class, with no name and no icon.
    virtual QList<App> running() const = 0;
};
