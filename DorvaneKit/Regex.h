#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A regular expression in ICU syntax, run by ICU's engine over the text's UTF-16 buffer.
// ICU's meaning of \s, \w, case folding and line ends is the one the parsers rely on,
// and every offset is in UTF-16 units. A pattern is compiled once; matching is thread-safe.
class Regex {
public:
    struct Match {
        // [start, end) of each capture group, group 0 first; absent when the group did not take part.
        QList<std::optional<std::pair<int, int>>> groups;

        int start() const { return groups.value(0).value_or(std::pair{0, 0}).first; }
        int end() const { return groups.value(0).value_or(std::pair{0, 0}).second; }
        bool has(int group) const { return group < groups.size() && groups[group].has_value(); }
        // The group's text, or an empty string when it did not take part.
        QString text(const QString& subject, int group) const;
        std::optional<QString> captured(const QString& subject, int group) const;
    };

    Regex() = default;
    explicit Regex(const QString& pattern, bool caseInsensitive = false);

    bool isValid() const { return m_compiled != nullptr; }

    std::optional<Match> firstMatch(const QString& text, int from = 0) const;
    // The match that starts exactly at `position` (the attempt firstMatch makes there); none otherwise.
    std::optional<Match> matchAt(const QString& text, int position) const;
    QList<Match> allMatches(const QString& text) const;
    // Every match replaced by the literal text, in one pass.
    QString replaceAll(const QString& text, const QString& replacement) const;
    // Only the first match replaced; unchanged when nothing matches.
    QString replaceFirst(const QString& text, const QString& replacement) const;

private:
    struct Compiled;
    class Lease;
    std::shared_ptr<const Compiled> m_compiled;
};

using RegexGroups = QList<std::optional<QString>>;

// First match with every capture group (group 0 first); none when the pattern does not
// compile or nothing matches. Compiled patterns are cached for the process.
std::optional<RegexGroups> regexGroups(const QString& pattern, const QString& text, bool caseInsensitive = false);

// The given group of every match, in order, skipping matches where it did not take part.
QStringList regexMatches(const QString& pattern, const QString& text, int group);

// The cached compiled form of a pattern, shared by the two helpers above.
const Regex& cachedRegex(const QString& pattern, bool caseInsensitive = false);
