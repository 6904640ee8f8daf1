/*
 * Turns an object's identifier into drag data and back. mimeData stores encode's JSON under the
 * MIME type of its kind; read asks for that same type and passes the bytes to decode, which yields
 * an identifier or nothing.
 */
#include "UI/DragPayloads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>

namespace {

// Far more than {"id":"…"} with some room for members we ignore; larger data is not ours.
constexpr qsizetype maxPayloadBytes = 4096;

} // namespace

namespace DragPayloads {

QString mimeType(DragPayloadKind kind)
{
    switch (kind) {
    case DragPayloadKind::noteRef:
        return QStringLiteral("com.brenvik.dorvane.note-ref");
    case DragPayloadKind::blockRef:
        return QStringLiteral("com.brenvik.dorvane.block-ref");
    case DragPayloadKind::cardRef:
        return QStringLiteral("com.brenvik.dorvane.card-ref");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new kind is left out.
    return {};
}

QByteArray encode(const QUuid& id)
{
    const QJsonObject object{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QUuid> decode(const QByteArray& data)
{
    // Checked before parsing, so oversized data costs no JSON work; exactly 4096 bytes still pass.
    if (data.size() > maxPayloadBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QStringLiteral("id"));
    if (!value.isString())
        return std::nullopt;
    // QUuid also reads braces and other shapes; only the plain 8-4-4-4-12 form is ours.
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    // The pattern ends in \z because $ would also accept a trailing newline.
    const QString text = value.toString();
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

// The caller owns the result until it hands it on, usually to a QDrag.
QMimeData* mimeData(DragPayloadKind kind, const QUuid& id)
{
    auto* data = new QMimeData;
    data->setData(mimeType(kind), encode(id));
    return data;
}

std::optional<QUuid> read(const QMimeData* data, DragPayloadKind kind)
{
    const QString type = mimeType(kind);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    return decode(data->data(type));
}

} // namespace DragPayloads
