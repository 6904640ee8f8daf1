#pragma once

#include "Identifier.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// A short message after a change, with at most one action. The action runs on the main thread;
// it captures identifiers, never objects, and looks them up when it runs.
struct ToastMessage {
    QUuid id;
    QString text;
    std::optional<QString> actionTitle;
    std::function<void()> action; // empty when the toast has no action

    // A toast with a new id.
    static ToastMessage make(const QString& text, const std::optional<QString>& actionTitle = std::nullopt,
                             std::function<void()> action = {})
    {
        return ToastMessage{newIdentifier(), text, actionTitle, std::move(action)};
    }

    // The button shows only when there is both a title and an action.
    bool hasButton() const { return actionTitle.has_value() && bool(action); }

    // Two toasts are the same toast exactly when their ids are equal.
    bool operator==(const ToastMessage& other) const { return id == other.id; }
};
