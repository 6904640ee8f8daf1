/*
 * Checks that each listed symbol name leads to a character in the icon font and leaves visible ink
 * when painted. An unknown name must give no glyph but still draw something.
 */
#include "UI/Icons.h"

#include "WidgetTestApp.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

// Only pixels with alpha above 40 of 255 count, so faint edge smoothing is not taken for ink.
int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 40;
    return count;
}

QImage draw(const QString& symbol)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Icons::paint(painter, QRectF(0, 0, 32, 32), symbol, 16, Qt::black);
    return image;
}

} // namespace

// Ink alone would prove little, since unknown names draw too; the raw font is therefore asked for
// the character itself. The ASSERT on the code guards the dereference after it.
TEST(Icons, everySymbolHasAGlyphTheFontReallyHolds)
{
    ASSERT_TRUE(Icons::fontAvailable()) << Icons::fontPath;
    const QRawFont raw = QRawFont::fromFont(Icons::font(13));
    ASSERT_TRUE(raw.isValid());
    const QStringList symbols = Icons::symbols();
    EXPECT_GE(symbols.size(), 80);
    EXPECT_EQ(QSet<QString>(symbols.begin(), symbols.end()).size(), symbols.size()) << "a name appears twice";
    for (const QString& symbol : symbols) {
        const auto code = Icons::glyph(symbol);
        ASSERT_TRUE(code) << symbol.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(uint(*code))) << symbol.toStdString();
        EXPECT_GT(inkedPixels(draw(symbol)), 8) << symbol.toStdString();
    }
}

TEST(Icons, anUnknownNameStillDrawsAStandIn)
{
    EXPECT_EQ(Icons::glyph(u"no.such.symbol"), std::nullopt);
    EXPECT_TRUE(Icons::themeIconName(u"no.such.symbol").isEmpty());
    EXPECT_GT(inkedPixels(draw(QStringLiteral("no.such.symbol"))), 0);
}
