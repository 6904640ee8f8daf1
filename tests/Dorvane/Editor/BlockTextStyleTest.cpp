/*
 * Finds the marks in note texts and checks the look they give on screen. The first test runs bare
 * strings through the pattern search and compares the pieces of text it reports, with no view
 * involved. The second shows blocks in real views and reads single character formats back from
 * their documents, so its positions count the mark characters too. It also switches the appearance
 * of the whole process, which has to be put back at the end.
 */
#include "BlockTextFixture.h"
#include "QtPrint.h"

#include "Editor/BlockTextStyle.h"

#include <QTextBlock>

namespace {

// The end of a range is exclusive, hence the length end - start. Comparing the cut-out text keeps
// the table readable without offsets.
QStringList pieces(const QString& text, const QList<BlockTextStyle::Marks::Range>& ranges)
{
    QStringList out;
    for (const auto& r : ranges)
        out << text.mid(r.start, r.end - r.start);
    return out;
}

// bold and italic hold the inner text without its stars; dimmed holds the mark characters
// themselves, opening and closing ones apart.
struct MarkCase {
    QString text;
    QStringList links; // "text -> href"
    QStringList tags;
    QStringList bold;
    QStringList italic;
    QStringList dimmed;
};

TEST(BlockTextMarks, EachPatternFindsItsWorkedExamples)
{
    // The near misses matter as much as the hits: a lone bracket, an empty title or a line break
    // makes no link, a "#" inside a word no tag, and a space just inside the stars no bold. A tag
    // inside a link counts as both.
    const QList<MarkCase> cases = {
        {"", {}, {}, {}, {}, {}},
        {"see [[Road map]] now", {"[[Road map]] -> dorvane-wiki:Road%20map"}, {}, {}, {}, {"[[", "]]"}},
        {"[[Café/ü]]", {"[[Café/ü]] -> dorvane-wiki:Caf%C3%A9/%C3%BC"}, {}, {}, {}, {"[[", "]]"}},
        {"[[a]b]] [[]] [[x\ny]]", {}, {}, {}, {}, {}},
        {"#tag and x#no &#38; # alone #two_words!", {}, {"#tag", "#two_words"}, {}, {}, {}},
        {"a **bold** b", {}, {}, {"bold"}, {}, {"**", "**"}},
        {"a ** loose** and **loose **", {}, {}, {}, {}, {}},
        {"an *italic* word", {}, {}, {}, {"italic"}, {"*", "*"}},
        {"x*no* *no*x **not italic**", {}, {}, {"not italic"}, {}, {"**", "**"}},
        {"#x [[#y]]", {"[[#y]] -> dorvane-wiki:%23y"}, {"#x", "#y"}, {}, {}, {"[[", "]]"}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const BlockTextStyle::Marks& found = BlockTextStyle::marks(c.text);
        QStringList links;
        for (const auto& link : found.links)
            links << c.text.mid(link.range.start, link.range.end - link.range.start) + " -> " + link.href;
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(pieces(c.text, found.tags), c.tags);
        EXPECT_EQ(pieces(c.text, found.bold), c.bold);
        EXPECT_EQ(pieces(c.text, found.italic), c.italic);
        EXPECT_EQ(pieces(c.text, found.dimmed), c.dimmed);
    }
    // The title comes back unchanged from its link value.
    EXPECT_EQ(BlockTextStyle::wikiTitle(BlockTextStyle::wikiHref("Café Ideen ü")), "Café Ideen ü");
    EXPECT_EQ(BlockTextStyle::wikiTitle("https://x"), std::nullopt);
}

using BlockTextLook = BlockTextFixture;

// A cursor reports the format of the character before it, so it is set one past the wanted
// character.
QTextCharFormat formatAt(BlockTextView& view, int position)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

TEST_F(BlockTextLook, KindsDoneAndMarksDrawInTheirLook)
{
    BlockData done = todo("ship **it** #now", true);
    openShown({blockOf(BlockKind::heading, "A **big** title"), blockOf(BlockKind::quote, "quoted [[Road map]]"), done,
        paragraph("plain *soft* `code` and #tag")});
    // Expected colours are resolved for the appearance the view really has.
    const Theme::Appearance light = Theme::appearanceOf(&view(0));
    // Headings: 19 bold, 25 high lines; bold inside keeps the size.
    EXPECT_EQ(formatAt(view(0), 0).font().pointSizeF(), BlockTextStyle::metrics(BlockKind::heading).font.pointSizeF());
    EXPECT_EQ(formatAt(view(0), 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(view(0).document()->firstBlock().blockFormat().lineHeight(), 25);
    EXPECT_EQ(formatAt(view(0), 4).font().pointSizeF(), formatAt(view(0), 0).font().pointSizeF());
    // Quotes are dimmed; the link keeps its accent and carries its value.
    EXPECT_EQ(formatAt(view(1), 0).foreground().color(), Theme::textSecondary().resolve(light));
    // In "quoted [[Road map]]" the brackets start at 7 and the title at 9: the title has the
    // accent, the bracket the fainter colour.
    EXPECT_EQ(formatAt(view(1), 9).anchorHref(), "dorvane-wiki:Road%20map");
    EXPECT_EQ(formatAt(view(1), 9).foreground().color(), Theme::accent().resolve(light));
    EXPECT_EQ(formatAt(view(1), 7).foreground().color(), Theme::textTertiary().resolve(light));
    // A finished to-do is struck through all along, marks included; unticking restores it.
    for (const int at : {0, 7, 12})
        EXPECT_TRUE(formatAt(view(2), at).fontStrikeOut()) << at;
    EXPECT_EQ(formatAt(view(2), 0).foreground().color(), Theme::textSecondary().resolve(light));
    // Position 12 is the "#" of the tag, which keeps its accent while the plain words of a
    // finished to-do are dimmed.
    EXPECT_EQ(formatAt(view(2), 12).foreground().color(), Theme::accent().resolve(light));
    // The fixture refreshes the views on blocksChanged, so the new formats can be read straight
    // away.
    doc->tick(id(2));
    EXPECT_FALSE(formatAt(view(2), 0).fontStrikeOut());
    EXPECT_EQ(formatAt(view(2), 0).foreground().color(), Theme::text().resolve(light));
    EXPECT_TRUE(formatAt(view(3), 7).fontItalic());
    EXPECT_FALSE(formatAt(view(3), 0).fontItalic());

    // Finished again, so that the grabs show the struck-through look.
    doc->tick(id(2));
    page.resize(420, 160);
    page.setAutoFillBackground(true);
    saveGrab(page.grab(), QStringLiteral("block-text-light"));
    Theme::applyAppearance(Prefs::Appearance::dark);
    QPalette dark = page.palette();
    dark.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
    page.setPalette(dark);
    QCoreApplication::processEvents();
    saveGrab(page.grab(), QStringLiteral("block-text-dark"));
    // Without this, tests that run later in the same process would start in dark.
    Theme::applyAppearance(Prefs::Appearance::system);
}

} // namespace
