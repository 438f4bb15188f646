/*
 * Holds the state behind the AI tab and asks the runner for it. An action sets busy, sends its
 * request, awaits it, stores the reply or calls fail(), and clears busy last, which emits changed
 * with everything in place. loadClusters() goes through m_load instead, can be cancelled, and
 * gives way to the actions: its failure is dropped while one is busy or an error stands.
 * m_loadFailed tells whose error is showing, so a later read-back takes away its own and not an
 * action's.
 */
#include "BetaTesting/BetaReportAIModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

#include <QPointer>

namespace Pelorin {

namespace {

// BetaReportAI::sync() compares busy() with these same words. Changed on one side only, a button
// would be disabled during its action without showing that it works.
const QString clustersKey = QStringLiteral("clusters");
const QString postmortemKey = QStringLiteral("postmortem");
const QString notesKey = QStringLiteral("notes");

using ClustersReply = ListUnder<"clusters", BetaReportAIModel::Cluster>;

HttpRequest aiRequest(const QString &action, const QString &id, JSONValue body)
{
    return BetaRequests::make("POST", { QStringLiteral("ai"), action, id }, std::move(body));
}

} // namespace

BetaReportAIModel::Cluster BetaReportAIModel::Cluster::decode(JSONDecoder &d)
{
    // findings stays 0 when findingIds is missing or is no array.
    Cluster c;
    c.label = d.optional<Outside>("label");
    // Only how many: every element counts, whatever it holds.
    if (const std::optional<JSONValue> ids = d.optional<JSONValue>("findingIds"); ids && ids->isArray())
        c.findings = ids->count();
    // 87 becomes 0.87, while 0.87 stays as it is. Exactly 1 is not above 1, so it stays too and
    // means the whole.
    if (const std::optional<double> confidence = d.optional<double>("confidence"))
        c.confidence = *confidence > 1 ? *confidence / 100 : *confidence;
    c.summary = d.optional<Outside>("rootCauseSummary").value_or(Outside());
    return c;
}

BetaReportAIModel::BetaReportAIModel(AppModel &app, BetaRun run, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_run(std::move(run))
{ }

BetaReportAIModel::~BetaReportAIModel() = default;

void BetaReportAIModel::start()
{
    if (m_started)
        return;
    m_started = true;
    m_load.start([this](CancellationToken cancel) { return loadClusters(cancel); });
}

void BetaReportAIModel::reload()
{
    // Marks the model as started, so a start() that comes after this doesn't read back a second
    // time.
    m_started = true;
    m_load.start([this](CancellationToken cancel) { return loadClusters(cancel); });
}

void BetaReportAIModel::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    Q_EMIT changed();
}

void BetaReportAIModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    // Falls together with the error it describes; left set, it would speak for an error that is
    // gone.
    m_loadFailed = false;
    Q_EMIT changed();
}

void BetaReportAIModel::retry()
{
    // Leaves the error and its stored action in place, so the banner can be pressed again once the
    // action has ended.
    if (m_busy)
        return;
    clearError();
    m_retry.run();
}

void BetaReportAIModel::fail(const RunnerError &error, QCoro::Task<> (BetaReportAIModel::*again)())
{
    // Emits nothing: the caller's setBusy(std::nullopt) follows and announces error and idle state
    // together. The stored retry calls the action afresh, so new release notes take the version
    // typed by then.
    m_error = BetaRequests::aiError(error);
    m_loadFailed = false;
    m_retry.set(RetryAction::after(error, [this, again] { return (this->*again)(); }));
}

void BetaReportAIModel::setBusy(std::optional<QString> busy)
{
    m_busy = std::move(busy);
    Q_EMIT changed();
}

QString BetaReportAIModel::postmortemHint() const
{
    return m_run.status == u"failed"
        ? QStringLiteral("Explains why the run failed and what to change.")
        : QStringLiteral("Summarises what the run found and what to prioritise.");
}

QCoro::Task<> BetaReportAIModel::loadClusters(CancellationToken cancel)
{
    // The model can be destroyed while the request is out, so self is tested after the await
    // before any member is touched.
    QPointer self(this);
    HttpRequest request = BetaRequests::make(
        "GET", { QStringLiteral("ai"), QStringLiteral("clusters"), m_run.id.wire() }, std::nullopt, cancel);
    auto clusters = co_await BetaRequests::get<ClustersReply>(m_app, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    // None saved yet is no failure; any other is said, never shown as no clusters.
    if (!clusters && !(clusters.error().isServer() && clusters.error().status() == 404)) {
        if (!m_busy && !m_error) {
            m_error = BetaRequests::aiError(clusters.error());
            m_loadFailed = true;
            m_retry.set(RetryAction::after(clusters.error(), [this] {
                return m_load.start([this](CancellationToken cancel) { return loadClusters(cancel); });
            }));
            Q_EMIT changed();
        }
        co_return;
    }
    // A 404 comes through here as well and leaves the clusters as they were.
    if (clusters)
        m_clusters = std::move(clusters->items);
    // Passes only if the standing error came from an earlier read-back; its retry goes with it,
    // having nothing left to ask.
    if (std::exchange(m_loadFailed, false)) {
        m_error.reset();
        m_retry.clear();
    }
    Q_EMIT changed();
}

QCoro::Task<> BetaReportAIModel::clusterFindings()
{
    QPointer self(this);
    // A QCoro task runs from the call up to its first suspension, so the buttons are disabled
    // before the click handler returns.
    setBusy(clustersKey);
    HttpRequest request
        = aiRequest(QStringLiteral("cluster-findings"), m_run.id.wire(), JSONValue::emptyObject());
    auto clusters = co_await BetaRequests::get<ClustersReply>(m_app, std::move(request));
    if (!self)
        co_return;
    if (clusters)
        m_clusters = std::move(clusters->items);
    else
        fail(clusters.error(), &BetaReportAIModel::clusterFindings);
    setBusy(std::nullopt);
}

QCoro::Task<> BetaReportAIModel::generatePostmortem()
{
    QPointer self(this);
    setBusy(postmortemKey);
    HttpRequest request = aiRequest(QStringLiteral("postmortem"), m_run.id.wire(), JSONValue::emptyObject());
    auto text = co_await BetaRequests::get<PostmortemReply>(m_app, std::move(request));
    if (!self)
        co_return;
    if (text)
        m_postmortem = std::move(text->postmortem);
    else
        fail(text.error(), &BetaReportAIModel::generatePostmortem);
    setBusy(std::nullopt);
}

QCoro::Task<> BetaReportAIModel::draftReleaseNotes()
{
    QPointer self(this);
    setBusy(notesKey);
    // The version goes as typed, spaces too.
    JSONValue body = m_version.isEmpty() ? JSONValue::emptyObject()
                                         : JSONValue::object({ { QStringLiteral("version"), m_version } });
    // Asked by the webapp's id, where the other two actions send the run's.
    HttpRequest request = aiRequest(QStringLiteral("release-notes"), m_run.projectId.wire(), std::move(body));
    auto notes = co_await BetaRequests::get<NotesReply>(m_app, std::move(request));
    if (!self)
        co_return;
    if (notes)
        m_notes = std::move(notes->notes);
    else
        fail(notes.error(), &BetaReportAIModel::draftReleaseNotes);
    setBusy(std::nullopt);
}

} // namespace Pelorin

#include "moc_BetaReportAIModel.cpp"
