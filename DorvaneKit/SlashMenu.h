#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The vocabulary of the note editor's "/" menu: its commands, its rows and the matching
// of what the user typed after the slash. What a command does is the editor's business.
struct SlashMenu {
    enum class Action {
        text = 0,
        heading = 1,
        subheading = 2,
        todo = 3,
        subtask = 4,
        callout = 5,
        quote = 6,
        divider = 7,
        table = 8,
        board = 9,
        drawing = 10,
        sticky = 11,
        reminder = 12,
    };

    struct Item {
        Action action = Action::text;
        QString label;
        QString symbol;  // system symbol name; the editor maps it to an icon
        QString key;     // typing hint; empty for none
        QString aliases; // further search words separated by single spaces; empty for none

        bool operator==(const Item&) const = default;
    };

    static constexpr std::array<Action, 13> allActions{
        Action::text,    Action::heading, Action::subheading, Action::todo,    Action::subtask,
        Action::callout, Action::quote,   Action::divider,    Action::table,   Action::board,
        Action::drawing, Action::sticky,  Action::reminder,
    };

    // Stored and coded as the action's name.
    static QString raw(Action action);
    static std::optional<Action> fromRaw(const QString& raw);

    // The thirteen rows in menu order, built once on first use.
    static const QList<Item>& items();
    // The rows matching a typed query, in menu order; everything for a query without
    // letters or digits.
    static QList<Item> filter(const QString& query);
};

size_t qHash(const SlashMenu::Item& item, size_t seed = 0) noexcept;
