#include "Settings/Connect/ConnSlaModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/AllOf.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using ConnSlaReply = std::expected<JSONValue, RunnerError>;

QCoro::Task<ConnSlaReply> connSlaGet(RunnerClient client, CancellationToken cancel, QString path, bool days)
{
    HttpRequest request;
    request.method = "GET";
    request.path = UrlPath(path);
    if (days)
        request.query = { { u"days"_s, u"90"_s } };
    request.timeout = std::chrono::seconds(30);
    request.cancel = std::move(cancel);
    auto call = client.send(std::move(request));
    co_return co_await std::move(call);
}

QCoro::Task<PaneResult> connSlaFetch(
    RunnerClient client, CancellationToken cancel, QPointer<ConnSlaModel> model)
{
    std::vector<CallMaker<JSONValue, RunnerError>> calls;
    calls.push_back([client](CancellationToken token) {
        return connSlaGet(client, std::move(token), u"/analytics/config"_s, false);
    });
    calls.push_back([client](CancellationToken token) {
        return connSlaGet(client, std::move(token), u"/analytics/sla"_s, false);
    });
    calls.push_back([client](CancellationToken token) {
        return connSlaGet(client, std::move(token), u"/analytics/performance"_s, true);
    });
    auto all = allOf(std::move(calls), cancel, 2);
    const std::vector<ConnSlaReply> replies = co_await std::move(all);
    if (!replies[0])
        co_return std::unexpected(PaneError(replies[0].error()));
    if (!replies[1])
        co_return std::unexpected(PaneError(replies[1].error()));
    if (!model)
        co_return PaneResult();
    if (PaneResult read = model->applyConfig(*replies[0]); !read)
        co_return read;
    if (PaneResult read = model->applySla(*replies[1]); !read)
        co_return read;
    // The targets show while workflows that couldn't be read are named.
    PaneResult loaded;
    const auto workflows = RunnerClient::listIn(replies[2], nullptr);
    if (!workflows)
        loaded->failed(ConnSlaModel::tr("workflows"), PaneError(workflows.error()));
    if (PaneResult read = model->applyRest(workflows ? std::optional(*workflows) : std::nullopt); !read)
        co_return read;
    co_return loaded;
}

QCoro::Task<PaneResult> connSlaPut(RunnerClient client, CancellationToken cancel, JSONValue body)
{
    auto call
        = aiRunnerCall(std::move(client), std::move(cancel), "PUT", UrlPath(u"/analytics/config"_s), body);
    co_return co_await std::move(call);
}

} // namespace

ConnSlaModel::ConnSlaModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{
    m_state->track([this] { return saveBody(); });
}

double ConnSlaModel::clamp(double percent)
{
    if (!(percent > 0)) // NaN too
        return 0;
    return percent > 100 ? 100 : percent;
}

void ConnSlaModel::setTarget(const QString &id, double percent)
{
    m_targets.insert(id, clamp(percent));
    Q_EMIT changed();
}

void ConnSlaModel::removeTarget(const QString &id)
{
    if (m_targets.remove(id))
        Q_EMIT changed();
}

void ConnSlaModel::setLabel(const QString &id, const QString &text)
{
    m_labels.insert(id, text);
}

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

void ConnSlaModel::add()
{
    if (!canAdd())
        return;
    m_targets.insert(m_newWorkflow, clamp(m_newTarget));
    m_newWorkflow.clear();
    Q_EMIT changed();
}

QString ConnSlaModel::name(const QString &id) const
{
    for (const Workflow &w : m_workflows) {
        if (w.id == id)
            return w.name;
    }
    for (const JSONValue &entry : m_sla) {
        if (entry.isObject() && entry["workflowId"].string() == id) {
            if (const std::optional<QString> name = entry["workflowName"].string())
                return *name;
            break;
        }
    }
    return id;
}

std::optional<ConnSlaModel::Status> ConnSlaModel::status(const QString &id) const
{
    for (const JSONValue &entry : m_sla) {
        if (!entry.isObject() || entry["workflowId"].string() != id)
            continue;
        const bool met = entry["met"].boolValue().value_or(false);
        const QString text = Fmt::percent(entry["actualUptimePercent"].doubleValue().value_or(0) / 100)
            + u" over "_s + QString::number(entry["totalRuns"].intValue().value_or(0))
            + u" runs in 30 days · "_s + (met ? u"met"_s : u"missed"_s);
        return Status { text, met };
    }
    return std::nullopt;
}

QString ConnSlaModel::normalizedLabels(const QString &text)
{
    QStringList pieces;
    for (const QString &raw : text.split(u',', Qt::SkipEmptyParts)) {
        const QString piece = trimmedHorizontally(raw);
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    return pieces.join(u", "_s);
}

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
    return m_state->load(
        [self = QPointer(this)](RunnerClient client, CancellationToken token) {
            return connSlaFetch(std::move(client), std::move(token), self);
        },
        std::move(cancel));
}

PaneResult ConnSlaModel::applyConfig(const JSONValue &config)
{
    const auto read = RunnerClient::objectIn(config, nullptr);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    m_config = *read;
    return PaneResult();
}

PaneResult ConnSlaModel::applySla(const JSONValue &sla)
{
    const auto read = RunnerClient::listIn(sla, nullptr);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    m_sla = read->elements();
    return PaneResult();
}

PaneResult ConnSlaModel::applyRest(const std::optional<JSONValue> &performance)
{
    if (performance) {
        const auto read = RunnerClient::listIn(*performance, nullptr);
        if (!read)
            return std::unexpected(PaneError(read.error()));
        m_workflows.clear();
        for (const JSONValue &entry : read->elements()) {
            const std::optional<QString> id = entry.isObject() ? entry["workflowId"].string() : std::nullopt;
            if (!id)
                continue;
            m_workflows.append({ *id, entry["name"].string().value_or(*id) });
        }
        m_workflowsRead = true;
    }
    const JSONValue config = m_config.isObject() ? m_config : JSONValue();
    m_targets.clear();
    const JSONValue targets = config["slaTargets"];
    if (targets.isObject()) {
        for (const JSONValue::Member &m : targets.members()) {
            if (const std::optional<double> value = m.second.doubleValue())
                m_targets.insert(m.first, *value);
        }
    }
    m_labels.clear();
    const JSONValue labels = config["workflowLabels"];
    if (labels.isObject()) {
        for (const JSONValue::Member &m : labels.members()) {
            if (const std::optional<QString> value = m.second.string())
                m_labels.insert(m.first, *value);
        }
    }
    const JSONValue anomaly
        = config["anomalyDetection"].isObject() ? config["anomalyDetection"] : JSONValue();
    m_anomalyOn = anomaly["enabled"].boolValue().value_or(false);
    m_sensitivity = anomaly["sensitivity"].string().value_or(u"medium"_s);
    Q_EMIT changed();
    return PaneResult();
}

void ConnSlaModel::save()
{
    saveTask();
}

QCoro::Task<> ConnSlaModel::saveTask()
{
    QPointer self(this);
    const JSONValue body = saveBody();
    auto ran = m_state->run(
        u"save"_s, u"Analytics settings saved."_s, [body](RunnerClient client, CancellationToken cancel) {
            return connSlaPut(std::move(client), std::move(cancel), body);
        });
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    auto reload = load();
    co_await std::move(reload);
}

} // namespace Pelorin

#include "moc_ConnSlaModel.cpp"
