/*
 * Keeps one Auto Testing session's record and turns it into the texts, tiles and phase rows of its
 * page. A full load replaces the record, while progress events update a copy of it in between;
 * both go through the same setter, which signals only real changes. Progress is ignored until a
 * first load has succeeded, and an event that leaves the session finished triggers another load.
 * The derived values are computed afresh on each call, with the current time passed in where a
 * duration may still be growing.
 */
#include "AutoTesting/AutoTestSessionModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "AutoTesting/AutoTestLogStore.h"
#include "AutoTesting/AutoTestingRequests.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Shared/TitleCase.h"

#include <QLocale>
#include <QPointer>
#include <QUrl>

namespace Pelorin {

namespace {

// Without an end the span runs to `now`, so a phase started 90 seconds ago gives 90,000 ms and
// grows with each later call. Without a start there is no span.
std::optional<QString> sessionSpan(
    const std::optional<QDateTime> &from, const std::optional<QDateTime> &to, const QDateTime &now)
{
    if (!from)
        return std::nullopt;
    return Fmt::duration(double(from->msecsTo(to.value_or(now))));
}

} // namespace

AutoTestSessionModel::AutoTestSessionModel(AppModel &app, QString sessionId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_sessionId(std::move(sessionId))
    , m_logs(AutoTestLogStore::of(app))
{ }

AutoTestSessionModel::~AutoTestSessionModel() = default;

void AutoTestSessionModel::start()
{
    // When this start reports false, the log store is not started from here either.
    if (!m_events.start(
            this, m_app.events(), [this] { return reload(); },
            [this](RunnerEvent event) { return handle(std::move(event)); }))
        return;
    m_logs.start();
}

void AutoTestSessionModel::setSession(std::optional<AutoTestSession> session)
{
    // Progress that changes nothing compares equal and ends here, so views aren't told to redraw.
    if (m_session == session)
        return;
    m_session = std::move(session);
    Q_EMIT sessionChanged();
}

void AutoTestSessionModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- derived ----

ShownText AutoTestSessionModel::title() const
{
    if (!m_session)
        return ShownText::ours(tr("Session"));
    // The repository names the session when there is one; otherwise the address or text it was
    // started with does.
    return m_session->githubRepo.value_or(m_session->inputUrl).shown();
}

ShownText AutoTestSessionModel::subtitle() const
{
    if (!m_session)
        return {};
    return ShownText::ours(m_session->createdAt
            ? QLocale().toString(m_session->createdAt->toLocalTime(), QLocale::ShortFormat)
            : QStringLiteral("—"));
}

QList<AutoTestSessionModel::Tile> AutoTestSessionModel::tiles(const QDateTime &now) const
{
    if (!m_session)
        return {};
    const AutoTestSession &s = *m_session;
    Tile status { ShownText::ours(tr("Status")), {}, {} };
    // The status is the runner's word (a title of it when it is one of its vocabulary), or the
    // label our table has for it.
    if (s.isFinished()) {
        status.value = Outside(titleCased(s.status, u'_')).shown();
        status.detail
            = ShownText::ours(sessionSpan(s.createdAt, s.completedAt, now).value_or(QStringLiteral("—")));
    } else {
        status.value = Outside(AutoTestSession::phaseLabel(s.status)).shown();
        status.detail = ShownText::ours(tr("In progress"));
    }
    Tile findings { ShownText::ours(tr("Findings")), ShownText::ours(QString::number(s.totalFindings)), {} };
    // With no critical findings the detail stays empty instead of reading "0 critical".
    if (s.criticalFindings >= 1)
        findings.detail = ShownText::ours(tr("%1 critical").arg(s.criticalFindings));
    Tile deployment { ShownText::ours(tr("Deployment")), ShownText::ours(QStringLiteral("—")), {} };
    if (s.detectedUrl) {
        // The address wraps in the tile's narrow detail line; its host, bounded, is the value.
        deployment.detail = s.detectedUrl->wrapped();
        const QUrl url(s.detectedUrl->wire());
        // An address that doesn't parse or has no host leaves the dash as the value, while the
        // detail line still shows the address in full.
        if (url.isValid() && !url.host().isEmpty())
            deployment.value = Outside(url.host()).shown();
    }
    const Tile projects { ShownText::ours(tr("Projects created")),
        ShownText::ours(QString::number(s.createdProjects.size())), {} };
    // This is the order of the tiles, which differs from the order they are built in above.
    return { status, projects, findings, deployment };
}

QList<AutoTestSessionModel::PhaseRow> AutoTestSessionModel::phaseRows(const QDateTime &now) const
{
    QList<PhaseRow> rows;
    if (!m_session)
        return rows;
    // The rows follow our own phase list, not the runner's entries: the order stays fixed, a phase
    // not yet reported still gets a row, and a reported phase missing from our list gets none.
    for (const QString &key : AutoTestSession::allPhases()) {
        if (key == u"completed")
            continue;
        PhaseRow row { key, ShownText::ours(AutoTestSession::phaseLabel(key)), {}, {}, {} };
        const AutoTestPhaseDetail *entry = nullptr;
        for (const AutoTestPhaseDetail &phase : m_session->phases)
            if (phase.phase == key) {
                entry = &phase;
                // The first entry for a phase wins if the runner reports it twice.
                break;
            }
        if (entry) {
            row.status = entry->status;
            if (entry->message && !entry->message->isEmpty())
                row.message = entry->message;
            // A phase still under way has no completion time, so its duration counts up to `now`;
            // one without a start time shows no duration.
            if (const std::optional<QString> span = sessionSpan(entry->startedAt, entry->completedAt, now))
                row.duration = ShownText::ours(*span);
        } else {
            // Without an entry, the session's own status decides: the phase whose key equals it
            // reads "running", and the others read "pending", even those earlier in the list.
            row.status
                = Outside(m_session->status == key ? QStringLiteral("running") : QStringLiteral("pending"));
        }
        rows.append(row);
    }
    return rows;
}

ShownText AutoTestSessionModel::noProjectsText() const
{
    return ShownText::ours(
        isRunning() ? tr("Projects appear here once they're set up.") : tr("No projects were created."));
}

ShownText AutoTestSessionModel::noActivityText() const
{
    return ShownText::ours(isRunning()
            ? tr("Live activity appears here.")
            : tr("Activity is shown live while a session runs and isn't stored by the runner."));
}

// Browser testing is also the fallback, so a project with an unknown system still opens a page.
SidebarItem AutoTestSessionModel::pageOf(const AutoTestCreatedProject &project)
{
    if (project.system == u"app-testing")
        return SidebarItem::AppTesting;
    if (project.system == u"beta-testing")
        return SidebarItem::BetaTesting;
    return SidebarItem::BrowserTesting;
}

void AutoTestSessionModel::open(const AutoTestCreatedProject &project)
{
    m_app.setSelection(pageOf(project));
}

// ---- loading ----

QCoro::Task<> AutoTestSessionModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<> AutoTestSessionModel::load(CancellationToken cancel)
{
    // The model can be destroyed during the request, so it is checked first afterwards, before any
    // member is used.
    QPointer self(this);
    // Only the state changes here; a session loaded earlier stays in place during the request, and
    // also when it fails.
    setLoadState(LoadState::loading());
    // Only the session asked for, with its status: another's would show as this one.
    auto record = co_await AutoTestingRequests::get<AutoTestSessionReply>(
        m_app, AutoTestingRequests::sessionGet(m_sessionId, cancel), m_sessionId);
    // A cancelled load applies neither its record nor its error, so a late reply can't overwrite
    // newer data.
    if (!self || cancel.isCancelled())
        co_return;
    if (record) {
        // Set before the state, so whoever reacts to "loaded" already finds the new session.
        setSession(std::move(record->record));
        setLoadState(LoadState::loaded());
    } else {
        setLoadState(LoadState::failed(record.error().errorDescription()));
    }
}

QCoro::Task<> AutoTestSessionModel::handle(RunnerEvent event)
{
    if (event.type() != u"auto_test_progress" || event.payload()["sessionId"].string() != m_sessionId
        || !m_session)
        co_return;
    // Changed as a copy, because the setter compares with the stored session: edited in place, the
    // two would be equal and no signal would go out.
    AutoTestSession session = *m_session;
    session.apply(event.payload(), m_app.clock().now());
    // Read before the session is moved away on the next line.
    const bool finished = session.isFinished();
    setSession(std::move(session));
    // Progress events patch only what they carry, so the end of a session fetches the whole record
    // again.
    if (finished)
        co_await reload();
}

QCoro::Task<> AutoTestSessionModel::stop()
{
    QPointer self(this);
    const auto reply
        = co_await AutoTestingRequests::act(m_app, AutoTestingRequests::sessionStop(m_sessionId));
    // Success changes nothing here: the session's new status arrives through a progress event or a
    // reload. Only a failure is shown, and only while the model still exists, since the error
    // display is its member.
    if (self && !reply)
        m_actionError.show(
            ShownText::ours(tr("Couldn't stop the session")), reply.error().errorDescription());
}

} // namespace Pelorin
