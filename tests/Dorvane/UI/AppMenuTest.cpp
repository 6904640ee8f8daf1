/*
 * Shows a menu with one plain and one destructive entry in the light and then the dark appearance,
 * and counts the red pixels inside each entry's rectangle in a grabbed image.
 */
#include "PixelCount.h"
#include "WidgetTestApp.h"

#include "Store/Prefs.h"
#include "UI/ActionItem.h"
#include "UI/Theme.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A destructive entry's title and symbol draw in red, light and dark; the others keep the text colour.
TEST(AppMenu, drawsDestructiveEntriesInRed)
{
    for (const auto& [appearance, look] : {std::pair{Prefs::Appearance::light, Theme::Appearance::light},
             std::pair{Prefs::Appearance::dark, Theme::Appearance::dark}}) {
        Theme::applyAppearance(appearance);
        AppMenu menu;
        QAction* keep = menu.addAction(QStringLiteral("Rename Everything"));
        QAction* remove = menu.addAction(QStringLiteral("Delete Everything"));
        markDestructive(remove, QStringLiteral("trash"));
        EXPECT_TRUE(isDestructive(remove));
        EXPECT_FALSE(isDestructive(keep));
        EXPECT_FALSE(remove->icon().isNull());
        menu.popup(QPoint(0, 0));
        // Lets the popup's pending events run before the menu is grabbed and its entries measured.
        QCoreApplication::processEvents();
        const QImage image = menu.grab().toImage();
        const QColor red = Theme::red().resolve(look);
        // The two limits lie well apart, more than 30 against fewer than 5, so a few stray reddish
        // pixels do not decide the result.
        EXPECT_GT(pixelsNear(image, menu.actionGeometry(remove), red, 90), 30) << (look == Theme::Appearance::dark ? "dark" : "light");
        EXPECT_LT(pixelsNear(image, menu.actionGeometry(keep), red, 90), 5);
        saveGrab(menu.grab(), look == Theme::Appearance::dark ? QStringLiteral("menu-destructive-dark") : QStringLiteral("menu-destructive-light"));
        menu.close();
    }
    Theme::applyAppearance(Prefs::Appearance::system);
}

} // namespace
