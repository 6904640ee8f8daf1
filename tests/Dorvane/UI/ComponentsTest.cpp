/*
 * Builds menu rows and buttons, sends them synthetic pointer events and checks what they draw,
 * what they tell accessibility and which clicks they pass on. Colours are read from a grab of the
 * widget and compared with values worked out from Theme, blended by over and judged by near. The
 * pointer state comes from hover, which sends enter and leave events by hand, so a test decides
 * when a widget counts as pointed at. The palette is fixed before colours are compared, as the
 * expected values belong to one appearance. The last test compares no colours and saves a picture
 * of each appearance to look at.
 */
#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/Theme.h"

#include "WidgetTestApp.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using Theme::Appearance;

namespace {

// Sends the event straight to the widget and returns once it is handled. No real pointer moves, so
// the state holds until another enter or leave arrives.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        // Qt 6 hands enterEvent a QEnterEvent, so a plain QEvent will not do here as it does for
        // leaving.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

// Fixes the palette whatever the desktop uses, so that the .light colours of Theme are the ones to
// expect.
template <typename W>
void lightStage(W& widget)
{
    widget.setPalette(Theme::palette(false));
}

// A colour laid over the light surface, as the grab shows it.
QColor over(const QColor& top, const QColor& bottom)
{
    // Source-over blending with the bottom taken as opaque: black at 0.07 over white leaves 0.93
    // in each channel, about 237 of 255.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int slack = 2)
{
    // The slack is per channel, since blending in 8 bits may round a step away from the
    // floating-point result. Alpha is not compared.
    if (std::abs(actual.red() - expected.red()) <= slack && std::abs(actual.green() - expected.green()) <= slack &&
        std::abs(actual.blue() - expected.blue()) <= slack)
        return ::testing::AssertionSuccess();
    // Both colours go into the message, as a bare failed EXPECT_TRUE would not say which colour
    // was read.
    return ::testing::AssertionFailure() << "got " << actual.name().toStdString() << ", expected "
                                         << expected.name().toStdString();
}

} // namespace

TEST(MenuRow, selectionWinsOverHoverAndFillsTheWholeRow)
{
    const QColor surface = Theme::surface().light;
    // The two selected rows expect the same plain accent, so hovering may add nothing on top of a
    // selection. Without a selection the hover fill is blended with the surface before it is
    // compared.
    const struct {
        bool selected, hovering;
        QColor middle;
    } cases[] = {
        {true, true, Theme::accent().light},
        {true, false, Theme::accent().light},
        {false, true, over(Theme::hoverFill().light, surface)},
        {false, false, surface},
    };
    for (const auto& row : cases) {
        // The 28 passed here is the row's height; the resize repeats it, so y 14 samples the row
        // half-way down.
        MenuRow menuRow("doc.text", "New Note", std::nullopt, QStringLiteral("Ctrl+N"), row.selected, 28, {});
        lightStage(menuRow);
        menuRow.resize(320, 28);
        hover(menuRow, row.hovering);
        EXPECT_EQ(menuRow.height(), 28);
        // The blank middle of the row, between the title and the key.
        EXPECT_TRUE(near(menuRow.grab().toImage().pixelColor(200, 14), row.middle))
            << "selected " << row.selected << ", hovering " << row.hovering;
    }
}

TEST(MenuRow, readsAsItsTitleAndDetailValuedByItsKey)
{
    MenuRow plain("doc.text", "New Note", std::nullopt, std::nullopt, false, 28, {});
    MenuRow full("tablecells", "Table database", QStringLiteral("table grid"), QStringLiteral("/"), true, 28, {});
    // Qt creates and keeps this interface for the widget, so the test must not delete it.
    QAccessibleInterface* plainInterface = QAccessible::queryAccessibleInterface(&plain);
    QAccessibleInterface* fullInterface = QAccessible::queryAccessibleInterface(&full);
    // Fatal on failure, because the lines below go through both pointers.
    ASSERT_TRUE(plainInterface && fullInterface);
    EXPECT_EQ(plainInterface->text(QAccessible::Name), "New Note");
    // Without a key the value is empty, and without a detail the name above is the bare title with
    // no comma after it.
    EXPECT_EQ(plainInterface->text(QAccessible::Value), "");
    EXPECT_FALSE(plainInterface->state().selected);
    EXPECT_EQ(plainInterface->role(), QAccessible::Button);
    // Title and detail are joined with a comma and a space. The key stays out of the name and is
    // read as the value.
    EXPECT_EQ(fullInterface->text(QAccessible::Name), "Table database, table grid");
    EXPECT_EQ(fullInterface->text(QAccessible::Value), "/");
    EXPECT_TRUE(fullInterface->state().selected);
}

TEST(MenuRow, titlesAreDrawnVerbatimNotAsMarkup)
{
    MenuRow row("doc.text", "<b>bold</b>", std::nullopt, std::nullopt, false, 28, {});
    EXPECT_EQ(row.title(), "<b>bold</b>");
    // Drawn as it stands the title has 11 characters against the 4 of "bold", so its row must ask
    // for more width.
    EXPECT_GT(row.sizeHint().width(), MenuRow("doc.text", "bold", std::nullopt, std::nullopt, false, 28, {})
                                          .sizeHint()
                                          .width());
}

TEST(Buttons, blankPartsOfTheFrameTakeClicksButAPillOnlyInsideItsShape)
{
    // Declared before the stage: locals are destroyed in reverse order, so the widgets whose
    // callbacks refer to these counters go first.
    int rowClicks = 0, barClicks = 0, headerClicks = 0, pillClicks = 0;
    QWidget stage;
    lightStage(stage);
    auto* layout = new QVBoxLayout(&stage);
    auto* row = new MenuRow("plus", "Add", std::nullopt, std::nullopt, false, 28, [&] { ++rowClicks; });
    auto* bar = new BarButton("pin", "Pin", Theme::red(), [&] { ++barClicks; });
    auto* header = new HeaderIconButton("ellipsis", "More", [&] { ++headerClicks; });
    auto* pill = new PillButton("Undo", PillButtonStyle{Theme::controlFill(), Theme::accent(), 22});
    QObject::connect(pill, &QAbstractButton::clicked, [&] { ++pillClicks; });
    // The casts give the braced list a single element type, without which it could not be deduced.
    // Adding a widget to the layout also makes the stage its owner.
    for (QWidget* widget : {static_cast<QWidget*>(row), static_cast<QWidget*>(bar), static_cast<QWidget*>(header),
                            static_cast<QWidget*>(pill)})
        layout->addWidget(widget);
    stage.resize(320, 160);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

    // The layout has 320 by 160 to share out, yet the buttons must keep their own sizes; the
    // pill's height is the 22 of its style.
    EXPECT_EQ(bar->size(), QSize(20, 20));
    EXPECT_EQ(header->size(), QSize(28, 26));
    EXPECT_EQ(pill->height(), 22);

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 14));
    // (QTest reads a null point as the middle.)
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(1, 1));
    // The last pixel of a 28 by 26 frame, far from the icon in the middle.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(27, 25));
    // Inside the widget's rectangle but outside its rounded shape. A half-circle end on a height
    // of 22 has its centre at (11, 11) and radius 11, and (1, 1) is about 14 away.
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(rowClicks, 1);
    EXPECT_EQ(barClicks, 1);
    EXPECT_EQ(headerClicks, 1);
    EXPECT_EQ(pillClicks, 0);
    // A click that does count shows that the zero above came from the shape and not from a missing
    // connection.
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    EXPECT_EQ(pillClicks, 1);
}

TEST(PillButton, pressedShadesMoreThanHoveredAndReleasingReturnsToHover)
{
    QWidget stage;
    lightStage(stage);
    // An opaque white fill makes the shades below easy to work out, with no surface showing
    // through.
    auto* pill = new PillButton("Undo", PillButtonStyle{Theme::rgb(0xFFFFFF), Theme::accent(), 22}, &stage);
    pill->resize(pill->sizeHint());
    stage.resize(100, 40);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    // Grabs afresh at each call. The width is the text plus 18, so x 3 lies in the padding beside
    // the text, half-way down the height of 22.
    const auto shade = [&] { return pill->grab().toImage().pixelColor(3, 11); };
    hover(*pill, false); // the offscreen pointer may rest on it after showing

    EXPECT_TRUE(near(shade(), Theme::rgb(0xFFFFFF)));
    hover(*pill, true);
    // Black at 0.07 over white gives about 237; pressed, at 0.12, about 224. The gap is well
    // beyond the slack of 2, so the two states cannot be confused.
    EXPECT_TRUE(near(shade(), over(Theme::rgb(0x000000, 0.07), Theme::rgb(0xFFFFFF))));
    QTest::mousePress(pill, Qt::LeftButton, {}, pill->rect().center());
    EXPECT_TRUE(near(shade(), over(Theme::rgb(0x000000, 0.12), Theme::rgb(0xFFFFFF))));
    // Released while still inside, so the shade must fall back to the hovered one and not to the
    // plain fill.
    QTest::mouseRelease(pill, Qt::LeftButton, {}, pill->rect().center());
    EXPECT_TRUE(near(shade(), over(Theme::rgb(0x000000, 0.07), Theme::rgb(0xFFFFFF))));
    hover(*pill, false);
    EXPECT_TRUE(near(shade(), Theme::rgb(0xFFFFFF)));

    // In dark appearance the shade is white.
    pill->setPalette(Theme::palette(true));
    hover(*pill, true);
    // White over white stays white, so a shade that was still black would show here as 237 instead
    // of 255.
    EXPECT_TRUE(near(shade(), over(Theme::rgb(0xFFFFFF, 0.07), Theme::rgb(0xFFFFFF))));
    // The text's advance is rounded up before the 18 is added: 27.3 would give 28 + 18 = 46, so
    // the last letter is not cut.
    EXPECT_EQ(pill->width(), 18 + int(std::ceil(QFontMetricsF(pill->font()).horizontalAdvance("Undo"))));
}

TEST(BarButton, theIconIsDimmedWheneverThePointerIsOutside)
{
    BarButton button("trash", "Delete", Theme::red(), {});
    lightStage(button);
    const auto strongestRed = [&] {
        // The glyph pixel closest to the tint: the smallest green channel.
        const QImage image = button.grab().toImage();
        // Starts at the highest channel value, so the first pixel read can only keep or lower it.
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                least = std::min(least, image.pixelColor(x, y).green());
        return least;
    };
    const int tintGreen = Theme::red().light.green();
    const int surfaceGreen = Theme::surface().light.green();
    // Must be measured before the first enter event, while the button still counts as not pointed
    // at.
    const int dimmed = strongestRed();
    hover(button, true);
    // The hover background does not disturb the search: a 12 % tint with green 59 over white has
    // green near 231, far above that of the glyph.
    const int full = strongestRed();
    EXPECT_NEAR(full, tintGreen, 3);
    // The dimmed glyph is the tint at 70 % over the surface: greens of 59 and 255 would give 41.3
    // + 76.5, rounded to 118.
    EXPECT_NEAR(dimmed, qRound(0.7 * tintGreen + 0.3 * surfaceGreen), 4);
    // The hover background: the tint at 12 %.
    EXPECT_TRUE(near(button.grab().toImage().pixelColor(2, 10), over(Theme::rgb(0xFF3B30, 0.12), Theme::surface().light)));
}

// Lays the widgets out in their different states, once per appearance. Its one assertion is that
// the window came up.
TEST(Components, renderForALook)
{
    for (bool dark : {false, true}) {
        QWidget stage;
        stage.setPalette(Theme::palette(dark));
        stage.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&stage);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(2);
        auto* selected = new MenuRow("note.text", "New Sticky", std::nullopt, QStringLiteral("Ctrl+N"), true, 30, {});
        auto* hovered = new MenuRow("doc.text", "New Note", QStringLiteral("in Inbox"), QStringLiteral("Ctrl+Shift+N"),
                                    false, 30, {});
        auto* plain = new MenuRow("tablecells", "Table database", QStringLiteral("table grid"), std::nullopt, false, 30, {});
        // Title, detail and key compete for 340 less the two margins of 10, which leaves 320 to
        // show how a crowded row is shortened.
        auto* tight = new MenuRow("lightbulb", "A rather long title that cannot fit in the row at all",
                                  QStringLiteral("detail"), QStringLiteral("!"), false, 30, {});
        for (MenuRow* row : {selected, hovered, plain, tight})
            layout->addWidget(row);
        auto* buttons = new QHBoxLayout;
        auto* barOn = new BarButton("pin.fill", "Pin", Theme::accent(), {});
        auto* barOff = new BarButton("bell", "Remind", paperColor(PaperColor::lemon).dark, {});
        auto* headerOn = new HeaderIconButton("square.and.arrow.up", "Share", {});
        auto* headerOff = new HeaderIconButton("ellipsis", "More", {});
        auto* pill = new PillButton("Undo", PillButtonStyle{Theme::controlFill(), Theme::accent(), 22});
        pill->setFont(Theme::systemFont(12.5, QFont::Medium));
        auto* pillHovered = new PillButton("Peel off", PillButtonStyle{Theme::controlFill(), Theme::accent(), 22});
        pillHovered->setFont(Theme::systemFont(12.5, QFont::Medium));
        for (QWidget* widget : {static_cast<QWidget*>(barOn), static_cast<QWidget*>(barOff),
                                static_cast<QWidget*>(headerOn), static_cast<QWidget*>(headerOff),
                                static_cast<QWidget*>(pill), static_cast<QWidget*>(pillHovered)})
            buttons->addWidget(widget);
        // Takes up the spare width, so the buttons stay together at the left.
        buttons->addStretch();
        layout->addLayout(buttons);
        stage.resize(340, 190);
        stage.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
        // Entered after the window is up, as showing it may bring pointer events of its own.
        for (QWidget* widget : {static_cast<QWidget*>(hovered), static_cast<QWidget*>(barOn),
                                static_cast<QWidget*>(headerOn), static_cast<QWidget*>(pillHovered)})
            hover(*widget, true);
        // Selected and hovered at once, so the picture shows which of the two wins.
        hover(*selected, true);
        saveGrab(stage.grab(), dark ? QStringLiteral("components-dark") : QStringLiteral("components-light"));
    }
}
