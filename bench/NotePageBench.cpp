// The note page with a 5,000-block note: opening it to its first paint, and scrolling it from the
// top to the end, each step scrolled and painted as a frame: by wheel notches (argument 0) and by
// whole screens (argument 1, every row of the next screen new). The frame counters give the
// slowest frame of the scroll. And one keystroke in a 2,000-character paragraph of a 200-block
// note, as BlockTextBench types it into a bare block view, with the page's frame after it; and keys
// at the end of a line of 234,000 characters, beside a bare text edit, in the page and in a text
// sticky.

#include "BenchNoteText.h"
#include "BenchSticky.h"
#include "Bodies/RichTextEditor.h"
#include "Model/StickyText.h"
#include "UI/StickyView.h"
#include "Editor/BlockListView.h"
#include "Editor/BlockRow.h"
#include "Editor/BlockTextStyle.h"
#include "Editor/BlockTextView.h"
#include "Editor/NoteEditorView.h"
#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Store/Note.h"
#include "UI/RowTextField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTextBlock>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>

namespace {

constexpr int noteBlocks = 5000;
const QSize pageSize(900, 800);

QList<BlockData> longNote(int count = noteBlocks)
{
    static const QStringList lines = {QStringLiteral("Call the venue about the **deposit** and the #catering menu"),
        QStringLiteral("Draft the agenda"), QStringLiteral("Notes from the review with [[Road map]] and a few open questions "
                                                           "about the budget, the dates and who signs off on the final plan"),
        QStringLiteral("Ship it")};
    QList<BlockData> blocks;
    blocks.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString text = lines[i % lines.size()] + u' ' + QString::number(i);
        if (i % 50 == 0)
            blocks << BlockData::make(BlockKind::heading, QStringLiteral("Week %1").arg(i / 50));
        else if (i % 5 == 1)
            blocks << BlockData::make(BlockKind::todo, text, i % 3 == 0, i % 10 == 6 ? 1 : 0);
        else if (i % 97 == 0)
            blocks << BlockData::make(BlockKind::divider);
        else if (i % 61 == 0)
            blocks << BlockData::make(BlockKind::callout, text);
        else
            blocks << BlockData::make(BlockKind::paragraph, text);
    }
    return blocks;
}

struct Notes {
    explicit Notes(const QList<BlockData>& blocks = longNote()) : note(model.noteOps().newNote(QStringLiteral("Planning"), std::nullopt, blocks, false)) {}
    QTemporaryDir dir;
    AppModel model{AppModel::Config{true, dir.path(), {}, std::nullopt, dir.path() + QStringLiteral("/prefs.ini")}};
    Note* note;
};

// The main thread's own processor time: on a shared machine, wall time also counts other programs.
qint64 threadNanos()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Tells when a widget is first painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// One frame: the pending layout and the paint of what changed, into the window's backing store
// (the offscreen platform's), as the event loop does it.
void paintFrame()
{
    QApplication::processEvents();
}

void OpenToFirstPaint(benchmark::State& state)
{
    Notes notes;
    for (auto _ : state) {
        auto page = std::make_unique<NoteEditorView>(notes.model, *notes.note);
        page->resize(pageSize);
        page->show();
        paintFrame();
        // The first paint is of everything.
        page->repaint();
        state.PauseTiming();
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond);

// Opening a short note whose title is a line of 234,000 characters (a whole page pasted as one
// line), to its first paint: the page's layouts ask the title's height at several widths while it
// shows, and the title lays out its text for the width it shows at.
void OpenWithLongTitle(benchmark::State& state)
{
    Notes notes(longNote(20));
    notes.model.noteOps().renameNote(*notes.note, benchNoteText(234000, 0));
    qint64 cpu = 0;
    for (auto _ : state) {
        const qint64 start = threadNanos();
        auto page = std::make_unique<NoteEditorView>(notes.model, *notes.note);
        page->resize(pageSize);
        page->show();
        paintFrame();
        page->repaint();
        cpu += threadNanos() - start;
        state.PauseTiming();
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(double(cpu) / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(OpenWithLongTitle)->Iterations(5)->Unit(benchmark::kMillisecond);

void ScrollEndToEnd(benchmark::State& state)
{
    Notes notes;
    NoteEditorView page(notes.model, *notes.note);
    const PaintWatch firstPaint(page.blockList());
    page.resize(pageSize);
    page.show();
    // The page's first paint (which the platform asks for a few milliseconds after the window is
    // shown) and the work it leaves for the idle loop come before the first scroll, as they do for
    // a reader who opened the note and then scrolls.
    if (!QTest::qWaitFor([&] { return firstPaint.painted; }))
        state.SkipWithError("the page was never painted");
    // The idle work makes a row per turn of the event loop until it has none left to make.
    const auto made = [&] { return page.blockList()->findChildren<BlockRow*>().size(); };
    for (qsizetype before = -1; before != made();) {
        before = made();
        QApplication::sendPostedEvents();
    }
    QScrollBar* bar = page.scrollArea()->verticalScrollBar();
    const int step = state.range(0) == 0 ? QApplication::wheelScrollLines() * bar->singleStep()
                                         : page.scrollArea()->viewport()->height();
    qint64 slowest = 0;
    qint64 slowestCpu = 0;
    // The first scroll after opening, apart: the rows it shows are the ones made ahead.
    std::optional<std::pair<qint64, qint64>> first;
    qint64 frames = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        bar->setValue(0);
        paintFrame();
        while (bar->value() < bar->maximum()) {
            QElapsedTimer timer;
            timer.start();
            const qint64 cpu = threadNanos();
            bar->setValue(bar->value() + step);
            paintFrame();
            const std::pair<qint64, qint64> frame(timer.nsecsElapsed(), threadNanos() - cpu);
            slowest = std::max(slowest, frame.first);
            slowestCpu = std::max(slowestCpu, frame.second);
            if (!first)
                first = frame;
            ++frames;
            rows = std::max<qint64>(rows, page.blockList()->rows().size());
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["slowest_frame_ms"] = double(slowest) / 1e6;
    state.counters["slowest_frame_cpu_ms"] = double(slowestCpu) / 1e6;
    state.counters["first_frame_ms"] = double(first.value_or(std::pair<qint64, qint64>()).first) / 1e6;
    state.counters["first_frame_cpu_ms"] = double(first.value_or(std::pair<qint64, qint64>()).second) / 1e6;
    state.counters["step_px"] = step;
    state.counters["most_rows"] = double(rows);
}
BENCHMARK(ScrollEndToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Keystroke(benchmark::State& state)
{
    QList<BlockData> blocks = longNote(200);
    constexpr int typedBlock = 4;
    blocks[typedBlock] = BlockData::make(BlockKind::paragraph, benchNoteText(2000, 0));
    Notes notes(blocks);
    NoteEditorView page(notes.model, *notes.note);
    page.resize(pageSize);
    page.show();
    paintFrame();
    BlockTextView* view = page.blockList()->ensureRow(blocks[typedBlock].id)->textView();
    view->setFocus();
    paintFrame();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(1000);
    view->setTextCursor(cursor);
    paintFrame();
    bool insert = true;
    for (auto _ : state) {
        // Typing and taking it back keeps the block at its length.
        QTest::keyClick(view, insert ? Qt::Key_X : Qt::Key_Backspace);
        paintFrame();
        insert = !insert;
    }
}
BENCHMARK(Keystroke)->Unit(benchmark::kMicrosecond);

// Keys typed at the end of a line of 234,000 characters (a whole page pasted as one line), each
// burst of keys (the third argument: one, or eight queued at once as a fast typist's are) with the
// frame after it. Where (the first argument): a bare text edit of the block's font and width (0;
// 3: its text styled once as a block's is, which Qt then lays out in many runs), a paragraph of the
// page (1), the page's title (2), a bare text edit of a text sticky's font, line height and width
// (4), and the text sticky (5). The line (the second argument) is note text with marks (0) or the
// random-input test's paste (1: other scripts, emoji, web addresses). What the app adds around the
// line is the difference to the bare edit, which is Qt laying the line out again.
void LongLineKeystroke(benchmark::State& state)
{
    const int where = int(state.range(0));
    const QString line = state.range(1) == 0 ? benchNoteText(234000, 0) : benchPastedLine(234000, 0);
    const int burst = int(state.range(2));
    std::optional<Notes> notes;
    std::optional<BenchSticky> sticky;
    std::unique_ptr<QWidget> shown;
    QTextEdit* edit = nullptr;
    const QRect stickyFrame(200, 200, 236, 320);
    if (where == 0 || where == 3) {
        auto* bare = new QTextEdit;
        makeBareTextEdit(*bare);
        bare->setFont(BlockTextStyle::metrics(BlockKind::paragraph).font);
        bare->setPlainText(line);
        if (where == 3)
            BlockTextStyle::apply(*bare->document(), BlockKind::paragraph, false, Theme::Appearance::light);
        bare->resize(pageSize.width() - 200, pageSize.height());
        shown.reset(bare);
        edit = bare;
    } else if (where == 1 || where == 2) {
        QList<BlockData> blocks = longNote(20);
        blocks[4] = BlockData::make(BlockKind::paragraph, where == 1 ? line : QStringLiteral("Short"));
        notes.emplace(blocks);
        if (where == 2)
            notes->model.noteOps().renameNote(*notes->note, line);
        auto* page = new NoteEditorView(notes->model, *notes->note);
        shown.reset(page);
        page->resize(pageSize);
        if (where == 1)
            edit = page->blockList()->ensureRow(blocks[4].id)->textView();
        else
            edit = page->titleField();
    } else {
        sticky.emplace(StickyKind::text, PaperColor::lemon);
        sticky->sticky->setAttributedText(stickyRichText(line));
        sticky->show(stickyFrame);
        auto* editor = qobject_cast<RichTextEditor*>(sticky->panel->view()->paper()->body());
        edit = editor->textView();
        if (where == 4) {
            // The sticky's text as a bare edit shows it: its font, lines and width, and nothing else.
            auto* bare = new QTextEdit;
            bare->setFrameShape(QFrame::NoFrame);
            bare->setLineWrapMode(QTextEdit::WidgetWidth);
            RichTextView::prepareDocument(*bare->document());
            bare->document()->setDefaultFont(edit->document()->defaultFont());
            bare->setPlainText(line);
            QTextCursor all(bare->document());
            all.select(QTextCursor::Document);
            QTextCharFormat font;
            font.setFont(edit->document()->begin().charFormat().font());
            all.setCharFormat(font);
            all.setBlockFormat(edit->document()->begin().blockFormat());
            bare->resize(edit->viewport()->size());
            sticky->panel.reset();
            shown.reset(bare);
            edit = bare;
        }
    }
    if (shown)
        shown->show();
    paintFrame();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    paintFrame();
    bool insert = true;
    qint64 cpu = 0;
    for (auto _ : state) {
        const qint64 before = threadNanos();
        // Keys already queued reach the view one after another, before the frame.
        for (int key = 0; key < burst; ++key) {
            QKeyEvent* down = insert ? new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"))
                                     : new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            QApplication::postEvent(edit, down);
        }
        paintFrame();
        cpu += threadNanos() - before;
        insert = !insert;
    }
    state.counters["cpu_ms_per_key"] = double(cpu) / 1e6 / double(state.iterations() * burst);
}
BENCHMARK(LongLineKeystroke)
    ->ArgsProduct({{0, 3, 1, 2, 4, 5}, {0, 1}, {1, 8}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
