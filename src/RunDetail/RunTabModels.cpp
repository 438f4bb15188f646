/*
 * Turns runner replies and events into the rows of two tabs, and runs the load that fetches them.
 * Each reply is decoded into structs shaped like its entries, then copied into the row type, where
 * ids are given and defaults filled in. RunTabLoader knows neither row type: m_read yields a
 * callable that hands over the decoded rows, and the loader calls it only if the load is still
 * wanted. Rows, m_hasList and state are all updated before changed is emitted, so a listener sees
 * them agree.
 */
#include "RunDetail/RunTabModels.h"

#include "RunDetail/RunDetailRequests.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace Pelorin {

namespace {

struct TabVariable
{
    std::optional<qint64> stepIndex;
    Outside key { QStringLiteral("?") };
    std::optional<JSONValue> value;
    static constexpr FieldTable fields {
        field("stepIndex", &TabVariable::stepIndex),
        field("key", &TabVariable::key),
        field("value", &TabVariable::value),
    };
};

// One entry of the "requests" list. The URL is the one field with no fallback; Requests::decode
// fills in the four optional ones.
struct TabRequest
{
    std::optional<qint64> stepIndex;
    std::optional<Outside> method;
    Outside url;
    std::optional<qint64> status;
    std::optional<double> latencyMs;
    static constexpr FieldTable fields {
        field("stepIndex", &TabRequest::stepIndex),
        field("method", &TabRequest::method),
        field("url", &TabRequest::url),
        field("status", &TabRequest::status),
        field("latencyMs", &TabRequest::latencyMs),
    };
};

} // namespace

namespace RunVariables {

namespace {

// The id comes from the position, "x0", "x1" and on, so two variables with one key still have
// different ids. An absent step stays absent, while an absent value becomes a default JSONValue.
QList<RunVariableRow> extractedRows(const QList<TabVariable> &variables)
{
    QList<RunVariableRow> out;
    qsizetype index = 0;
    for (const TabVariable &variable : variables) {
        RunVariableRow row;
        row.id = u'x' + QString::number(index++);
        row.step = variable.stepIndex;
        row.key = variable.key;
        row.value = variable.value.value_or(JSONValue());
        row.source = QStringLiteral("Extracted");
        out.append(std::move(row));
    }
    return out;
}

} // namespace

Extracted Extracted::decode(JSONDecoder &decoder)
{
    QList<TabVariable> variables;
    decoder.readMember("variables", variables, Wire::Whole {});
    return { extractedRows(variables) };
}

std::expected<QList<RunVariableRow>, RunnerError> extracted(
    const std::expected<JSONValue, RunnerError> &reply)
{
    auto decoded = RunnerClient::decode<Extracted>(reply);
    if (!decoded)
        return std::unexpected(decoded.error());
    return std::move(decoded->rows);
}

QList<RunVariableRow> snapshot(std::span<const WorkflowEventRow> events)
{
    // Searched from the back, so the last snapshot decides alone: if its payload is empty or can't
    // be read, the result is empty and no earlier snapshot is tried.
    const auto latest = std::find_if(events.rbegin(), events.rend(),
        [](const WorkflowEventRow &event) { return event.type == u"variable_snapshot"; });
    if (latest == events.rend())
        return {};
    const JSONValue payload = latest->payload.value();
    if (payload.count() == 0)
        return {};
    const std::optional<VariableSnapshotPayload> read = readPayload<VariableSnapshotPayload>(payload);
    if (!read || !read->variables.isObject())
        return {};
    // The payload's own step goes before the event's; with neither, stepText shows a dash.
    const std::optional<qint64> step = read->afterStep ? read->afterStep : latest->stepIndex;
    const JSONValue &variables = read->variables;
    QList<JSONValue::Member> members = variables.members();
    // Plain character code order, so upper case goes first: "Zone" comes before "area".
    std::stable_sort(members.begin(), members.end(),
        [](const JSONValue::Member &a, const JSONValue::Member &b) { return a.first < b.first; });
    QList<RunVariableRow> out;
    for (const auto &[name, value] : members)
        out.append({ u"snap-" + name, step, Outside(name), value, QStringLiteral("Snapshot") });
    return out;
}

// Extracted a and b with snapshot b and c give a, b, c, and b has its extracted value. Only
// snapshot rows are dropped; an extracted key listed twice stays twice.
QList<RunVariableRow> rows(const QList<RunVariableRow> &extracted, const QList<RunVariableRow> &snapshot)
{
    QSet<QString> names;
    for (const RunVariableRow &row : extracted)
        names.insert(row.key.wire());
    QList<RunVariableRow> out = extracted;
    for (const RunVariableRow &row : snapshot)
        if (!names.contains(row.key.wire()))
            out.append(row);
    return out;
}

QString stepText(const std::optional<qint64> &step)
{
    return step ? QString::number(*step + 1) : QStringLiteral("—");
}

} // namespace RunVariables

namespace RunNetwork {

Requests Requests::decode(JSONDecoder &decoder)
{
    QList<TabRequest> elements;
    decoder.readMember("requests", elements, Wire::Whole {});
    Requests read;
    qint64 index = 0;
    for (const TabRequest &element : elements) {
        RunNetworkRequest request;
        // The third request gets id 2; a reload numbers anew from 0.
        request.id = index++;
        // What the runner left out takes the defaults of a plain request: step 1, GET, 0 ms.
        request.step = element.stepIndex.value_or(0);
        request.method = element.method.value_or(Outside(QStringLiteral("GET")));
        request.url = element.url;
        request.status = element.status.value_or(0);
        request.latency = element.latencyMs.value_or(0);
        read.rows.append(std::move(request));
    }
    return read;
}

std::expected<QList<RunNetworkRequest>, RunnerError> requests(
    const std::expected<JSONValue, RunnerError> &reply)
{
    auto decoded = RunnerClient::decode<Requests>(reply);
    if (!decoded)
        return std::unexpected(decoded.error());
    return std::move(decoded->rows);
}

// 399 passes and 400 fails. statusColor has to turn red for the same values, or the failed count
// won't match the red rows.
bool isFailed(const RunNetworkRequest &request)
{
    return request.status > 399 || request.status == 0;
}

qsizetype failedCount(const QList<RunNetworkRequest> &requests)
{
    return std::count_if(requests.cbegin(), requests.cend(), isFailed);
}

// 0 is tested along with the errors, since it would otherwise fall through to green. 200 gives
// green, 304 orange and 404 red.
NamedColor statusColor(qint64 status)
{
    if (status == 0 || status >= 400)
        return NamedColor::Red;
    if (status >= 300)
        return NamedColor::Orange;
    return NamedColor::Green;
}

QString statusText(qint64 status)
{
    return status == 0 ? QStringLiteral("—") : QString::number(status);
}

} // namespace RunNetwork

RunTabLoader::RunTabLoader(WFRunnerLink runner, QString runId, QString resource, Read read, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
    , m_resource(std::move(resource))
    , m_read(std::move(read))
{
    // The same account back after its session ended: the tab read under it reads again.
    connect(&runner.auth, &RunnerAuth::sessionResumed, this, [this] {
        // A tab that hasn't begun loading stays untouched; one that is loading or has failed loads
        // again, just like one that loaded.
        if (m_state.kind != LoadState::Kind::Idle)
            load();
    });
}

void RunTabLoader::load()
{
    detach(m_load.start([this](CancellationToken cancel) { return loadTask(cancel); }));
}

QCoro::Task<> RunTabLoader::loadTask(CancellationToken cancel)
{
    // The loader may be destroyed during the await, so `self` is tested before a member is used
    // after it.
    QPointer self(this);
    // m_hasList is left alone, so the rows of an earlier reply still count while the new one is on
    // its way.
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest request { .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, m_resource }),
        .cancel = cancel };
    auto reading = m_read(m_runner, std::move(request)); // named: see Gcc12Coroutines.h
    auto read = co_await std::move(reading);
    // A load overtaken by a newer one leaves without a signal: state and rows are now the newer
    // one's to set.
    if (!self || cancel.isCancelled())
        co_return;
    if (!read && WFRunner::isCancellation(read.error()))
        co_return;
    if (!read) {
        m_state = LoadState::failed(RunDetailRequests::text(read.error()));
    } else {
        (*read)();
        // Not set back anywhere: after one good reply, a failed reload still has rows to show.
        m_hasList = true;
        m_state = LoadState::loaded();
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_RunTabModels.cpp"
