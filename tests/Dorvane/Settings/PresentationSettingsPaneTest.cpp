/*
 * Checks the pane that edits the list of app ids kept in the prefs, working its row buttons, add
 * menu and restore button against an ini file in a temporary folder and a fake app catalogue. The
 * rows come from the stored list, or from the defaults while none is stored, and an edit writes
 * the whole list back. Tests therefore store their starting list before makePane() and afterwards
 * compare the rows with PresentationApps::stored(). The catalogue supplies the names of known ids
 * and the running apps that the menu offers.
 */
#include "FakeAppCatalogue.h"
#include "WidgetTestApp.h"

#include "Model/PresentationApps.h"
#include "Settings/PresentationSettingsPane.h"
#include "Settings/SettingsForm.h"
#include "Store/Prefs.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using App = AppCatalogue::App;

class PresentationSettingsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second app has an ampersand in its name and no icon name, the two cases that need
        // special care in menus and rows.
        apps.installed = {{"us.zoom.Zoom", "Zoom", "camera-video"}, {"slack", "Slack & Co", ""}};
    }
    // The pane works on the fixture's prefs and apps; held by the test body, it is destroyed
    // before them.
    std::unique_ptr<PresentationSettingsPane> makePane()
    {
        auto pane = std::make_unique<PresentationSettingsPane>(prefs, apps);
        pane->resize(600, 460);
        pane->show();
        return pane;
    }
    // Reads the rows, not the prefs, so a test can tell what is displayed from what is stored.
    static QStringList ids(const PresentationSettingsPane& pane)
    {
        QStringList shown;
        for (const PresentationSettingsPane::Row& row : pane.rows())
            shown << row.id;
        return shown;
    }

    QTemporaryDir folder;
    // Needs folder to exist already, so it must stay below it.
    Prefs prefs{folder.filePath(QStringLiteral("prefs.ini"))};
    FakeAppCatalogue apps;
};

TEST_F(PresentationSettingsPaneTest, firstRunShowsTheDefaultsInstalledOnesByNameAndIcon)
{
    const auto pane = makePane();
    EXPECT_EQ(ids(*pane), PresentationApps::defaults());
    EXPECT_FALSE(prefs.isStored(PresentationApps::listKey)) << "nothing is stored until the list is edited";
    EXPECT_FALSE(pane->autoSwitch()->isChecked());

    for (const PresentationSettingsPane::Row& row : pane->rows()) {
        SCOPED_TRACE(row.id.toStdString());
        // All that follows depends on whether the catalogue knows the id: a known one gets its
        // name and an icon, an unknown one shows the id itself, without an icon and in the
        // secondary ink.
        const std::optional<App> app = apps.application(row.id);
        EXPECT_EQ(row.icon != nullptr, app.has_value());
        EXPECT_EQ(row.title->text(), app ? app->name : row.id);
        // Names and ids come from outside the app, so markup in them must appear as typed and not
        // be rendered.
        EXPECT_EQ(row.title->textFormat(), Qt::PlainText);
        EXPECT_EQ(row.remove->toolTip(), QStringLiteral("Remove"));
        EXPECT_EQ(row.remove->accessibleName(), QStringLiteral("Remove ") + row.id);
        const QColor ink = row.title->palette().color(QPalette::WindowText);
        EXPECT_EQ(ink == Theme::textSecondary().resolve(Theme::Appearance::light), !app) << "ids in the secondary ink";
    }

    pane->autoSwitch()->click();
    EXPECT_TRUE(prefs.boolValue(PresentationApps::enabledKey));

    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        QApplication::processEvents();
        saveGrab(pane->grab(), dark ? QStringLiteral("settings-presentation-dark") : QStringLiteral("settings-presentation-light"));
    }
    QApplication::setPalette(Theme::palette(false));
}

TEST_F(PresentationSettingsPaneTest, editsStoreTheWholeList)
{
    // The repeated "a" is kept when stored, which gives four rows; one click on the first then
    // removes both copies and leaves two.
    PresentationApps::store(prefs, {"a", "us.zoom.Zoom", "a", "b"});
    const auto pane = makePane();
    ASSERT_EQ(pane->rows().size(), 4);

    // Remove takes every copy of the entry.
    pane->rows().first().remove->click();
    EXPECT_EQ(PresentationApps::stored(prefs), (QStringList{"us.zoom.Zoom", "b"}));
    EXPECT_EQ(ids(*pane), (QStringList{"us.zoom.Zoom", "b"}));

    // Removing everything stores an empty list, which is not the default list.
    while (!pane->rows().isEmpty())
        pane->rows().first().remove->click();
    EXPECT_TRUE(prefs.isStored(PresentationApps::listKey));
    EXPECT_EQ(PresentationApps::stored(prefs), QStringList());
    saveGrab(pane->grab(), QStringLiteral("settings-presentation-empty"));

    pane->restoreButton()->click();
    EXPECT_EQ(ids(*pane), PresentationApps::defaults());
    // Restoring writes the defaults out as a stored list; it does not return to the first-run
    // state where the key is absent.
    EXPECT_TRUE(prefs.isStored(PresentationApps::listKey));
    EXPECT_EQ(PresentationApps::stored(prefs), PresentationApps::defaults());
}

// A hand-made list of 100,000 entries once froze the window for over a minute: the first ones are
// read, ids no desktop entry can have are left out, and nothing is added past the cap.
TEST_F(PresentationSettingsPaneTest, aHugeListIsReadUpToItsCap)
{
    QStringList huge;
    // One character over the limit. It is dropped without using up a place, so the list read below
    // starts at app0 and still reaches the cap.
    huge << QString(PresentationApps::maxIdLength + 1, QLatin1Char('x'));
    for (int i = 0; i < 100000; ++i)
        huge << QStringLiteral("app%1").arg(i);
    // Written into the file as a hand would: the settings' own writer grows its text a few bytes
    // at a time, which under AddressSanitizer (every realloc a copy) takes minutes.
    QFile file(folder.filePath(QStringLiteral("prefs.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QSettings keeps keys without a group under [General] and reads an unquoted, comma-separated
    // value as a string list.
    file.write("[General]\n" + PresentationApps::listKey.toUtf8() + '=' + huge.join(QStringLiteral(", ")).toUtf8() + '\n');
    file.close();
    // Makes the settings object that is already open pick up the file written behind it.
    prefs.settings().sync();
    const QStringList read = PresentationApps::stored(prefs);
    ASSERT_EQ(read.size(), PresentationApps::maxApps);
    EXPECT_EQ(read.first(), QStringLiteral("app0"));

    const auto pane = makePane();
    EXPECT_EQ(pane->rows().size(), PresentationApps::maxApps);
    EXPECT_FALSE(pane->addButton()->isEnabled());
    // Called directly, past the disabled button, to show that add() keeps the cap itself.
    pane->add(QStringLiteral("one.more"));
    EXPECT_EQ(pane->apps().size(), PresentationApps::maxApps);
}

TEST_F(PresentationSettingsPaneTest, addRunningAppOffersOnlyAppsNotListedYet)
{
    PresentationApps::store(prefs, {"us.zoom.Zoom"});
    // One app that is already listed, one with a catalogue name and one without a name, which must
    // be offered by its id.
    apps.runningApps = {{"us.zoom.Zoom", "Zoom", "camera-video"}, {"slack", "Slack & Co", ""}, {"Skype", "", ""}};
    const auto pane = makePane();
    QMenu* menu = pane->addButton()->menu();
    ASSERT_TRUE(menu);
    const auto titles = [&] {
        // The menu is filled when it is about to show; emitting the signal refills it without
        // opening a popup.
        Q_EMIT menu->aboutToShow();
        QStringList shown;
        for (const QAction* action : menu->actions())
            shown << action->text();
        return shown;
    };
    // In an action's text a single ampersand marks a shortcut letter, so a literal one must be
    // doubled. The row's label further down has it once.
    EXPECT_EQ(titles(), (QStringList{"Slack && Co", "Skype"})) << "named by the entry, else by the id";

    menu->actions().first()->trigger();
    EXPECT_EQ(PresentationApps::stored(prefs), (QStringList{"us.zoom.Zoom", "slack"}));
    EXPECT_EQ(pane->rows().last().title->text(), QStringLiteral("Slack & Co"));
    EXPECT_EQ(titles(), QStringList{"Skype"});

    apps.runningApps.clear();
    // Refilling must also clear the old entries, or "Skype" would still be offered.
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(PresentationSettingsPaneTest, iconFilesAreReadOnlyWhenRegularAndSmall)
{
    const QString fifo = folder.filePath(QStringLiteral("icon.png"));
    // Opening a FIFO for reading waits for a writer, and there is none here, so a plain open would
    // hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(PresentationSettingsPane::appIcon(fifo).isNull()) << "a FIFO would block";
    EXPECT_TRUE(PresentationSettingsPane::appIcon(folder.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_TRUE(PresentationSettingsPane::appIcon(QString()).isNull());
    // A real image is the counterpart: without it, an appIcon() that returned null for everything
    // would pass.
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    const QString png = folder.filePath(QStringLiteral("app.png"));
    ASSERT_TRUE(pixmap.save(png));
    EXPECT_FALSE(PresentationSettingsPane::appIcon(png).isNull());
}

} // namespace
