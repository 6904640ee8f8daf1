// A database block of 2,000 rows on a note page: the table from nothing to its first paint, the
// table scrolled a frame at a time, and the board of the same 2,000 rows (all on its three
// columns) from nothing to its first paint. The page scrolls the block, as the note page does.
// Counters: max_frame_ms is the slowest single scroll frame of the run.

#include "Identifier.h"
#include "Databases/BoardView.h"
#include "Databases/DatabaseBlockView.h"
#include "Databases/TableView.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "Model/ModelServices.h"
#include "Store/Database.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 2000;

// The document of a note that holds only the block (no typing to commit).
class BenchDocument : public EditorDocument {
public:
    Note* note() const override { return nullptr; }
    void flush() override {}
    void reload() override {}
};

struct BigDatabase {
    BigDatabase()
        : model(AppModel::Config{true, folder.path(), {}, Calendar(QTimeZone("Europe/London"), QLocale(QStringLiteral("en_US"))),
              folder.path() + QStringLiteral("/prefs.ini")})
    {
        QList<DBRow> rows;
        rows.reserve(kRows);
        const QDateTime start = model.calendar().startOfDay(QDate(2026, 3, 1));
        for (int i = 0; i < kRows; ++i) {
            DBRow row;
            row.id = newIdentifier();
            row.name = QStringLiteral("Row %1: book the venue and send the invitations").arg(i);
            row.status = i % 3;
            row.owner = i % 4 == 0 ? QString() : QStringList{QStringLiteral("ME"), QStringLiteral("AB"), QStringLiteral("JD")}.at(i % 3);
            if (i % 2 == 0)
                row.due = model.calendar().addDays(start, i % 60);
            if (i % 5 == 0) {
                row.subTotal = 4;
                row.subDone = i % 4;
            }
            rows << row;
        }
        db = model.databaseOps().createDatabase(QStringLiteral("Launch"));
        model.withoutUndo([&] { db->setRows(rows); });
    }
    BlockData block(const QString& view) const
    {
        BlockData made = BlockData::make(BlockKind::database);
        made.databaseID = db->uuid();
        made.databaseView = view;
        return made;
    }

    QTemporaryDir folder;
    AppModel model;
    Database* db = nullptr;
    BenchDocument doc;
};

// A page of 760 × 640 that scrolls the block.
struct Page {
    Page()
    {
        scroll.resize(760, 640);
        scroll.setWidget(content);
        layout->setContentsMargins(16, 8, 16, 8);
        scroll.show();
        QApplication::processEvents();
    }
    // Builds the block and paints what the page shows of it.
    DatabaseBlockView* open(BigDatabase& data, const QString& view)
    {
        auto* block = new DatabaseBlockView(data.model, data.doc, data.block(view), content);
        layout->addWidget(block);
        layout->addStretch(1);
        // The page as tall as its blocks, then the first paint of what is on screen.
        QApplication::processEvents();
        content->resize(scroll.viewport()->width(), content->minimumSizeHint().height());
        scroll.viewport()->repaint();
        return block;
    }

    QScrollArea scroll;
    QWidget* content = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(content);
};

void openView(benchmark::State& state, const QString& view)
{
    BigDatabase data;
    for (auto _ : state) {
        Page page;
        DatabaseBlockView* block = page.open(data, view);
        benchmark::DoNotOptimize(block);
        state.PauseTiming();
        page.scroll.hide();
        state.ResumeTiming();
    }
}

void tableOpens(benchmark::State& state)
{
    openView(state, QStringLiteral("table"));
}
BENCHMARK(tableOpens)->Unit(benchmark::kMillisecond);

void boardOpens(benchmark::State& state)
{
    openView(state, QStringLiteral("board"));
}
BENCHMARK(boardOpens)->Unit(benchmark::kMillisecond);

// One frame of scrolling: the page moves by a wheel step and paints what came into view.
void scrollFrames(benchmark::State& state, const QString& view)
{
    BigDatabase data;
    Page page;
    page.open(data, view);
    QScrollBar* bar = page.scroll.verticalScrollBar();
    int step = 120;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        bar->setValue(bar->value() + step);
        page.scroll.viewport()->repaint();
        slowest = std::max(slowest, frame.nsecsElapsed() / 1e6);
    }
    state.counters["max_frame_ms"] = slowest;
    state.counters["scroll_height"] = bar->maximum();

}

void tableScrolls(benchmark::State& state)
{
    scrollFrames(state, QStringLiteral("table"));
}
BENCHMARK(tableScrolls)->Unit(benchmark::kMillisecond);

void boardScrolls(benchmark::State& state)
{
    scrollFrames(state, QStringLiteral("board"));
}
BENCHMARK(boardScrolls)->Unit(benchmark::kMillisecond);

} // namespace
