#pragma once

#include <QList>
#include <QString>

#include <optional>

class QTextDocument;

// Formatted text as runs of characters with the character formats the sticky editor
// sets. Line feeds separate paragraphs; a paragraph's line height is that of its runs.
struct RichTextRun {
    QString text{};
    std::optional<QString> fontFamily{};
    std::optional<double> fontSize{}; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::optional<quint32> color{}; // 24-bit sRGB
    std::optional<double> lineHeightMultiple{};

    bool sameFormat(const RichTextRun& other) const;
    bool operator==(const RichTextRun&) const = default;
};

struct RichText {
    QList<RichTextRun> runs;

    // Text without attributes (one run, or none for an empty text).
    static RichText plain(const QString& text);
    QString plainText() const;
    // Adjacent runs of the same format merged, empty runs dropped.
    RichText normalized() const;

    // The editor's document and back: character formats per fragment, the line height of
    // each block as a proportional line height.
    static RichText fromDocument(const QTextDocument& document);
    void toDocument(QTextDocument& document) const;

    bool operator==(const RichText&) const = default;
};
