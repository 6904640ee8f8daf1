/*
 * Checks a status item that puts off making the real one until it is first shown or asked for its
 * host. Until then it keeps the icon, label and texts it was given and hands them over on the
 * first show; afterwards it passes calls on and repeats the real item's signals. The real item is
 * a fake, reached through the factory of FakeStatusItems.
 */
#include "DeferredStatusItem.h"
#include "FakeStatusItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DeferredStatusItemTest : public ::testing::Test {
protected:
    FakeStatusItems tray;
    StatusItemFactory make = tray.factory();
    // The lambda reads make only when the item is needed, so tray and make are declared first and
    // outlive the item.
    DeferredStatusItem item{[this] { return make(QStringLiteral("DorvaneNext")); }};

    FakeStatusItem* real() const { return tray[QStringLiteral("DorvaneNext")]; }
};

TEST_F(DeferredStatusItemTest, aHiddenItemIsNotMadeAndTakesWhatWasSetWhenFirstShown)
{
    QImage icon(18, 18, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::black);
    item.setIcon(icon, true);
    item.setLabel(QStringLiteral(" Tea 4:59"));
    item.setToolTip(QStringLiteral("Next up: Tea 4:59"));
    item.setAccessibleName(QStringLiteral("Next up: Tea 4:59"));
    item.setVisible(false);
    EXPECT_FALSE(item.isVisible());
    EXPECT_TRUE(tray.made.isEmpty());

    item.setVisible(true);
    ASSERT_EQ(tray.made, QStringList{QStringLiteral("DorvaneNext")});
    EXPECT_TRUE(item.isVisible());
    EXPECT_EQ(real()->icon, icon);
    EXPECT_TRUE(real()->iconIsTemplate);
    EXPECT_EQ(real()->label, QStringLiteral(" Tea 4:59"));
    EXPECT_EQ(real()->toolTip, QStringLiteral("Next up: Tea 4:59"));
    EXPECT_EQ(real()->accessibleName, QStringLiteral("Next up: Tea 4:59"));

    // Made once; from then on everything goes straight to it.
    item.setLabel(QStringLiteral(" Tea 4:58"));
    item.setVisible(false);
    item.setVisible(true);
    EXPECT_EQ(tray.made.size(), 1);
    EXPECT_EQ(real()->label, QStringLiteral(" Tea 4:58"));
    // One change is the kept label handed over on the first show, the other the later setLabel.
    // Hiding and showing again adds none.
    EXPECT_EQ(real()->labelChanges, 2);
}

TEST_F(DeferredStatusItemTest, askingForTheHostMakesTheItemAndItsSignalsComeThrough)
{
    // Set before host() is called, because that call makes the item. Being made does not show it,
    // as isVisible() confirms below.
    tray.host = StatusItem::Host::legacy;
    EXPECT_EQ(item.host(), StatusItem::Host::legacy);
    ASSERT_NE(real(), nullptr);
    EXPECT_FALSE(item.isVisible());

    QSignalSpy clicks(&item, &StatusItem::activated);
    QSignalSpy menus(&item, &StatusItem::contextRequested);
    QSignalSpy hosts(&item, &StatusItem::hostChanged);
    real()->click(QPoint(3, 4));
    real()->rightClick(QPoint(5, 6));
    Q_EMIT real()->hostChanged();
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toPoint(), QPoint(3, 4));
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.at(0).at(0).toPoint(), QPoint(5, 6));
    EXPECT_EQ(hosts.size(), 1);
}

} // namespace
