/*
 * Holds the settings fields, the last status, the model list and the downloads, and exchanges them
 * with the runner through coroutines. A load reads settings, status and models one after the
 * other; save, serve and stop go through thenStatus(), which reads the status again after success.
 * Downloads run beside this: pull() enters one in m_pulls and posts it, pollPulls() asks about it
 * until it settles, and apply() stores the replies. The model can be destroyed while a coroutine
 * waits, so those that use members after a co_await test a QPointer first.
 */
#include "Settings/AI/OptikonPaneModel.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerAuth.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/ClockTicker.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Both a local marker and a reply value: pull() writes it before the runner has answered, and
// apply() stores the runner's own status word, which is compared with this one. The two must stay
// identical.
const QString optikonDownloading = u"downloading"_s;

// Clamps before narrowing, so a number too large for int ends at the limit instead of wrapping:
// 5000000000 becomes 2147483647. Only an absent value gives the fallback.
int optikonInt(std::optional<qint64> value, int missing)
{
    if (!value)
        return missing;
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// These have to be the same six names that settingsBody() writes.
const QStringList optikonSettingsMembers { u"enabled"_s, u"host"_s, u"port"_s, u"timeoutMs"_s,
    u"detectionModel"_s, u"vlmModel"_s };

} // namespace

namespace {

using OptikonModelList = ListUnder<"models", AIOptikonModel::Listed>;
using OptikonSettingsReply = RecordAndWhole<OptikonSettings>;

} // namespace

// Each member is optional, so an absent one stays distinct from false or 0: running() takes
// absence as not running, and servingText() leaves the part out.
OptikonServe OptikonServe::decode(JSONDecoder &decoder)
{
    OptikonServe serve;
    serve.running = decoder.optional<bool>("running");
    serve.model = decoder.optional<Outside>("model");
    serve.port = decoder.optional<qint64>("port");
    serve.pid = decoder.optional<qint64>("pid");
    return serve;
}

OptikonHealth OptikonHealth::decode(JSONDecoder &decoder)
{
    OptikonHealth health;
    health.healthy = decoder.optional<bool>("healthy");
    health.error = decoder.optional<Outside>("error");
    health.version = decoder.optional<Outside>("version");
    health.models = decoder.optional<QList<Outside>>("models");
    health.serve = decoder.optional<OptikonServe>("serve");
    return health;
}

OptikonPaneModel::OptikonPaneModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
    , m_settingsRead(optikonSettingsMembers, PaneSettings::Body::Whole)
{
    // The state gets a function and an address instead of copies, so it works with the fields as
    // they are when it looks.
    m_state->track([this] { return settingsBody(); }, &m_settingsRead);
}

// Defaulted here, where ClockTicker is a complete type, as destroying m_ticker requires.
OptikonPaneModel::~OptikonPaneModel() = default;

// exchange() stores the new value and returns the old one, so changed() goes out only on a real
// difference. The other setters work the same way, which keeps a bound field that writes its own
// value back from causing endless rounds.
void OptikonPaneModel::setEnabled(bool enabled)
{
    if (std::exchange(m_enabled, enabled) != enabled)
        Q_EMIT changed();
}

void OptikonPaneModel::setHost(const QString &host)
{
    if (std::exchange(m_host, host) != host)
        Q_EMIT changed();
}

void OptikonPaneModel::setPort(int port)
{
    if (std::exchange(m_port, port) != port)
        Q_EMIT changed();
}

void OptikonPaneModel::setTimeoutSeconds(int seconds)
{
    if (std::exchange(m_timeoutSeconds, seconds) != seconds)
        Q_EMIT changed();
}

void OptikonPaneModel::setDetectionModel(const QString &name)
{
    if (std::exchange(m_detectionModel, name) != name)
        Q_EMIT changed();
}

void OptikonPaneModel::setVlmModel(const QString &name)
{
    if (std::exchange(m_vlmModel, name) != name)
        Q_EMIT changed();
}

// Reports the first problem found, in the order host, detection model, vision model; no value
// means the settings may be saved. It trims just as settingsBody() does, so what is checked is
// what is sent.
std::optional<QString> OptikonPaneModel::configProblem() const
{
    if (trimmedHorizontally(m_host).isEmpty())
        return u"Enter a host."_s;
    if (!AIOptikonModel::isModelName(trimmedHorizontally(m_detectionModel)))
        return u"Detection model name is invalid."_s;
    if (!AIOptikonModel::isModelName(trimmedHorizontally(m_vlmModel)))
        return u"Vision model name is invalid."_s;
    return std::nullopt;
}

JSONValue OptikonPaneModel::settingsBody() const
{
    // Trimming happens only in the body, and the fields keep what was typed. The timeout is
    // widened before the multiplication, so a large number of seconds cannot overflow int.
    return JSONValue::object({ { u"enabled"_s, m_enabled }, { u"host"_s, trimmedHorizontally(m_host) },
        { u"port"_s, m_port }, { u"timeoutMs"_s, qint64(m_timeoutSeconds) * 1000 },
        { u"detectionModel"_s, trimmedHorizontally(m_detectionModel) },
        { u"vlmModel"_s, trimmedHorizontally(m_vlmModel) } });
}

PaneResult OptikonPaneModel::applySettings(const JSONValue &reply)
{
    const auto read = aiDecode<OptikonSettingsReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return showSettings(*read);
}

// Reads into a copy of m_settingsRead and commits it only on success, so a reply that cannot be
// read leaves both the remembered settings and the fields untouched.
PaneResult OptikonPaneModel::showSettings(const RecordAndWhole<OptikonSettings> &reply)
{
    PaneSettings read = m_settingsRead;
    if (const auto object = read.read(reply.whole); !object)
        return aiFailure(object.error());
    const OptikonSettings &settings = reply.record;
    m_settingsRead = read;
    m_enabled = settings.enabled.value_or(false);
    m_host = settings.host.value_or(Outside(u"localhost"_s)).wire(); // edited as stored
    m_port = optikonInt(settings.port, 8100);
    const std::optional<qint64> ms = settings.timeoutMs;
    // Whole seconds, rounded down but at least 1: 2999 ms shows 2, 500 ms shows 1, and an absent
    // timeout shows 15.
    m_timeoutSeconds = !ms ? 15 : *ms < 1000 ? 1 : optikonInt(*ms / 1000, 15);
    // The fields edit the names as stored.
    m_detectionModel = settings.detectionModel.value_or(Outside()).wire();
    m_vlmModel = settings.vlmModel.value_or(Outside()).wire();
    // Emitted once, after all fields are set, so a listener does not see a mix of old and new
    // settings.
    Q_EMIT changed();
    return PaneResult();
}

bool OptikonPaneModel::healthy() const
{
    return m_health.healthy.value_or(false);
}

bool OptikonPaneModel::running() const
{
    return m_serve.running.value_or(false);
}

// m_healthRead separates "no status was ever read" from a status that reports the tool as
// unreachable. It stays true after a later read fails, so the last known status remains on show.
QString OptikonPaneModel::serverText() const
{
    if (healthy())
        return u"Healthy"_s;
    if (!m_healthRead)
        return tr("Couldn't read the status");
    return m_health.error ? m_health.error->wrapped() : u"Not reachable"_s;
}

std::optional<QString> OptikonPaneModel::version() const
{
    if (!m_health.version)
        return std::nullopt;
    return m_health.version->wrapped();
}

QString OptikonPaneModel::loadedModels() const
{
    QStringList names;
    for (const Outside &name : m_health.models.value_or(QList<Outside>()))
        names.append(OutsideText::isolated(name.wrapped(OutsideText::rowLimit, 1)));
    return names.join(u", "_s);
}

// Joins only the parts that are known: port 8100 and pid 42 without a model read ":8100 · pid 42".
QString OptikonPaneModel::servingText() const
{
    if (!running())
        return u"Nothing"_s;
    QStringList parts;
    if (m_serve.model)
        parts.append(OutsideText::isolated(m_serve.model->wrapped(OutsideText::rowLimit, 1)));
    if (m_serve.port)
        parts.append(u":"_s + QString::number(*m_serve.port));
    if (m_serve.pid)
        parts.append(u"pid "_s + QString::number(*m_serve.pid));
    return parts.join(u" \u00b7 "_s);
}

// Built anew for each use, so a request takes the endpoint and the credentials that hold at that
// moment.
RunnerClient OptikonPaneModel::client() const
{
    return m_app.auth().client(m_app.supervisor().endpoint());
}

// Takes its arguments by value because a coroutine may suspend, and references to the caller's
// temporaries would then dangle. It uses no member, so it needs no check that the model still
// exists.
QCoro::Task<PaneResult> OptikonPaneModel::call(
    RunnerClient client, CancellationToken cancel, QByteArray method, QString path, JSONValue body)
{
    auto sent = aiRunnerCall(std::move(client), std::move(cancel), std::move(method), path, std::move(body));
    co_return co_await std::move(sent);
}

QCoro::Task<> OptikonPaneModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        std::move(cancel));
}

// Only a failure of the settings fails the load as a whole; failures of the status and the models
// are collected in the result under their names.
QCoro::Task<PaneResult> OptikonPaneModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    auto sent = aiRunnerFetch<OptikonSettingsReply>(client, cancel, "GET", u"/optikon/config"_s);
    const AIRead<OptikonSettingsReply> settings = co_await std::move(sent);
    if (!settings)
        co_return std::unexpected(settings.error());
    if (!self)
        co_return PaneResult();
    // Settings that arrived are shown even if the load was cancelled meanwhile; only the remaining
    // requests are dropped.
    if (PaneResult applied = showSettings(*settings); !applied || cancel.isCancelled())
        co_return applied;
    // The status and the models are parts of the load: one that fails is named with Retry over
    // the settings, and what an earlier load read of it stays.
    PaneResult loaded;
    auto status = fetchStatus(client, cancel);
    if (const PaneResult read = co_await std::move(status); !read)
        loaded->failed(tr("Optikon status"), read.error());
    if (!self || cancel.isCancelled())
        co_return loaded;
    // false, because this failure travels in the load's result and is not to go through failed()
    // as well.
    auto models = readModels(false);
    if (const std::optional<PaneError> failure = co_await std::move(models))
        loaded->failed(tr("models"), *failure);
    co_return loaded;
}

// Replaces the stored status only after a successful reply; on failure the previous one stays and
// the error goes to the caller.
QCoro::Task<PaneResult> OptikonPaneModel::fetchStatus(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    auto sent = aiRunnerFetch<OptikonHealth>(
        std::move(client), cancel, "GET", u"/optikon/status"_s, std::nullopt, std::chrono::seconds(20));
    AIRead<OptikonHealth> health = co_await std::move(sent);
    // Two cases leave here: a failed read returns its error, and a good reply for a model that no
    // longer exists counts as success without touching a member.
    if (!self || !health)
        co_return health ? PaneResult() : std::unexpected(health.error());
    // Has to be copied out before the next line moves the whole reply away. A status without a
    // serve part clears what was known about the server.
    m_serve = health->serve.value_or(OptikonServe());
    m_health = std::move(*health);
    m_healthRead = true;
    Q_EMIT changed();
    co_return PaneResult();
}

QCoro::Task<> OptikonPaneModel::statusTask()
{
    auto ran = m_state->run(u"status"_s, std::nullopt, [this](RunnerClient client, CancellationToken cancel) {
        return fetchStatus(std::move(client), cancel);
    });
    co_await std::move(ran);
}

void OptikonPaneModel::refreshStatus()
{
    detach(statusTask());
}

// Runs one operation under the given busy id and, only if it succeeded, reads the status under its
// own id. The pane thereby shows what the runner reports afterwards, not what the request was
// expected to do.
QCoro::Task<> OptikonPaneModel::thenStatus(QString id, ShownText notice, PaneState::Operation operation)
{
    QPointer self(this);
    auto ran = m_state->run(std::move(id), std::move(notice), std::move(operation));
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return; // a failure keeps what the pane showed
    auto status = statusTask();
    co_await std::move(status);
}

void OptikonPaneModel::save()
{
    if (configProblem() || !m_state->canSave()) // never defaults over settings not read
        return;
    // Taken before the request starts and captured by value, so typing during the save does not
    // change what is sent.
    const JSONValue body = m_settingsRead.body(settingsBody());
    detach(thenStatus(u"save"_s, ShownText::ours(u"Optikon settings saved."_s),
        [body](RunnerClient client, CancellationToken cancel) {
            return call(std::move(client), cancel, "PUT", u"/optikon/config"_s, body);
        }));
}

QCoro::Task<PaneResult> OptikonPaneModel::postServe(
    RunnerClient client, CancellationToken cancel, QString name)
{
    QPointer self(this);
    // Loading a model can take minutes; the runner answers once it serves.
    auto sent = aiRunnerFetch<OptikonServe>(std::move(client), cancel, "POST", u"/optikon/serve"_s,
        JSONValue::object({ { u"model"_s, name } }), std::chrono::seconds(180));
    AIRead<OptikonServe> serve = co_await std::move(sent);
    if (!self || !serve)
        co_return serve ? PaneResult() : std::unexpected(serve.error());
    // Shown at once from the reply; the status read in thenStatus() then replaces it with the
    // runner's current view.
    m_serve = std::move(*serve);
    Q_EMIT changed();
    co_return PaneResult();
}

// Shares the id "serve" with stopServe(), so one busy flag covers both. The name is captured by
// value because the request outlives this call.
void OptikonPaneModel::startServe(const QString &name)
{
    detach(thenStatus(u"serve"_s, OutsideText::sentence(u"Serving %1."_s, name),
        [this, name](RunnerClient client, CancellationToken cancel) {
            return postServe(std::move(client), cancel, name);
        }));
}

void OptikonPaneModel::stopServe()
{
    detach(thenStatus(u"serve"_s, ShownText::ours(u"Stopped the model server."_s),
        [](RunnerClient client, CancellationToken cancel) {
            // The reply is not used to update m_serve; the status read that follows does that.
            return call(std::move(client), cancel, "POST", u"/optikon/serve/stop"_s, JSONValue::object({}));
        }));
}

std::optional<QString> OptikonPaneModel::emptyText() const
{
    // An error comes first: a list that could not be read must not be described as empty.
    if (m_modelsError || !m_models.isEmpty())
        return std::nullopt;
    return u"No models listed. Is the optikon CLI installed?"_s;
}

// With downloads a, b and c of which only b is listed, this gives a and c. Finished and failed
// downloads count too, as long as they have an entry.
QStringList OptikonPaneModel::otherPulls() const
{
    QStringList names;
    for (const auto &[name, pull] : m_pulls) { // std::map: ascending by name
        const bool listed = std::any_of(
            m_models.cbegin(), m_models.cend(), [&name](const AIOptikonModel &m) { return m.name == name; });
        if (!listed)
            names.append(name);
    }
    return names;
}

bool OptikonPaneModel::isDownloading() const
{
    return std::any_of(m_pulls.cbegin(), m_pulls.cend(),
        [](const auto &entry) { return entry.second.status == optikonDownloading; });
}

// The order of the tests sets the priority: a running download, then a failed one, then what is on
// disk. A model already downloaded whose new download failed therefore shows Retry, not Serve.
OptikonPaneModel::RowControl OptikonPaneModel::control(const QString &name, bool downloaded) const
{
    using Kind = RowControl::Kind;
    const auto found = m_pulls.find(name);
    const AIOptikonPull *pull = found == m_pulls.end() ? nullptr : &found->second;
    if (pull && pull->status == optikonDownloading) {
        // Computed from the clock at each call, so the pane only has to ask again on every tick to
        // move the time on.
        const double ms = double(pull->startedAt.msecsTo(m_app.clock().now()));
        return { Kind::Downloading, u"Downloading \u00b7 "_s + Fmt::duration(ms), std::nullopt };
    }
    if (pull && pull->status == u"error")
        return { Kind::Retry, QString(), pull->error };
    // A completed download counts before the model list has been read again and reports it as
    // downloaded.
    if (downloaded || (pull && pull->status == u"complete")) {
        if (running() && m_serve.model && m_serve.model->wire() == name)
            return { Kind::Serving, u"Serving"_s, std::nullopt };
        return { Kind::Serve, QString(), std::nullopt };
    }
    return { Kind::Download, QString(), std::nullopt };
}

void OptikonPaneModel::setPullName(const QString &text)
{
    if (std::exchange(m_pullName, text) != text)
        Q_EMIT changed();
}

bool OptikonPaneModel::canPullByName() const
{
    return AIOptikonModel::isModelName(trimmedHorizontally(m_pullName));
}

void OptikonPaneModel::pullByName()
{
    if (!canPullByName())
        return;
    pull(trimmedHorizontally(m_pullName));
    setPullName(QString());
}

// Passes on runner errors only; other kinds are left to the message the caller shows. Callers test
// their QPointer again afterwards before they touch members.
void OptikonPaneModel::failed(const PaneError &error)
{
    if (const RunnerError *runner = error.runnerError())
        handleRunnerFailure(m_app.auth(), *runner);
}

QCoro::Task<> OptikonPaneModel::loadModels()
{
    auto read = readModels(true);
    co_await std::move(read);
}

// No value means there is no failure to report, which includes an answer that was dropped. With
// report set, an error also goes through failed(), as no load result carries it.
QCoro::Task<std::optional<PaneError>> OptikonPaneModel::readModels(bool report)
{
    QPointer self(this);
    // Numbers the loads so that only the newest may write: if load 2 starts while load 1 waits,
    // load 1 finds 2 in the counter and drops its answer, whichever arrives first.
    const quint64 load = ++m_modelLoads;
    auto sent = aiRunnerFetch<OptikonModelList>(client(), m_lifetime.token(), "GET", u"/optikon/models"_s);
    const AIRead<OptikonModelList> list = co_await std::move(sent);
    if (!self || load != m_modelLoads || m_lifetime.isCancelled())
        co_return std::nullopt; // a newer load answers
    if (!list) {
        if (report)
            failed(list.error());
        if (!self)
            co_return std::nullopt;
        // m_models is left alone, so the rows of the last good list stay below the message.
        m_modelsError = PaneState::message(list.error());
        Q_EMIT changed();
        co_return list.error();
    }
    m_models = AIOptikonModel::clean(list->items);
    m_modelsError.reset();
    Q_EMIT changed();
    co_return std::nullopt;
}

void OptikonPaneModel::pull(const QString &name)
{
    if (!AIOptikonModel::isModelName(name))
        return;
    // Entered before the request is sent, so the row shows the download at once and an earlier
    // error gives way to it.
    m_pulls[name] = { Outside(optikonDownloading), m_app.clock().now(), std::nullopt };
    followDownloads();
    Q_EMIT changed();
    detach(pullTask(name));
}

QCoro::Task<> OptikonPaneModel::pullTask(QString name)
{
    QPointer self(this);
    auto sent = aiRunnerFetch<OptikonPullReply>(client(), m_lifetime.token(), "POST",
        u"/optikon/models/pull"_s, JSONValue::object({ { u"model"_s, name } }));
    const AIRead<OptikonPullReply> reply = co_await std::move(sent);
    if (!self || m_lifetime.isCancelled())
        co_return;
    if (reply) {
        apply(name, *reply);
        co_return;
    }
    const PaneError unread = reply.error();
    failed(unread);
    if (!self)
        co_return;
    // The failed request becomes an entry of its own, which turns the row into Retry with this
    // message as tooltip.
    m_pulls[name] = { Outside(u"error"_s), m_app.clock().now(), Outside(PaneState::message(unread)) };
    followDownloads();
    Q_EMIT changed();
}

// Takes the replies to the first request and to the polls alike. "idle" removes the entry, and the
// row falls back to what the model list says.
void OptikonPaneModel::apply(const QString &name, const OptikonPullReply &reply)
{
    const Outside &status = reply.status;
    const auto found = m_pulls.find(name);
    // Keeps the first start time across polls: a download begun at 10:00 and confirmed at 10:05
    // still counts from 10:00.
    const QDateTime startedAt = found == m_pulls.end() ? m_app.clock().now() : found->second.startedAt;
    if (status == u"idle") {
        m_pulls.erase(name);
    } else {
        m_pulls[name] = { status, startedAt, reply.error };
        if (status == u"complete")
            m_state->flash(OutsideText::sentence(u"Downloaded %1."_s, name));
    }
    followDownloads();
    Q_EMIT changed();
}

// Has to be called after each change to m_pulls. It keeps at most one ticker and one poll, however
// many downloads run, and drops the ticker when the last one settles.
void OptikonPaneModel::followDownloads()
{
    if (!isDownloading()) {
        m_ticker.reset(); // the poll ends by itself at its next look
        return;
    }
    if (!m_ticker)
        m_ticker = std::make_unique<ClockTicker>(m_app.clock(), tickInterval, [this] { Q_EMIT ticked(); });
    // A running poll needs no restart for a new download, because it collects the active names
    // afresh in each pass.
    if (!m_poll.isRunning())
        m_poll.start([this](CancellationToken cancel) { return pollPulls(cancel); });
}

// Waits first, then asks about the active downloads one after another, and ends once none is left.
QCoro::Task<> OptikonPaneModel::pollPulls(CancellationToken cancel)
{
    QPointer self(this);
    while (isDownloading()) {
        auto sleep = m_app.clock().sleep(pollInterval, cancel);
        const bool elapsed = co_await std::move(sleep);
        if (!self || !elapsed)
            co_return; // the pane is gone: no pass after a cancelled sleep
        // Names are copied because m_pulls can change during each co_await below; an iterator into
        // the map could be left pointing at an erased entry.
        QStringList active;
        for (const auto &[name, pull] : m_pulls) {
            if (pull.status == optikonDownloading)
                active.append(name);
        }
        for (const QString &name : active) {
            const auto still = m_pulls.find(name);
            if (still == m_pulls.end() || still->second.status != optikonDownloading)
                continue; // settled while an earlier one was asked
            auto sent = aiRunnerFetch<OptikonPullReply>(
                client(), cancel, "GET", UrlPath::segments({ u"optikon"_s, u"models"_s, u"pull"_s, name }));
            const AIRead<OptikonPullReply> reply = co_await std::move(sent);
            if (!self || cancel.isCancelled())
                co_return;
            if (!reply) {
                failed(reply.error()); // asked again in the next pass
                if (!self)
                    co_return;
                continue;
            }
            apply(name, *reply);
            const auto now = m_pulls.find(name);
            // The download has just settled, so the list is read again to get its new downloaded
            // state; the other active downloads are asked after that.
            if (now == m_pulls.end() || now->second.status != optikonDownloading) {
                auto models = loadModels();
                co_await std::move(models);
                if (!self || cancel.isCancelled())
                    co_return;
            }
        }
    }
}

} // namespace Pelorin

#include "moc_OptikonPaneModel.cpp"
