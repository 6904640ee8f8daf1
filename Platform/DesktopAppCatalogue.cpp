/*
 * Builds a table of applications from desktop entry files, keyed by id, and matches windows to
 * those ids by class and instance. Lookups go through entries(), which compares the folders'
 * change times with those of the last scan and parses the files again when they differ. running()
 * passes windows through applicationOf() and then application(), so one call may check the folders
 * many times. The table and its change times are mutable state filled in by const methods without
 * a lock, so an instance belongs to one thread at a time.
 */
#include "DesktopAppCatalogue.h"

#include "WindowSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

namespace {

constexpr QLatin1String suffix(".desktop");

// The escapes of the desktop entry format's string values.
QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // The index moves past the escaped character, so two backslashes followed by n give one
        // backslash and the letter n, not a line break.
        switch (value.at(++i).unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps its backslash.
        default: out += QLatin1Char('\\') + value.at(i);
        }
    }
    return out;
}

bool isTrue(const QString& value)
{
    return value.trimmed() == QLatin1String("true");
}

// The keys of the main group, the localised Name picked for the user's language.
struct ParsedEntry {
    bool application = false;
    bool hidden = false;
    QString name, icon, windowClass;
};

ParsedEntry parse(const QByteArray& data)
{
    const QString text = QString::fromUtf8(data);
    const QString locale = QLocale().name(); // "de_DE"
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QHash<QString, QString> keys;
    bool inMain = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header ends the main group, so a Name in an action's group is not
            // taken for the application's.
            inMain = line == u"[Desktop Entry]";
            continue;
        }
        // Drops lines without an equals sign and lines with nothing before it.
        const qsizetype equals = line.indexOf(u'=');
        if (!inMain || equals <= 0)
            continue;
        // The value is trimmed before it is unescaped, so a \s at either end survives as a space.
        const QString key = line.left(equals).trimmed().toString();
        // The first occurrence of a key counts.
        if (!keys.contains(key))
            keys.insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    ParsedEntry entry;
    entry.application = keys.value(QStringLiteral("Type")) == QLatin1String("Application");
    entry.hidden = isTrue(keys.value(QStringLiteral("Hidden")));
    // For "de_DE" the order is Name[de_DE], Name[de], Name; an empty translation falls through to
    // the next.
    for (const QString& key : {QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(language),
                               QStringLiteral("Name")}) {
        if (const QString name = keys.value(key); !name.isEmpty()) {
            entry.name = name;
            break;
        }
    }
    entry.icon = keys.value(QStringLiteral("Icon"));
    entry.windowClass = keys.value(QStringLiteral("StartupWMClass"));
    return entry;
}

QStringList defaultDataFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

} // namespace

DesktopAppCatalogue::DesktopAppCatalogue(const WindowSystem* windows, QStringList dataFolders)
    : m_windows(windows), m_dataFolders(std::move(dataFolders))
{
}

const QHash<QString, DesktopAppCatalogue::Entry>& DesktopAppCatalogue::entries() const
{
    const QStringList folders = m_dataFolders.isEmpty() ? defaultDataFolders() : m_dataFolders;
    // Every folder that holds entries, with its change time: adding or removing an entry changes it.
    QList<QPair<QString, QDateTime>> scanned;
    QStringList roots;
    for (const QString& folder : folders) {
        const QString root = QDir(folder).filePath(QStringLiteral("applications"));
        if (roots.contains(root))
            continue;
        roots << root;
        // A missing folder is recorded too, with an invalid time, so its later creation shows as a
        // difference.
        scanned.append({root, QFileInfo(root).lastModified()});
        QDirIterator dirs(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (dirs.hasNext()) {
            const QString dir = dirs.next();
            // A folder's change time covers its direct children, not what happens deeper, so
            // subfolders are recorded one by one.
            scanned.append({dir, dirs.fileInfo().lastModified()});
        }
    }
    if (m_loaded && scanned == m_scanned)
        return m_entries;
    m_loaded = true;
    // These times were taken before the files are read, so a change during the scan shows as a
    // difference on the next call.
    m_scanned = scanned;
    // A reference returned by an earlier call sees its contents replaced here; don't hold
    // iterators across another call.
    m_entries.clear();

    QSet<QString> seen; // ids an earlier folder decided, even where it hid the application
    for (const QString& root : std::as_const(roots)) {
        QStringList files;
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // Two paths in one root can give the same id: "a-b.desktop" and "a/b.desktop" both become
        // "a-b". Sorting makes the winner predictable, here "a-b.desktop", since '-' sorts before
        // '/'.
        files.sort();
        for (const QString& path : std::as_const(files)) {
            const QString relative = QDir(root).relativeFilePath(path);
            QString id = relative.chopped(suffix.size());
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            // Regular files of a sane size only: a FIFO or a device would block or never end.
            const QFileInfo info(path);
            if (!info.isFile() || info.size() > maxEntrySize)
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Marked only once the file has opened: an oversized or unreadable one leaves the id
            // free for a later folder.
            seen.insert(id);
            // The read is bounded as well, in case the file grew after its size was checked.
            const ParsedEntry parsed = parse(file.read(maxEntrySize));
            if (!parsed.application || parsed.hidden)
                continue;
            m_entries.insert(id, Entry{App{id, parsed.name, parsed.icon}, parsed.windowClass});
        }
    }
    return m_entries;
}

std::optional<AppCatalogue::App> DesktopAppCatalogue::application(const QString& id) const
{
    const auto& all = entries();
    const auto found = all.constFind(id);
    if (found == all.constEnd())
        return std::nullopt;
    return found->app;
}

// StartupWMClass is tried for both names before any id is. With class "Foo" and instance "bar", an
// entry declaring "bar" wins over an entry whose id is "Foo".
QString DesktopAppCatalogue::applicationOf(const QString& windowClass, const QString& windowInstance) const
{
    if (windowClass.isEmpty() && windowInstance.isEmpty())
        return {};
    const auto& all = entries();
    // Sorted, so that two entries claiming one class always give the same answer.
    QStringList ids = all.keys();
    ids.sort();
    const auto firstWhere = [&](auto matches) -> QString {
        for (const QString& id : std::as_const(ids)) {
            if (matches(id, all.value(id)))
                return id;
        }
        return {};
    };
    for (const QString& name : {windowClass, windowInstance}) {
        if (name.isEmpty())
            continue;
        if (QString id = firstWhere([&](const QString&, const Entry& entry) { return entry.windowClass == name; });
            !id.isEmpty())
            return id;
    }
    for (const QString& name : {windowClass, windowInstance}) {
        if (name.isEmpty())
            continue;
        // The exact id goes first; ignoring case then lets class "Firefox" find "firefox".
        if (all.contains(name))
            return name;
        if (QString id = firstWhere([&](const QString& id, const Entry&) {
                return id.compare(name, Qt::CaseInsensitive) == 0;
            });
            !id.isEmpty())
            return id;
    }
    // Without a matching entry the window's own name serves as the id, so a non-empty result does
    // not prove that application() will find it.
    return windowClass.isEmpty() ? windowInstance : windowClass;
}

QList<AppCatalogue::App> DesktopAppCatalogue::running() const
{
    if (!m_windows)
        return {};
    QList<App> apps;
    QSet<QString> listed;
    for (const WindowSystem::WindowInfo& window : m_windows->applicationWindows()) {
        if (window.ownWindow)
            continue;
        const QString id = applicationOf(window.application, window.instance);
        // Several windows of one application give one item, placed where its first window came.
        if (id.isEmpty() || listed.contains(id))
            continue;
        listed.insert(id);
        // An application without an entry is still listed, with its id alone.
        apps.append(application(id).value_or(App{id, {}, {}}));
    }
    return apps;
}
