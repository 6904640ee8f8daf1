/*
 * Checks htmlToMarkdown in three ways. A table pins results written by hand and compares each with
 * reference(), a second version built from regular expressions. Seeded random tag soup is then
 * compared with that version alone, and very long broken input with known answers alone.
 */
#include "QtPrint.h"

#include "Model/HtmlToMarkdown.h"
#include "Regex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The reduction as its regular expressions state it, run by ICU's backtracking engine.
QString reference(const QString& html)
{
    // Each step works on the whole text left by the one before, so the order of the steps is part
    // of the result.
    const auto step = [](const QString& text, const char* pattern, const QString& replacement) {
        return Regex(QString::fromLatin1(pattern)).replaceAll(text, replacement);
    };
    // Needs a closing tag of the same name. Without one the content stays, and the general tag
    // step later removes just the opening.
    QString text = step(html, "(?is)<(script|style|head)[^>]*>.*?</\\1>", QString());
    text = step(text, "(?i)<h1[^>]*>", QStringLiteral("\n# "));
    text = step(text, "(?i)<h2[^>]*>", QStringLiteral("\n## "));
    text = step(text, "(?i)<h3[^>]*>", QStringLiteral("\n### "));
    text = step(text, "(?i)<li[^>]*>", QStringLiteral("\n- "));
    // These names match as beginnings, so "</pre>" and "<track>" also break the line. An opening
    // h4 has no step of its own and simply disappears.
    text = step(text, "(?i)<(br|/p|/div|/h[1-6]|/li|tr)[^>]*>", QStringLiteral("\n"));
    // Wants at least one character between the brackets, so "<>" stays, while "1 < 2 and 3 > 2"
    // loses its middle.
    text = step(text, "<[^>]+>", QString());
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Comes last so that "&amp;lt;" ends as "&lt;"; done earlier, it would be decoded twice into
    // "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text = step(text, "\\n{3,}", QStringLiteral("\n\n"));
    return text.trimmed();
}

struct HtmlCase {
    const char* html;
    const char* markdown;
};

TEST(HtmlToMarkdown, reducesPagesToMarkdown)
{
    const HtmlCase table[] = {
        {"<h2>Agenda</h2><ul><li>One</li></ul>", "## Agenda\n\n- One"},
        {"<p>a</p><p>b</p>", "a\nb"},
        {"<br><br><br><br>x", "x"},
        {"<H1 class=t>Title</H1>", "# Title"},
        {"<h3>Sub</h3><h4>Small</h4>", "### Sub\nSmall"},
        {"<head><title>T</title></head><SCRIPT>var a = '<p>';</script>Body", "Body"},
        {"<style>\np { }\n</style>Text", "Text"},
        {"<header>Kept?</header>x</head>y", "y"}, // "head" also opens at "<header"
        {"<script>never closed<p>x</p>", "never closedx"},
        {"a &amp;lt; b &nbsp;&quot;c&quot; &#39;d&apos; &copy;", "a &lt; b  \"c\" 'd' &copy;"},
        {"1 < 2 and 3 > 2", "1  2"},
        {"<>x<", "<>x<"},
        {"<table><tr><td>A</td><td>B</td></tr><tr><td>C</td></tr></table>", "AB\nC"},
        {"  <div>x</div>\n\n\n\n<div>y</div>  ", "x\n\ny"},
    };
    for (const HtmlCase& c : table) {
        const QString html = QString::fromUtf8(c.html);
        EXPECT_EQ(htmlToMarkdown(html), QString::fromUtf8(c.markdown)) << c.html;
        EXPECT_EQ(htmlToMarkdown(html), reference(html)) << c.html;
    }
}

TEST(HtmlToMarkdown, agreesWithTheRegularExpressionsOnRandomTagSoup)
{
    // Mixes real tags with near misses and loose brackets, which can join with their neighbours
    // into new tags.
    const char* fragments[] = {"<script>", "</script>", "<SCRIPT a=1>", "</Script>", "<style>", "</style>",
        "<head>", "</head>", "<header>", "<h1>", "<H2 x>", "<h3>", "<h4>", "</h2>", "</H6>", "<li>", "</li>",
        "<br>", "<br/>", "</p>", "</pre>", "</div>", "<tr>", "<track>", "<b>", "</b>", "<", ">", "<>", "<<",
        "x", "yz", " ", "\n", "\n\n\n", "&amp;", "&lt;", "&amp;lt;", "&nbsp;", "&quot;", "é"};
    // The fixed seed repeats the strings from run to run, though another standard library may draw
    // different ones from it.
    std::mt19937 random(20260311);
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    for (int round = 0; round < 4000; ++round) {
        QString html;
        for (int n = length(random); n > 0; --n)
            html += QString::fromUtf8(fragments[pick(random)]);
        ASSERT_EQ(htmlToMarkdown(html), reference(html)) << html.toStdString();
    }
}

TEST(HtmlToMarkdown, keepsTheTextOfPathologicalInput)
{
    // Unclosed openings by the hundred thousand; what they reduce to, not how fast.
    const int n = 100'000;
    // Compares to a bool, so a failure does not print strings of several hundred thousand
    // characters.
    const auto same = [](const QString& html, const QString& markdown) { return htmlToMarkdown(html) == markdown; };
    EXPECT_TRUE(same(QStringLiteral("<script").repeated(n), QStringLiteral("<script").repeated(n)));
    EXPECT_TRUE(same(QStringLiteral("<script>x").repeated(n), QStringLiteral("x").repeated(n)));
    // The single ">" closes the whole run as one h1 tag, leaving "# ", which trimming cuts to "#".
    EXPECT_TRUE(same(QStringLiteral("<h1").repeated(n) + u'>', QStringLiteral("#")));
    EXPECT_TRUE(same(QStringLiteral("<").repeated(n) + u'a', QStringLiteral("<").repeated(n) + u'a'));
    EXPECT_TRUE(same(QStringLiteral("a<b").repeated(n), QStringLiteral("a<b").repeated(n)));
}

} // namespace
