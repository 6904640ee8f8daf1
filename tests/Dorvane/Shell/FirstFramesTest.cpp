/*
 * Checks that afterFirstFrames holds work back until the shown windows have painted, runs it once
 * and in the order asked, and drops it when its context object is destroyed first. Windows and
 * work append to one list of notes, so the list's order is the order of events.
 */
#include "WidgetTestApp.h"

#include "Shell/FirstFrames.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that notes its paints in a shared list.
class NotedWindow : public QWidget {
public:
    NotedWindow(QString name, QStringList& notes) : m_name(std::move(name)), m_notes(notes) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { m_notes << QStringLiteral("paint ") + m_name; }

private:
    QString m_name;
    // The test's own list, which has to outlive the window; the tests declare it first, so it is
    // destroyed last.
    QStringList& m_notes;
};

TEST(FirstFrames, workWaitsForEveryShownWindowsFirstPaintAndRunsOnce)
{
    QStringList notes;
    std::vector<std::unique_ptr<NotedWindow>> windows;
    for (const char* name : {"a", "b", "c"}) {
        windows.push_back(std::make_unique<NotedWindow>(QString::fromLatin1(name), notes));
        windows.back()->show();
    }
    QObject context;
    int runs = 0;
    afterFirstFrames(&context, [&] {
        ++runs;
        notes << QStringLiteral("work");
    });
    // Asked for later, run later.
    afterFirstFrames(&context, [&] { notes << QStringLiteral("later work"); });
    // A window that stays hidden is not waited for.
    NotedWindow hidden(QStringLiteral("hidden"), notes);
    // Asking for the id creates the native window without showing it.
    hidden.winId();

    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 10000));
    // Another round of events gives a wrongly repeated run the chance to show.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(notes.size(), 5) << notes.join(QLatin1Char(',')).toStdString();
    // The three paints take places 0 to 2 in whatever order, which leaves the two pieces of work
    // from place 3.
    EXPECT_EQ(notes.mid(3), QStringList({QStringLiteral("work"), QStringLiteral("later work")}));
    for (const auto& window : windows)
        EXPECT_TRUE(window->windowHandle()->isExposed());

    // Nothing is waiting now: the work runs at once.
    afterFirstFrames(&context, [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(FirstFrames, nothingRunsOnceItsContextIsGone)
{
    QStringList notes;
    NotedWindow window(QStringLiteral("a"), notes);
    window.show();
    int runs = 0;
    auto context = std::make_unique<QObject>();
    afterFirstFrames(context.get(), [&] { ++runs; });
    context.reset();
    // The paint is what would release the work; without it, zero runs would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
