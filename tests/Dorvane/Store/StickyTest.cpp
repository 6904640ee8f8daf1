/*
 * Checks how a sticky turns its raw stored columns into typed values and back. The tests write a
 * raw value, often a bad one, and read it through the typed accessor, or write a typed value and
 * look at the raw column. A fixed clock tells content changes, which move the updated time, from
 * other changes, which leave it alone. The helper makes the sticky at one time and then moves the
 * clock on, so any new stamp can be told from the first.
 */
#include "Store/Clock.h"
#include "Store/RichTextRtf.h"
#include "Store/Sticky.h"

#include "QtTestApp.h"

#include <QTimeZone>

namespace {

const QDateTime stickyMade(QDate(2026, 3, 11), QTime(14, 0), QTimeZone::utc());
// Ninety seconds on, at 14:01:30, so a stamp taken after the sticky was made cannot equal the
// first.
const QDateTime later = stickyMade.addSecs(90);

class StickyTest : public ::testing::Test {
protected:
    Clock::Fixed clock{stickyMade};
    // A sticky made at `stickyMade`, with the clock moved on so that stamps show.
    std::unique_ptr<Sticky> fresh(StickyKind kind = StickyKind::text)
    {
        // The clock must be set back here because an earlier call, or the test itself, may have
        // moved it on. After each call it stands at `later` again.
        clock.set(stickyMade);
        auto sticky = std::make_unique<Sticky>(kind, PaperColor::lemon);
        clock.set(later);
        return sticky;
    }
};

} // namespace

TEST_F(StickyTest, newStickyHasTheDefaults)
{
    const Sticky sticky(StickyKind::list, PaperColor::sky);
    EXPECT_EQ(sticky.kindRaw(), "list");
    EXPECT_EQ(sticky.colorRaw(), "sky");
    EXPECT_EQ(sticky.width(), 236);
    EXPECT_EQ(sticky.height(), 160);
    EXPECT_TRUE(sticky.isFloat());
    // 3022928 is 0x2E2050.
    EXPECT_EQ(sticky.inkRaw(), 3022928u);
    EXPECT_EQ(sticky.stageRaw(), 0);
    EXPECT_EQ(sticky.padOrder(), 0);
    EXPECT_EQ(sticky.plainText(), "");
    EXPECT_FALSE(sticky.collapsed() || sticky.canvasHidden() || sticky.timerRang() || sticky.archived());
    // Goes through the entity's own attribute list, so an optional attribute added later is
    // checked as well: it has to start out absent.
    for (int i = 0; i < int(Sticky::entity().attributes.size()); ++i) {
        if (Sticky::entity().attributes[size_t(i)].optional) {
            EXPECT_FALSE(sticky.value(i).isValid()) << Sticky::entity().attributes[size_t(i)].name;
        }
    }
    EXPECT_EQ(sticky.created(), stickyMade);
    EXPECT_EQ(sticky.updated(), stickyMade);
    EXPECT_NE(Sticky().uuid(), Sticky().uuid());

    // Kind names are matched with their case, so "List" is no kind although "list" is.
    EXPECT_EQ(stickyKindFromRaw(u"List"), std::nullopt);
    EXPECT_EQ(stickyKindFromRaw(u"linked"), StickyKind::linked);
}

TEST_F(StickyTest, jsonColumnsReadTheirFallbacks)
{
    auto sticky = fresh();
    // These cover a JSON null, the wrong outer type, a list whose entry is incomplete, and text
    // that is no JSON. All of them read as an empty list or no rule.
    for (const char* bad : {"null", "{}", "[{\"id\":1}]", "not json"}) {
        sticky->setItemsData(QByteArray(bad));
        EXPECT_TRUE(sticky->items().isEmpty()) << bad;
        sticky->setStrokesData(QByteArray(bad));
        EXPECT_TRUE(sticky->strokes().isEmpty()) << bad;
        sticky->setRepeatData(QByteArray(bad));
        EXPECT_EQ(sticky->repeatRule(), std::nullopt) << bad;
    }
    sticky->setItemsData(std::nullopt);
    EXPECT_TRUE(sticky->items().isEmpty());

    sticky->setItems({});
    // An empty list is stored as [] and not as an absent value, and it still counts as a content
    // change.
    EXPECT_EQ(sticky->itemsData(), QByteArray("[]"));
    EXPECT_EQ(sticky->updated(), later);
    CheckItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("milk");
    sticky->setItems({item});
    EXPECT_EQ(sticky->items(), QList<CheckItem>{item});
    // Read over and over, by turns with another sticky's list, each reads what was last written.
    auto other = fresh();
    CheckItem eggs = item;
    eggs.text = QStringLiteral("eggs");
    other->setItems({eggs});
    // The second round reads each list again after the other sticky's list was read in between.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(other->items(), QList<CheckItem>{eggs});
        EXPECT_EQ(sticky->items(), QList<CheckItem>{item});
    }
    item.done = true;
    sticky->setItems({item});
    EXPECT_EQ(sticky->items(), QList<CheckItem>{item});
    // Writing the raw column must take effect on the next typed read, even though a valid list was
    // read just before.
    sticky->setItemsData(QByteArray("not json"));
    EXPECT_TRUE(sticky->items().isEmpty());
    sticky->setItems({item});

    // A stroke without width or highlight carries only its colour and points.
    sticky->setStrokes({Stroke{0x2E2050, {QPointF(1, 2.5)}, {}, {}}});
    EXPECT_EQ(sticky->strokesData(), QByteArray(R"([{"color":3022928,"points":[[1,2.5]]}])"));
    // The second stroke has no points. One bad entry makes the whole list read as empty; the good
    // first stroke is not kept alone.
    sticky->setStrokesData(QByteArray(R"([{"color":1,"points":[[1,2]]},{"color":1}])"));
    EXPECT_TRUE(sticky->strokes().isEmpty());
    // Not encodable: stored as absent, and still a content change.
    clock.set(later.addSecs(1));
    sticky->setStrokes({Stroke{0, {QPointF(qQNaN(), 0)}, {}, {}}});
    EXPECT_EQ(sticky->strokesData(), std::nullopt);
    EXPECT_EQ(sticky->updated(), later.addSecs(1));

    const Repeat weekly(Repeat::Unit::week, 2, 1, std::nullopt, QStringLiteral("every 2 weeks"));
    // The clock moves once more so that a stamp caused by the rule would show as two seconds past
    // `later`.
    clock.set(later.addSecs(2));
    sticky->setRepeatRule(weekly);
    EXPECT_EQ(sticky->repeatRule(), weekly);
    sticky->setRepeatRule(std::nullopt);
    EXPECT_EQ(sticky->repeatData(), std::nullopt);
    EXPECT_EQ(sticky->updated(), later.addSecs(1)); // the rule is no content change
}

TEST_F(StickyTest, codesAndNamesReadThroughFallbacks)
{
    auto sticky = fresh();
    // Codes 1 to 3 name a level and the rest give none. The -99 only labels the absent code in a
    // failure message.
    const std::pair<std::optional<qint64>, std::optional<AlertLevel>> levels[] = {{std::nullopt, std::nullopt},
        {0, std::nullopt}, {1, AlertLevel::banner}, {2, AlertLevel::stays}, {3, AlertLevel::alarm}, {4, std::nullopt},
        {-1, std::nullopt}};
    for (const auto& [code, level] : levels) {
        sticky->setLevelRaw(code);
        EXPECT_EQ(sticky->level(), level) << code.value_or(-99);
    }
    using Stage = AlertState::Stage;
    // Unlike the level, a stage always has a value: codes outside 0 to 2 read as pending.
    const std::pair<qint64, Stage> stages[] = {{0, Stage::pending}, {1, Stage::warned}, {2, Stage::fired},
        {3, Stage::pending}, {-1, Stage::pending}};
    for (const auto& [code, stage] : stages) {
        sticky->setStageRaw(code);
        EXPECT_EQ(sticky->stage(), stage) << code;
    }
    const std::pair<const char*, PaperColor> colors[] = {
        {"sky", PaperColor::sky}, {"Lemon", PaperColor::lemon}, {"graphite", PaperColor::graphite}, {"", PaperColor::lemon}};
    for (const auto& [raw, color] : colors) {
        sticky->setColorRaw(QString::fromLatin1(raw));
        EXPECT_EQ(sticky->color(), color) << raw;
        EXPECT_EQ(sticky->colorRaw(), QString::fromLatin1(raw)); // reading never rewrites
    }
    sticky->setColor(PaperColor::mint);
    EXPECT_EQ(sticky->colorRaw(), "mint");
    // A kind name that is not known reads as a text sticky.
    sticky->setKindRaw(QStringLiteral("sketch"));
    EXPECT_EQ(sticky->kind(), StickyKind::text);
    sticky->setSize(QSizeF(300, 120.5));
    EXPECT_EQ(sticky->width(), 300);
    EXPECT_EQ(sticky->height(), 120.5);
    // The clock has stood at `later` throughout, so the unchanged stamp shows that none of the
    // setters above counts as a content change.
    EXPECT_EQ(sticky->updated(), stickyMade);
}

TEST_F(StickyTest, displayTitle)
{
    struct Case {
        StickyKind kind;
        QString plainText;
        QString listTitle;
        QString title;
    };
    // A text sticky's title is its first line that is not empty, trimmed. In the first case the
    // empty line is skipped and "  Groceries  " becomes "Groceries". A line of spaces is not
    // empty: it is chosen and trims to nothing, and "next" is not tried. The other kinds ignore
    // the plain text and give the list title untrimmed, as " Plan " shows; a drawing without one
    // is called "Sketch".
    const Case cases[] = {
        {StickyKind::text, QStringLiteral("\n  Groceries  \nmilk"), {}, QStringLiteral("Groceries")},
        {StickyKind::text, QStringLiteral("   \nnext"), {}, QString()},
        {StickyKind::text, QString(), QStringLiteral("ignored"), QString()},
        {StickyKind::text, QStringLiteral("\r\n\u2029\u00A0\tTitle\t\u2028second"), {}, QStringLiteral("Title")},
        {StickyKind::text, QStringLiteral("\x0B\x0C\u0085one\rtwo"), {}, QStringLiteral("one")},
        {StickyKind::draw, QStringLiteral("text"), {}, QStringLiteral("Sketch")},
        {StickyKind::draw, {}, QStringLiteral("Map"), QStringLiteral("Map")},
        {StickyKind::list, QStringLiteral("text"), {}, QString()},
        {StickyKind::linked, {}, QStringLiteral(" Plan "), QStringLiteral(" Plan ")},
    };
    for (const Case& c : cases) {
        auto sticky = fresh(c.kind);
        sticky->setPlainText(c.plainText);
        sticky->setListTitle(c.listTitle);
        EXPECT_EQ(sticky->displayTitle(), c.title) << c.plainText.toStdString();
    }
}

TEST_F(StickyTest, attributedTextKeepsTheTextWhateverHappensToTheRtf)
{
    auto sticky = fresh();
    sticky->setPlainText(QStringLiteral("hi"));
    EXPECT_EQ(sticky->attributedText(), RichText::plain(QStringLiteral("hi")));

    RichTextRun bold;
    bold.text = QStringLiteral("Groceries {milk}\n\\eggs");
    bold.bold = true;
    bold.fontSize = 14;
    bold.lineHeightMultiple = 1.12;
    const RichText text{{bold}};
    sticky->setAttributedText(text);
    // One call fills the RTF column and the plain text and moves the updated time.
    EXPECT_TRUE(sticky->richText().has_value());
    EXPECT_EQ(sticky->plainText(), bold.text);
    EXPECT_EQ(sticky->updated(), later);
    EXPECT_EQ(sticky->attributedText(), text);

    // The group is never closed, so reading the RTF fails and the text comes from the plain
    // column, without formatting.
    sticky->setRichText(QByteArray("{\\rtf1 cut off"));
    EXPECT_EQ(sticky->attributedText(), RichText::plain(bold.text));

    // A document that cannot be written loses its formatting, never its characters.
    RichTextRun broken = bold;
    // NaN cannot be written as a font size. The RTF column must then be emptied, or the formatting
    // stored earlier would stay beside the new text.
    broken.fontSize = qQNaN();
    sticky->setAttributedText(RichText{{broken}});
    EXPECT_EQ(sticky->richText(), std::nullopt);
    EXPECT_EQ(sticky->plainText(), bold.text);
}
