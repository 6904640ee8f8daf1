// Time per keystroke in the capture panel: the line is parsed again, the chips are rebuilt when
// they change and the panel's height is worked out. Offscreen, on an in-memory model.
#include "FakeStickyServices.h"
#include "TestTime.h"

#include "Capture/CapturePanel.h"
#include "Capture/CaptureView.h"
#include "Store/Clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

namespace {

void typeInto(benchmark::State& state, const QString& start)
{
    QTemporaryDir folder;
    const Calendar calendar = TestTime::calendar();
    Clock::Fixed clock(TestTime::worked(calendar));
    StickyHarness harness(folder.path(), calendar);
    CapturePanel capture(harness.model);
    capture.build();
    CapturePanelState& line = capture.state();
    line.setText(start);
    int i = 0;
    for (auto _ : state) {
        // Alternating between two lines, so every keystroke changes the text.
        line.setText((i++ % 2) ? start : start + QLatin1Char('x'));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_KeystrokeTypicalLine(benchmark::State& state)
{
    typeInto(state, QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home"));
}
BENCHMARK(BM_KeystrokeTypicalLine)->Unit(benchmark::kMicrosecond);

// A line as long as the field takes, of plain words or of shorthand throughout (a chip per tag).
QString fullField(const QString& unit)
{
    QString text;
    const int limit = CaptureField::maxLength;
    while (text.size() + unit.size() < limit)
        text += unit;
    return text;
}

void BM_KeystrokeFullFieldOfWords(benchmark::State& state)
{
    typeInto(state, fullField(QStringLiteral("pick up the dry cleaning and the parcel ")));
}
BENCHMARK(BM_KeystrokeFullFieldOfWords)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFullFieldOfShorthand(benchmark::State& state)
{
    typeInto(state, fullField(QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home ")));
}
BENCHMARK(BM_KeystrokeFullFieldOfShorthand)->Unit(benchmark::kMillisecond);

// A list: each keystroke changes its item count.
void BM_KeystrokeFullFieldOfList(benchmark::State& state)
{
    typeInto(state, fullField(QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home, ")));
}
BENCHMARK(BM_KeystrokeFullFieldOfList)->Unit(benchmark::kMillisecond);

// A paste (Ctrl+V) of a long text into the field, with the frame after it: the field keeps its first
// 32,767 characters, its line breaks are joined and the preview follows. A list of 40,000
// characters (argument 0), and one line of 250,000 characters ended by a line break (1), which the
// field keeps as a line whose first words become a checklist's title.
void BM_PasteLongText(benchmark::State& state)
{
    QTemporaryDir folder;
    const Calendar calendar = TestTime::calendar();
    Clock::Fixed clock(TestTime::worked(calendar));
    StickyHarness harness(folder.path(), calendar);
    CapturePanel capture(harness.model);
    capture.build();
    capture.view()->resize(CapturePanel::width, CapturePanel::initialHeight);
    capture.view()->show();
    QString text;
    if (state.range(0) == 0) {
        for (int i = 0; text.size() < 40000; ++i)
            text += QStringLiteral("- pick up parcel %1\n").arg(i);
    } else {
        text = QStringLiteral("Trip:\n") + fullField(QStringLiteral("pack the bags and the tickets ")).repeated(8) + u'\n';
    }
    QApplication::clipboard()->setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        capture.view()->field()->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        QTest::keySequence(capture.view()->field(), QKeySequence::Paste);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PasteLongText)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
