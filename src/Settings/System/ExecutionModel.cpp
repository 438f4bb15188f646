#include "Settings/System/ExecutionModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Settings/System/SysRunner.h"

#include <QPointer>

namespace Pelorin {

ExecutionModel::ExecutionModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_runsRead({ QStringLiteral("maxConcurrentRuns") })
    , m_safetyRead({ QStringLiteral("confirmationTimeoutMs"), QStringLiteral("maxActionsPerMinute"),
                       QStringLiteral("blockedDomains"), QStringLiteral("requireConfirmationFor") },
          PaneSettings::Body::Whole, true)
    , m_state(new PaneState(app, this))
{
    m_state->track([this] { return runsBody(m_values); }, &m_runsRead);
    m_state->track([this] { return safetyBody(m_values); }, &m_safetyRead);
}

JSONValue ExecutionModel::runsBody(const Snapshot &snapshot)
{
    return JSONValue::object({ { QStringLiteral("maxConcurrentRuns"), JSONValue(snapshot.runs) } });
}

void ExecutionModel::setValues(const Snapshot &values)
{
    if (values == m_values)
        return;
    m_values = values;
    Q_EMIT changed();
}

qint64 ExecutionModel::timeoutSeconds(qint64 milliseconds)
{
    return milliseconds < 5000 ? 5 : milliseconds / 1000;
}

JSONValue ExecutionModel::safetyBody(const Snapshot &snapshot)
{
    const auto nonEmpty = [](const QList<Outside> &list) {
        QStringList sent;
        for (const Outside &entry : list) {
            if (!entry.isEmpty())
                sent.append(entry.wire());
        }
        return JSONValue::strings(sent);
    };
    return JSONValue::object({
        { QStringLiteral("confirmationTimeoutMs"), JSONValue::number(double(snapshot.timeout) * 1000) },
        { QStringLiteral("maxActionsPerMinute"), JSONValue(snapshot.rate) },
        { QStringLiteral("blockedDomains"), nonEmpty(snapshot.blocked) },
        { QStringLiteral("requireConfirmationFor"), nonEmpty(snapshot.confirm) },
    });
}

QCoro::Task<> ExecutionModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> ExecutionModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    const KeptFor owner = m_app.auth().keptFor();
    auto settingsRequest = sysRequest("GET", UrlPath("/settings"), std::nullopt, cancel);
    auto settingsCall = client.get<RecordAndWhole<ExecRuns>>(std::move(settingsRequest));
    const auto settingsFetched = co_await std::move(settingsCall);
    if (!self)
        co_return PaneResult();
    const auto settings = sysReadSettings<ExecRuns>(m_runsRead, settingsFetched);
    if (!settings)
        co_return std::unexpected(PaneError(settings.error()));
    m_values.runs = settings->maxConcurrentRuns.value_or(3);
    Q_EMIT changed();
    auto safetyRequest = sysRequest("GET", UrlPath("/config/safety"), std::nullopt, cancel);
    auto safetyCall = sysGetOptional<RecordAndWhole<ExecSafety>>(client, std::move(safetyRequest), 404);
    const auto safety = co_await std::move(safetyCall);
    if (!self)
        co_return PaneResult();
    // No configuration file yet (404) hides the safety keys. Keys that fail or don't read are
    // named; the last ones read for this account stay, and none are saved over meanwhile.
    PaneResult loaded;
    std::optional<RunnerError> unread;
    std::optional<ExecSafety> config;
    if (!safety)
        unread = safety.error();
    else if (*safety) {
        PaneSettings read = m_safetyRead;
        using Read = std::expected<RecordAndWhole<ExecSafety>, RunnerError>;
        if (auto decoded = sysReadSettings<ExecSafety>(read, Read(**safety)); !decoded)
            unread = decoded.error();
        else {
            m_safetyRead = read;
            config = std::move(*decoded);
        }
    }
    if (unread) {
        loaded->failed(tr("safety settings"), PaneError(*unread));
        if (m_saved && m_safetyFor == owner) {
            m_values.timeout = m_saved->timeout;
            m_values.rate = m_saved->rate;
            m_values.blocked = m_saved->blocked;
            m_values.confirm = m_saved->confirm;
        } else {
            m_safetyKnown = false;
            m_safetyRead.forget();
        }
        m_saved = m_values;
        Q_EMIT changed();
        co_return loaded;
    }
    m_safetyKnown = true;
    m_safetyFor = owner;
    m_safetyAvailable = safety->has_value();
    if (!m_safetyAvailable)
        m_safetyRead.setAbsent();
    if (config) {
        m_values.timeout
            = config->confirmationTimeoutMs ? timeoutSeconds(*config->confirmationTimeoutMs) : 60;
        m_values.rate = config->maxActionsPerMinute.value_or(10);
        m_values.blocked = config->blockedDomains.value_or(QList<Outside>());
        m_values.confirm = config->requireConfirmationFor.value_or(QList<Outside>());
    }
    m_saved = m_values;
    Q_EMIT changed();
    co_return PaneResult();
}

void ExecutionModel::save()
{
    // Both requests carry the values of the press; later edits stay unsaved.
    const Snapshot snapshot = m_values;
    m_state->start(QStringLiteral("save"), ShownText::ours(tr("Execution settings saved.")),
        [this, snapshot](RunnerClient client, CancellationToken cancel) {
            return saveOperation(std::move(client), cancel, snapshot);
        });
}

QCoro::Task<PaneResult> ExecutionModel::saveOperation(
    RunnerClient client, CancellationToken cancel, Snapshot snapshot)
{
    QPointer self(this);
    auto runsRequest = sysRequest("POST", UrlPath("/settings"), m_runsRead.body(runsBody(snapshot)), cancel);
    auto runsCall = client.act(std::move(runsRequest));
    const auto runs = co_await std::move(runsCall);
    if (!self)
        co_return PaneResult();
    if (!runs)
        co_return std::unexpected(PaneError(runs.error()));
    if (m_safetyAvailable && m_safetyKnown && m_safetyRead.isRead()) {
        auto safetyRequest
            = sysRequest("PUT", UrlPath("/config/safety"), m_safetyRead.body(safetyBody(snapshot)), cancel);
        auto safetyCall = client.act(std::move(safetyRequest));
        const auto safety = co_await std::move(safetyCall);
        if (!self)
            co_return PaneResult();
        if (!safety)
            co_return std::unexpected(PaneError(safety.error()));
    }
    m_saved = snapshot;
    Q_EMIT changed();
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_ExecutionModel.cpp"
