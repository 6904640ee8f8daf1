/*
 * Puts a plan sticky on screen and drives it by keyboard. The members form a chain in declaration
 * order, later ones resting on earlier ones, and the constructor publishes the body factories and
 * the feed through shared pointers that the destructor clears. A test calls addPlan, then open,
 * and from there addresses rows by their index in the sticky's items. Since addPlan ends by
 * emptying the undo stack, newest names what was done after it.
 */
#pragma once

// A day-plan sticky in its window with the plan body, over a model, a fixed clock and a calendar
// feed of events held in memory. Now is Wednesday 11 March 2026, 14:00, London, US English.

#include "Bodies/StickyBodies.h"
#include "Desk/StickyPanel.h"
#include "FakeCalendarStore.h"
#include "FakeIndexServices.h"
#include "Model/CalendarFeed.h"
#include "Planning/PlanBody.h"
#include "Planning/PlanItemEditor.h"
#include "Planning/PlanRows.h"
#include "QtPrint.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"
#include "UI/AccessibilityOptions.h"
#include "UI/PanelUI.h"
#include "UI/RowTextField.h"
#include "UI/StickyView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

class PlanHarness : public ::testing::Test {
public:
    PlanHarness()
    {
        // The shared slots take plain pointers to members of this fixture, so they must be filled
        // before open builds a panel and cleared before the members die.
        StickyBodyFactory::setShared(&bodies);
        PlanBodyFactory::setShared(&planBodies);
        CalendarFeed::setShared(&feed);
        AccessibilityOptions::shared().setReduceMotion(true);
    }
    ~PlanHarness() override
    {
        // The panel goes first, while the sticky, the model and the shared factories are still in
        // place; left to member destruction, it would outlive the registrations cleared below.
        panel.reset();
        CalendarFeed::setShared(nullptr);
        PlanBodyFactory::setShared(nullptr);
        StickyBodyFactory::setShared(nullptr);
        AccessibilityOptions::shared().setReduceMotion(false);
        QApplication::setPalette(QPalette());
    }

    QDateTime at(int hour, int minute = 0, int day = 11) const { return calendar.make(2026, 3, day, hour, minute); }

    // A fresh id per call keeps rows with equal text apart, since rows are looked up by id.
    static CheckItem row(const QString& text, std::optional<QDateTime> start = std::nullopt,
                         std::optional<int> minutes = std::nullopt, int indent = 0, bool done = false)
    {
        CheckItem item;
        item.id = QUuid::createUuid();
        item.text = text;
        item.at = std::move(start);
        item.minutes = minutes;
        item.indent = indent;
        item.done = done;
        return item;
    }

    CalendarStore::Event meeting(const QString& title, QDateTime start, int minutes, quint32 color = 0x8B5CF6,
                                 bool allDay = false)
    {
        CalendarStore::Event made;
        // The title doubles as the identifier, so meetings that must be told apart need different
        // titles.
        made.identifier = title;
        made.title = title;
        made.start = start;
        // Minutes become seconds in 64 bits: a 14:00 start with 30 minutes adds 1800 seconds and
        // ends at 14:30.
        made.end = start.addSecs(qint64(minutes) * 60);
        made.allDay = allDay;
        made.calendarColor = QColor::fromRgb(color);
        return made;
    }

    // Calendars readable: the feed's access is granted.
    void grant()
    {
        store.current = CalendarStore::Status::fullAccess;
        feed.requestAccess();
    }

    Sticky* addPlan(const QList<CheckItem>& items, int day = 11)
    {
        sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::list, PaperColor::lemon));
        sticky->setItems(items);
        sticky->setPlanDay(calendar.startOfDay(at(0, 0, day)));
        sticky->setFloat(false);
        sticky->setWidth(296);
        sticky->setHeight(380);
        model.context().processPendingChanges();
        model.reload();
        model.undoManager()->removeAllActions();
        return sticky;
    }
    PlanBody* open()
    {
        // Dereferences the sticky, so addPlan has to come first; with the size set there the panel
        // is 296 by 380 at (100, 100).
        panel = std::make_unique<StickyPanel>(model, *sticky,
            QRect(100, 100, int(sticky->width()), int(sticky->height())));
        panel->show();
        panel->activateWindow();
        // Keys are sent to the application's focus widget, which needs an active window; a timeout
        // here gives the caller null.
        if (!QTest::qWaitForWindowActive(panel.get()))
            return nullptr;
        return qobject_cast<PlanBody*>(panel->view()->paper()->body());
    }

    // The index is resolved against the items as they stand now, so after a reorder or deletion it
    // can mean another row; it must be in range.
    PlanItemRow* rowAt(PlanBody& body, int index) const { return body.itemRow(sticky->items()[index].id); }
    RowTextField* focusedField() const { return qobject_cast<RowTextField*>(QApplication::focusWidget()); }
    void focus(PlanBody& body, int index)
    {
        body.focusRow(sticky->items()[index].id);
        QApplication::processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents(); // the refocus posted to the next turn
        QApplication::processEvents();
    }
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // The row whose field has the keyboard, as an index into the items; -1 for none.
    int focusedIndex(PlanBody& body) const
    {
        const QList<CheckItem> items = sticky->items();
        for (int i = 0; i < items.size(); ++i) {
            if (PlanItemRow* r = body.itemRow(items[i].id); r && r->field() == QApplication::focusWidget())
                return i;
        }
        return -1;
    }
    QString newest() const { return model.undoManager()->undoActionName(); }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    IndexHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeCalendarStore store;
    // The feed holds the address of the store and lambdas that reach the model and calendar
    // through this, so those are declared earlier and outlive it.
    CalendarFeed feed{CalendarFeed::Services{&store, [this] { return model.prefs().boolValue(QStringLiteral("planCalendar")); },
                                             [] { return Clock::now(); }, [this] { return calendar; },
                                             [this](const QString& text) { model.showToast(text); }, false}};
    StickyBodies bodies{model};
    PlanBodies planBodies{model};
    std::unique_ptr<StickyPanel> panel;
    Sticky* sticky = nullptr;
};
