#include "Store/DeviceState.h"

#include "Log.h"
#include "StoreJson.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

size_t qHash(const StoredFrame& frame, size_t seed) noexcept
{
    return qHashMulti(seed, frame.x, frame.y, frame.w, frame.h, frame.display.value_or(QString()),
                      frame.display.has_value());
}

namespace {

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
    if (!x || !y || !w || !h)
        return std::nullopt;
    StoredFrame frame{*x, *y, *w, *h, std::nullopt};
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

    state.frames = readMap<QUuid, StoredFrame>(object.value(QStringLiteral("frames")), readUuidText, readFrame);
    state.z = readMap<QUuid, qint64>(object.value(QStringLiteral("z")), readUuidText,
                                     [](const QJsonValue& value) { return readInteger(value); });
    readInteger(object, "zCounter", state.zCounter);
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
    QDir().mkpath(dataFolder);
    QSaveFile file(filePath(dataFolder));
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        qCWarning(logApp, "device.json: %s", qUtf8Printable(file.errorString()));
}

DeviceState DeviceState::load(const QString& dataFolder)
{
    QFile file(filePath(dataFolder));
    if (!file.exists())
        return DeviceState();
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(logApp, "device.json: %s", qUtf8Printable(file.errorString()));
        return DeviceState();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qCWarning(logApp, "device.json: %s", qUtf8Printable(file.errorString()));
        return DeviceState();
    }
    return decode(bytes);
}
