#pragma once

#include "AlertLevel.h"
#include "Repeat.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The time shorthand read from a line of text: what is left of the text, and the
// reminder the tokens asked for.
struct When {
    QString rest;
    std::optional<QDateTime> due;
    std::optional<AlertLevel> level;
    std::optional<Repeat> repeatRule;
    std::optional<int> early; // minutes of heads-up before due
    std::optional<int> timer; // minutes

    // Something a reminder can act on: a banner level or a heads-up alone is not.
    bool hasWhen() const
    {
        return due || timer || repeatRule || (level && *level != AlertLevel::banner);
    }

    bool operator==(const When&) const = default;
};
