/*
 * Checks two ways of turning typed text into notes: one line with shorthand goes through the
 * fixture's parse, while pasted multi-line text goes straight to the paste functions. The fixture
 * holds a calendar and an instant, so relative words such as fri or tomorrow give the same dates
 * on each run. A parse result carries the raw line beside the values read from it, and clean()
 * gives the text with the shorthand taken out. The paste tests need no clock, because pasted items
 * keep their shorthand as plain text.
 */
#include "Calendar.h"
#include "Capture.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

class CaptureParse : public ::testing::Test {
protected:
    // With the default empty pads an @word has no pad to match, so padIndex stays unset.
    CaptureResult parse(const QString& line, const QStringList& pads = {}) const
    {
        return Capture::parse(line, pads, now, cal);
    }
    // Formats in the calendar's zone, so the expected text does not depend on the machine's time
    // zone. An absent instant becomes "none", which lets a missing time fail as a readable text
    // mismatch instead of dereferencing an empty optional.
    QString wall(const std::optional<QDateTime>& instant) const
    {
        return instant ? cal.local(*instant).toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("none");
    }

    // Must stay above now: members are initialised in declaration order, and now is computed from
    // cal.
    const Calendar cal = TestTime::calendar();
    // The expected dates depend on this instant: a plain 9am has to fall on 12 March 2026 and fri
    // on the 13th.
    const QDateTime now = TestTime::worked(cal);
};

TEST_F(CaptureParse, tagsColourAndTimeShorthand)
{
    const QString rent = QStringLiteral("pay rent !! every 1st 9a #home");
    const CaptureResult paid = parse(rent);
    // The stored text is the untouched line; the shorthand disappears from clean() and not from
    // text.
    EXPECT_EQ(paid.text, rent);
    EXPECT_EQ(paid.tags, QStringList{QStringLiteral("home")});
    EXPECT_EQ(paid.color, PaperColor::mint);
    EXPECT_EQ(paid.clean(), "pay rent");
    // The 1st of March has already passed at the test's instant, so the monthly rule first falls
    // due on 1 April, at the 9a given in the line.
    EXPECT_EQ(wall(paid.when.due), "2026-04-01 09:00");
    EXPECT_EQ(paid.when.level, AlertLevel::stays);
    EXPECT_EQ(paid.when.repeatRule->label, "Monthly on the 1st");
    EXPECT_FALSE(paid.list);
    EXPECT_FALSE(paid.parent);
    EXPECT_FALSE(paid.title);

    const CaptureResult standup = parse(QStringLiteral("standup weekdays 9:30a -5 #work"));
    EXPECT_EQ(standup.tags, QStringList{QStringLiteral("work")});
    EXPECT_EQ(standup.color, PaperColor::sky);
    EXPECT_EQ(standup.clean(), "standup");
    // The minus belongs to the shorthand, not to the value: -5 is stored as 5, and due stays at
    // 09:30 rather than moving to 09:25.
    EXPECT_EQ(standup.when.early, 5);
    EXPECT_EQ(wall(standup.when.due), "2026-03-12 09:30");

    // Case is kept in the tags and ignored by the colours; the first known tag decides.
    const CaptureResult mixed = parse(QStringLiteral("x #misc #HOME #Work #home"));
    EXPECT_EQ(mixed.tags, (QStringList{"misc", "HOME", "Work", "home"}));
    // #misc has no colour and is passed over, so #HOME gives mint before #Work could give sky.
    EXPECT_EQ(mixed.color, PaperColor::mint);
    // Without a known tag, parse falls back to lemon, whereas Capture::color reports the same
    // situation as nullopt.
    EXPECT_EQ(parse(QStringLiteral("plain")).color, PaperColor::lemon);
    EXPECT_EQ(Capture::color({QStringLiteral("Ideas")}), PaperColor::lilac);
    EXPECT_EQ(Capture::color({QStringLiteral("misc")}), std::nullopt);
    EXPECT_EQ(Capture::tagColors().size(), 7);
    EXPECT_EQ(Capture::tagColors().value(QStringLiteral("urgent")), PaperColor::peach);
    EXPECT_EQ(Capture::tagColors().value(QStringLiteral("personal")), PaperColor::mint);
    // A # inside a word starts a tag (b#c gives c), a hyphen ends one (#d-e gives d), and a # with
    // nothing after it gives none.
    EXPECT_EQ(Capture::tags(QStringLiteral("#a b#c #d-e #")), (QStringList{"a", "c", "d"}));
}

// padIndex is a position in the list passed in, so the order of pads matters. The word needs to
// match just the start of a name, without regard to case, and the first match wins: @lisbon takes
// "Lisbon Trip" at 1 although "Lisbon" at 2 is the exact name.
TEST_F(CaptureParse, padWords)
{
    const QStringList pads = {QStringLiteral("Groceries"), QStringLiteral("Lisbon Trip"), QStringLiteral("Lisbon")};
    const CaptureResult call = parse(QStringLiteral("call mum fri 6p @lisbon"), pads);
    EXPECT_EQ(call.padIndex, 1);
    EXPECT_EQ(call.clean(), "call mum");
    EXPECT_EQ(wall(call.when.due), "2026-03-13 18:00");

    const CaptureResult noPads = parse(QStringLiteral("call mum fri 6p @lisbon"));
    EXPECT_EQ(noPads.padIndex, std::nullopt);
    // The @word leaves the clean text even when no pad matched it.
    EXPECT_EQ(noPads.clean(), "call mum");

    EXPECT_EQ(parse(QStringLiteral("x @lisbon-trip"), pads).padIndex, 1);
    EXPECT_EQ(parse(QStringLiteral("x @___"), pads).padIndex, 0);
    // The first @word decides alone: @nowhere matches nothing, and the later @groceries is not
    // tried in its place.
    EXPECT_EQ(parse(QStringLiteral("x @nowhere @groceries"), pads).padIndex, std::nullopt);
    // An @ inside a word counts too.
    const CaptureResult mail = parse(QStringLiteral("mail bob@groc.com"), pads);
    EXPECT_EQ(mail.padIndex, 0);
    // The pad word ends at the dot, so @groc is removed and .com stays attached to bob.
    EXPECT_EQ(mail.clean(), "mail bob.com");
}

TEST_F(CaptureParse, listsAndParents)
{
    // Two pieces are too few for a list without a prefix; three are needed. The next line shows
    // that empty pieces after a trailing separator do not help to reach three.
    EXPECT_FALSE(parse(QStringLiteral("a, b")).list);
    EXPECT_FALSE(parse(QStringLiteral("a, b;,")).list);
    EXPECT_EQ(parse(QStringLiteral("a, b, c")).list, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(parse(QStringLiteral("a;b ;\tc")).list, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(parse(QStringLiteral("a, b, c")).parent);

    // Pieces lose their shorthand; the whole line's time is read once.
    const CaptureResult shopping = parse(QStringLiteral("buy milk 9am, eggs #home, bread @pad"));
    EXPECT_EQ(shopping.list, (QStringList{"buy milk", "eggs", "bread"}));
    EXPECT_EQ(wall(shopping.when.due), "2026-03-12 09:00");
    EXPECT_EQ(shopping.clean(), "buy milk, eggs, bread");

    const CaptureResult onlyTags = parse(QStringLiteral("#a, #b, #c"));
    // The three pieces are counted before their tags are stripped, so the list exists but holds
    // nothing. Code that reads list has to handle an engaged optional with no items.
    ASSERT_TRUE(onlyTags.list);
    EXPECT_TRUE(onlyTags.list->isEmpty());

    const CaptureResult trip = parse(QStringLiteral("Trip: a, b"));
    // After a prefix with a colon two pieces are enough, unlike the bare "a, b" above.
    EXPECT_EQ(trip.parent, "Trip");
    EXPECT_EQ(trip.list, (QStringList{"a", "b"}));
    const CaptureResult three = parse(QStringLiteral("Trip: flights tomorrow, hotel #home, visa"));
    EXPECT_EQ(three.parent, "Trip");
    EXPECT_EQ(three.list, (QStringList{"flights", "hotel", "visa"}));
    // A day without a time falls due at 09:00, and a word inside one piece sets the time for the
    // whole line.
    EXPECT_EQ(wall(three.when.due), "2026-03-12 09:00");
    EXPECT_EQ(three.color, PaperColor::mint);

    EXPECT_FALSE(parse(QStringLiteral("Trip: a")).list);
    EXPECT_FALSE(parse(QStringLiteral("Trip: a")).parent);
    // A one-item prefix keeps the plain list of step one.
    const CaptureResult oneItem = parse(QStringLiteral("Trip: a, #x, #y"));
    EXPECT_EQ(oneItem.list, (QStringList{"Trip: a"}));
    EXPECT_FALSE(oneItem.parent);
    // A tag in the prefix rules out a parent. The line is then split as a plain list, and removing
    // #x leaves "Trip : a" as its first item.
    const CaptureResult hashed = parse(QStringLiteral("Trip #x: a, b, c"));
    EXPECT_FALSE(hashed.parent);
    EXPECT_EQ(hashed.list, (QStringList{"Trip : a", "b", "c"}));
    // A one-letter prefix makes no parent, and neither does a colon without a space after it.
    EXPECT_FALSE(parse(QStringLiteral("T: a, b")).parent);
    EXPECT_FALSE(parse(QStringLiteral("Trip:a, b")).parent);
}

struct PasteCase {
    const char* text;
    QStringList lines;
};

TEST(CapturePaste, linesLoseTheirMarkers)
{
    // The first case mixes line breaks (LF, CRLF, vertical tab, form feed, U+0085, U+2028, U+2029)
    // with different markers. A number counts as a marker when a dot or bracket and then a space
    // or the line's end follows, so "10.milk" stays whole while "4." vanishes. Markers are peeled
    // repeatedly, which turns "- - * nested" into "nested".
    const PasteCase cases[] = {
        {"1. one\n2) two\n[x] three\n\u2022 four\r\n\u25AA five\u2028\u25E6 six\u2029- [ ] seven\u0085* eight\v[]nine\f[X] ten",
         {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}},
        {"3.5 kg flour\n2 eggs\n10.milk\n4.\n12)\n7) \n", {"3.5 kg flour", "2 eggs", "10.milk"}},
        {"\u3000 a \t\r\n\r\n\tb\u00A0", {"a", "b"}},
        {"- - * nested\n-not a space", {"nested", "not a space"}},
        {"", {}},
    };
    for (const PasteCase& c : cases)
        EXPECT_EQ(Capture::pasteLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(CapturePaste, checklistsAndTheirLine)
{
    EXPECT_FALSE(Capture::pastedChecklist(QStringLiteral("one line")));
    EXPECT_FALSE(Capture::pasted(QStringLiteral("one line")));
    // Each line is blank or just a marker, so nothing remains to paste. The next case leaves a
    // single item, which is not enough either.
    EXPECT_FALSE(Capture::pasted(QStringLiteral("\n  \n- \n* [ ]\n1.\n")));
    EXPECT_FALSE(Capture::pasted(QStringLiteral("- only\n\n")));

    const auto titled = Capture::pastedChecklist(QStringLiteral("Groceries:\n- milk\n- eggs"));
    // A first line ending in a colon becomes the title, without the colon, and is not repeated
    // among the items.
    EXPECT_EQ(titled, (Capture::PastedChecklist{"Groceries", {"milk", "eggs"}}));
    const auto untitled = Capture::pastedChecklist(QStringLiteral("milk\neggs"));
    EXPECT_EQ(untitled, (Capture::PastedChecklist{"Pasted list", {"milk", "eggs"}}));

    const auto pasted = Capture::pasted(QStringLiteral("Groceries:\n- milk\n- eggs #home"));
    ASSERT_TRUE(pasted);
    // Starts from a default result and sets four things, so the comparison also requires the rest
    // to be untouched. In particular "#home" stays in the item's text and adds no tag.
    CaptureResult expected;
    expected.text = QStringLiteral("Groceries:, milk, eggs #home");
    expected.when.rest = QStringLiteral("Groceries");
    expected.list = QStringList{"milk", "eggs #home"};
    expected.title = QStringLiteral("Groceries");
    EXPECT_EQ(*pasted, expected);
    // The fallback title goes into the text as well, joined like a typed list with a prefix.
    EXPECT_EQ(Capture::pasted(QStringLiteral("a\nb"))->text, "Pasted list:, a, b");
}

} // namespace
