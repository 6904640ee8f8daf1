// Typing into a text sticky that holds 10,000 characters: the GUI thread's whole cost of one
// keystroke (the key, the view's own work, the hint for the current line, the repaint). One
// keystroke must stay under 4 ms. The write-back, which runs once per pause, is measured apart.

#include "BenchSticky.h"
#include "Bodies/RichTextEditor.h"
#include "UI/StickyView.h"
#include "Model/StickyText.h"

#include <QApplication>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

// 10,000 characters: lines of about 50, or one paragraph.
QString longText(bool lines)
{
    const QString words = QStringLiteral("call the bank about the card and buy oat milk ");
    QString text;
    while (text.size() < 10000) {
        text += words;
        if (lines && text.size() % 500 < words.size())
            text += QLatin1Char('\n');
    }
    text.truncate(10000);
    return text;
}

struct LongSticky {
    explicit LongSticky(bool lines)
    {
        desk.sticky->setAttributedText(stickyRichText(longText(lines)));
        desk.show(QRect(200, 200, 236, 320));
        editor = qobject_cast<RichTextEditor*>(desk.panel->view()->paper()->body());
        editor->focusText();
        // The caret in the middle of the text, where a keystroke moves the most after it.
        QTextCursor middle = editor->textView()->textCursor();
        middle.setPosition(5000);
        editor->textView()->setTextCursor(middle);
        QApplication::processEvents();
    }
    // The key and the repaint it asked for.
    void press(Qt::Key key, const QString& text) { BenchSticky::press(editor->textView(), key, text); }

    BenchSticky desk{StickyKind::text, PaperColor::lemon};
    RichTextEditor* editor = nullptr;
};

// Types a letter and takes it back in turn, so the text keeps its length.
void keystroke(benchmark::State& state)
{
    LongSticky desk(state.range(0) != 0);
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            desk.press(Qt::Key_A, QStringLiteral("a"));
        else
            desk.press(Qt::Key_Backspace, QString());
        letter = !letter;
    }
    state.SetLabel(state.range(0) ? "lines of 50 characters" : "one paragraph");
}
BENCHMARK(keystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The write after a pause: the whole text encoded and stored.
void writeBack(benchmark::State& state)
{
    LongSticky desk(true);
    for (auto _ : state)
        desk.editor->commit();
}
BENCHMARK(writeBack)->Unit(benchmark::kMillisecond);

} // namespace
