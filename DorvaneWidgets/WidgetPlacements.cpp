/*
 * Turns the list of placed widgets into JSON and back, and keeps it in a file. Loading opens a
 * descriptor, checks what it is, reads a bounded number of bytes and hands them to `decode`;
 * saving makes the folder, encodes the list and swaps the finished file in. Loading treats failure
 * as an empty list, so the caller can always go on, while saving reports failure to its caller.
 */
#include "WidgetPlacements.h"

#include "WidgetLog.h"
#include "TodayView.h"
#include "UpNextView.h"
#include "WidgetsCompanion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WidgetPlacements {

namespace {

// A placements file is a few lines; anything larger is not one.
constexpr qint64 maxFileSize = 256 * 1024;

// The kinds `decode` accepts. A new widget kind has to be added here too, or its saved entries are
// dropped at the next load.
bool knownKind(const QString& kind)
{
    return kind == QLatin1StringView(TodayView::kind) || kind == QLatin1StringView(UpNextView::kind);
}

} // namespace

QString defaultPath()
{
    return WidgetsCompanion::placementsPath();
}

// The keys must stay the same as those `decode` looks up. Nothing is filtered here, so an entry
// `decode` would refuse is still written.
QByteArray encode(const QList<WidgetPlacement>& placements)
{
    QJsonArray widgets;
    for (const WidgetPlacement& placement : placements) {
        widgets.append(QJsonObject{
            {QStringLiteral("kind"), placement.kind},
            {QStringLiteral("family"), WidgetFamilies::raw(placement.family)},
            {QStringLiteral("screen"), placement.screen},
            {QStringLiteral("x"), placement.topLeft.x()},
            {QStringLiteral("y"), placement.topLeft.y()},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("widgets"), widgets}}).toJson(QJsonDocument::Indented);
}

std::optional<QList<WidgetPlacement>> decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An object without a "widgets" array counts as unreadable, while {"widgets": []} is a good
    // file with nothing placed and gives an empty list. `load` logs only the first case.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(QLatin1StringView("widgets")).isArray())
        return std::nullopt;
    QList<WidgetPlacement> placements;
    for (const QJsonValue& value : document.object().value(QLatin1StringView("widgets")).toArray()) {
        // An array element that is not an object becomes an empty object here, fails the kind
        // check below and is skipped; the entries around it are still read, in their order.
        const QJsonObject object = value.toObject();
        const QString kind = object.value(QLatin1StringView("kind")).toString();
        const std::optional<WidgetFamily> family = WidgetFamilies::fromRaw(object.value(QLatin1StringView("family")).toString());
        const QJsonValue x = object.value(QLatin1StringView("x"));
        const QJsonValue y = object.value(QLatin1StringView("y"));
        // Up Next has no large size.
        if (!knownKind(kind) || !family || !x.isDouble() || !y.isDouble()
            || (kind == QLatin1StringView(UpNextView::kind) && *family == WidgetFamily::large))
            continue;
        // The screen name is not checked: a missing one becomes an empty string and the entry
        // stays.
        placements.append({kind, *family, object.value(QLatin1StringView("screen")).toString(), QPoint(x.toInt(), y.toInt())});
    }
    return placements;
}

QList<WidgetPlacement> load(const QString& path)
{
    // Never blocks on a FIFO, and reads no more than a placements file can hold (a device file
    // such as /dev/zero never ends); only a regular file is a placements file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A missing file is normal before the first widget is placed, so it is not logged; other
        // reasons are.
        if (errno != ENOENT)
            qCWarning(logWidgets, "widgets: %s cannot be read; no widgets placed", qUtf8Printable(path));
        return {};
    }
    struct stat status = {};
    // Asks the open descriptor, not the path, so the file checked is the very one read below, even
    // if the path is replaced in between.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        qCWarning(logWidgets, "widgets: %s is not a regular file; no widgets placed", qUtf8Printable(path));
        return {};
    }
    QFile file;
    // Once opened, `file` owns the descriptor and closes it on each later return. When opening
    // fails it takes no ownership, so the descriptor is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        qCWarning(logWidgets, "widgets: %s cannot be read; no widgets placed", qUtf8Printable(path));
        return {};
    }
    // The one extra byte tells a full file from one that is too large: 262144 bytes pass, 262145
    // are refused rather than cut short and parsed.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        qCWarning(logWidgets, "widgets: %s cannot be read; no widgets placed", qUtf8Printable(path));
        return {};
    }
    const std::optional<QList<WidgetPlacement>> placements = decode(bytes);
    if (!placements) {
        qCWarning(logWidgets, "widgets: %s does not read; no widgets placed", qUtf8Printable(path));
        return {};
    }
    return *placements;
}

bool save(const QList<WidgetPlacement>& placements, const QString& path, QString* error)
{
    // `mkpath` also succeeds when the folder is already there, so this is harmless on later saves.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    // The bytes go to a temporary file that takes the real name only in `commit`. If any of the
    // three steps fails, the later ones are not tried and the earlier placements file stays as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(placements)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace WidgetPlacements
