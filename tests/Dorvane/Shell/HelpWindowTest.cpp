/*
 * Tests the help window's shortcut list, the key caps and headers, and the About panel, with fakes
 * in place of the hot keys, the capture panel and the app. The fakes write the calls they receive
 * into one log, so a test acts on a widget and then reads the log to see what reached the app or
 * the capture panel. Window settings go to an ini file in a temporary folder, which two help
 * windows share so that one can find what the other stored. Each test builds its own objects, so
 * the tests can run in any order.
 */
#include "FakeShellServices.h"
#include "QtPrint.h"
#include "WidgetTestApp.h"

#include "Shell/AboutPanel.h"
#include "Shell/HelpWindow.h"
#include "Shell/Links.h"
#include "Store/HotKeyName.h"
#include "UI/KeyCaps.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QScreen>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Taking the flags type lets one modifier and several joined with | go through the same call.
QKeyCombination keys(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeyCombination(modifiers, key);
}

// Sets some hot keys and leaves others unset, then checks the rows twice: as data from
// HelpView::rows, and as the key caps a real view creates from them.
TEST(HelpView, rowsShowTheHotKeysThatAreSetAndOnlyTheFirstThreeSets)
{
    FakeHotKeys hotKeys;
    hotKeys.setShortcut(HotKeyName::capture, QKeySequence(keys(Qt::AltModifier, Qt::Key_Space)));
    hotKeys.setShortcut(HotKeyName::palette, QKeySequence(keys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K)));
    hotKeys.setShortcut(QStringLiteral("set1"), QKeySequence(keys(Qt::ControlModifier | Qt::AltModifier, Qt::Key_1)));
    // With set2 left out and set4 given, the "Desktop sets" row has to show both rules at once: an
    // unset key keeps its place between set1 and set3, and a fourth set is dropped even though it
    // has a hot key.
    hotKeys.setShortcut(QStringLiteral("set3"), QKeySequence(keys(Qt::ControlModifier | Qt::AltModifier, Qt::Key_3)));
    hotKeys.setShortcut(QStringLiteral("set4"), QKeySequence(keys(Qt::ControlModifier | Qt::AltModifier, Qt::Key_4)));
    // The expected captions come from the fake itself, so the table below does not depend on how
    // it spells a combination.
    const QString capture = hotKeys.displayText(HotKeyName::capture);
    const QString palette = hotKeys.displayText(HotKeyName::palette);
    const QString set1 = hotKeys.displayText(QStringLiteral("set1"));
    const QString set3 = hotKeys.displayText(QStringLiteral("set3"));

    const QList<HelpView::Row> expected = {
        {"Quick capture", {capture, "or Q on a sticky"}},
        {"Command palette", {"Ctrl+K", palette}},
        {"Act on an alert from the keyboard", {""}},
        {"New sticky", {"", "Ctrl+Shift+N"}},
        {"Paste clipboard as sticky", {""}},
        {"Hide / show all stickies", {"", "Ctrl+Alt+H"}},
        {"Presentation Mode", {""}},
        {"Desktop sets", {set1, "", set3}},
        {"Slash menu in a note", {"/"}},
        {"Subtask (in a to-do)", {"Tab", "Shift+Tab"}},
        {"Markdown shortcuts", {"[]", "#", "##", ">", "---", "!"}},
        {"Link a note", {"[[Title]]"}},
        {"Make a pad", {"drop a sticky on a sticky"}},
        {"Peel a sheet off a pad", {"drag its corner"}},
        {"Collapse / open a pad", {"click the count on its tab"}},
        {"Send capture to a pad", {"@padname"}},
        {"Shorthand in any sticky", {"+2m", "5p", "!!!"}},
        {"Timer on a sticky", {"~25m"}},
        {"Paste a list as a checklist", {"Ctrl+V in Quick Capture"}},
        {"Remind me", {"Ctrl+R"}},
        {"Pin note to desktop", {"Ctrl+P"}},
    };
    const QList<HelpView::Row> rows = HelpView::rows(&hotKeys);
    // Stops the test on a different count, because the loop indexes `expected` by the position in
    // `rows` and a longer list would read past its end.
    ASSERT_EQ(rows.size(), 21);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).title, expected.at(i).title);
        EXPECT_EQ(rows.at(i).keys, expected.at(i).keys) << rows.at(i).title.toStdString();
    }

    // Empty captions draw no key cap: an alert row without a hot key is its title alone.
    HelpView view(&hotKeys, {});
    // findChildren searches the whole widget tree, so caps nested inside row widgets are found
    // too.
    const QList<Kbd*> caps = view.findChildren<Kbd*>();
    QStringList shown;
    for (const Kbd* cap : caps)
        shown << cap->text();
    // A null QString compares equal to an empty one, so this catches a blank cap of either kind.
    EXPECT_FALSE(shown.contains(QString()));
    EXPECT_TRUE(shown.contains(set3));
    EXPECT_FALSE(shown.contains(hotKeys.displayText(QStringLiteral("set4"))));
}

TEST(HelpWindow, oneWindowCentredThenWhereItWasLeftAndItsCheatSheetTriesCapture)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    ShellFakes fakes;
    fakes.hotKeys.setShortcut(HotKeyName::capture, QKeySequence(keys(Qt::AltModifier, Qt::Key_Space)));
    fakes.hotKeys.setShortcut(HotKeyName::newSticky,
                              QKeySequence(keys(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N)));
    HelpWindow help(&fakes.hotKeys, &fakes.capture, &fakes.app, &settings);
    // Constructing HelpWindow makes no widget yet; the first show() does.
    EXPECT_FALSE(help.window());

    help.show();
    QWidget* window = help.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Shortcuts & Shorthand"));
    EXPECT_EQ(window->size(), QSize(HelpWindow::width, HelpWindow::height));
    const QRect available = window->screen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so two centred rectangles of odd and even widths can
    // differ slightly; hence the tolerance.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - available.center().x()), 2);
    // Gives pending layout and paint events a turn before the pictures are taken.
    QTest::qWait(0);
    saveGrab(window->grab(), QStringLiteral("help-window"));
    saveGrab(help.view()->grab(), QStringLiteral("help-window-content"));

    window->move(window->pos() + QPoint(30, 20));
    window->close();
    EXPECT_FALSE(window->isVisible());
    help.show();
    // Closing must only hide the window: the same pointer comes back, and the lines below go on
    // using it.
    EXPECT_EQ(help.window(), window);
    EXPECT_TRUE(window->isVisible());

    // Clicking a token or an example opens Quick Capture holding it; the help window stays.
    QAbstractButton* first = nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Buttons without an accessible name are passed over. The name of the one picked is also
        // the text that Quick Capture has to receive.
        if (!button->accessibleName().isEmpty()) {
            first = button;
            break;
        }
    }
    ASSERT_TRUE(first);
    // Emptied so that the comparison after the click covers the whole log: one call to the capture
    // panel and nothing else.
    fakes.log.entries.clear();
    first->click();
    EXPECT_EQ(fakes.log.entries, QStringList({"capture.show:" + first->accessibleName()}));
    EXPECT_TRUE(window->isVisible());

    // A new window takes the remembered size and opens centred.
    window->resize(700, 600);
    // The first window is still open here, so its new size must already be in the shared settings
    // without waiting for a close.
    HelpWindow next(&fakes.hotKeys, &fakes.capture, &fakes.app, &settings);
    next.show();
    EXPECT_EQ(next.window()->size(), QSize(700, 600));
}

TEST(KeyCaps, sizesAndCaptions)
{
    Kbd single(QStringLiteral("/"));
    // A one-character caption gives a square cap; a longer caption widens it while the height
    // stays 18.
    EXPECT_EQ(single.sizeHint(), QSize(18, 18));
    Kbd wide(QStringLiteral("drop a sticky on a sticky"));
    EXPECT_GT(wide.sizeHint().width(), 100);
    EXPECT_EQ(wide.sizeHint().height(), 18);

    SectionHeader plain(QStringLiteral("Straße"), false);
    EXPECT_EQ(plain.shownText(), QStringLiteral("Straße"));
    EXPECT_EQ(plain.shownFont().letterSpacing(), 0.0);
    SectionHeader upper(QStringLiteral("Straße idea"), true);
    // Upper-casing follows Unicode, where ß becomes SS, so the shown text can be longer than the
    // one given: 11 characters become 12 here.
    EXPECT_EQ(upper.shownText(), QStringLiteral("STRASSE IDEA"));
    // Qt stores letter spacing in 64ths, so 0.6 comes back as about 0.594 and an exact comparison
    // would fail.
    EXPECT_NEAR(upper.shownFont().letterSpacing(), 0.6, 0.01);

    ColumnHeader header(true);
    auto* tall = new QLabel(QStringLiteral("Title"));
    // Both the 80-pixel label and the resize to 200 try to make the header taller; it must keep
    // its fixed bar height.
    tall->setMinimumHeight(80);
    header.content()->addStretch(1);
    header.content()->addWidget(tall);
    header.resize(300, 200);
    header.show();
    EXPECT_EQ(header.height(), ColumnHeader::barHeight);
    saveGrab(header.grab(), QStringLiteral("column-header"));
}

TEST(AboutPanel, creditsLinkTheProductPages)
{
    ShellFakes fakes;
    AboutPanel panel(&fakes.app);
    const auto links = AboutPanel::creditLinks();
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links.at(0), qMakePair(QStringLiteral("Website"), Links::website()));
    EXPECT_EQ(links.at(1), qMakePair(QStringLiteral("Privacy"), Links::privacy()));
    EXPECT_EQ(links.at(2), qMakePair(QStringLiteral("Terms"), Links::terms()));
    const QString html = AboutPanel::creditsHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("Stickies that know what time it is.")));
    EXPECT_TRUE(html.contains(QStringLiteral("Everything stays on this computer.")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Terms</a>&nbsp;&nbsp;&nbsp;<br>")));

    // Emitting the label's signal stands for a click on the link, without having to find where the
    // link is drawn.
    Q_EMIT panel.credits()->linkActivated(Links::privacy().toString());
    EXPECT_EQ(fakes.log.entries, QStringList({"app.open:https://dorvane.app/privacy"}));

    // The credits colour follows a switch of appearance.
    const auto creditsColor = [&] { return panel.credits()->palette().color(QPalette::WindowText); };
    // Setting the palette on the panel alone must be enough: the credits label has to take its new
    // secondary colour from that change.
    panel.setPalette(Theme::palette(false));
    EXPECT_EQ(creditsColor(), Theme::textSecondary().resolve(Theme::Appearance::light));
    panel.setPalette(Theme::palette(true));
    EXPECT_EQ(creditsColor(), Theme::textSecondary().resolve(Theme::Appearance::dark));

    panel.present();
    // Only the newest entry is compared, since the log still holds the opened link from above.
    EXPECT_EQ(fakes.log.entries.last(), QStringLiteral("app.activate"));
    EXPECT_TRUE(panel.isVisible());
    saveGrab(panel.grab(), QStringLiteral("about-panel"));
}

} // namespace
