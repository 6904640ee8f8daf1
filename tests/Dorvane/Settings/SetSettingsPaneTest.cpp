/*
 * Drives the pane that lists desktop sets, over a model kept in a temporary folder, and checks
 * what a row shows, how typing renames a set, and what the save and remove buttons lead to. The
 * fixture stands in for the pane's owner: the two callbacks it hands over change the store and
 * reload the model, and the pane is expected to follow the model by itself. Tests show the pane
 * before they look at visibility, because a widget inside a hidden parent never counts as visible.
 */
#include "FakeModelServices.h"
#include "WidgetTestApp.h"

#include "Settings/SetSettingsPane.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SetSettingsPaneTest : public ::testing::Test {
protected:
    // The order is the number of sets already in the model, so sets added one after another get 0,
    // 1, 2. No value for `members` and an empty list are two different cases: the first shows as
    // "Everything", the second as "0 items".
    DesktopSet* addSet(const QString& name, const std::optional<QList<QUuid>>& members,
                       const std::optional<QString>& focus = std::nullopt)
    {
        DesktopSet* set = model().context().insert(
            std::make_unique<DesktopSet>(name, members, qint64(model().sets().size()), focus));
        model().reload();
        return set;
    }
    AppModel& model() { return harness.model; }
    std::unique_ptr<SetSettingsPane> makePane()
    {
        // The first action answers the save button and takes the new name from the count of sets;
        // the second answers the remove button of a row.
        auto pane = std::make_unique<SetSettingsPane>(model(), SetSettingsPane::Actions{
            [this] { addSet(QStringLiteral("Set %1").arg(model().sets().size() + 1), QList<QUuid>{}); },
            [this](DesktopSet& set) {
                // The name is noted first, while the set is still in the context.
                deleted << set.name();
                model().context().remove(&set);
                model().reload();
            }});
        pane->resize(600, 460);
        return pane;
    }

    // Declared before the harness that works in it, so the folder is deleted only after the
    // harness is gone.
    QTemporaryDir folder;
    ModelHarness harness{folder.path()};
    QStringList deleted;
};

TEST_F(SetSettingsPaneTest, rowsShowEachSetsNameFocusAndSize)
{
    addSet(QStringLiteral("Everything"), std::nullopt);
    addSet(QStringLiteral("Empty"), QList<QUuid>{});
    addSet(QStringLiteral("Work"), QList<QUuid>{QUuid::createUuid(), QUuid::createUuid()}, QStringLiteral("Work"));
    const auto pane = makePane();
    pane->show();

    const struct {
        const char* name;
        const char* focus; // empty: no Focus caption
        const char* size;
        // The set without a member list is the one that offers no remove button.
        bool deletable;
    } expected[] = {
        {"Everything", "", "Everything", false},
        {"Empty", "", "0 items", true},
        {"Work", "Focus: Work", "2 items", true},
    };
    const QList<SetSettingsPane::Row> rows = pane->rows();
    // An assertion that stops the test, because the loop below indexes three rows.
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name->text(), expected[i].name);
        // `*expected[i].focus` is the first character, 0 for an empty text, so the caption has to
        // be hidden exactly where the table leaves it empty.
        EXPECT_EQ(rows[i].focus->isVisible(), *expected[i].focus != 0);
        if (*expected[i].focus) {
            EXPECT_EQ(rows[i].focus->text(), expected[i].focus);
        }
        EXPECT_EQ(rows[i].size->text(), expected[i].size);
        EXPECT_EQ(rows[i].remove->isVisible(), expected[i].deletable);
    }

    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        QApplication::processEvents();
        saveGrab(pane->grab(), dark ? QStringLiteral("settings-sets-dark") : QStringLiteral("settings-sets-light"));
    }
    // The palette belongs to the whole application, so the light one is put back for the tests
    // that follow.
    QApplication::setPalette(Theme::palette(false));
}

TEST_F(SetSettingsPaneTest, typingRenamesAtEveryKeystrokeAndSavesOnceAfterTheBurst)
{
    DesktopSet* set = addSet(QStringLiteral("Home"), QList<QUuid>{});
    addSet(QStringLiteral("Other"), QList<QUuid>{});
    const auto pane = makePane();
    pane->show();
    QLineEdit* field = pane->rows().first().name;
    // Made after the sets were added, so it counts only what is emitted from here on.
    QSignalSpy saves(&model(), &AppModel::saved);

    // With everything selected, one Backspace takes the field from "Home" to empty in a single
    // edit.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(set->name(), QString()) << "a cleared field stores an empty name";
    QTest::keyClicks(field, QStringLiteral("Desk"));
    EXPECT_EQ(set->name(), QStringLiteral("Desk"));
    // Five edits so far, one clearing and four letters, have changed the name without a save. The
    // wait below runs the event loop until the delayed one arrives.
    EXPECT_EQ(saves.count(), 0);
    ASSERT_TRUE(saves.wait(5000));
    EXPECT_EQ(saves.count(), 1);

    // Another set going away leaves the field being typed in where it is.
    QWidget* fieldRow = field->parentWidget();
    pane->rows().last().remove->click();
    EXPECT_EQ(deleted, QStringList{QStringLiteral("Other")});
    ASSERT_EQ(pane->rows().size(), 1);
    // The same object, not just the same text: a rebuilt field would lose its cursor and focus in
    // the middle of typing.
    EXPECT_EQ(pane->rows().first().name, field);
    EXPECT_EQ(field->parentWidget(), fieldRow);

    // A rename made elsewhere shows at once.
    set->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(field->text(), QStringLiteral("Renamed"));
}

TEST_F(SetSettingsPaneTest, savingTheLayoutAddsRowsAndWithoutSetsOnlyTheButtonShows)
{
    const auto pane = makePane();
    pane->show();
    EXPECT_TRUE(pane->rows().isEmpty());
    EXPECT_EQ(pane->saveButton()->text(), QStringLiteral("Save Current Layout as Set"));
    saveGrab(pane->grab(), QStringLiteral("settings-sets-none"));

    // The first click finds no set and makes "Set 1"; the second finds one and makes "Set 2". No
    // events are processed in between, so the rows have to be up to date when click() returns.
    pane->saveButton()->click();
    pane->saveButton()->click();
    QStringList names;
    for (const SetSettingsPane::Row& row : pane->rows())
        names << row.name->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Set 1"), QStringLiteral("Set 2")}));
    EXPECT_TRUE(pane->rows().last().remove->isVisible());
}

} // namespace
