// A checklist sticky of 500 rows in its window. One keystroke in a row in the middle: the key, the
// whole list written back, the hint for the row, the footer's count and the repaint. One tick of a
// row: an undo step, the list written, the rows and counts brought up to date. And the footer's
// refresh, which a sticky near its due time pays every second. And a keystroke in a row of a
// pasted page.

#include "BenchSticky.h"
#include "Bodies/ChecklistBody.h"
#include "Bodies/StickyFooter.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "UI/InkCheck.h"
#include "UI/RowTextField.h"
#include "UI/StickyView.h"
#include "UI/TodoRow.h"

#include <QApplication>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 500;

struct LongList {
    LongList()
    {
        QList<CheckItem> items;
        for (int i = 0; i < rowCount; ++i) {
            CheckItem row;
            row.id = newIdentifier();
            row.text = QStringLiteral("Row %1: pick up the parcel and call the bank").arg(i);
            row.indent = i % 3 == 0 ? 0 : 1;
            row.done = i % 4 == 0;
            items << row;
        }
        desk.sticky->setItems(items);
        desk.sticky->setDue(QDateTime::currentDateTime().addSecs(1800));
        desk.show(QRect(200, 200, 236, 420));
        body = qobject_cast<ChecklistBody*>(desk.panel->view()->paper()->body());
        footer = qobject_cast<StickyFooter*>(desk.panel->view()->paper()->footer());
        middle = body->rows()[rowCount / 2];
        body->focusRow(items[rowCount / 2].id);
        QApplication::processEvents();
    }
    // The key, the footer's count and the repaint the key asked for.
    void press(Qt::Key key, const QString& text) { BenchSticky::press(middle->field(), key, text); }

    BenchSticky desk{StickyKind::list, PaperColor::mint};
    ChecklistBody* body = nullptr;
    StickyFooter* footer = nullptr;
    TodoRow* middle = nullptr;
};

// Types a letter and takes it back in turn, so the row keeps its length.
void rowKeystroke(benchmark::State& state)
{
    LongList list;
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            list.press(Qt::Key_A, QStringLiteral("a"));
        else
            list.press(Qt::Key_Backspace, QString());
        letter = !letter;
    }
}
BENCHMARK(rowKeystroke)->Unit(benchmark::kMillisecond);

// A keystroke at the end of a row holding a line of 180,000 characters (a pasted page) in a short
// list, with the frame after it: the row lays the line out again, and the list asks the rows'
// heights.
void longRowKeystroke(benchmark::State& state)
{
    QList<CheckItem> items;
    for (int i = 0; i < 6; ++i) {
        CheckItem row;
        row.id = newIdentifier();
        row.text = QStringLiteral("Row %1: pick up the parcel").arg(i);
        items << row;
    }
    QString line;
    while (line.size() < 180000)
        line += QStringLiteral("pick up the parcel and call the bank ");
    items[2].text = line;
    BenchSticky desk{StickyKind::list, PaperColor::mint};
    desk.sticky->setItems(items);
    desk.show(QRect(200, 200, 236, 420));
    auto* body = qobject_cast<ChecklistBody*>(desk.panel->view()->paper()->body());
    body->focusRow(items[2].id);
    QApplication::processEvents();
    RowTextField* field = body->rows()[2]->field();
    field->moveCursor(QTextCursor::End);
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            BenchSticky::press(field, Qt::Key_A, QStringLiteral("a"));
        else
            BenchSticky::press(field, Qt::Key_Backspace, QString());
        letter = !letter;
    }
}
BENCHMARK(longRowKeystroke)->Iterations(20)->Unit(benchmark::kMillisecond);

// Ticks and unticks a row in the middle: an undo step each, the rows and the counts updated.
void rowTick(benchmark::State& state)
{
    LongList list;
    for (auto _ : state) {
        list.middle->check()->click();
        QApplication::processEvents();
    }
    list.desk.model.undoManager()->removeAllActions();
}
BENCHMARK(rowTick)->Unit(benchmark::kMillisecond);

// The footer's refresh: what a sticky near its due time costs every second.
void footerRefresh(benchmark::State& state)
{
    LongList list;
    QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        now = now.addSecs(1);
        list.footer->chips(now);
    }
}
BENCHMARK(footerRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
