/*
 * Checks the conversion between a note's block list and its Markdown text in both directions, plus
 * the helpers for wiki links, plain text, typed shortcuts and emphasis marks. Expected blocks are
 * written as short strings, and describe flattens real blocks to the same form; ids stay out of
 * that form because parsing hands out new ones. One test goes from blocks to text and back, and
 * the fixture test goes from text to blocks and back. Rendering and parsing also have tables of
 * their own, since parsing accepts several spellings of a block where rendering picks one.
 */
#include "Checklist.h"
#include "Markdown.h"
#include "StoreJson.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A change to BlockData that breaks the Tickable concept stops the build here, ahead of the test
// below that hands a note's blocks to Checklist.
static_assert(Tickable<BlockData>);

// Spelled in upper case, the way StoreJson::uuidText prints it, so the expected lines further down
// can hold it as a literal.
const QUuid databaseID = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

// kind[done indent](database/view):text, compact enough for tables.
QString describe(const BlockData& block)
{
    QString out = BlockKinds::raw(block.kind);
    if (block.kind == BlockKind::todo)
        out += QStringLiteral("[%1]%2").arg(block.done ? "x" : " ").arg(block.indent);
    // A dash stands for an absent field, which keeps a missing id, as in db(-/table), apart from
    // an id that is present but all zeros. Both values go into one arg call, so a percent sequence
    // inside the first is not replaced by the second.
    if (block.kind == BlockKind::database)
        out += QStringLiteral("(%1/%2)")
                   .arg(block.databaseID ? StoreJson::uuidText(*block.databaseID) : QStringLiteral("-"),
                        block.databaseView.value_or(QStringLiteral("-")));
    return out + ':' + block.text;
}

// Order and length are kept, so a lost, extra or moved block shows up as a difference between the
// lists.
QStringList describe(const QList<BlockData>& blocks)
{
    QStringList out;
    for (const BlockData& block : blocks)
        out.append(describe(block));
    return out;
}

BlockData make(BlockKind kind, const QString& text = {}, bool done = false, int indent = 0)
{
    return BlockData::make(kind, text, done, indent);
}

// The list comes in by value, so the caller's blocks keep their ids. With each id set to null,
// comparing two lists judges the remaining fields.
QList<BlockData> withoutIds(QList<BlockData> blocks)
{
    for (BlockData& block : blocks)
        block.id = QUuid();
    return blocks;
}

// Every kind, nested quotes, to-dos at every depth, database blocks with and without their
// fields, empty texts and text beyond the BMP.
QList<BlockData> everyKind()
{
    // The three database blocks cover an id that is set, one that is absent and one that is set to
    // null.
    BlockData board = make(BlockKind::database);
    board.databaseID = databaseID;
    board.databaseView = QStringLiteral("board");
    // The view has to be given here. A database block without one is rendered as view:table and is
    // read back with the view set, so leaving it out would make the round trip compare an absent
    // view with "table".
    BlockData bare = make(BlockKind::database);
    bare.databaseView = QStringLiteral("table");
    BlockData nil = make(BlockKind::database);
    // A null id inside the optional is still a value: it is written out as zeros and has to come
    // back as set, not as absent.
    nil.databaseID = QUuid();
    nil.databaseView = QStringLiteral("table");
    // The round-trip test reaches the drawing by its position, index 18, so blocks put in before
    // it mean changing that index as well.
    return {
        make(BlockKind::paragraph, QStringLiteral("Café ☕ 😀 with [[Plan]] and **bold**")),
        make(BlockKind::heading, QStringLiteral("Day one")),
        make(BlockKind::subheading, QStringLiteral("Morning")),
        make(BlockKind::todo, QStringLiteral("Pack"), false, 0),
        make(BlockKind::todo, QStringLiteral("Passport"), true, 1),
        make(BlockKind::todo, QStringLiteral("Adapter"), false, 2),
        make(BlockKind::todo, QStringLiteral("Fuse"), true, 3),
        make(BlockKind::todo, QString(), false, 1),
        make(BlockKind::callout, QStringLiteral("Trams take cards")),
        make(BlockKind::callout),
        make(BlockKind::quote, QStringLiteral("Saudade")),
        make(BlockKind::quote, QStringLiteral("> Nested")),
        make(BlockKind::quote, QStringLiteral("> > Deeper")),
        make(BlockKind::quote),
        make(BlockKind::divider),
        board,
        bare,
        nil,
        make(BlockKind::drawing),
        make(BlockKind::paragraph, QStringLiteral("• bullet")),
        make(BlockKind::heading, QStringLiteral("Last")),
    };
}

TEST(Markdown, blocksSurviveRenderThenParse)
{
    const QList<BlockData> blocks = everyKind();
    const QString text = Markdown::render(QStringLiteral("Trip"), blocks);
    const Markdown::Document parsed = Markdown::parse(text);
    EXPECT_EQ(parsed.title, "Trip");
    // Compared first in the short form because its failures are easy to read.
    EXPECT_EQ(describe(parsed.blocks), describe(blocks));
    // This second comparison takes in the fields that describe leaves out, such as the indent of a
    // block that is no to-do.
    EXPECT_EQ(withoutIds(parsed.blocks), withoutIds(blocks));

    // Every parsed block, the drawing too, is a new block.
    QSet<QUuid> ids;
    for (const BlockData& block : parsed.blocks)
        ids.insert(block.id);
    // A set drops duplicates, so an equal count means that no two parsed blocks share an id.
    EXPECT_EQ(ids.size(), blocks.size());
    // The rendered line carries the drawing's old id, but parsing does not take it over. Code that
    // needs to follow a drawing through a parse has to read the id from the text itself.
    EXPECT_FALSE(ids.contains(blocks[18].id));
    EXPECT_TRUE(text.contains("<!-- drawing:" + StoreJson::uuidText(blocks[18].id) + " -->\n"));
}

TEST(Markdown, fixtureParsesAndRendersBackUnchanged)
{
    // DORVANE_FIXTURES is joined to the path as adjacent string literals, so the build has to
    // define it as a quoted string.
    QFile file(QStringLiteral(DORVANE_FIXTURES "/notes/every-block.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());

    const Markdown::Document note = Markdown::parse(text);
    EXPECT_EQ(note.title, "Trip to Lisbon");
    EXPECT_EQ(describe(note.blocks),
              (QStringList{
                  "p:Pack light, see [[Packing list]] and **bring** snacks",
                  "h2:Day one",
                  "h3:Morning",
                  "todo[ ]0:Pack the bags",
                  "todo[x]1:Passport",
                  "todo[ ]2:Adapter",
                  "todo[ ]3:Spare fuse",
                  "todo[x]0:Book the tram",
                  "callout:Trams take cards now",
                  "quote:Saudade is a word",
                  "quote:> Nested quote",
                  "quote:> > Deeper still",
                  "hr:",
                  "db(0F8FAD5B-D9CB-469F-A165-70867728950E/board):",
                  "db(-/table):",
                  "draw:",
                  QStringLiteral("p:• Bullet kept as text"),
                  QStringLiteral("p:Café ☕ 😀 last line"),
              }));

    // Only the drawing's identifier changes: parsing gives it a new one.
    QString expected = text;
    // Index 15 is the draw entry in the list above, and the literal is the drawing id in the
    // fixture. If the fixture gains a block before the drawing, this index moves along with the
    // list; if the drawing's id changes, the literal has to follow.
    expected.replace("6A2F41A3-C54C-4E0A-8B9D-6F3E1C2B7D10", StoreJson::uuidText(note.blocks[15].id));
    EXPECT_EQ(Markdown::render(note.title, note.blocks), expected);
}

// The line holds what the block alone adds, without its closing newline; the loop supplies the
// title, the blank line and that newline. The name appears only when a case fails.
struct RenderCase {
    const char* name;
    BlockData block;
    QString line;
};

TEST(Markdown, renderWritesOneLinePerBlock)
{
    // The title line and the blank line after it are written even when there is nothing to follow
    // them.
    EXPECT_EQ(Markdown::render("Empty", {}), "# Empty\n\n");

    BlockData callout = make(BlockKind::callout, "Careful");
    // Paragraph text goes out untouched, so the leading spaces stay and the line break inside it
    // makes this one block fill two lines.
    BlockData paragraph = make(BlockKind::paragraph, "  kept as is\nsecond line");
    paragraph.indent = 2; // only to-dos are indented
    // These two indents lie outside the range that rendering keeps, 0 to 64. Minus four comes out
    // at the margin, and two billion comes out as 64 levels of two spaces, 128 in all. Without the
    // upper limit the line would need four billion spaces, a count that does not fit in a 32-bit
    // int.
    BlockData negative = make(BlockKind::todo, "Damaged", false, -4);
    BlockData deep = make(BlockKind::todo, "Too deep", true, 2'000'000'000);
    BlockData database = make(BlockKind::database);
    database.databaseID = databaseID;
    database.databaseView = "board";
    BlockData drawing = make(BlockKind::drawing);
    // The id is fixed so that the expected line can be written out as a literal.
    drawing.id = databaseID;

    // Each level costs two spaces, so indent 5 gives ten. Rendering keeps levels that parsing does
    // not: that same line would be read back as level 3. A quote gets one mark in front of its own
    // text, so "> q" becomes "> > q". A divider's text is dropped, and a database without fields
    // falls back to the table view with an empty id.
    const QList<RenderCase> cases{
        {"open to-do at indent 2", make(BlockKind::todo, "Sub", false, 2), "    - [ ] Sub"},
        {"done to-do", make(BlockKind::todo, "Top", true), "- [x] Top"},
        {"negative indent", negative, "- [ ] Damaged"},
        {"deep indent", make(BlockKind::todo, "Five", false, 5), "          - [ ] Five"},
        {"deepest kept indent", make(BlockKind::todo, "Edge", false, 64), QString(128, ' ') + "- [ ] Edge"},
        {"absurd indent", deep, QString(128, ' ') + "- [x] Too deep"},
        {"heading", make(BlockKind::heading, "H"), "## H"},
        {"subheading", make(BlockKind::subheading, "S"), "### S"},
        {"callout", callout, "> [!note] Careful"},
        {"quote", make(BlockKind::quote, "> q"), "> > q"},
        {"divider with stray text", make(BlockKind::divider, "ignored"), "---"},
        {"bare database", make(BlockKind::database), "<!-- database: view:table -->"},
        {"database", database, "<!-- database:0F8FAD5B-D9CB-469F-A165-70867728950E view:board -->"},
        {"drawing", drawing, "<!-- drawing:0F8FAD5B-D9CB-469F-A165-70867728950E -->"},
        {"paragraph unescaped", paragraph, "  kept as is\nsecond line"},
    };
    for (const RenderCase& c : cases)
        EXPECT_EQ(Markdown::render("T", {c.block}), QStringLiteral("# T\n\n%1\n").arg(c.line)) << c.name;
}

// The blocks are in the short form made by describe, so a case can state a whole note as a few
// strings.
struct ParseCase {
    const char* text;
    const char* title;
    QStringList blocks;
};

class MarkdownParse : public ::testing::TestWithParam<ParseCase> {};

// The title comes from the first "# " heading, which then leaves the block list; later ones turn
// into h2 blocks, like "Day one" after "# Trip". Without such a heading the first block lends its
// text as the title and stays in the list, so "hello" appears twice, and a leading divider gives
// an empty title. Only a note with no blocks at all is "Untitled".
TEST_P(MarkdownParse, readsLines)
{
    const Markdown::Document note = Markdown::parse(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(note.title, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(describe(note.blocks), GetParam().blocks);
}

// Odd spaces round down: seven give level 3, three give 1 and one gives 0, while twelve stop at 3.
// A line that misses a pattern keeps its text as a plainer block, as "-[x] Buy" stays a paragraph
// and "[!] no word" a quote. A database id of hex digits that is no whole UUID, like 1234 or ABC,
// still makes a database block, but without an id; xyz leaves the line a paragraph.
INSTANTIATE_TEST_SUITE_P(
    Worked, MarkdownParse,
    ::testing::Values(
        // indentation: two spaces a level, six or more is level 3, a tab is two spaces
        ParseCase{"# T\n    - [ ] Sub", "T", {"todo[ ]2:Sub"}},
        ParseCase{"# T\n       - [ ] x\n - [ ] y\n\t- [ ] z\n   - [ ] w\n            - [ ] twelve", "T",
                  {"todo[ ]3:x", "todo[ ]0:y", "todo[ ]1:z", "todo[ ]1:w", "todo[ ]3:twelve"}},
        ParseCase{"# T\n\u00A0\u00A0- [ ] nbsp", "T", {"todo[ ]0:nbsp"}}, // only spaces count
        ParseCase{"# T\n* [X] Buy milk\n- [x]Buy\n-[x] Buy\n+ [ ]", "T",
                  {"todo[x]0:Buy milk", "todo[x]0:Buy", "p:-[x] Buy", "todo[ ]0:"}},
        ParseCase{"# T\n- item\n* star\n1. item", "T", {"p:• item", "p:• star", "p:1. item"}},
        ParseCase{"# Trip\n# Day one\n## Two\n### Three", "Trip", {"h2:Day one", "h2:Two", "h3:Three"}},
        ParseCase{"## Before\n# Title", "Title", {"h2:Before"}}, // the title may come later
        ParseCase{"hello\n\nworld", "hello", {"p:hello", "p:world"}},
        ParseCase{"---\nafter", "", {"hr:", "p:after"}}, // the first block's text, even empty
        ParseCase{"", "Untitled", {}},
        ParseCase{" \n\t\n\u3000\n", "Untitled", {}},
        ParseCase{"#tag\n#### Deep", "#tag", {"p:#tag", "p:#### Deep"}},
        ParseCase{"# ", "#", {"p:#"}},
        ParseCase{"# T\n---\n***\n- - -", "T", {"hr:", "hr:", "p:• - -"}},
        ParseCase{"# T\n> [!warning] Careful\n>[!tip]x\n> [!note]\n> [!] no word", "T",
                  {"callout:Careful", "callout:x", "callout:", "quote:[!] no word"}},
        ParseCase{"# T\n> > nested\n>quote\n>", "T", {"quote:> nested", "quote:quote", "quote:"}},
        ParseCase{"# T\n<!-- database: view:table -->\n<!-- database:1234 view:board -->\n"
                  "<!-- database:00000000-0000-0000-0000-000000000000 view:table -->\n"
                  "<!-- database:xyz view:board -->\n<!-- database: view:my view -->",
                  "T",
                  {"db(-/table):", "db(-/board):", "db(00000000-0000-0000-0000-000000000000/table):",
                   "p:<!-- database:xyz view:board -->", "p:<!-- database: view:my view -->"}},
        ParseCase{"# T\n<!-- drawing:whatever -->\n<!-- note -->", "T", {"draw:", "p:<!-- note -->"}},
        // every line terminator splits, CR LF leaves a dropped empty line
        ParseCase{"# T\r\na\rb\u0085c\u2028d\u2029e\x0B"
                  "f\x0Cg",
                  "T", {"p:a", "p:b", "p:c", "p:d", "p:e", "p:f", "p:g"}},
        ParseCase{"   # Spaced  \n  text\twith tab  ", "Spaced", {"p:text  with tab"}},
        // any space between the marks, a zero-width one being none
        ParseCase{"# T\n-\u00A0[x]\u3000done\n+\u2003item\n-\u200B[ ] zero\n>\u00A0[!tip]\u00A0w", "T",
                  {"todo[x]0:done", "p:• item", "p:-\u200B[ ] zero", "callout:w"}},
        // a callout's word and a database view are letters, marks, digits and joiners of any script
        ParseCase{"# T\n> [!café] a\n> [!n\u0301] b\n> [!☕] c\n> [!a_1]\n"
                  "<!-- database: view:tablé -->\n<!-- database: view:☕ -->\n<!-- database:ABC view:x -->",
                  "T",
                  {"callout:a", "callout:b", "quote:[!☕] c", "callout:", "db(-/tablé):",
                   "p:<!-- database: view:☕ -->", "db(-/x):"}}));

TEST(Markdown, parsedBlocksAreFresh)
{
    const Markdown::Document note = Markdown::parse("- [x] a\n- [ ] b");
    // The size is asserted, not just expected, because the next line indexes into the list and
    // would read past its end if a block were missing.
    ASSERT_EQ(note.blocks.size(), 2);
    EXPECT_NE(note.blocks[0].id, note.blocks[1].id);
    for (const BlockData& block : note.blocks) {
        EXPECT_FALSE(block.id.isNull());
        EXPECT_FALSE(block.folded);
        EXPECT_FALSE(block.databaseID);
        EXPECT_FALSE(block.databaseView);
    }
}

TEST(Markdown, checklistOperationsWorkOnNoteBlocks)
{
    Markdown::Document note = Markdown::parse("# T\n- [ ] Trip\n  - [ ] Pack\nA paragraph\n  - [ ] Orphan");
    // Pack, at row 1, is the only child of Trip, so ticking it ticks Trip at row 0 too.
    EXPECT_EQ(Checklist::toggle(note.blocks, 1), 0);
    EXPECT_EQ(describe(note.blocks), (QStringList{"todo[x]0:Trip", "todo[x]1:Pack", "p:A paragraph", "todo[ ]1:Orphan"}));
    // The paragraph cuts the checklist in two: Orphan is indented one level, yet the to-dos above
    // the paragraph do not count as its parents.
    EXPECT_EQ(Checklist::parent(note.blocks, 3), std::nullopt);
    // Trip and Pack are ticked by now, but Orphan is still open.
    EXPECT_FALSE(Checklist::allDone(note.blocks));
}

TEST(Markdown, wikiLinks)
{
    // Links come back in text order with repeats kept, so a caller that wants distinct names has
    // to filter them.
    EXPECT_EQ(Markdown::wikiLinks("see [[A]] and [[B]], again [[A]]"), (QStringList{"A", "B", "A"}));
    // The name is returned exactly as written, with its outer spaces or a line break. Empty
    // brackets and a name holding a closing bracket yield no link.
    EXPECT_EQ(Markdown::wikiLinks("[[ spaced ]] [[]] [[x]y]] [[multi\nline]]"),
              (QStringList{" spaced ", "multi\nline"}));
    EXPECT_TRUE(Markdown::wikiLinks("no links [here]").isEmpty());
}

TEST(Markdown, plain)
{
    // Underscores go even inside a word, so my_var loses its own. A link keeps its label and drops
    // its target.
    EXPECT_EQ(Markdown::plain("**Read** [[Plan]] via [site](x) my_var"), "Read Plan via site myvar");
    EXPECT_EQ(Markdown::plain("`code` __u__ *i* [[a_b]] [t](u_v)"), "code u i ab t");
    // Brackets with nothing between them are no link, and neither is a label with an empty target,
    // so both stay as typed.
    EXPECT_EQ(Markdown::plain("[[]] [x]() plain"), "[[]] [x]() plain");
    EXPECT_EQ(Markdown::plain(""), "");
}

TEST(Markdown, shortcuts)
{
    // The whole text has to equal a shortcut, and the closing space is part of it: "[ ]" alone
    // does nothing yet, and "# x" is too late. A single # makes a heading here although rendering
    // writes headings with two, since one # marks the title in a file.
    const QList<std::pair<const char*, std::optional<BlockKind>>> cases{
        {"[] ", BlockKind::todo},     {"[ ] ", BlockKind::todo}, {"# ", BlockKind::heading},
        {"## ", BlockKind::subheading}, {"> ", BlockKind::quote}, {"---", BlockKind::divider},
        {"! ", BlockKind::callout},   {"[ ]", std::nullopt},     {"### ", std::nullopt},
        {"# x", std::nullopt},        {" # ", std::nullopt},     {"----", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(Markdown::shortcut(text), kind) << text;
}

// The marks around a selection of a block: put in, or taken away from outside or inside it.
TEST(Markdown, toggleEmphasis)
{
    // Offsets are half open: 8 to 12 in "make it bold" covers the four letters of "bold". The
    // expected result includes the selection, which has to cover the same word after the marks
    // have moved it.
    struct Case {
        const char* text;
        int start;
        int end;
        bool bold;
        Markdown::Marked want;
    };
    // Bold puts two characters in front, so 8 to 12 becomes 10 to 14; italic puts in one, giving 9
    // to 13. In "First Second Third" the range 5 to 13 is first trimmed to 6 to 12 and then
    // shifted by one to 7 to 13. A selection of nothing but spaces shrinks to its end: 1 to 4 in
    // "a   b" becomes a caret at 4, and the new pair moves it to 6.
    const Case cases[] = {
        {"make it bold", 8, 12, true, {"make it **bold**", 10, 14}},
        {"make it **bold**", 10, 14, true, {"make it bold", 8, 12}},
        {"make it **bold**", 8, 16, true, {"make it bold", 8, 12}},
        {"make it bold", 8, 12, false, {"make it *bold*", 9, 13}},
        {"make it *bold*", 9, 13, false, {"make it bold", 8, 12}},
        {"make it *bold*", 8, 14, false, {"make it bold", 8, 12}},
        // A bold word's inner asterisks are no italic marks: italic wraps inside them.
        {"make it **bold**", 10, 14, false, {"make it ***bold***", 11, 15}},
        {"make it ***bold***", 11, 15, false, {"make it **bold**", 10, 14}},
        // Nothing selected: an empty pair with the caret inside.
        {"ab", 1, 1, true, {"a****b", 3, 3}},
        // White space at the selection's ends stays outside the marks, and out of the selection.
        {"First Second Third", 6, 13, true, {"First **Second** Third", 8, 14}},
        {"First Second Third", 5, 13, false, {"First *Second* Third", 7, 13}},
        {"First **Second** Third", 6, 17, true, {"First Second Third", 6, 12}},
        {"a   b", 1, 4, true, {"a   ****b", 6, 6}},
        // Out of range offsets are kept to the text.
        {"ab", -3, 9, false, {"*ab*", 1, 3}},
    };
    for (const Case& c : cases) {
        const Markdown::Marked got = Markdown::toggleEmphasis(QString::fromUtf8(c.text), c.start, c.end, c.bold);
        EXPECT_EQ(got.text, c.want.text) << c.text;
        EXPECT_EQ(got.start, c.want.start) << c.text;
        EXPECT_EQ(got.end, c.want.end) << c.text;
    }
}

} // namespace
