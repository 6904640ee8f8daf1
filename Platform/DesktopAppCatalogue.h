#pragma once

#include "AppCatalogue.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

class WindowSystem;

// The applications of the freedesktop desktop entries under "applications/" in the data folders
// ($XDG_DATA_HOME first, then $XDG_DATA_DIRS; an earlier folder's entry hides a later one of the
// same id), and the applications on the desk from the window system's client list. The entries
// are read again when one of the folders changed since the last look.
class DesktopAppCatalogue : public AppCatalogue {
public:
    // `dataFolders` empty: the user's and the system's data folders at each look.
    explicit DesktopAppCatalogue(const WindowSystem* windows, QStringList dataFolders = {});

    std::optional<App> application(const QString& id) const override;
    QString applicationOf(const QString& windowClass, const QString& windowInstance) const override;
    QList<App> running() const override;

    // Entries larger than this are not desktop entries and are skipped unread.
    static constexpr qint64 maxEntrySize = 64 * 1024;

private:
    struct Entry {
        App app;
        QString windowClass; // StartupWMClass
    };
    const QHash<QString, Entry>& entries() const;

    const WindowSystem* m_windows;
    QStringList m_dataFolders;
    mutable QHash<QString, Entry> m_entries;
    mutable QList<QPair<QString, QDateTime>> m_scanned; // each applications folder and its change time
    mutable bool m_loaded = false;
};
