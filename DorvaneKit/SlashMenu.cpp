/*
 * Holds the command table of the slash menu and answers lookups on it. entries builds the rows
 * once, with their search texts worked out in advance; items hands out the plain rows and filter
 * tests the same entries against the typed text, so both share one order. raw and fromRaw
 * translate between an action and its name independently of that table.
 */
#include "SlashMenu.h"

#include "SearchKey.h"

#include <algorithm>

namespace {

struct Entry {
    SlashMenu::Item item;
    QString labelKey;     // search key of label and aliases run together
    QStringList aliasWords;
};

const QList<Entry>& entries()
{
    using A = SlashMenu::Action;
    static const QList<Entry> table = [] {
        const auto make = [](A action, const char16_t* label, const char16_t* symbol, const char16_t* key,
                             const char16_t* aliases) {
            SlashMenu::Item item{action, QString::fromUtf16(label), QString::fromUtf16(symbol),
                                 QString::fromUtf16(key), QString::fromUtf16(aliases)};
            // Alias words are kept exactly as written in the table, while the query goes through
            // searchKey, so write them in the form searchKey yields or their prefix test cannot
            // match.
            return Entry{item, searchKey(item.label + item.aliases),
                         item.aliases.split(QLatin1Char(' '), Qt::SkipEmptyParts)};
        };
        // Row order is menu order. A new action needs a row here, an entry in allActions and a
        // name in raw.
        return QList<Entry>{
            make(A::text, u"Text", u"textformat", u"", u""),
            make(A::heading, u"Heading", u"textformat.size.larger", u"#", u"h1 title"),
            make(A::subheading, u"Subheading", u"textformat.size", u"##", u"h2"),
            make(A::todo, u"To-do", u"checkmark.square", u"[]", u"task check"),
            make(A::subtask, u"Subtask", u"list.bullet.indent", u"Tab", u"child nested indent"),
            make(A::callout, u"Callout", u"lightbulb", u"!", u""),
            make(A::quote, u"Quote", u"text.quote", u">", u""),
            make(A::divider, u"Divider", u"minus", u"---", u"line"),
            make(A::table, u"Table database", u"tablecells", u"", u"table grid"),
            make(A::board, u"Board database", u"rectangle.split.3x1", u"", u"kanban"),
            make(A::drawing, u"Drawing", u"pencil.tip", u"", u"sketch pen"),
            make(A::sticky, u"Send to desktop as sticky", u"note.text", u"", u"pin desktop"),
            make(A::reminder, u"Reminder", u"bell", u"", u"alarm date"),
        };
    }();
    return table;
}

} // namespace

QString SlashMenu::raw(Action action)
{
    // Indexed by the enum's number, so the names must stand in enum order: subtask is 4 and
    // names[4] is its text.
    static const std::array<QString, 13> names{
        QStringLiteral("text"),    QStringLiteral("heading"), QStringLiteral("subheading"), QStringLiteral("todo"),
        QStringLiteral("subtask"), QStringLiteral("callout"), QStringLiteral("quote"),      QStringLiteral("divider"),
        QStringLiteral("table"),   QStringLiteral("board"),   QStringLiteral("drawing"),    QStringLiteral("sticky"),
        QStringLiteral("reminder"),
    };
    return names[std::size_t(action)];
}

std::optional<SlashMenu::Action> SlashMenu::fromRaw(const QString& raw)
{
    for (Action action : allActions) {
        if (SlashMenu::raw(action) == raw)
            return action;
    }
    return std::nullopt;
}

const QList<SlashMenu::Item>& SlashMenu::items()
{
    static const QList<Item> rows = [] {
        QList<Item> out;
        for (const Entry& entry : entries())
            out.append(entry.item);
        return out;
    }();
    return rows;
}

QList<SlashMenu::Item> SlashMenu::filter(const QString& query)
{
    const QString key = searchKey(query);
    if (key.isEmpty())
        return items();
    QList<Item> kept;
    for (const Entry& entry : entries()) {
        const bool aliasHit = std::any_of(entry.aliasWords.begin(), entry.aliasWords.end(),
                                          [&](const QString& word) { return word.startsWith(key); });
        // A row stays if the key occurs anywhere in the joined label and aliases, or begins one
        // alias word.
        if (entry.labelKey.contains(key) || aliasHit)
            kept.append(entry.item);
    }
    return kept;
}

// Covers the same fields as the defaulted comparison; hashing something that comparison ignores
// would give equal items different hashes.
size_t qHash(const SlashMenu::Item& item, size_t seed) noexcept
{
    return qHashMulti(seed, int(item.action), item.label, item.symbol, item.key, item.aliases);
}
