/*
 * Loads the analytics configuration, SLA statuses and workflow list, holds the user's edits and
 * writes them back with one PUT. load() runs connSlaFetch(), which passes the replies to
 * applyConfig(), applySla() and applyRest() in that order; applyRest() fills the editable values
 * from the configuration applyConfig() kept. The setters change only this object. saveTask() has
 * m_read combine saveBody() with the configuration as it was read, and loads again after a
 * successful save.
 */
#include "Settings/Connect/ConnSlaModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Settings/Connect/ConnPerformanceModel.h"
#include "Settings/Connect/ConnTasks.h"
#include "Shared/AllOf.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// The pane's three reads. The configuration is a document the save sends back whole, so it is
// kept as it came (applyConfig() decodes it).
struct ConnSlaParts
{
    // Each call fills one member of its own reply: the first only `config`, the second only `sla`,
    // the third only `performance`.
    std::optional<WholeAnswer> config;
    std::optional<QList<ConnSlaStatus>> sla;
    std::optional<QList<ConnPerfRow>> performance;
};
using ConnSlaReply = std::expected<ConnSlaParts, RunnerError>;

// The configuration and the statuses are both required: if either fails, its error is returned
// before anything is applied, so the model keeps what it had. A failed workflow list is only noted
// in the result.
QCoro::Task<PaneResult> connSlaFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnSlaModel> model)
{
    std::vector<CallMaker<ConnSlaParts, RunnerError>> calls;
    calls.push_back(connPartGet(client, UrlPath(u"/analytics/config"_s), &ConnSlaParts::config));
    calls.push_back(connPartGet(client, UrlPath(u"/analytics/sla"_s), &ConnSlaParts::sla));
    calls.push_back(connPartGet(client, UrlPath(u"/analytics/performance"_s), &ConnSlaParts::performance,
        { HttpQueryItem { u"days"_s, u"90"_s } }));
    auto all = allOf(std::move(calls), cancel, 2);
    const std::vector<ConnSlaReply> replies = co_await std::move(all);
    if (!replies[0])
        co_return std::unexpected(PaneError(replies[0].error()));
    if (!replies[1])
        co_return std::unexpected(PaneError(replies[1].error()));
    // The model can be destroyed during the wait. There is then nothing to fill, and an empty
    // result ends the load.
    if (!model)
        co_return PaneResult();
    // Must come before applyRest(), which reads the configuration stored here.
    if (PaneResult read = model->applyConfig(replies[0]->config->value); !read)
        co_return read;
    if (PaneResult read = model->applySla(*replies[1]->sla); !read)
        co_return read;
    // The targets show while workflows that couldn't be read are named.
    PaneResult loaded;
    if (!replies[2])
        loaded->failed(ConnSlaModel::tr("workflows"), PaneError(replies[2].error()));
    // Workflows that don't read are named like ones that failed; the targets still show.
    PaneResult rest = model->applyRest(replies[2] ? replies[2]->performance : std::nullopt);
    if (!rest)
        co_return rest;
    co_return loaded;
}

// Sends the body as the complete new configuration. The token goes both into the request and to
// the wrapper that awaits it.
QCoro::Task<PaneResult> connSlaPut(RunnerClient client, CancellationToken cancel, JSONValue body)
{
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath(u"/analytics/config"_s);
    request.body = std::move(body);
    request.cancel = cancel;
    auto call = connPaneDone(client.act(std::move(request)), cancel);
    co_return co_await std::move(call);
}

} // namespace

// The three names given to m_read are the members saveBody() writes; the two lists belong
// together.
ConnSlaModel::ConnSlaModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_read({ u"slaTargets"_s, u"workflowLabels"_s, u"anomalyDetection"_s }, PaneSettings::Body::Whole)
    , m_state(new PaneState(app, this))
{
    // PaneState gets a callback and not a copy, so it sees the edits as they stand whenever it
    // asks.
    m_state->track([this] { return saveBody(); }, &m_read);
}

double ConnSlaModel::clamp(double percent)
{
    // Negated because every comparison with NaN is false: `percent <= 0` would let NaN through. So
    // -5 and NaN give 0, 250 gives 100 and 99.5 stays.
    if (!(percent > 0)) // NaN too
        return 0;
    return percent > 100 ? 100 : percent;
}

void ConnSlaModel::setTarget(const QString &id, double percent)
{
    m_targets.insert(id, clamp(percent));
    Q_EMIT changed();
}

// Signals only when there was a target to remove. A listed workflow then turns up in candidates()
// again.
void ConnSlaModel::removeTarget(const QString &id)
{
    if (m_targets.remove(id))
        Q_EMIT changed();
}

// Keeps the text exactly as typed, half-finished commas included; saveBody() tidies it. It doesn't
// emit changed().
void ConnSlaModel::setLabel(const QString &id, const QString &text)
{
    m_labels.insert(id, text);
}

// Setting the present value is silent, so a view that writes its value back while handling
// changed() doesn't start a loop.
void ConnSlaModel::setAnomalyOn(bool on)
{
    if (on == m_anomalyOn)
        return;
    m_anomalyOn = on;
    Q_EMIT changed();
}

void ConnSlaModel::setSensitivity(const QString &value)
{
    if (value == m_sensitivity)
        return;
    m_sensitivity = value;
    Q_EMIT changed();
}

void ConnSlaModel::setNewWorkflow(const QString &id)
{
    if (id == m_newWorkflow)
        return;
    m_newWorkflow = id;
    Q_EMIT changed();
}

void ConnSlaModel::setNewTarget(double percent)
{
    m_newTarget = clamp(percent);
}

QList<ConnSlaModel::Workflow> ConnSlaModel::candidates() const
{
    QList<Workflow> out;
    for (const Workflow &w : m_workflows) {
        if (!m_targets.contains(w.id))
            out.append(w);
    }
    return out;
}

// Clearing the chosen id makes canAdd() false until another workflow is picked. The percentage is
// kept for the next one.
void ConnSlaModel::add()
{
    if (!canAdd())
        return;
    m_targets.insert(m_newWorkflow, clamp(m_newTarget));
    m_newWorkflow.clear();
    Q_EMIT changed();
}

// Looks in the workflow list first, then in the statuses, and falls back to the id, so a target
// whose workflow has no recent runs still gets a label.
Outside ConnSlaModel::name(const QString &id) const
{
    for (const Workflow &w : m_workflows) {
        if (w.id == id)
            return w.name;
    }
    for (const ConnSlaStatus &entry : m_sla) {
        if (entry.workflowId == id) {
            if (entry.workflowName)
                return *entry.workflowName;
            break;
        }
    }
    return Outside(id);
}

// Uses the first entry with this id. A missing figure becomes a dash, so an entry with nothing but
// its id reads "— over — runs in 30 days · unknown".
std::optional<ConnSlaModel::Status> ConnSlaModel::status(const QString &id) const
{
    for (const ConnSlaStatus &entry : m_sla) {
        if (entry.workflowId != id)
            continue;
        // A missing verdict counts as not met in the flag, while the text says "unknown" and not
        // "missed".
        const bool met = entry.met.value_or(false);
        // The runner sends a percentage and the formatter is given a fraction: 98.5 is passed as
        // 0.985.
        const QString rate
            = entry.actualUptimePercent ? Fmt::percent(*entry.actualUptimePercent / 100) : u"\u2014"_s;
        const QString runs = entry.totalRuns ? QString::number(*entry.totalRuns) : u"\u2014"_s;
        const QString verdict = entry.met ? (met ? u"met"_s : u"missed"_s) : u"unknown"_s;
        const QString text = rate + u" over "_s + runs + u" runs in 30 days · "_s + verdict;
        return Status { ShownText::ours(text), met };
    }
    return std::nullopt;
}

QString ConnSlaModel::normalizedLabels(const QString &text)
{
    QStringList pieces;
    for (const QString &raw : text.split(u',', Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only pieces of no length; one made of blanks is caught after
        // trimming. " smoke ,, nightly, " becomes "smoke, nightly".
        const QString piece = trimmedHorizontally(raw);
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    return pieces.join(u", "_s);
}

// All three members are present even when their maps are empty. The maps are sorted by id, so
// equal edits give an equal body. A label text that is blank or only commas is left out.
JSONValue ConnSlaModel::saveBody() const
{
    QList<JSONValue::Member> targets;
    for (auto it = m_targets.cbegin(); it != m_targets.cend(); ++it)
        targets.append({ it.key(), JSONValue::number(it.value()) });
    QList<JSONValue::Member> labels;
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        const QString normalized = normalizedLabels(it.value());
        if (!normalized.isEmpty())
            labels.append({ it.key(), normalized });
    }
    return JSONValue::object({ { u"slaTargets"_s, JSONValue::object(std::move(targets)) },
        { u"workflowLabels"_s, JSONValue::object(std::move(labels)) },
        { u"anomalyDetection"_s,
            JSONValue::object({ { u"enabled"_s, m_anomalyOn }, { u"sensitivity"_s, m_sensitivity } }) } });
}

QCoro::Task<> ConnSlaModel::load(CancellationToken cancel)
{
    // The model is captured as a QPointer because the load can outlast it; connSlaFetch() tests it
    // after its wait.
    return m_state->load(
        [self = QPointer(this)](RunnerClient client, CancellationToken token) {
            return connSlaFetch(std::move(client), std::move(token), self);
        },
        std::move(cancel));
}

PaneResult ConnSlaModel::applyConfig(const JSONValue &config)
{
    // Decoded here only as a check. m_config is replaced once both reads have succeeded, and
    // applyRest() takes the values from it.
    const auto decoded = RunnerClient::decode<ConnSlaConfig>(config);
    if (!decoded)
        return std::unexpected(PaneError(decoded.error()));
    if (auto read = m_read.read(config); !read)
        return std::unexpected(PaneError(read.error()));
    m_config = config;
    return PaneResult();
}

PaneResult ConnSlaModel::applySla(QList<ConnSlaStatus> sla)
{
    m_sla = std::move(sla);
    return PaneResult();
}

// Replaces the targets, labels and anomaly settings with the runner's, dropping edits not yet
// saved. Without a workflow list, the earlier one and its flag stay.
PaneResult ConnSlaModel::applyRest(const std::optional<QList<ConnPerfRow>> &performance)
{
    if (performance) {
        // A target is saved under its workflow's id: one the runner gave none can't have one.
        m_workflows.clear();
        for (const ConnPerfRow &entry : *performance) {
            if (entry.id.isMade())
                continue;
            m_workflows.append({ entry.id.key(), entry.name.value_or(Outside(entry.id.key())) });
        }
        // Set for an empty list too, and never reset: it tells "none have run" from "not read
        // yet".
        m_workflowsRead = true;
    }
    const ConnSlaConfig config = RunnerClient::decode<ConnSlaConfig>(m_config).value_or(ConnSlaConfig());
    m_targets = config.slaTargets.value_or(QMap<QString, double>());
    // Edited here, so held as the text a field edits; each field shows its bounded start.
    m_labels.clear();
    const QMap<QString, Outside> labels = config.workflowLabels.value_or(QMap<QString, Outside>());
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        m_labels.insert(it.key(), it.value().wire());
    const ConnSlaAnomaly anomaly = config.anomalyDetection.value_or(ConnSlaAnomaly());
    m_anomalyOn = anomaly.enabled.value_or(false);
    // Only compared with our choices and sent back as it came.
    m_sensitivity = anomaly.sensitivity.value_or(Outside(u"medium"_s)).wire();
    Q_EMIT changed();
    return PaneResult();
}

void ConnSlaModel::save()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    saveTask();
}

QCoro::Task<> ConnSlaModel::saveTask()
{
    QPointer self(this);
    // Built before the wait, so an edit made while the request runs isn't part of it.
    const JSONValue body = m_read.body(saveBody());
    auto ran = m_state->run(u"save"_s, ShownText::ours(u"Analytics settings saved."_s),
        [body](RunnerClient client, CancellationToken cancel) {
            return connSlaPut(std::move(client), std::move(cancel), body);
        });
    const bool ok = co_await std::move(ran);
    // `self` is tested first, since no member may be touched once the model is gone. After a
    // failed save there is no reload, which would overwrite the edits.
    if (!self || !ok)
        co_return;
    auto reload = load();
    co_await std::move(reload);
}

} // namespace Pelorin

#include "moc_ConnSlaModel.cpp"
