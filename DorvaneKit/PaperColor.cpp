#include "PaperColor.h"

QString rawValue(PaperColor color)
{
    switch (color) {
    case PaperColor::lemon:
        return QStringLiteral("lemon");
    case PaperColor::peach:
        return QStringLiteral("peach");
    case PaperColor::mint:
        return QStringLiteral("mint");
    case PaperColor::sky:
        return QStringLiteral("sky");
    case PaperColor::lilac:
        return QStringLiteral("lilac");
    case PaperColor::graphite:
        return QStringLiteral("graphite");
    }
    return {};
}

std::optional<PaperColor> paperColorFromRaw(QStringView raw)
{
    for (PaperColor color : allPaperColors) {
        if (raw == rawValue(color))
            return color;
    }
    return std::nullopt;
}

QString title(PaperColor color)
{
    QString text = rawValue(color);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QJsonValue toJson(PaperColor color)
{
    return rawValue(color);
}

std::optional<PaperColor> paperColorFromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return paperColorFromRaw(value.toString());
}
