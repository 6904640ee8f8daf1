/*
 * Measures how fast notes turn into Markdown text and back, with libcmark run on the same text for
 * comparison. One generator builds a note of a requested size, and each benchmark prepares its
 * input from it before the timed loop. Throughput is reported in UTF-8 bytes of the rendered note
 * in all of them, so the rates can be set side by side although Markdown works on QString and
 * libcmark on bytes.
 */
#include "Identifier.h"
#include "Markdown.h"

#include <benchmark/benchmark.h>
#include <cmark.h>

#include <cstdlib>

namespace {

// A note of roughly `bytes` UTF-8 bytes with every block kind, to-dos nested four deep.
QList<BlockData> noteOfSize(qsizetype bytes)
{
    QList<BlockData> blocks;
    qsizetype size = 0;
    // The size is checked before each block, so the note stops at the first block that reaches
    // `bytes`, and a size of zero or less gives an empty note.
    for (int i = 0; size < bytes; ++i) {
        BlockData block;
        block.id = newIdentifier();
        switch (i % 10) {
        case 0: block.kind = BlockKind::heading; block.text = QStringLiteral("Section %1").arg(i); break;
        // arg() replaces both %1 markers with the same number. The accented letter and the symbol
        // take two and three bytes in UTF-8, so characters and bytes differ here.
        case 1: block.kind = BlockKind::paragraph; block.text = QStringLiteral("Notes on **item** %1 with [[Link %1]] and café ☕ text").arg(i); break;
        case 2: case 3: case 4: case 5:
            block.kind = BlockKind::todo;
            block.text = QStringLiteral("Task %1 to finish").arg(i);
            // Remainders 2 to 5 become indents 0 to 3. Block 12 is at indent 0 and done, as 12
            // divides by 3; block 13 is at indent 1 and open.
            block.indent = i % 10 - 2;
            block.done = i % 3 == 0;
            break;
        case 6: block.kind = BlockKind::quote; block.text = QStringLiteral("> quoted line %1").arg(i); break;
        case 7: block.kind = BlockKind::callout; block.text = QStringLiteral("Remember %1").arg(i); break;
        case 8: block.kind = BlockKind::database; block.databaseID = newIdentifier(); block.databaseView = QStringLiteral("board"); break;
        // The two kinds take turns: block 9 is a drawing, block 19 a divider, block 29 a drawing
        // again.
        case 9: block.kind = i % 20 == 9 ? BlockKind::drawing : BlockKind::divider; break;
        }
        // Each block is rendered alone, so the cost of building grows with the note and not with
        // its square.
        size += Markdown::render(QString(), {block}).toUtf8().size() - 4; // less the "# \n\n" header
        blocks.append(block);
    }
    return blocks;
}

void renderAndParse(benchmark::State& state)
{
    const QList<BlockData> blocks = noteOfSize(state.range(0));
    const qsizetype bytes = Markdown::render(QStringLiteral("Bench"), blocks).toUtf8().size();
    for (auto _ : state) {
        const QString text = Markdown::render(QStringLiteral("Bench"), blocks);
        benchmark::DoNotOptimize(Markdown::parse(text));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["blocks"] = double(blocks.size());
}

void render(benchmark::State& state)
{
    const QList<BlockData> blocks = noteOfSize(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Markdown::render(QStringLiteral("Bench"), blocks));
    // The text is rendered once more after the loop, outside the timing, just to learn its size in
    // bytes.
    state.SetBytesProcessed(state.iterations() * Markdown::render(QStringLiteral("Bench"), blocks).toUtf8().size());
}

void parse(benchmark::State& state)
{
    const QString text = Markdown::render(QStringLiteral("Bench"), noteOfSize(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Markdown::parse(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

// libcmark, a CommonMark library in C, on the same text: parsed into its tree and written back
// as CommonMark, the round trip renderAndParse makes.
void cmarkParseAndRender(benchmark::State& state)
{
    // The conversion to UTF-8 happens before the loop, so libcmark is not charged for it.
    const QByteArray text = Markdown::render(QStringLiteral("Bench"), noteOfSize(state.range(0))).toUtf8();
    for (auto _ : state) {
        cmark_node* document = cmark_parse_document(text.constData(), size_t(text.size()), CMARK_OPT_DEFAULT);
        // Width 0 turns line wrapping off.
        char* written = cmark_render_commonmark(document, CMARK_OPT_DEFAULT, 0);
        benchmark::DoNotOptimize(written);
        // The text and the tree are separate allocations, both owned by the caller. Freeing the
        // root node frees its children too, and both calls fall inside the timed loop.
        std::free(written);
        cmark_node_free(document);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// libcmark on the same text, parsed and written as HTML: the reference renderAndParse is held to.
void cmarkParseAndRenderHtml(benchmark::State& state)
{
    const QByteArray text = Markdown::render(QStringLiteral("Bench"), noteOfSize(state.range(0))).toUtf8();
    for (auto _ : state) {
        cmark_node* document = cmark_parse_document(text.constData(), size_t(text.size()), CMARK_OPT_DEFAULT);
        char* written = cmark_render_html(document, CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(written);
        std::free(written);
        cmark_node_free(document);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

// The sizes are a hundredfold apart, so a time that grows by much more than that shows a cost that
// is not linear.
BENCHMARK(renderAndParse)->Arg(5 * 1024)->Arg(500 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(render)->Arg(5 * 1024)->Arg(500 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(parse)->Arg(5 * 1024)->Arg(500 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(cmarkParseAndRender)->Arg(5 * 1024)->Arg(500 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(cmarkParseAndRenderHtml)->Arg(5 * 1024)->Arg(500 * 1024)->Unit(benchmark::kMicrosecond);
