/*
 * Keeps the About pane's state and announces changes through changed(). Readiness signals and
 * visibility lead to reloadVersion(), while the release check runs on a TaskRunner of its own, so
 * neither request cancels the other. After each co_await the coroutines test a QPointer to the
 * model before touching a member, because the model may have been destroyed meanwhile.
 */
#include "Settings/General/AboutModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/ErrorReportingInstall.h"
#include "Runner/RunnerAuth.h"
#include "Shared/ClientErrorReport.h"
#include "Shared/Gcc12Coroutines.h"
#include "Update/AppUpdater.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

AboutVersion AboutVersion::decode(JSONDecoder &d)
{
    return { d.optional<Outside>("version") };
}

AboutModel::AboutModel(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model.supervisor(), &RunnerSupervisor::phaseChanged, this, &AboutModel::readinessMayHaveChanged);
    connect(&model.auth(), &RunnerAuth::stateChanged, this, &AboutModel::readinessMayHaveChanged);
    m_ready = model.isRunnerReady();
}

void AboutModel::readinessMayHaveChanged()
{
    // Two signals feed this slot, and many of their changes leave readiness as it was, so only a
    // real flip goes on. A flip to "not ready" also reloads: loadVersion() then clears the old
    // version without a request.
    if (m_model.isRunnerReady() == m_ready)
        return;
    m_ready = !m_ready;
    Q_EMIT changed();
    if (m_onScreen)
        reloadVersion();
}

void AboutModel::setOnScreen(bool onScreen)
{
    // Repeating the current state does nothing, so a second "on screen" does not restart a running
    // fetch.
    if (std::exchange(m_onScreen, onScreen) == onScreen)
        return;
    if (onScreen)
        reloadVersion();
    else
        m_version.cancel();
}

void AboutModel::reloadVersion()
{
    m_version.start([this](CancellationToken cancel) { return loadVersion(cancel); });
}

QCoro::Task<> AboutModel::loadVersion(CancellationToken cancel)
{
    QPointer self(this);
    if (!m_ready) {
        // An ordinary error goes when the runner stops being ready. After an unauthorized reply
        // the flag is set, so errorGoes is false and the message survives the readiness change
        // that follows.
        const bool errorGoes = m_versionError && !m_versionErrorEndedSession;
        if (m_runnerVersion || errorGoes) {
            m_runnerVersion.reset();
            if (errorGoes)
                m_versionError.reset();
            Q_EMIT changed();
        }
        co_return;
    }
    const RunnerClient client = m_model.auth().client(m_model.supervisor().endpoint());
    HttpRequest request { "GET", UrlPath("/version") };
    request.timeout = requestTimeout;
    request.cancel = cancel;
    auto sent = client.get<AboutVersion>(std::move(request));
    // An answer of the wrong shape is unreadable: said like a failure, never "—".
    const auto reply = co_await std::move(sent);
    // A cancelled fetch publishes nothing, not even its failure, so it cannot overwrite what a
    // newer fetch found.
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply && !isCancellation(reply.error())) {
        // Said before the runner is told: an ended session comes back at once as a readiness
        // change, after which this error stays.
        m_runnerVersion.reset();
        m_versionError = reply.error().errorDescription();
        m_versionErrorEndedSession = reply.error().isUnauthorized();
        Q_EMIT changed();
        handleRunnerFailure(m_model.auth(), reply.error());
        co_return;
    }
    std::optional<Outside> version;
    if (reply)
        version = reply->version;
    // Silent when nothing visible changes: the same version again with no earlier error emits no
    // signal, whereas the same version after an error does, to take the error away.
    if (version != m_runnerVersion || m_versionError) {
        m_runnerVersion = version;
        m_versionError.reset();
        m_versionErrorEndedSession = false;
        Q_EMIT changed();
    }
}

bool AboutModel::reportErrors() const
{
    return m_model.defaults().get(errorReportsEnabled);
}

void AboutModel::setReportErrors(bool on)
{
    m_model.defaults().set(errorReportsEnabled, on);
    ErrorReporting::install(m_model.cloud(), std::chrono::milliseconds(0), m_model.clock());
    Q_EMIT changed();
}

PaneValue<bool> AboutModel::reportErrorsValue()
{
    return PaneValue<bool>::member(
        this, &AboutModel::reportErrors, &AboutModel::setReportErrors, &AboutModel::changed);
}

PaneValue<bool> AboutModel::automaticChecks() const
{
    // Bound straight to the updater, so changes are reported by its settingsChanged and not by
    // this model's changed().
    return PaneValue<bool>::member(&m_model.updater(), &AppUpdater::automaticallyChecks,
        &AppUpdater::setAutomaticallyChecks, &AppUpdater::settingsChanged);
}

PaneValue<bool> AboutModel::automaticDownloads() const
{
    return PaneValue<bool>::member(&m_model.updater(), &AppUpdater::automaticallyDownloads,
        &AppUpdater::setAutomaticallyDownloads, &AppUpdater::settingsChanged);
}

QCoro::Task<> AboutModel::checkRelease()
{
    return m_check.start([this](CancellationToken cancel) { return check(cancel); });
}

QCoro::Task<> AboutModel::check(CancellationToken cancel)
{
    QPointer self(this);
    m_checkingRelease = true;
    Q_EMIT changed();
    const RunnerClient client = m_model.auth().client(m_model.supervisor().endpoint());
    HttpRequest request { "POST", UrlPath("/version/check") };
    request.body = JSONValue::object({});
    request.timeout = requestTimeout;
    request.cancel = cancel;
    const auto reply = co_await client.get<ReleaseCheck>(std::move(request));
    // Leaves m_checkingRelease as it is: when a newer check has cancelled this one, the flag
    // belongs to that check.
    if (!self || cancel.isCancelled())
        co_return;
    if (reply) {
        m_release = *reply;
    } else {
        handleRunnerFailure(m_model.auth(), reply.error());
        // Handling the failure can change the session and run other code, so the model is tested
        // again. `reply` lives in the coroutine's frame and stays readable.
        if (!self)
            co_return;
        // A runner without the route answers with its routing text, which tells the user nothing.
        const bool unsupported = reply.error().isServer() && reply.error().status() == 404;
        m_release = ReleaseCheck::failed(unsupported ? unsupportedCheck() : reply.error().errorDescription());
    }
    m_checkingRelease = false;
    Q_EMIT changed();
}

QCoro::Task<> AboutModel::exportDiagnostics(std::function<QCoro::Task<>()> work)
{
    // The second test matters because calling an empty std::function throws.
    if (m_exporting || !work)
        co_return;
    QPointer self(this);
    m_exporting = true;
    Q_EMIT changed();
    // `work` is a by-value parameter, so the callable and its captures stay in this coroutine's
    // frame until the export has ended.
    co_await work();
    if (!self)
        co_return;
    m_exporting = false;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_AboutModel.cpp"
