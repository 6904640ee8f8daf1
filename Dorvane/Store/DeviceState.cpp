#include "Store/DeviceState.h"

#include "AtomicFile.h"
#include "Log.h"
#include "PrivateFiles.h"
#include "StoreJson.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

size_t qHash(const StoredFrame& frame, size_t seed) noexcept
{
    return qHashMulti(seed, frame.x, frame.y, frame.w, frame.h, frame.display.value_or(QString()),
                      frame.display.has_value());
}

namespace {

// Far beyond any desktop, yet small enough that every window-system conversion holds it;
// keepOnScreen brings a window this far out back onto a screen.
constexpr double maxCoordinate = 1e6;
// No window is this large; keepOnScreen keeps a frame's size, so a larger one could never be
// brought back and is read as no frame (the window then gets a fresh place).
constexpr double maxExtent = 1e5;
// Counters only ever grow by one; this leaves them room to grow without overflowing.
constexpr qint64 maxCounter = qint64(1) << 62;
// A larger file is not read: the layout of thousands of windows fits in a fraction of it.
constexpr qint64 maxFileSize = 4 * 1024 * 1024;

std::optional<QUuid> readUuidText(const QString& text)
{
    // Canonical form only: QUuid would also take braces.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

std::optional<double> readNumber(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> readInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its fallback for fractions and out-of-range numbers.
    const qint64 number = value.toInteger(0);
    if (number == 0 && value.toDouble() != 0.0)
        return std::nullopt;
    return number;
}

QJsonObject frameJson(const StoredFrame& frame)
{
    QJsonObject object{{QStringLiteral("x"), frame.x},
                       {QStringLiteral("y"), frame.y},
                       {QStringLiteral("w"), frame.w},
                       {QStringLiteral("h"), frame.h}};
    if (frame.display)
        object.insert(QStringLiteral("display"), *frame.display);
    return object;
}

std::optional<StoredFrame> readFrame(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto x = readNumber(object.value(QStringLiteral("x")));
    const auto y = readNumber(object.value(QStringLiteral("y")));
    const auto w = readNumber(object.value(QStringLiteral("w")));
    const auto h = readNumber(object.value(QStringLiteral("h")));
    if (!x || !y || !w || !h || *w < 0 || *h < 0 || *w > maxExtent || *h > maxExtent)
        return std::nullopt;
    StoredFrame frame{std::clamp(*x, -maxCoordinate, maxCoordinate), std::clamp(*y, -maxCoordinate, maxCoordinate),
                      *w, *h, std::nullopt};
    const QJsonValue display = object.value(QStringLiteral("display"));
    if (display.isString())
        frame.display = display.toString();
    return frame;
}

// Entries that cannot be read are dropped one by one, so one bad frame costs only itself.
template <typename Key, typename Value, typename ReadKey, typename ReadValue>
QHash<Key, Value> readMap(const QJsonValue& value, ReadKey readKey, ReadValue readValue)
{
    QHash<Key, Value> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<Key> key = readKey(it.key());
        const std::optional<Value> entry = readValue(it.value());
        if (key && entry)
            map.insert(*key, *entry);
    }
    return map;
}

void readBool(const QJsonObject& object, const char* key, bool& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        field = value.toBool();
}

void readInteger(const QJsonObject& object, const char* key, qint64& field)
{
    if (const auto number = readInteger(object.value(QLatin1String(key))))
        field = *number;
}

// The bytes of a regular file (a link is followed) of at most maxFileSize; none, with `error`
// set, for anything else, and with `error` empty when there is no file.
std::optional<QByteArray> readFile(const QString& path, QString* error)
{
    // Non-blocking, so a FIFO put in the file's place cannot hold up the start; a link is
    // followed, but what it leads to must be a regular file of sane size.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            *error = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileSize) {
        *error = !S_ISREG(status.st_mode) ? QStringLiteral("not a regular file")
                                          : QStringLiteral("larger than %1 bytes").arg(maxFileSize);
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file.errorString();
        ::close(fd);
        return std::nullopt;
    }
    // Bounded even if the file grows while it is read.
    QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > maxFileSize) {
        *error = QStringLiteral("larger than %1 bytes").arg(maxFileSize);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QString DeviceState::filePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(fileName);
}

std::optional<QByteArray> DeviceState::encode() const
{
    QJsonObject frameObject;
    for (auto it = frames.begin(); it != frames.end(); ++it)
        frameObject.insert(StoreJson::uuidText(it.key()), frameJson(it.value()));
    QJsonObject zObject;
    for (auto it = z.begin(); it != z.end(); ++it)
        zObject.insert(StoreJson::uuidText(it.key()), it.value());
    QJsonObject widgetObject;
    for (auto it = widgets.begin(); it != widgets.end(); ++it)
        widgetObject.insert(it.key(), frameJson(it.value()));

    QJsonObject object{{QStringLiteral("frames"), frameObject},
                       {QStringLiteral("z"), zObject},
                       {QStringLiteral("zCounter"), zCounter},
                       {QStringLiteral("hidden"), hidden},
                       {QStringLiteral("presentation"), presentation},
                       {QStringLiteral("widgets"), widgetObject},
                       {QStringLiteral("seeded"), seeded},
                       {QStringLiteral("hintsDismissed"), hintsDismissed},
                       {QStringLiteral("newCount"), newCount}};
    if (activeSet)
        object.insert(QStringLiteral("activeSet"), StoreJson::uuidText(*activeSet));
    return StoreJson::encode(object);
}

DeviceState DeviceState::decode(const QByteArray& json)
{
    DeviceState state;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return state;
    const QJsonObject object = document.object();

    state.frames = readMap<UuidKey, StoredFrame>(object.value(QStringLiteral("frames")), readUuidText, readFrame);
    state.z = readMap<UuidKey, qint64>(object.value(QStringLiteral("z")), readUuidText, [](const QJsonValue& value) {
        const std::optional<qint64> rank = readInteger(value);
        return rank ? std::optional(std::clamp(*rank, -maxCounter, maxCounter)) : std::nullopt;
    });
    readInteger(object, "zCounter", state.zCounter);
    state.zCounter = std::clamp(state.zCounter, qint64(0), maxCounter);
    const QJsonValue activeSet = object.value(QStringLiteral("activeSet"));
    if (activeSet.isString())
        state.activeSet = readUuidText(activeSet.toString());
    readBool(object, "hidden", state.hidden);
    readBool(object, "presentation", state.presentation);
    state.widgets = readMap<QString, StoredFrame>(
        object.value(QStringLiteral("widgets")), [](const QString& name) { return std::optional<QString>(name); },
        readFrame);
    readBool(object, "seeded", state.seeded);
    readBool(object, "hintsDismissed", state.hintsDismissed);
    readInteger(object, "newCount", state.newCount);
    // A negative count would cascade a window above the screen, a huge one overflow.
    state.newCount = std::clamp(state.newCount, qint64(0), maxCounter);

    // A defaulted counter below a kept rank would send the next window to the front behind it.
    for (const qint64 rank : std::as_const(state.z))
        state.zCounter = std::max(state.zCounter, rank);
    return state;
}

void DeviceState::save(const QString& dataFolder) const
{
    const std::optional<QByteArray> bytes = encode();
    if (!bytes) {
        qCWarning(logApp, "device.json: %s", "a frame holds a number that is not finite");
        return;
    }
    PrivateFiles::makeFolder(dataFolder);
    // A replaced file keeps its mode.
    PrivateFiles::createFile(filePath(dataFolder));
    QString error;
    if (!AtomicFile::replace(filePath(dataFolder), *bytes, &error))
        qCWarning(logApp, "device.json: %s", qUtf8Printable(error));
}

DeviceState DeviceState::load(const QString& dataFolder)
{
    QString error;
    const std::optional<QByteArray> bytes = readFile(filePath(dataFolder), &error);
    if (!bytes) {
        if (!error.isEmpty())
            qCWarning(logApp, "device.json: %s", qUtf8Printable(error));
        return DeviceState();
    }
    return decode(*bytes);
}
