// The documentation article against Qt's own markdown import of the same text: parsing our line
// grammar and drawing the blocks with inline styling and a search highlight, then the same with the
// layout opening a topic costs, and what a keystroke in the search field costs.
#include "Documentation/ArticleDocument.h"
#include "Documentation/DocTopic.h"
#include "Documentation/DocumentationModel.h"
#include "Documentation/DocumentationView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

const QString &mcpText()
{
    return DocTopics::find(QStringLiteral("mcp"))->markdown;
}

void articleParseAndBuild(benchmark::State &state)
{
    const ArticleStyle style { QGuiApplication::font(), QGuiApplication::palette() };
    QTextDocument document;
    for (auto _ : state) {
        const Article article = ArticleDocument::build(document, DocArticle::parse(mcpText()), style);
        benchmark::DoNotOptimize(ArticleDocument::highlightRanges(article, u"tool"));
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(articleParseAndBuild)->Unit(benchmark::kMillisecond);

void qtSetMarkdown(benchmark::State &state)
{
    QTextDocument document;
    for (auto _ : state) {
        document.setMarkdown(mcpText());
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(qtSetMarkdown)->Unit(benchmark::kMillisecond);

// One keystroke: the built, laid-out article gets the new query's marks.
void rehighlight(benchmark::State &state)
{
    const ArticleStyle style { QGuiApplication::font(), QGuiApplication::palette() };
    QTextDocument document;
    document.setTextWidth(824);
    const Article article = ArticleDocument::build(document, DocArticle::parse(mcpText()), style);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    const QString queries[] = { QStringLiteral("s"), QStringLiteral("sc"), QStringLiteral("scr") };
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ArticleDocument::highlightRanges(article, queries[i++ % 3]));
}
BENCHMARK(rehighlight)->Unit(benchmark::kMillisecond);

// Opening the topic: parse, draw and lay out at the article's width.
void articleWithLayout(benchmark::State &state)
{
    const ArticleStyle style { QGuiApplication::font(), QGuiApplication::palette() };
    QTextDocument document;
    document.setTextWidth(824);
    for (auto _ : state) {
        ArticleDocument::build(document, DocArticle::parse(mcpText()), style);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(articleWithLayout)->Unit(benchmark::kMillisecond);

void qtSetMarkdownWithLayout(benchmark::State &state)
{
    QTextDocument document;
    document.setTextWidth(824);
    for (auto _ : state) {
        document.setMarkdown(mcpText());
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(qtSetMarkdownWithLayout)->Unit(benchmark::kMillisecond);

// A keystroke on the page: the query changes and the visible part of the article is painted.
void keystrokeOnPage(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.set(DocumentationSettings::docsTopic, QStringLiteral("mcp"));
    DocumentationModel model(defaults, [] { return QUrl(); });
    DocumentationView view(model);
    view.resize(1100, 700);
    view.show();
    const QString queries[] = { QStringLiteral("s"), QStringLiteral("sc"), QStringLiteral("scr") };
    int i = 0;
    for (auto _ : state) {
        model.setQuery(queries[i++ % 3]);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(keystrokeOnPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
