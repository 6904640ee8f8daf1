#include "FakeStatusItem.h"
#include "FakeStickyServices.h"
#include "Model/PadOps.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/CapturePanelService.h"
#include "Model/SettingsOpenerService.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/DeviceState.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "System/MenuBarPopover.h"
#include "System/StatusItemController.h"
#include "UI/Components.h"
#include "UI/KeyCaps.h"
#include "UI/KeyPanel.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecordingCapture : public CapturePanelService {
public:
    QStringList calls;
    std::function<bool()> popoverShown;
    void install() override {}
    void show(const std::optional<QString>&) override
    {
        calls << (popoverShown && popoverShown() ? QStringLiteral("capture over popover") : QStringLiteral("capture"));
    }
    void toggle() override {}
};

class RecordingSettings : public SettingsOpenerService {
public:
    QStringList* calls = nullptr;
    void open(std::optional<SettingsOpener::Tab> tab) override { *calls << (tab ? QStringLiteral("tab") : QStringLiteral("settings")); }
};

class MenuBarPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StatusCommands commands;
        commands.showNotesWindow = [this] { record(QStringLiteral("notes")); };
        commands.quit = [this] { record(QStringLiteral("quit")); };
        commands.saveCurrentSet = [this] { record(QStringLiteral("save set")); };
        commands.eveningSweep = [this] { record(QStringLiteral("sweep")); };
        commands.openDayPlan = [this](const QDate& day) { record(QStringLiteral("plan ") + day.toString(Qt::ISODate)); };
        commands.applySet = [this](DesktopSet& set) { record(QStringLiteral("set ") + set.name()); };
        commands.toggleTodayItem = [this](TodayItem& item) { record(QStringLiteral("tick ") + item.text()); };
        commands.hotKeyText = [this](const QString& name) { return hotKeys.value(name); };
        controller = std::make_unique<StatusItemController>(
            StatusItemController::Services{tray.factory(), commands, [] { return qint64(0); }, [] { return true; }, {}});
        capture.popoverShown = [this] { return controller->popoverVisible(); };
        settings.calls = &calls;
        model.setCapturePanel(&capture);
        model.setSettingsOpener(&settings);
        controller->install(model);
    }
    void TearDown() override
    {
        model.setCapturePanel(nullptr);
        model.setSettingsOpener(nullptr);
        controller.reset();
    }

    void record(const QString& call) { calls << (controller->popoverVisible() ? call + QStringLiteral(" (open)") : call); }
    MenuBarPopover& open()
    {
        controller->showPopover(QPoint(400, 5));
        QCoreApplication::processEvents();
        return *controller->popoverView();
    }
    // The rows shown now (rebuilt rows wait hidden for their deletion).
    QList<MenuRow*> rows()
    {
        QList<MenuRow*> shown;
        for (MenuRow* row : controller->popoverView()->findChildren<MenuRow*>()) {
            if (!row->isHidden())
                shown << row;
        }
        return shown;
    }
    MenuRow* row(const QString& title)
    {
        for (MenuRow* row : rows()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    }
    Sticky* sticky(const QString& text)
    {
        auto* made = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        made->setPlainText(text);
        model.reload();
        return made;
    }
    DesktopSet* set(const QString& name, qint64 order, std::optional<QString> focus = std::nullopt)
    {
        auto* made = model.context().insert(std::make_unique<DesktopSet>(name, std::nullopt, order, focus));
        model.reload();
        return made;
    }
    void today(const QString& text, bool done, qint64 order)
    {
        model.context().insert(std::make_unique<TodayItem>(text, done, order));
        model.reload();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeStatusItems tray;
    QHash<QString, QString> hotKeys;
    QStringList calls;
    RecordingCapture capture;
    RecordingSettings settings;
    std::unique_ptr<StatusItemController> controller;
};

TEST_F(MenuBarPopoverTest, anEmptyDeskShowsItsCountsAndSectionsAsWritten)
{
    MenuBarPopover& view = open();
    EXPECT_EQ(view.countText(), QStringLiteral("0 on desktop"));
    EXPECT_EQ(view.todayHeaderText(), QStringLiteral("Today · 0 of 0"));
    QStringList headers;
    for (SectionHeader* header : view.findChildren<SectionHeader*>()) {
        if (!header->parentWidget()->isHidden())
            headers << header->shownText();
    }
    // No pads, no Pads header; the sets header shows with no sets.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Today · 0 of 0"), QStringLiteral("Desktop sets")}));
    EXPECT_EQ(view.field()->placeholderText(), QStringLiteral("New sticky… ↵"));

    QStringList commands;
    for (MenuRow* row : rows())
        commands << row->symbol() + QLatin1Char(' ') + row->title() + QLatin1Char(' ') + row->key().value_or(QStringLiteral("-"));
    EXPECT_EQ(commands, (QStringList{
                            QStringLiteral("plus Save Current Layout as Set -"),
                            QStringLiteral("sunset Evening Sweep -"),
                            QStringLiteral("rectangle.on.rectangle.slash Presentation Mode -"),
                            QStringLiteral("eye.slash Hide All Stickies Ctrl+Alt+H"),
                            QStringLiteral("square.grid.2x2 Tidy Up Stickies -"),
                            QStringLiteral("sparkles Quick Capture… -"),
                            QStringLiteral("sun.horizon Plan Today Ctrl+Shift+D"),
                            QStringLiteral("macwindow Open Dorvane Ctrl+O"),
                            QStringLiteral("gearshape Settings… Ctrl+,"),
                            QStringLiteral("power Quit Dorvane Ctrl+Q"),
                        }));
}

TEST_F(MenuBarPopoverTest, listsTodayPadsAndSetsWithTheirHintsAndFollowTheModel)
{
    today(QStringLiteral("Water plants"), true, 0);
    today(QStringLiteral("Send invoice"), false, 1);
    Sticky* a = sticky(QStringLiteral("a"));
    Sticky* b = sticky(QStringLiteral("b"));
    Sticky* c = sticky(QStringLiteral("c"));
    model.padOps().makePad({a}, QStringLiteral("One"), std::nullopt);
    Pad* two = model.padOps().makePad({b, c}, QStringLiteral("Two"), std::nullopt);
    model.padOps().setPadHidden(*two, true);
    for (int i = 0; i < 10; ++i)
        set(QStringLiteral("Set %1").arg(i + 1), i, i == 0 ? std::optional<QString>(QStringLiteral("Work")) : std::nullopt);
    model.updateDevice([&](DeviceState& d) { d.activeSet = model.sets().at(1)->uuid(); });
    for (int k = 1; k <= 10; ++k)
        hotKeys.insert(QStringLiteral("set%1").arg(k), QStringLiteral("Ctrl+Alt+%1").arg(k));
    hotKeys.remove(QStringLiteral("set3"));
    hotKeys.insert(QStringLiteral("presentation"), QStringLiteral("Ctrl+Alt+P"));
    hotKeys.insert(QStringLiteral("capture"), QStringLiteral("Ctrl+Alt+C"));
    model.prefs().setValue(QStringLiteral("autoSweep"), true);

    MenuBarPopover& view = open();
    EXPECT_EQ(view.countText(), QStringLiteral("3 on desktop"));
    EXPECT_EQ(view.todayHeaderText(), QStringLiteral("Today · 1 of 2"));
    ASSERT_TRUE(row(QStringLiteral("One")));
    EXPECT_EQ(row(QStringLiteral("One"))->key(), QStringLiteral("1 sheet"));
    EXPECT_EQ(row(QStringLiteral("One"))->symbol(), QStringLiteral("square.stack"));
    EXPECT_EQ(row(QStringLiteral("Two"))->key(), QStringLiteral("Hidden"));
    EXPECT_EQ(row(QStringLiteral("Two"))->symbol(), QStringLiteral("eye.slash"));
    EXPECT_EQ(row(QStringLiteral("Set 1"))->detail(), QStringLiteral("Work"));
    EXPECT_EQ(row(QStringLiteral("Set 1"))->key(), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(row(QStringLiteral("Set 1"))->symbol(), QStringLiteral("display"));
    EXPECT_EQ(row(QStringLiteral("Set 2"))->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(row(QStringLiteral("Set 3"))->key(), std::nullopt);
    EXPECT_EQ(row(QStringLiteral("Set 9"))->key(), QStringLiteral("Ctrl+Alt+9"));
    EXPECT_EQ(row(QStringLiteral("Set 10"))->key(), std::nullopt);
    EXPECT_EQ(row(QStringLiteral("Evening Sweep"))->key(), QStringLiteral("auto 6 PM"));
    EXPECT_EQ(row(QStringLiteral("Presentation Mode"))->key(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(row(QStringLiteral("Quick Capture…"))->key(), QStringLiteral("Ctrl+Alt+C"));

    // A long list scrolls inside at most max(visible height − 520, 160).
    const int visible = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(view.scrollHeight(), std::min(view.listHeight(), MenuBarPopover::maxListHeight(visible)));
    EXPECT_EQ(MenuBarPopover::maxListHeight(900), 380);
    EXPECT_EQ(MenuBarPopover::maxListHeight(600), 160);

    // While it shows, the popover follows the model.
    model.updateDevice([](DeviceState& d) { d.presentation = true; d.hidden = true; });
    model.prefs().setValue(QStringLiteral("autoSweep"), false);
    settle();
    EXPECT_EQ(row(QStringLiteral("Presentation Mode"))->symbol(), QStringLiteral("checkmark"));
    ASSERT_TRUE(row(QStringLiteral("Show All Stickies")));
    EXPECT_EQ(row(QStringLiteral("Show All Stickies"))->symbol(), QStringLiteral("eye"));
    EXPECT_EQ(row(QStringLiteral("Evening Sweep"))->key(), std::nullopt);
}

TEST_F(MenuBarPopoverTest, aBlankLineIsKeptAndAnyOtherBecomesAStickyWithThePopoverOpen)
{
    MenuBarPopover& view = open();
    QLineEdit* field = view.field();
    for (const QString& blank : {QStringLiteral(""), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        field->setText(blank);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), blank);
    }
    EXPECT_TRUE(model.stickies().isEmpty());

    field->setText(QStringLiteral("  call mom 5p  "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(model.stickies().size(), 1);
    const Sticky* made = model.stickies().first();
    EXPECT_EQ(made->plainText(), QStringLiteral("call mom"));
    ASSERT_TRUE(made->due());
    EXPECT_EQ(calendar.local(*made->due()).time(), QTime(17, 0));
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(controller->popoverVisible());

    // Whatever the line holds goes to the parser, and the draft outlives a closing.
    field->setText(QStringLiteral("#"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(model.stickies().size(), 2);
    field->setText(QStringLiteral("half typed"));
    controller->hidePopover();
    open();
    EXPECT_EQ(field->text(), QStringLiteral("half typed"));
}

struct RowCase {
    const char* title;
    const char* call;
    bool closes;
};

TEST_F(MenuBarPopoverTest, commandRowsCloseThePopoverBeforeActingButQuitAndListRowsLeaveItOpen)
{
    set(QStringLiteral("Focus"), 0);
    today(QStringLiteral("Stretch"), false, 0);
    Sticky* a = sticky(QStringLiteral("a"));
    model.padOps().makePad({a}, QStringLiteral("Errands"), std::nullopt);
    const QString day = calendar.dateOf(Clock::now()).toString(Qt::ISODate);
    const QList<RowCase> cases{
        {"Save Current Layout as Set", "save set", true},
        {"Evening Sweep", "sweep", true},
        {"Tidy Up Stickies", nullptr, true},
        {"Quick Capture…", "capture", true},
        {"Open Dorvane", "notes", true},
        {"Settings…", "settings", true},
        {"Quit Dorvane", "quit (open)", false},
        {"Focus", "set Focus (open)", false},
        {"Errands", nullptr, false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.title);
        open();
        calls.clear();
        MenuRow* target = row(QString::fromUtf8(c.title));
        ASSERT_TRUE(target);
        target->click();
        EXPECT_EQ(controller->popoverVisible(), !c.closes);
        EXPECT_EQ(calls + capture.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList());
        capture.calls.clear();
        settle();
    }
    EXPECT_TRUE(model.pads().first()->hidden());

    open();
    calls.clear();
    row(QStringLiteral("Plan Today"))->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("plan ") + day});

    open();
    row(QStringLiteral("Presentation Mode"))->click();
    EXPECT_FALSE(controller->popoverVisible());
    EXPECT_TRUE(model.device().presentation);
    open();
    row(QStringLiteral("Hide All Stickies"))->click();
    EXPECT_FALSE(controller->popoverVisible());
    EXPECT_TRUE(model.device().hidden);

    // A Today row ticks its item and the popover stays.
    open();
    calls.clear();
    QAbstractButton* todayRow = nullptr;
    for (QAbstractButton* button : controller->popoverView()->findChildren<QAbstractButton*>()) {
        if (!button->isHidden() && button->text() == QStringLiteral("Stretch"))
            todayRow = button;
    }
    ASSERT_TRUE(todayRow);
    todayRow->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("tick Stretch (open)")});
}

TEST_F(MenuBarPopoverTest, grabsInLightAndDark)
{
    today(QStringLiteral("Water plants"), true, 0);
    today(QStringLiteral("Send invoice to Maren"), false, 1);
    Sticky* a = sticky(QStringLiteral("a"));
    Sticky* b = sticky(QStringLiteral("b"));
    model.padOps().makePad({a, b}, QStringLiteral("Groceries"), std::nullopt);
    set(QStringLiteral("Deep work"), 0, QStringLiteral("Work"));
    set(QStringLiteral("Everything"), 1);
    hotKeys.insert(QStringLiteral("set1"), QStringLiteral("Ctrl+Alt+1"));
    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        MenuBarPopover& view = open();
        view.field()->setText(dark ? QString() : QStringLiteral("call mom 5p"));
        const QPixmap grab = view.grab();
        EXPECT_EQ(grab.width() / grab.devicePixelRatio(), MenuBarPopover::width);
        const QString path = saveGrab(grab, dark ? QStringLiteral("tray-popover-dark") : QStringLiteral("tray-popover-light"));
        EXPECT_TRUE(QFile::exists(path));
        controller->hidePopover();
    }
    QApplication::setPalette(Theme::palette(false));
}

} // namespace
