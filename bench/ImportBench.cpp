#include "Model/AppModel.h"
#include "Model/FileChooserService.h"
#include "Model/HtmlToMarkdown.h"
#include "Model/NoteOps.h"
#include "Store/UndoManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Just under the import's 5,000,000-byte limit.
constexpr qsizetype fileBytes = 4'999'000;

// Openings that never close: a backtracking engine rescans the rest of the text from each one.
QString pathologicalHtml(int kind)
{
    static const char* const units[] = {
        "<script>x",   // an element opened, never closed
        "<h1 a",       // a heading tag without its ">"
        "<",           // bare openings
        "<p>one</p><li>two<br>", // ordinary tags, for comparison
    };
    const QString unit = QString::fromLatin1(units[kind]);
    return unit.repeated(int(fileBytes / unit.size()));
}

void HtmlReduction(benchmark::State& state)
{
    const QString html = pathologicalHtml(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(htmlToMarkdown(html));
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(HtmlReduction)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

class OneFile : public FileChooserService {
public:
    QString path;
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QStringList> chooseFilesAndFolders(const QString&, const QStringList&) override
    {
        return QStringList{path};
    }
};

// The whole import of one 5 MB page of unclosed tags: read, reduce, parse, insert, refresh.
void ImportPathologicalPage(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "ImportBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    OneFile chooser;
    chooser.path = dir.filePath(QStringLiteral("page.html"));
    QFile file(chooser.path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the page");
        return;
    }
    QString page;
    for (int kind = 0; kind < 3; ++kind)
        page += pathologicalHtml(kind).left(fileBytes / 3);
    file.write(page.toUtf8());
    file.close();

    AppModel model(AppModel::Config{true, dir.path(), {}, Calendar(), dir.filePath(QStringLiteral("prefs.ini"))});
    model.noteOps().setFileChooser(&chooser);
    for (auto _ : state) {
        model.noteOps().importNotes();
        state.PauseTiming();
        model.undo();
        model.undoManager()->removeAllActions();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(ImportPathologicalPage)->Unit(benchmark::kMillisecond);

} // namespace
