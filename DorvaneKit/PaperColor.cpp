/*
 * Maps a paper colour to its stored name, title, JSON value and tones, and reads names back.
 * rawValue() is the one source of the names: parsing, titles and JSON all go through it. Changing
 * a string there therefore also changes which stored data can be read.
 */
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
    // Reached only by a value outside the enum; title() tests for this empty name before it
    // touches the first letter.
    return {};
}

std::optional<PaperColor> paperColorFromRaw(QStringView raw)
{
    // Only colours listed in allPaperColors can be read back, so a new case must be added there
    // too.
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

PaperTones paperTones(PaperColor color)
{
    switch (color) {
    case PaperColor::lemon:
        return {0xFFEB94, 0xF9DE6B, 0x3B3210};
    case PaperColor::peach:
        return {0xFFD5B8, 0xFDC39F, 0x4A2914};
    case PaperColor::mint:
        return {0xCCF1D9, 0xB3E7C5, 0x163D26};
    case PaperColor::sky:
        return {0xD3E8FF, 0xBADAFF, 0x12314F};
    case PaperColor::lilac:
        return {0xE6DBFF, 0xD5C6FD, 0x2E2050};
    case PaperColor::graphite:
        return {0x3B3B40, 0x313135, 0xF2F2F4};
    }
    return {0xFFEB94, 0xF9DE6B, 0x3B3210};
}
