#include "FakeStickyServices.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Capture.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CaptureResultsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    Sticky* capture(const QString& line)
    {
        QStringList padNames;
        for (const Pad* pad : model.pads())
            padNames << pad->name();
        return model.addCapturedSticky(Capture::parse(line, padNames, Clock::now(), model.calendar()));
    }

    QPointF placeOf(const Sticky& sticky) const
    {
        const StoredFrame frame = model.device().frames.value(sticky.uuid());
        return QPointF(frame.x, 875 - (frame.y + frame.h));
    }
};

TEST_F(CaptureResultsTest, aPlainLineBecomesATextStickyNearTheTopRight)
{
    Sticky* sticky = capture(QStringLiteral("buy milk"));
    ASSERT_TRUE(sticky);
    EXPECT_EQ(sticky->kind(), StickyKind::text);
    EXPECT_EQ(sticky->plainText(), "buy milk");
    EXPECT_EQ(sticky->size(), QSizeF(236, 120));
    const QPointF at = placeOf(*sticky);
    EXPECT_GE(at.x(), 1440 - 560);
    EXPECT_LE(at.x(), 1440 - 500);
    EXPECT_GE(at.y(), 40);
    EXPECT_LE(at.y(), 120);
    EXPECT_EQ(model.toast()->text, "Stuck");
    EXPECT_EQ(model.toast()->actionTitle, QStringLiteral("Undo"));
}

TEST_F(CaptureResultsTest, shorthandSetsTheReminderAndTheToastSaysSo)
{
    Sticky* sticky = capture(QStringLiteral("buy milk tomorrow 9am ~25m #work"));
    ASSERT_TRUE(sticky);
    EXPECT_EQ(sticky->plainText(), "buy milk");
    EXPECT_EQ(sticky->due(), model.calendar().make(2026, 3, 12, 9, 0));
    EXPECT_EQ(sticky->level(), AlertLevel::banner);
    EXPECT_EQ(sticky->tag(), QStringLiteral("work"));
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    EXPECT_EQ(model.toast()->text, "Stuck · 🔔 Tomorrow 9:00 AM · ⏱ 25:00 running");
    // The first captured reminder asks for notification permission.
    EXPECT_EQ(harness.alerts.authorizationChecks, 1);

    // A line that is only shorthand keeps what was typed.
    Sticky* bare = capture(QStringLiteral("tomorrow 9am"));
    EXPECT_EQ(bare->plainText(), "tomorrow 9am");

    // Without a date nothing asks.
    capture(QStringLiteral("tea ~5m"));
    EXPECT_EQ(harness.alerts.authorizationChecks, 2);
}

TEST_F(CaptureResultsTest, listsBecomeChecklistsSizedByTheirRows)
{
    struct Case {
        QString line;
        QString title;
        qreal height;
    };
    const Case cases[] = {
        {QStringLiteral("a, b, c"), QStringLiteral("Checklist"), 178},
        {QStringLiteral("Trip: socks, passport"), QStringLiteral("Trip"), 152},
        {QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13"), QStringLiteral("Checklist"), 420},
    };
    for (const Case& c : cases) {
        Sticky* sticky = capture(c.line);
        ASSERT_TRUE(sticky);
        EXPECT_EQ(sticky->kind(), StickyKind::list);
        EXPECT_EQ(sticky->listTitle(), c.title);
        EXPECT_EQ(sticky->size().height(), c.height) << c.line.toStdString();
    }
}

TEST_F(CaptureResultsTest, theToastsUndoRemovesTheStickyAsItsOwnStep)
{
    Sticky* sticky = capture(QStringLiteral("call mum"));
    const QUuid id = sticky->uuid();
    model.toast()->action();
    model.reload();
    EXPECT_EQ(model.sticky(id), nullptr);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Sticky");
    model.undo();
    model.reload();
    EXPECT_NE(model.sticky(id), nullptr);
}

TEST_F(CaptureResultsTest, aPadWordPutsTheStickyOntoThatPad)
{
    Sticky* first = capture(QStringLiteral("passport"));
    Pad* pad = model.makePad({first}, QStringLiteral("Lisbon trip"), std::nullopt);
    ASSERT_TRUE(pad);
    model.reload();
    Sticky* sticky = capture(QStringLiteral("pack socks @lisbon"));
    ASSERT_TRUE(sticky);
    EXPECT_EQ(sticky->padUUID(), pad->uuid());
    EXPECT_EQ(model.toast()->text, "Stuck onto “Lisbon trip”");
}

TEST_F(CaptureResultsTest, padIndexOutsideThePadsGivesNone)
{
    EXPECT_EQ(model.padAtIndex(std::nullopt), nullptr);
    EXPECT_EQ(model.padAtIndex(-1), nullptr);
    EXPECT_EQ(model.padAtIndex(0), nullptr);
}

} // namespace
