/*
 * Checks how links with the app's own scheme are read, filtered and turned into actions. The
 * fixture wires recording fakes into the router and stores one note and one sticky with known ids,
 * so a test can send a link and then look at the call log, the captured text, the toasts, the
 * revealed stickies or the selected note. Most hosts share a guard that lets one request through
 * per second, so tests that send several links move the fixed clock between them. The static
 * helpers for reading, trimming and logging links are called directly, without that guard.
 */
#include "FakeShellServices.h"
#include "FakeStickyServices.h"
#include "Model/URLRouter.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The first two ids are stored by the fixture. Their hex letters make the upper and lower case
// variants below real tests. The third is never stored and stands for a link to something that is
// gone.
const QUuid kNote = QUuid::fromString(QStringLiteral("6B1F3C2A-9D4E-4F11-8A2B-0C5D7E9F1A3B"));
const QUuid kSticky = QUuid::fromString(QStringLiteral("0F1E2D3C-4B5A-4968-8776-655443322110"));
const QUuid kMissing = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));

class URLRouterTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    ShellFakes fakes;

    // The ids are set before the objects go into the context, and the model is reloaded so its
    // lists include them. Toasts are cleared last, so a test starts with none from the setup.
    URLRouterTest()
    {
        fakes.wireRouter(model);
        auto note = std::make_unique<Note>(QStringLiteral("Groceries"), QStringLiteral("Inbox"), QList<BlockData>{});
        note->setUuid(kNote);
        model.context().insert(std::move(note));
        auto sticky = std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon);
        sticky->setUuid(kSticky);
        model.context().insert(std::move(sticky));
        model.reload();
        harness.toasts.shown.clear();
    }
    // Members are destroyed in reverse order, so the fakes go before the harness that holds the
    // model. Unwiring here, while both still exist, keeps the model from ending with links to
    // destroyed fakes.
    ~URLRouterTest() override { ShellFakes::unwireRouter(model); }

    void route(const QString& url) { model.urlRouter().routeURL(QUrl(url)); }
    // Moves on from the current fixed time, so calls add up: 500 and then 1000 is 1.5 s after the
    // start.
    void later(qint64 msecs) { clock.set(Clock::now().addMSecs(msecs)); }
};

// What one link did: the services it called, the sticky it revealed, the note it selected, a
// toast, and whether a plain sticky was made.
struct RouteCase {
    const char* url;
    QStringList calls;
    bool revealed = false;
    bool selected = false;
    const char* toast = nullptr;
    bool plainSticky = false;
};

TEST_F(URLRouterTest, routesEachHostAndIgnoresWhatIsNotItsOwn)
{
    const QString note = kNote.toString(QUuid::WithoutBraces);
    const QString sticky = kSticky.toString(QUuid::WithoutBraces);
    const QString missing = kMissing.toString(QUuid::WithoutBraces);
    // Scheme, host and settings section match in any case, but the query key does not: "Text" is
    // not "text", so that link makes a plain sticky. Blank text does the same. A link with another
    // scheme, an unknown host or no host at all does nothing.
    const std::vector<RouteCase> cases = {
        {"dorvane://capture", {"capture.show:-"}},
        {"DORVANE://CAPTURE", {"capture.show:-"}},
        {"DorVane://Capture/extra/segments", {"capture.show:-"}},
        {"dorvane://menubar", {"status.popover"}},
        {"dorvane://settings/Alerts", {"settings.open:alerts"}},
        {"dorvane://settings/presentation/", {"settings.open:presentation"}},
        {"dorvane://settings/nothing", {"settings.open:-"}},
        {"dorvane://settings", {"settings.open:-"}},
        {"https://note/x", {}},
        {"dorvane:capture", {}},
        {"dorvane://elsewhere/capture", {}},
        {"dorvane://new?text=tea", {"captured:tea"}},
        {"dorvane://new?Text=tea", {}, false, false, nullptr, true},
        {"dorvane://new", {}, false, false, nullptr, true},
        {"dorvane://new?text=%20%0A%09", {}, false, false, nullptr, true},
    };
    // The id is the last path segment, so folders before it are ignored. A note that cannot be
    // found, or an id that cannot be read, gives a toast; for a sticky the same failure is silent.
    struct IdCase {
        QString url;
        bool revealed;
        bool selected;
        const char* toast;
    };
    const IdCase idCases[] = {
        {"dorvane://note/" + note.toLower(), false, true, nullptr},
        {"dorvane://NOTE/some/folder/" + note.toUpper(), false, true, nullptr},
        {"dorvane://note/" + missing, false, false, "That note isn’t on this computer"},
        {"dorvane://note/not-a-uuid", false, false, "That note isn’t on this computer"},
        {"dorvane://note/{" + note + "}", false, false, "That note isn’t on this computer"},
        {"dorvane://sticky/" + sticky, true, false, nullptr},
        {"dorvane://Sticky/a/b/" + sticky.toLower(), true, false, nullptr},
        {"dorvane://sticky/" + missing, false, false, nullptr},
        {"dorvane://sticky/zzz", false, false, nullptr},
    };

    // Clears each record before routing, so whatever is found afterwards comes from this link
    // alone.
    auto check = [&](const QString& url, const QStringList& calls, bool revealed, bool selected, const char* toast,
                     bool plainSticky) {
        SCOPED_TRACE(url.toStdString());
        later(2000); // beyond the repeat guard of the case before
        fakes.log.entries.clear();
        harness.alerts.revealed.clear();
        harness.toasts.shown.clear();
        // The note cases share one id, so a selection left by an earlier case would make a link
        // that does nothing look as if it worked.
        model.setSelectedNote(std::nullopt);
        const qsizetype before = model.stickies().size();
        route(url);
        EXPECT_EQ(fakes.log.entries, calls);
        EXPECT_EQ(!harness.alerts.revealed.isEmpty(), revealed);
        EXPECT_EQ(model.selectedNote() == kNote, selected);
        EXPECT_EQ(model.stickies().size(), before + (plainSticky ? 1 : 0));
        if (toast) {
            ASSERT_EQ(harness.toasts.shown.size(), 1);
            EXPECT_EQ(harness.toasts.shown.first().text, QString::fromUtf8(toast));
        } else {
            // No toast is expected here, except that making a plain sticky may show one of its
            // own, which this table does not check.
            EXPECT_TRUE(harness.toasts.shown.isEmpty() || plainSticky);
        }
    };
    for (const RouteCase& c : cases)
        check(QString::fromUtf8(c.url), c.calls, c.revealed, c.selected, c.toast, c.plainSticky);
    for (const IdCase& c : idCases)
        check(c.url, c.selected ? QStringList{"notes.show"} : QStringList{}, c.revealed, c.selected, c.toast, false);
}

TEST_F(URLRouterTest, newTextReadsPlusAsSpaceCutsAndTrims)
{
    // The plus signs must become spaces before the text is read for a date: "tomorrow 9am" then
    // gives a due time of 9:00 on 12 March. The date words stay in the text.
    route(QStringLiteral("dorvane://new?text=buy+milk+tomorrow+9am"));
    ASSERT_EQ(fakes.captured.results.size(), 1);
    const CaptureResult& result = fakes.captured.results.first();
    EXPECT_EQ(result.text, QStringLiteral("buy milk tomorrow 9am"));
    ASSERT_TRUE(result.when.due);
    EXPECT_EQ(*result.when.due, TestTime::at(model.calendar(), 2026, 3, 12, 9, 0));

    struct TextCase {
        QString url;
        QString text;
    };
    const QString thousands = QString(5000, QLatin1Char('a'));
    // Each flag emoji is two code points and four UTF-16 units, one user-perceived character.
    QString flags;
    // 2100 flags are 8400 UTF-16 units. The limit of 2000 counts whole characters, so 8000 units
    // stay and no flag is cut in half.
    for (int i = 0; i < 2100; ++i)
        flags += QStringLiteral("🇳🇴");
    // A literal "+" must arrive as %2B, and the first of two text values wins. The case with 1999
    // letters shows that trimming also follows the cut: character 2000 is a space, which is then
    // removed. Carriage return, escape and the C1 control U+0085 are dropped, while tab and
    // newline inside the text stay.
    const TextCase cases[] = {
        {"dorvane://new?text=a%2Bb", "a+b"},
        {"dorvane://new?text=first&text=second", "first"},
        {"dorvane://new?other=1&text=%20%20spaced%0A", "spaced"},
        {"dorvane://new?text=" + thousands, QString(2000, QLatin1Char('a'))},
        {"dorvane://new?text=" + QString::fromUtf8(QUrl::toPercentEncoding(flags)), flags.left(2000 * 4)},
        {"dorvane://new?text=" + QString(1999, QLatin1Char('b')) + "%20%20%20x", QString(1999, QLatin1Char('b'))},
        {"dorvane://new?text", ""},
        // Controls other than tab and newline never reach a sticky or a window title.
        {"dorvane://new?text=a%00b%07c%1Bd%7Fe%C2%85f%09g%0Ah%0Di", "abcdef\tg\nhi"},
        {"dorvane://new?text=%00%00", ""},
    };
    // Calls the static reader directly, so no request is made and the clock need not move between
    // cases.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.url.left(60).toStdString());
        EXPECT_EQ(URLRouter::newStickyText(QUrl(c.url)), c.text);
    }
}

TEST_F(URLRouterTest, repeatGuardLetsOneRequestThroughPerSecondAcrossHosts)
{
    route(QStringLiteral("dorvane://new?text=one"));
    later(500);
    route(QStringLiteral("dorvane://new?text=two"));
    EXPECT_EQ(fakes.captured.results.size(), 1);
    // The dropped request at 0.5 s must not restart the wait. This one comes exactly 1 s after it,
    // which would still be too soon if it had.
    later(1000); // 1.5 s after the first that passed
    route(QStringLiteral("dorvane://new?text=three"));
    EXPECT_EQ(fakes.captured.results.size(), 2);

    // One stamp for every guarded host.
    later(1001);
    route(QStringLiteral("dorvane://settings/general"));
    later(300);
    // These four come 0.3 s after the settings request and are dropped, although their hosts
    // differ from it.
    route(QStringLiteral("dorvane://new?text=four"));
    route(QStringLiteral("dorvane://capture"));
    route(QStringLiteral("dorvane://menubar"));
    route(QStringLiteral("dorvane://new"));
    const qsizetype stickies = model.stickies().size();
    later(701); // 1.001 s after the settings request
    route(QStringLiteral("dorvane://new"));
    EXPECT_EQ(model.stickies().size(), stickies + 1);
    // Exactly one second is still too soon.
    later(1000);
    route(QStringLiteral("dorvane://capture"));
    // The filtered log lists only what got through, in order. The capture link sent exactly 1 s
    // after the last accepted request is missing from it.
    EXPECT_EQ(fakes.log.only({"settings.", "capture.", "captured:", "status."}),
              QStringList({"captured:one", "captured:three", "settings.open:general"}));

    // Revealing a sticky takes no focus and makes nothing: never dropped.
    route(QStringLiteral("dorvane://sticky/") + kSticky.toString(QUuid::WithoutBraces));
    route(QStringLiteral("dorvane://sticky/") + kSticky.toString(QUuid::WithoutBraces));
    EXPECT_EQ(harness.alerts.revealed.size(), 2);
}

// One character over the limit is refused and exactly the limit passes. The second link is sent at
// the same instant as the first, so it also shows that a refused link does not start the repeat
// guard.
TEST_F(URLRouterTest, refusesLinksOverSixtyFourKibibytes)
{
    const QString head = QStringLiteral("dorvane://new?text=");
    route(head + QString(URLRouter::maxURLLength - head.size() + 1, QLatin1Char('x')));
    EXPECT_TRUE(fakes.captured.results.isEmpty());
    route(head + QString(URLRouter::maxURLLength - head.size(), QLatin1Char('x')));
    EXPECT_EQ(fakes.captured.results.size(), 1);
}

TEST_F(URLRouterTest, copiedNoteLinkOpensTheNote)
{
    Note* note = model.note(kNote);
    ASSERT_TRUE(note);
    // The copied link has the id in upper case and without braces, the form that the router reads
    // back below.
    model.urlRouter().copyNoteLink(*note);
    const QString link = QGuiApplication::clipboard()->text();
    EXPECT_EQ(link, QStringLiteral("dorvane://note/6B1F3C2A-9D4E-4F11-8A2B-0C5D7E9F1A3B"));
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.first().text, QStringLiteral("Copied link to “Groceries”"));
    EXPECT_FALSE(harness.toasts.shown.first().actionTitle);

    route(link);
    EXPECT_EQ(model.selectedNote(), kNote);
}

TEST_F(URLRouterTest, aLinkIsReadTheSameWayWhereverItComesFrom)
{
    // The sender reads a link, passes its encoded form on, and the receiver reads that again.
    struct LinkCase {
        QString text;
        bool read;
        bool routable;
        QString encoded;
    };
    // Encoding lowers the case of scheme and host but leaves the path as typed. A bare "%" becomes
    // %25, so the receiver does not take it for an escape. Reading and routing are separate
    // answers: a web link can be read but not routed. In the last case each letter is one
    // character but two UTF-8 bytes, so a text of about half the limit in characters is still too
    // long.
    const LinkCase cases[] = {
        {"dorvane://new?text=buy milk tomorrow 9am", true, true, "dorvane://new?text=buy%20milk%20tomorrow%209am"},
        {"dorvane://new?text=100% sure", true, true, "dorvane://new?text=100%25%20sure"},
        {"DORVANE://Capture", true, true, "dorvane://capture"},
        {"dorvane://settings/Alerts", true, true, "dorvane://settings/Alerts"},
        {"dorvane://elsewhere/capture", true, false, "dorvane://elsewhere/capture"},
        {"https://dorvane.app/x", true, false, "https://dorvane.app/x"},
        {"dorvane:capture", true, false, "dorvane:capture"},
        {"not a link", false, false, ""},
        {"", false, false, ""},
        {"dorvane://new?text=" + QString(URLRouter::maxURLLength, 'x'), false, false, ""},
        {"dorvane://new?text=" + QString(URLRouter::maxURLLength / 2, QChar(0xE9)), false, false, ""},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        const std::optional<QUrl> sent = URLRouter::readLink(c.text);
        ASSERT_EQ(sent.has_value(), c.read);
        if (!sent)
            continue;
        EXPECT_EQ(QString::fromUtf8(sent->toEncoded()), c.encoded);
        const std::optional<QUrl> received = URLRouter::readLink(QString::fromUtf8(sent->toEncoded()));
        ASSERT_TRUE(received);
        // Reading the encoded form must give the same link again. Encoding a second time would
        // turn %20 into %2520 and change the text.
        EXPECT_EQ(*received, *sent);
        EXPECT_EQ(URLRouter::canRoute(*received), c.routable);
    }

    // A link with spaces makes its sticky, as one with "+" or "%20" does.
    route(QString::fromUtf8(URLRouter::readLink(QStringLiteral("dorvane://new?text=buy milk tomorrow 9am"))->toEncoded()));
    ASSERT_EQ(fakes.captured.results.size(), 1);
    EXPECT_EQ(fakes.captured.results.first().text, QStringLiteral("buy milk tomorrow 9am"));
    EXPECT_TRUE(fakes.captured.results.first().when.due);

    // Only the host, in lower case, goes into the log, so text from the path or query does not end
    // up there. With another scheme just the scheme is given.
    EXPECT_EQ(URLRouter::hostForLog(QUrl(QStringLiteral("dorvane://Elsewhere/x?text=secret"))), "elsewhere");
    EXPECT_EQ(URLRouter::hostForLog(QUrl(QStringLiteral("dorvane:capture"))), "(no host)");
    EXPECT_EQ(URLRouter::hostForLog(QUrl(QStringLiteral("https://dorvane.app/x"))), "https:");
}

TEST(URLParts, uuidsAndLastPathComponents)
{
    // Only the 36 character form with hyphens is accepted, in either case. The rejected list
    // covers an empty string, missing hyphens, braces, one digit too few, a leading space and a
    // letter that is not hex.
    EXPECT_EQ(URLRouter::parseUUID(u"6b1f3c2a-9d4e-4f11-8a2b-0c5d7e9f1a3b"), kNote);
    for (const char* bad : {"", "6b1f3c2a9d4e4f118a2b0c5d7e9f1a3b", "{6b1f3c2a-9d4e-4f11-8a2b-0c5d7e9f1a3b}",
                            "6b1f3c2a-9d4e-4f11-8a2b-0c5d7e9f1a3", " 6b1f3c2a-9d4e-4f11-8a2b-0c5d7e9f1a3b",
                            "6b1f3c2a-9d4e-4f11-8a2b-0c5d7e9f1a3g"})
        EXPECT_FALSE(URLRouter::parseUUID(QString::fromLatin1(bad))) << bad;

    // A trailing slash is skipped, so "a/b/" gives "b", but a path of just "/" gives "/" and no
    // path gives an empty string. Escapes are decoded: "a%20b" gives "a b".
    const std::pair<const char*, const char*> paths[] = {
        {"dorvane://settings", ""},     {"dorvane://settings/", "/"},   {"dorvane://settings/alerts", "alerts"},
        {"dorvane://settings/a/b/", "b"}, {"dorvane://x/a%20b", "a b"},
    };
    for (const auto& [url, last] : paths)
        EXPECT_EQ(URLRouter::lastPathComponent(QUrl(QString::fromLatin1(url))), QString::fromLatin1(last)) << url;
}

} // namespace
