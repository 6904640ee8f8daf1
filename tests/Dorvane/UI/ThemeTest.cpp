/*
 * Checks the theme's colours, fonts, corner shapes, sticky shadows and timing curves against
 * tables of expected values, and how the application's palette is chosen from the user's setting
 * and the desktop's preference. A colour token is resolved for one of four appearances and
 * compared byte by byte through a shared helper. Tests that switch the contrast setting or the
 * application palette change state shared by the whole process, so they end by putting it back.
 */
#include "FakeColorScheme.h"
#include "UI/AccessibilityOptions.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"
#include "UI/ThemeAppearance.h"

#include "WidgetTestApp.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using Theme::Appearance;

namespace {

// The order is a contract: the token table lists its expected values in the same order, and one
// index picks from both.
constexpr std::array<Appearance, 4> kAppearances = {Appearance::light, Appearance::dark, Appearance::highContrastLight,
                                                    Appearance::highContrastDark};

const char* name(Appearance appearance)
{
    switch (appearance) {
    case Appearance::light:
        return "light";
    case Appearance::dark:
        return "dark";
    case Appearance::highContrastLight:
        return "high-contrast light";
    case Appearance::highContrastDark:
        return "high-contrast dark";
    }
    return "?";
}

// Components compared as whole bytes; `slack` allows for the rounding of derived colours.
::testing::AssertionResult sameColor(const QColor& actual, unsigned packed, qreal alpha = 1.0, int slack = 0)
{
    // Splits 0xRRGGBB into bytes and scales the opacity to a byte as well, so 0x1D1D1F at 0.09
    // becomes 29, 29, 31 and 23 (22.95 rounded). The actual colour is brought to the same order
    // and scale below.
    const int expected[] = {int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF),
                            int(std::lround(alpha * 255))};
    const int got[] = {int(std::lround(actual.redF() * 255)), int(std::lround(actual.greenF() * 255)),
                       int(std::lround(actual.blueF() * 255)), int(std::lround(actual.alphaF() * 255))};
    for (int i = 0; i < 4; ++i) {
        // The slack holds for each component by itself; the differences are not summed.
        if (std::abs(expected[i] - got[i]) > slack)
            return ::testing::AssertionFailure()
                   << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected #" << std::hex << packed
                   << " at " << std::dec << alpha;
    }
    return ::testing::AssertionSuccess();
}

struct Variant {
    unsigned rgb;
    qreal alpha;
};

// A row holds the token's getter, not its colour. The table is filled before any test runs, and
// this way the theme is first asked when the row is checked.
struct TokenCase {
    const char* token;
    std::function<const Theme::DynamicColor&()> color;
    std::array<Variant, 4> expected; // light, dark, high-contrast light, high-contrast dark
};

// High contrast changes only textSecondary, textTertiary and hairline; the other rows repeat their
// light and dark values in the last two places.
const TokenCase kTokens[] = {
    {"text", Theme::text, {{{0x1D1D1F, 1}, {0xF5F5F7, 1}, {0x1D1D1F, 1}, {0xF5F5F7, 1}}}},
    {"textSecondary", Theme::textSecondary, {{{0x6E6E73, 1}, {0xA1A1A6, 1}, {0x3A3A3C, 1}, {0xD1D1D6, 1}}}},
    {"textTertiary", Theme::textTertiary, {{{0xAEAEB2, 1}, {0x636366, 1}, {0x48484A, 1}, {0xAEAEB2, 1}}}},
    {"hairline", Theme::hairline, {{{0x000000, 0.09}, {0xFFFFFF, 0.10}, {0x000000, 0.35}, {0xFFFFFF, 0.40}}}},
    {"hoverFill", Theme::hoverFill, {{{0x000000, 0.05}, {0xFFFFFF, 0.07}, {0x000000, 0.05}, {0xFFFFFF, 0.07}}}},
    {"controlFill", Theme::controlFill, {{{0x000000, 0.05}, {0xFFFFFF, 0.07}, {0x000000, 0.05}, {0xFFFFFF, 0.07}}}},
    {"accent", Theme::accent, {{{0x0088FF, 1}, {0x0091FF, 1}, {0x0088FF, 1}, {0x0091FF, 1}}}},
    {"accentSoft", Theme::accentSoft, {{{0x0088FF, 0.13}, {0x0091FF, 0.22}, {0x0088FF, 0.13}, {0x0091FF, 0.22}}}},
    {"red", Theme::red, {{{0xFF3B30, 1}, {0xFF453A, 1}, {0xFF3B30, 1}, {0xFF453A, 1}}}},
    {"orange", Theme::orange, {{{0xFF9500, 1}, {0xFF9F0A, 1}, {0xFF9500, 1}, {0xFF9F0A, 1}}}},
    {"green", Theme::green, {{{0x34C759, 1}, {0x30D158, 1}, {0x34C759, 1}, {0x30D158, 1}}}},
    {"purple", Theme::purple, {{{0xAF52DE, 1}, {0xBF5AF2, 1}, {0xAF52DE, 1}, {0xBF5AF2, 1}}}},
    {"teal", Theme::teal, {{{0x30B0C7, 1}, {0x40C8E0, 1}, {0x30B0C7, 1}, {0x40C8E0, 1}}}},
    {"surface", Theme::surface, {{{0xF7F7F9, 1}, {0x1E1E21, 1}, {0xF7F7F9, 1}, {0x1E1E21, 1}}}},
};

} // namespace

TEST(Theme, tokenColoursMatchTheTableInEveryAppearance)
{
    for (const TokenCase& row : kTokens) {
        for (size_t i = 0; i < kAppearances.size(); ++i) {
            EXPECT_TRUE(sameColor(row.color().resolve(kAppearances[i]), row.expected[i].rgb, row.expected[i].alpha))
                << row.token << " in " << name(kAppearances[i]);
        }
    }
}

// Tokens are handed out by reference to one lasting object, which the folder tint test relies on
// when it compares addresses. The hover and control fills are equal in value yet two objects, so
// one can change without the other.
TEST(Theme, tokensAreBuiltOnceAndPairedFillsStaySeparate)
{
    EXPECT_EQ(&Theme::text(), &Theme::text());
    EXPECT_EQ(&Theme::bodyFont(), &Theme::bodyFont());
    EXPECT_NE(&Theme::hoverFill(), &Theme::controlFill());
    EXPECT_EQ(Theme::hoverFill(), Theme::controlFill());
}

TEST(Theme, avatarColoursKeepTheirOrder)
{
    // Compared by position: swapping two colours fails even though the set stays the same.
    const unsigned expected[] = {0x5E5CE6, 0xFF375F, 0x30B0C7, 0xFF9F0A, 0x34C759};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(sameColor(Theme::avatarColors()[i], expected[i])) << i;
}

namespace {

// The expected colours of one paper. The dark pair fits `Theme::darkened` at 0.9, which scales
// brightness by 0.9 and saturation by 0.95. For lemon, 0xFFEB94 has its largest byte at 255 and a
// saturation of 0.42; these become 229.5 and 0.40, so the largest byte is 230 (0xE6) and the
// smallest 229.5 * 0.60, about 138 (0x8A). Graphite is dark already and keeps its values.
struct PaperCase {
    PaperColor color;
    unsigned paper, edge, ink;
    unsigned darkPaper, darkEdge; // the rule's results, rounded to whole bytes
};

const PaperCase kPapers[] = {
    {PaperColor::lemon, 0xFFEB94, 0xF9DE6B, 0x3B3210, 0xE6D48A, 0xE0C967},
    {PaperColor::peach, 0xFFD5B8, 0xFDC39F, 0x4A2914, 0xE6C2A9, 0xE4B293},
    {PaperColor::mint, 0xCCF1D9, 0xB3E7C5, 0x163D26, 0xB9D9C4, 0xA3D0B3},
    {PaperColor::sky, 0xD3E8FF, 0xBADAFF, 0x12314F, 0xC0D2E6, 0xABC6E6},
    {PaperColor::lilac, 0xE6DBFF, 0xD5C6FD, 0x2E2050, 0xD0C7E6, 0xC2B5E4},
    {PaperColor::graphite, 0x3B3B40, 0x313135, 0xF2F2F4, 0x3B3B40, 0x313135},
};

} // namespace

TEST(Theme, paperEdgeAndInkFollowTheAppearance)
{
    for (const PaperCase& row : kPapers) {
        const std::string paper = rawValue(row.color).toStdString();
        const Theme::DynamicColor fill = paperColor(row.color);
        const Theme::DynamicColor edge = edgeColor(row.color);
        const Theme::DynamicColor ink = inkColor(row.color);
        // Graphite is the one dark paper here, so its strongest ink is white where the others take
        // a near-black.
        const unsigned highContrastInk = row.color == PaperColor::graphite ? 0xFFFFFF : 0x111111;
        for (Appearance appearance : kAppearances) {
            const bool dark = Theme::isDark(appearance);
            // Paper and edge depend only on light or dark, so high contrast shares their values.
            // The slack of 1 covers the rounding of the derived dark colours.
            EXPECT_TRUE(sameColor(fill.resolve(appearance), dark ? row.darkPaper : row.paper, 1, 1))
                << paper << " paper, " << name(appearance);
            EXPECT_TRUE(sameColor(edge.resolve(appearance), dark ? row.darkEdge : row.edge, 1, 1))
                << paper << " edge, " << name(appearance);
            // Only the ink reacts to high contrast, and it is then the same for light and dark. No
            // slack is given, as ink is not derived.
            EXPECT_TRUE(sameColor(ink.resolve(appearance), Theme::isHighContrast(appearance) ? highContrastInk : row.ink))
                << paper << " ink, " << name(appearance);
        }
        // The light variants are the table's values exactly.
        EXPECT_TRUE(sameColor(fill.resolve(Appearance::light), row.paper)) << paper;
        EXPECT_TRUE(sameColor(edge.resolve(Appearance::light), row.edge)) << paper;
    }
}

TEST(Theme, darkenedKeepsHueAndAlphaAndLeavesInvalidColoursAlone)
{
    const QColor red = Theme::rgb(0xFF0000, 0.5);
    // A factor of 0.5 halves the brightness from 1 to 0.5, while saturation drops to 0.95 whatever
    // the opacity, which stays at 0.5. The comparisons leave a little room because QColor stores
    // its components as integers.
    const QColor darker = Theme::darkened(red, 0.5);
    EXPECT_NEAR(darker.hsvHueF(), red.hsvHueF(), 1e-3);
    EXPECT_NEAR(darker.alphaF(), 0.5, 1e-3);
    EXPECT_NEAR(darker.valueF(), 0.5, 1e-3);
    EXPECT_NEAR(darker.hsvSaturationF(), 0.95, 1e-3);
    EXPECT_FALSE(Theme::darkened(QColor(), 0.9).isValid());
    // A grey has no hue and stays grey.
    const QColor grey = Theme::darkened(Theme::rgb(0x808080), 0.9);
    // Qt reports a hue of -1 for a grey. Equal components show that this didn't turn into a tint.
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
}

TEST(Theme, folderTintFollowsTheTopLevelFolderExactly)
{
    // Only the first folder of the path counts, a leading slash is skipped, and the name must
    // match whole and in the same case: "Work/Q3" is tinted as "Work", while "Workshop" and
    // "inbox" fall back to purple, as does an empty path.
    const struct {
        const char* path;
        const Theme::DynamicColor& tint;
    } cases[] = {
        {"Inbox", Theme::textTertiary()},
        {"inbox", Theme::purple()},
        {"", Theme::purple()},
        {"/", Theme::purple()},
        {"Personal/Recipes/Soups", Theme::green()},
        {"/Work", Theme::accent()},
        {"Work/Q3", Theme::accent()},
        {"Lisbon Trip", Theme::orange()},
        {"Lisbon trip", Theme::purple()},
        {"Workshop", Theme::purple()},
    };
    // Addresses are compared, not colours, so this tells which token was chosen even if two tokens
    // had the same value.
    for (const auto& row : cases)
        EXPECT_EQ(&Theme::folderTint(QString::fromUtf8(row.path)), &row.tint) << '"' << row.path << '"';
}

TEST(Theme, fontsHaveTheirSizesAndWeights)
{
    const struct {
        const char* token;
        const QFont& font;
        int size;
        QFont::Weight weight;
    } cases[] = {
        {"stickyFont", Theme::stickyFont(), 14, QFont::Normal},
        {"stickyTitleFont", Theme::stickyTitleFont(), 13, QFont::DemiBold},
        {"bodyFont", Theme::bodyFont(), 13, QFont::Normal},
        {"chipFont", Theme::chipFont(), 11, QFont::Medium},
        {"sectionFont", Theme::sectionFont(), 11, QFont::DemiBold},
    };
    for (const auto& row : cases) {
        // The sizes are in pixels. A font given a point size instead would report -1 here.
        EXPECT_EQ(row.font.pixelSize(), row.size) << row.token;
        EXPECT_EQ(row.font.weight(), row.weight) << row.token;
    }
    EXPECT_EQ(Theme::sheetCurve().durationMs, 450);
    // An animation on this curve has to finish at its target, so progress 1 must map to 1.
    EXPECT_NEAR(Theme::sheetCurve().curve.valueForProgress(1.0), 1.0, 1e-6);
}

TEST(Theme, widgetsDrawInTheirPalettesAppearancePlusTheContrastSetting)
{
    QWidget widget;
    // The palette alone decides between light and dark, the shared option adds high contrast on
    // top, and the four combinations are gone through in turn.
    widget.setPalette(Theme::palette(true));
    EXPECT_EQ(Theme::appearanceOf(&widget), Appearance::dark);
    AccessibilityOptions::shared().setIncreaseContrast(true);
    EXPECT_EQ(Theme::appearanceOf(&widget), Appearance::highContrastDark);
    widget.setPalette(Theme::palette(false));
    EXPECT_EQ(Theme::appearanceOf(&widget), Appearance::highContrastLight);
    // The option is shared by the whole process; left on, it would turn later tests to high
    // contrast.
    AccessibilityOptions::shared().setIncreaseContrast(false);
    EXPECT_EQ(Theme::appearanceOf(&widget), Appearance::light);
}

TEST(Theme, continuousCornersFollowTheRadiusAndCapAtACapsule)
{
    const QRectF rect(0, 0, 100, 30);
    const QPainterPath square = Theme::continuousRoundedRect(rect, 0);
    EXPECT_TRUE(square.contains(QPointF(0.2, 0.2)));
    EXPECT_EQ(square.boundingRect(), rect);

    // A radius of 999 is capped at half the shorter side, here 15. The point (2, 2) then lies
    // about 18.4 from the corner circle's centre at (15, 15), outside the shape.
    const QPainterPath capsule = Theme::continuousRoundedRect(rect, 999);
    EXPECT_EQ(capsule.boundingRect(), rect);
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
    EXPECT_TRUE(capsule.contains(QPointF(15, 15)));
    // The ends are half circles: a point on the circle's diagonal lies on the edge.
    const qreal d = 15 - 15 * M_SQRT1_2;
    // With d at about 4.39, 0.3 further in is some 14.6 from the centre and 0.3 further out some
    // 15.4, on either side of the radius of 15.
    EXPECT_TRUE(capsule.contains(QPointF(d + 0.3, d + 0.3)));
    EXPECT_FALSE(capsule.contains(QPointF(d - 0.3, d - 0.3)));
}

TEST(StickyShadow, liftingChangesOnlyTheMainShadow)
{
    const auto resting = StickyShadow{false}.layers();
    const auto lifted = StickyShadow{true}.layers();
    // The layers are compared by position: 0 and 2 stay as they are, and 1 is the one that grows
    // stronger, larger and lower when the paper is lifted.
    EXPECT_EQ(resting[0], lifted[0]);
    EXPECT_EQ(resting[2], lifted[2]);
    EXPECT_NE(resting[1], lifted[1]);
    EXPECT_EQ(lifted[1], (Shadow{Theme::rgb(0x000000, 0.28), 24, QPointF(0, 22)}));
    EXPECT_EQ(resting[1], (Shadow{Theme::rgb(0x000000, 0.20), 17, QPointF(0, 14)}));
    EXPECT_EQ(resting[0], (Shadow{Theme::rgb(0x000000, 0.12), 0.25, QPointF(0, 0)}));
    EXPECT_EQ(resting[2], (Shadow{Theme::rgb(0x000000, 0.08), 4, QPointF(0, 3)}));
}

TEST(StickyShadow, paintsASoftShadowBelowThePaperThatReachesFurtherWhenLifted)
{
    const QRectF paper(40, 40, 120, 100);
    // Paints the shadow alone on a transparent image, so a pixel's alpha is the shadow's strength
    // there. The painter is ended before the image is handed back, since an image must not be
    // passed on while it is being painted.
    const auto shade = [&](bool lifted) {
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        StickyShadow{lifted}.paint(painter, paper, 10);
        painter.end();
        return image;
    };
    const QImage resting = shade(false);
    const QImage lifted = shade(true);
    const auto alphaAt = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); };
    // Under the paper's middle the shadow is darkest; it fades with distance and is soft, not cut.
    EXPECT_GT(alphaAt(resting, 100, 145), alphaAt(resting, 100, 170));
    // The paper ends at y = 140 and x = 100 is its centre line, so the samples lie 5, 30 and 95
    // pixels below the edge. The lifted shadow is compared 45 below, where its greater reach
    // shows.
    EXPECT_GT(alphaAt(resting, 100, 170), 0);
    EXPECT_EQ(alphaAt(resting, 100, 235), 0);
    EXPECT_GT(alphaAt(lifted, 100, 185), alphaAt(resting, 100, 185));
    // Above the paper there is barely any.
    EXPECT_LT(alphaAt(resting, 100, 30), alphaAt(resting, 100, 150));

    // For a look: both shadows under lemon paper on a light desk.
    QPixmap look(480, 240);
    // Two images of 240 side by side. The paper is filled over each shadow as in a window, and
    // nothing is asserted on the result.
    look.fill(Theme::rgb(0xE8E8EC));
    QPainter painter(&look);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        painter.drawImage(i * 240, 0, i ? lifted : resting);
        painter.fillPath(Theme::continuousRoundedRect(paper.translated(i * 240, 0), 10),
                         paperColor(PaperColor::lemon).resolve(Appearance::light));
    }
    painter.end();
    saveGrab(look, QStringLiteral("sticky-shadow-resting-and-lifted"));
}

TEST(ThemeAppearanceTest, applyingTheAppearanceForcesOrReleasesTheApplicationPalette)
{
    QTemporaryDir folder;
    Prefs prefs(folder.filePath(QStringLiteral("settings.ini")));
    // Kept to compare with later: going back to the system setting must bring back this very
    // palette. The test needs it to be light, or forcing the dark one would prove nothing.
    const QPalette desktop = QApplication::palette();
    ASSERT_FALSE(Theme::isDarkPalette(desktop));

    prefs.setValue("appearance", QStringLiteral("dark"));
    Theme::applyAppearance(prefs.appearance());
    EXPECT_TRUE(Theme::isDarkPalette(QApplication::palette()));

    // Anything but the three names follows the desktop, and the setting is left as it was.
    prefs.setValue("appearance", QStringLiteral("midnight"));
    EXPECT_EQ(prefs.appearance(), Prefs::Appearance::system);
    Theme::applyAppearance(prefs.appearance());
    EXPECT_EQ(QApplication::palette(), desktop);
    // Reading an unknown name as "system" must not rewrite it in the settings.
    EXPECT_EQ(prefs.stringValue("appearance"), "midnight");

    prefs.setValue("appearance", QStringLiteral("light"));
    Theme::applyAppearance(prefs.appearance());
    EXPECT_FALSE(Theme::isDarkPalette(QApplication::palette()));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::surface().light);

    // A missing key also means "system". This step leaves the desktop's palette in place for the
    // tests that follow.
    prefs.remove("appearance");
    Theme::applyAppearance(prefs.appearance());
    EXPECT_EQ(QApplication::palette(), desktop);
}

TEST(ThemeAppearanceTest, systemTakesTheDesktopsPreferredLookWhereItsPaletteIsNotInIt)
{
    using Preference = ColorScheme::Preference;
    // `own` is the app palette to force, true for dark and false for light; an empty value keeps
    // the desktop's. One is forced only where the desktop states a preference and its palette is
    // not in that look, so no preference never forces any.
    struct Case {
        Preference desktop;
        bool desktopPaletteDark;
        std::optional<bool> own;
    };
    // GNOME's dark style reaches no Qt palette: the app's own dark one stands in. A KDE scheme
    // already reaches the palette, which is kept.
    const Case cases[] = {
        {Preference::dark, false, true},
        {Preference::dark, true, std::nullopt},
        {Preference::light, true, false},
        {Preference::light, false, std::nullopt},
        {Preference::none, false, std::nullopt},
        {Preference::none, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Theme::systemPalette(c.desktop, c.desktopPaletteDark), c.own) << int(c.desktop) << c.desktopPaletteDark;

    // The offscreen desktop's palette is light.
    const QPalette desktop = QApplication::palette();
    ASSERT_FALSE(Theme::isDarkPalette(desktop));
    // A light palette with a dark preference is the first case of the table, so the app's own dark
    // palette is put in.
    Theme::applyAppearance(Prefs::Appearance::system, Preference::dark);
    EXPECT_TRUE(Theme::isDarkPalette(QApplication::palette()));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::surface().dark);
    // The user's own choice wins over the desktop's.
    Theme::applyAppearance(Prefs::Appearance::light, Preference::dark);
    EXPECT_FALSE(Theme::isDarkPalette(QApplication::palette()));
    // The app's own light palette is in force at this point, yet the desktop's comes back. It is
    // the desktop's palette that has to be restored, not whichever one was applied last.
    Theme::applyAppearance(Prefs::Appearance::system, Preference::light);
    EXPECT_EQ(QApplication::palette(), desktop);
    Theme::applyAppearance(Prefs::Appearance::system, Preference::none);
    EXPECT_EQ(QApplication::palette(), desktop);
}

TEST(ThemeAppearanceTest, theModelsToggleReadsTheDesktopsPreference)
{
    QTemporaryDir folder;
    Prefs prefs(folder.filePath(QStringLiteral("settings.ini")));
    // Declared before the object that gets its address, so it is destroyed after it.
    FakeColorScheme desktop;
    desktop.value = ColorScheme::Preference::dark;
    ThemeAppearance appearance(prefs, &desktop);
    appearance.applyAppearance();
    EXPECT_TRUE(appearance.looksDark());
    desktop.value = ColorScheme::Preference::none;
    // The settings file is new and names no appearance, so the desktop decides. Its changed
    // preference is picked up by applying again.
    appearance.applyAppearance();
    EXPECT_FALSE(appearance.looksDark());
}

TEST(Theme, timingCurvesFollowTheirCubicWhetherSharedOrNot)
{
    // More distinct curves than are kept shared: every one still runs its own cubic.
    for (int i = 0; i < 24; ++i) {
        // A different x1 for each i, from 0 to 0.46, makes the 24 curves distinct. Odd ones start
        // steeper, and each third one has a control point above 1.
        const qreal x1 = 0.02 * i;
        const qreal y1 = i % 2 ? 0.8 : 0;
        const qreal x2 = 0.58;
        const qreal y2 = i % 3 ? 1 : 1.2;
        // The reference is built straight from Qt as a single segment ending at (1, 1), without
        // going through the theme.
        QEasingCurve cubic(QEasingCurve::BezierSpline);
        cubic.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
        // Asking twice covers both a curve just made and one that may already be kept; the values
        // have to agree either way.
        for (int round = 0; round < 2; ++round) {
            const QEasingCurve curve = Theme::timingCurve(x1, y1, x2, y2);
            for (qreal t : {0.0, 0.1, 0.35, 0.5, 0.8, 1.0})
                EXPECT_DOUBLE_EQ(curve.valueForProgress(t), cubic.valueForProgress(t)) << "curve " << i << " at " << t;
        }
    }
}
