#include "BrowserTesting/BrowserRunDetailModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "BrowserTesting/BrowserRequests.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Shared/Graphemes.h"
#include "Shared/OutsideText.h"

#include <QLocale>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace Pelorin {

namespace {

HttpRequest runDetailGet(const QString &runId, bool results, CancellationToken cancel)
{
    QStringList segments { QStringLiteral("runs"), runId };
    if (results)
        segments.append(QStringLiteral("results"));
    return BrowserRequests::get(segments, std::move(cancel));
}

HttpRequest runDetailStop(const QString &runId)
{
    return BrowserRequests::make(
        "POST", { QStringLiteral("runs"), runId, QStringLiteral("stop") }, JSONValue::emptyObject());
}

qsizetype runDetailCount(const QList<BrowserTestResult> &results, QStringView status)
{
    return std::count_if(
        results.begin(), results.end(), [&](const BrowserTestResult &r) { return r.status == status; });
}

} // namespace

// ---- console ----

bool BrowserConsoleText::append(QStringView chunk)
{
    if (chunk.isEmpty())
        return false;
    m_text += chunk;
    if (m_characters < 0) {
        // No more characters than UTF-16 units: below the cap nothing needs counting yet.
        return m_text.size() > outputCap && countAndCap();
    }
    // Once counted, counted chunk by chunk: a character joined across two chunks counts twice, so a
    // cut may keep a few characters fewer than `outputKeep`.
    m_characters += graphemeCount(chunk);
    return cap();
}

// One pass over the whole text, the first time it is long: its characters, and the cut if any.
bool BrowserConsoleText::countAndCap()
{
    m_characters = graphemeCount(m_text);
    if (m_characters <= outputCap)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    for (qsizetype dropped = 0; dropped < m_characters - outputKeep; ++dropped)
        finder.toNextBoundary();
    return cutFront(finder.position());
}

bool BrowserConsoleText::cap()
{
    if (m_characters <= outputCap)
        return false;
    // Forward over the characters that go, reading only the front of the text: the text's boundaries
    // before a prefix's end are the prefix's own, and a character is at least one unit.
    const qsizetype drop = m_characters - outputKeep;
    for (qsizetype window = std::min(m_text.size(), drop + 64);;
         window = std::min(m_text.size(), window * 2)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData(), window);
        const bool whole = window == m_text.size();
        qsizetype dropped = 0;
        qsizetype cut = 0;
        while (dropped < drop) {
            const qsizetype at = finder.toNextBoundary();
            if (at == -1 || (at == window && !whole))
                break; // the end of a prefix is no boundary of the text
            cut = at;
            ++dropped;
        }
        if (dropped == drop || whole)
            return cutFront(cut);
    }
}

bool BrowserConsoleText::cutFront(qsizetype cut)
{
    if (cut <= 0)
        return false;
    m_dropped += cut;
    m_text = m_text.mid(cut);
    m_characters = outputKeep;
    return true;
}

bool BrowserConsoleText::replaceIfLonger(const QString &text)
{
    if (text == m_text)
        return false;
    if (graphemeCount(text) < (m_characters >= 0 ? m_characters : graphemeCount(m_text)))
        return false;
    m_text = text;
    m_characters = -1;
    m_dropped = 0;
    if (m_text.size() > outputCap)
        countAndCap();
    return true;
}

// ---- model ----

BrowserRunDetailModel::BrowserRunDetailModel(AppModel &app, QString runId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_runId(std::move(runId))
{ }

BrowserRunDetailModel::~BrowserRunDetailModel() = default;

void BrowserRunDetailModel::start()
{
    m_events.start(
        this, m_app.events(), [this] { return reload(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

void BrowserRunDetailModel::setRun(std::optional<BrowserTestRun> run)
{
    if (m_run == run)
        return;
    m_run = std::move(run);
    Q_EMIT runChanged();
}

void BrowserRunDetailModel::setResults(QList<BrowserTestResult> results)
{
    if (m_results == results)
        return;
    m_results = std::move(results);
    Q_EMIT resultsChanged();
}

void BrowserRunDetailModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void BrowserRunDetailModel::setStopping(bool stopping)
{
    if (m_stopping == stopping)
        return;
    m_stopping = stopping;
    Q_EMIT stoppingChanged();
}

// ---- derived ----

ShownText BrowserRunDetailModel::title() const
{
    if (!m_run)
        return ShownText::ours(tr("Run"));
    // A kind the client does not know is the runner's text inside our sentence.
    const std::optional<BrowserTestKind> kind = browserTestKind(m_run->testKind.wire());
    if (m_run->suiteId || kind)
        return ShownText::ours(
            (m_run->suiteId ? QStringLiteral("Suite") : BrowserLabels::of(*kind)) + tr(" run"));
    return OutsideText::sentence(tr("%1 run"), m_run->kindLabel());
}

ShownText BrowserRunDetailModel::subtitle() const
{
    if (!m_run)
        return {};
    const QString started = m_run->startedAt
        ? QLocale().toString(m_run->startedAt->toLocalTime(), QLocale::ShortFormat)
        : QStringLiteral("—");
    // A runner the client knows is named by our label; one of its own is its row, isolated.
    if (const std::optional<BrowserRunnerKind> kind = browserRunnerKind(m_run->runner.wire()))
        return ShownText::ours(QStringLiteral("%1 · %2").arg(BrowserLabels::of(*kind), started));
    return OutsideText::sentence(
        QStringLiteral("%1 · %2"), BrowserLabels::runner(m_run->runner), OutsideText::Ours { started });
}

ShownText BrowserRunDetailModel::passedValue() const
{
    if (m_run && m_run->passedTests)
        return ShownText::ours(QString::number(*m_run->passedTests));
    return ShownText::ours(QString::number(runDetailCount(m_results, u"passed")));
}

ShownText BrowserRunDetailModel::failedValue() const
{
    if (m_run && m_run->failedTests)
        return ShownText::ours(QString::number(*m_run->failedTests));
    return ShownText::ours(QString::number(runDetailCount(m_results, u"failed")));
}

ShownText BrowserRunDetailModel::totalValue() const
{
    if (m_run && m_run->totalTests)
        return ShownText::ours(QString::number(*m_run->totalTests));
    return ShownText::ours(m_results.isEmpty() ? QStringLiteral("—") : QString::number(m_results.size()));
}

ShownText BrowserRunDetailModel::durationValue(const QDateTime &now) const
{
    if (!m_run)
        return ShownText::ours(QStringLiteral("—"));
    if (!m_run->isActive())
        return ShownText::ours(Fmt::duration(m_run->durationMs));
    if (!m_run->startedAt)
        return ShownText::ours(QStringLiteral("—"));
    return ShownText::ours(Fmt::duration(double(m_run->startedAt->msecsTo(now))));
}

std::optional<QString> BrowserRunDetailModel::exitCodeText() const
{
    if (!m_run || !m_run->exitCode || m_run->isActive())
        return std::nullopt;
    return tr("Exit code ") + QString::number(*m_run->exitCode);
}

QString BrowserRunDetailModel::emptyOutputText() const
{
    return inProgress() ? tr("Waiting for output…") : tr("This run produced no output.");
}

ShownText BrowserRunDetailModel::emptyResultsTitle() const
{
    return ShownText::ours(inProgress() ? tr("Results appear when tests finish") : tr("No Per-Test Results"));
}

ShownText BrowserRunDetailModel::emptyResultsText() const
{
    return ShownText::ours(inProgress() ? tr("Output streams above while the run is in progress.")
                                        : tr("This runner reported only the summary; see the output above."));
}

QList<BrowserTestResult> BrowserRunDetailModel::sortedResults(ResultSort sort, Qt::SortOrder order) const
{
    QList<BrowserTestResult> rows = m_results;
    const auto before = [sort](const BrowserTestResult &a, const BrowserTestResult &b) {
        return sort == ResultSort::TestName ? a.testName.wire().localeAwareCompare(b.testName.wire()) < 0
                                            : a.durationSortKey() < b.durationSortKey();
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), before);
    else
        std::stable_sort(
            rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return before(b, a); });
    return rows;
}

const BrowserTestResult *BrowserRunDetailModel::result(const QString &id) const
{
    for (const BrowserTestResult &r : m_results)
        if (r.id.key() == id)
            return &r;
    return nullptr;
}

void BrowserRunDetailModel::runInTerminal(const QString &command)
{
    m_app.deepLinks().setId(DeepLinks::Target::TerminalCommand, command);
    m_app.setSelection(SidebarItem::Terminal);
}

// ---- loading ----

QCoro::Task<> BrowserRunDetailModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<> BrowserRunDetailModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    // The run and its results are read on their own: one that fails keeps what it showed, and the
    // page names it. A run of another id would show, and be stopped, as the one asked for.
    auto run = co_await BrowserRequests::get<BrowserRunReply>(
        m_app, runDetailGet(m_runId, false, cancel), m_runId);
    if (!self || cancel.isCancelled())
        co_return;
    const bool shown = m_run.has_value();
    if (!run && !shown) {
        // Nothing of the run to show: the page is its failure, and results read now would go unseen.
        setLoadState(LoadState::failed(run.error().errorDescription()));
        co_return;
    }
    if (run) {
        if (m_output.replaceIfLonger(run->record.output.wire()))
            Q_EMIT outputChanged();
        setRun(std::move(run->record));
    }
    // Read as none, a results list of the wrong shape would show "No Per-Test Results" under the
    // run's counts. A runner that reported only the summary sends an empty list.
    auto results
        = co_await BrowserRequests::get<BrowserResultsReply>(m_app, runDetailGet(m_runId, true, cancel));
    if (!self || cancel.isCancelled())
        co_return;
    if (results)
        setResults(std::move(results->items));
    if (run && results) {
        setLoadState(LoadState::loaded());
        co_return;
    }
    QStringList unread;
    if (!run)
        unread.append(QStringLiteral("the run"));
    if (!results)
        unread.append(QStringLiteral("its results"));
    const ShownText reason = (!run ? run.error() : results.error()).errorDescription();
    setLoadState(
        LoadState::failed(OutsideText::lines({ ShownText::ours(StaleFigures::unread(unread)), reason })));
}

QCoro::Task<> BrowserRunDetailModel::handle(RunnerEvent event)
{
    if (event.runId() != m_runId)
        co_return;
    if (event.type() == u"browser_test_output") {
        if (const std::optional<QString> chunk = event.payload()["chunk"].string()) {
            m_output.append(*chunk);
            Q_EMIT outputChanged();
        }
        co_return;
    }
    if (event.type() != u"browser_test_progress" || !m_run)
        co_return;
    BrowserTestRun run = *m_run;
    run.apply(event.payload(), m_app.clock().now());
    const bool finished = !run.isActive();
    setRun(std::move(run));
    if (finished)
        co_await reload();
}

QCoro::Task<> BrowserRunDetailModel::stop()
{
    QPointer self(this);
    setStopping(true);
    const auto reply = co_await BrowserRequests::act(m_app, runDetailStop(m_runId));
    if (!self)
        co_return;
    if (!reply)
        m_actionError.show(ShownText::ours(tr("Couldn't stop the run")), reply.error().errorDescription());
    setStopping(false);
}

} // namespace Pelorin
