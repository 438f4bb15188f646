#include "RunDetail/RunDetailModel.h"

#include "Approvals/WorkflowConfirmationCenter.h"
#include "Charts/StaleFigures.h"
#include "RunDetail/RunDetailReplies.h"
#include "RunDetail/RunDetailRequests.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/Both.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/ReleaseInSlices.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowEvents.h"

#include <QCoroFuture>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QtConcurrentRun>
#include <algorithm>

namespace Pelorin {

namespace {

// At most this many steps beyond the loaded ones are made room for ahead of time.
constexpr qint64 maxStepRoom = 20'000;

constexpr auto detailStepsByIndex
    = [](const RunStepItem &a, const RunStepItem &b) { return a.stepIndex < b.stepIndex; };

bool detailCancelled(const RunnerError &error, const CancellationToken &cancel)
{
    return cancel.isCancelled() || WFRunner::isCancellation(error);
}

using DetailTimelineReply = ListUnder<"timeline", RunStepItem>;
using DetailEventsReply = ListUnder<"events", WorkflowEventRow>;

// The step event types as texts that live as long as the program: thousands of rows share one of
// them instead of each keeping the text its event was read with.
const QString &detailStepType(const QString &type)
{
    static const QString started = QString::fromLatin1(WorkflowEvents::StepStarted);
    static const QString completed = QString::fromLatin1(WorkflowEvents::StepCompleted);
    static const QString failed = QString::fromLatin1(WorkflowEvents::StepFailed);
    for (const QString *known : { &started, &completed, &failed })
        if (type == *known)
            return *known;
    return type;
}

using RawReply = std::expected<QByteArray, RunnerError>;

// A part of a load whose failure ends no other part: its reply, or its failure, as a success.
QCoro::Task<std::expected<RawReply, RunnerError>> detailPart(QCoro::Task<RawReply> call)
{
    RawReply reply = co_await std::move(call);
    co_return std::expected<RawReply, RunnerError>(std::in_place, std::move(reply));
}

} // namespace

// What one load read, decoded on a pool thread.
struct RunDetailModel::Snapshot
{
    WorkflowRun run;
    QList<Outside> artifacts;
    QList<RunStepItem> steps;
    QList<WorkflowEventRow> events;
    QHash<QString, int> identities; // how many of the events have each identity

    // The timeline or the events that couldn't be read: the run still shows, without them.
    std::optional<RunnerError> timelineError;
    std::optional<RunnerError> eventsError;

    // Fails when the run's reply isn't JSON or isn't a run: read as defaults, the page would show a
    // pending run with a Stop button. A timeline or events reply that fails, isn't JSON or holds no
    // list is kept as that part's failure: read as nothing, the page would show a run without steps.
    static std::expected<Snapshot, RunnerError> decode(const QString &runId, const QByteArray &runBytes,
        const RawReply &timelineBytes, const RawReply &eventsBytes)
    {
        auto run = RunnerClient::decodeBody<DetailRunReply>(runBytes, runId);
        if (!run)
            return std::unexpected(run.error());
        const auto read = [](const RawReply &bytes) -> ParsedAnswer {
            if (!bytes)
                return bytes.error();
            return RunnerClient::parse(*bytes);
        };
        auto timeline = RunnerClient::decode<DetailTimelineReply>(read(timelineBytes));
        auto events = RunnerClient::decode<DetailEventsReply>(read(eventsBytes));
        Snapshot out;
        out.run = std::move(run->run);
        for (const Outside &name : std::as_const(run->artifacts))
            out.artifacts.append(Outside(u"runs/" + runId + u'/' + name.wire()));
        if (timeline)
            out.steps = std::move(timeline->items);
        else
            out.timelineError = timeline.error();
        if (events) {
            out.events = std::move(events->items);
            // Rows that say the same are told apart by their turn, so each row of the answer has its own.
            for (WorkflowEventRow &row : out.events) {
                if (const int earlier = out.identities[row.id.wire()]++)
                    row.id = Outside(row.id.wire() + u'#' + QString::number(earlier + 1));
            }
        } else
            out.eventsError = events.error();
        return out;
    }
};

namespace RunDetailTabs {

const QList<RunDetailTab> &all()
{
    static const QList<RunDetailTab> tabs { RunDetailTab::Timeline, RunDetailTab::Events,
        RunDetailTab::Artifacts, RunDetailTab::Variables, RunDetailTab::Network, RunDetailTab::AI,
        RunDetailTab::Collaborate };
    return tabs;
}

QString rawValue(RunDetailTab tab)
{
    switch (tab) {
    case RunDetailTab::Timeline:
        return QStringLiteral("Timeline");
    case RunDetailTab::Events:
        return QStringLiteral("Events");
    case RunDetailTab::Artifacts:
        return QStringLiteral("Artifacts");
    case RunDetailTab::Variables:
        return QStringLiteral("Variables");
    case RunDetailTab::Network:
        return QStringLiteral("Network");
    case RunDetailTab::AI:
        return QStringLiteral("AI");
    case RunDetailTab::Collaborate:
        return QStringLiteral("Collaborate");
    }
    return {};
}

std::optional<RunDetailTab> fromRawValue(QStringView raw)
{
    for (RunDetailTab tab : all())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

} // namespace RunDetailTabs

RunDetailModel::RunDetailModel(
    RunDetailDependencies dependencies, QString runId, bool embedded, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_runId(std::move(runId))
    , m_embedded(embedded)
{
    if (m_deps.confirmations) {
        connect(m_deps.confirmations, &WorkflowConfirmationCenter::pendingChanged, this,
            &RunDetailModel::syncApproval);
        syncApproval();
    }
}

RunDetailModel::~RunDetailModel()
{
    m_actions.cancel();
    // Tens of thousands of live rows go over a few turns, not in the step that closes the page.
    releaseInSlices(std::move(m_events));
    releaseInSlices(std::move(m_steps));
}

void RunDetailModel::start()
{
    startReload();
    if (!m_listen.isRunning())
        m_listen.start([this](CancellationToken cancel) { return listen(cancel); });
    connect(&m_deps.events, &EventStream::resumed, this, &RunDetailModel::startReload, Qt::UniqueConnection);
}

// --- state ---------------------------------------------------------------------------------------

void RunDetailModel::setTab(RunDetailTab tab)
{
    if (assignIfChanged(m_tab, tab))
        Q_EMIT tabChanged();
}

void RunDetailModel::setMessage(std::optional<RunDetailMessage> message)
{
    if (assignIfChanged(m_message, std::move(message)))
        Q_EMIT messageChanged();
}

void RunDetailModel::clearNewRunId()
{
    if (assignIfChanged(m_newRunId, std::nullopt))
        Q_EMIT newRunIdChanged();
}

void RunDetailModel::setState(LoadState state)
{
    if (assignIfChanged(m_state, std::move(state)))
        Q_EMIT stateChanged();
}

void RunDetailModel::setBusy(bool busy)
{
    if (assignIfChanged(m_busy, busy))
        Q_EMIT busyChanged();
}

void RunDetailModel::setRun(std::optional<WorkflowRun> run)
{
    if (assignIfChanged(m_run, std::move(run)))
        Q_EMIT runChanged();
}

void RunDetailModel::setCurrentStep(qint64 index)
{
    // In place: a step event moves only this of the run, thousands of times in a burst.
    if (m_run && assignIfChanged(m_run->currentStepIndex, std::optional<qint64>(index)))
        Q_EMIT runChanged();
}

void RunDetailModel::setCheckpoint(std::optional<RunCheckpoint> checkpoint)
{
    if (assignIfChanged(m_checkpoint, std::move(checkpoint)))
        Q_EMIT checkpointChanged();
}

// --- header --------------------------------------------------------------------------------------

QString RunDetailModel::tabLabel(RunDetailTab tab) const
{
    switch (tab) {
    case RunDetailTab::Events:
        return u"Events (" + QString::number(m_events.size()) + u')';
    case RunDetailTab::Artifacts:
        return u"Artifacts (" + QString::number(m_artifacts.size()) + u')';
    default:
        return RunDetailTabs::rawValue(tab);
    }
}

std::optional<ShownText> RunDetailModel::failedStepLabel() const
{
    const QList<RunStepItem> &all = steps();
    const auto failed = std::find_if(
        all.cbegin(), all.cend(), [](const RunStepItem &step) { return step.status == u"failed"; });
    if (failed != all.cend()) {
        const QString text = QStringLiteral("Failed at %1 · %2");
        if (const WFStepKind *kind = WFStepCatalog::kind(failed->stepType.wire()))
            return OutsideText::sentence(text, failed->stepIndex + 1, OutsideText::Ours { kind->label });
        return OutsideText::sentence(text, failed->stepIndex + 1, failed->stepType);
    }
    if (m_run && m_run->resumedFromCheckpoint)
        return ShownText::ours(QStringLiteral("Resumed from step %1").arg(*m_run->resumedFromCheckpoint + 1));
    return std::nullopt;
}

bool RunDetailModel::awaitingApproval() const
{
    return m_awaitingApproval;
}

void RunDetailModel::reviewApproval()
{
    if (m_deps.confirmations)
        m_deps.confirmations->focus(m_runId);
}

void RunDetailModel::syncApproval()
{
    const QList<WFPendingConfirmation> &pending = m_deps.confirmations->pending();
    const bool waiting = std::any_of(pending.cbegin(), pending.cend(),
        [this](const WFPendingConfirmation &item) { return item.runId == m_runId; });
    if (assignIfChanged(m_awaitingApproval, waiting))
        Q_EMIT confirmationsChanged();
}

QString RunDetailModel::eventsCutText() const
{
    if (m_loadedEvents < eventsLimit)
        return {};
    return u"Older events are left out: the page loads the newest " + QLocale().toString(eventsLimit)
        + u" stored events.";
}

// --- loading -------------------------------------------------------------------------------------

QCoro::Task<> RunDetailModel::reload()
{
    return m_load.start([this](CancellationToken cancel) { return load(cancel); });
}

void RunDetailModel::startReload()
{
    detach(reload());
}

QCoro::Task<> RunDetailModel::load(CancellationToken cancel)
{
    QPointer self(this);
    Q_EMIT loadStarted();
    // What arrives live from here on may be newer than the answer: apply() keeps it.
    const quint64 generation = ++m_loadGeneration;
    m_sinceLoad = SinceLoad { true };
    const auto ended = qScopeGuard([this, self, generation] {
        if (self && generation == m_loadGeneration)
            m_sinceLoad = {};
    });
    if (!m_run)
        setState(LoadState::loading());
    const WFRunnerLink runner = m_deps.runner;
    const QString runId = m_runId;
    const auto get = [runner, runId](QStringList tail, QList<HttpQueryItem> query) {
        return [runner, path = UrlPath::segments(QStringList { QStringLiteral("runs"), runId } + tail),
                   query = std::move(query)](CancellationToken token) {
            HttpRequest request { .path = path, .query = query, .cancel = token };
            return RunDetailRequests::sendRaw(runner, std::move(request));
        };
    };
    const auto getRun = get({}, { { QStringLiteral("artifactsLimit"), QStringLiteral("500") } });
    const auto getTimeline = get({ QStringLiteral("timeline") }, {});
    const auto getEvents
        = get({ QStringLiteral("events") }, { { QStringLiteral("limit"), QString::number(eventsLimit) } });
    // The run's failure ends the load; the timeline's or the events' ends only their part.
    auto replies = co_await both(
        getRun,
        [&getTimeline, &getEvents](CancellationToken token) {
            return both([&getTimeline](CancellationToken t) { return detailPart(getTimeline(t)); },
                [&getEvents](CancellationToken t) { return detailPart(getEvents(t)); }, token);
        },
        cancel);
    if (!self)
        co_return;
    const auto failed = [this](const RunnerError &error) {
        const ShownText text = RunDetailRequests::text(error);
        if (!m_run)
            setState(LoadState::failed(text));
        else
            setMessage(RunDetailMessage {
                OutsideText::sentence(QStringLiteral("Couldn't refresh: %1"), text), true, true });
    };
    if (!replies) {
        if (detailCancelled(replies.error(), cancel))
            co_return;
        failed(replies.error());
    } else {
        if (cancel.isCancelled())
            co_return;
        auto snapshot = std::make_shared<std::expected<Snapshot, RunnerError>>();
        // Named: see Gcc12Coroutines.h.
        QFuture<void> decoded = QtConcurrent::run(
            [snapshot, runId, run = std::move(replies->first), timeline = std::move(replies->second.first),
                events = std::move(replies->second.second)] {
                *snapshot = Snapshot::decode(runId, run, timeline, events);
            });
        co_await decoded;
        if (!self || cancel.isCancelled())
            co_return;
        if (*snapshot) {
            QStringList unread;
            QList<ShownText> reasons;
            for (const auto &[part, error] : { std::pair { tr("the timeline"), (*snapshot)->timelineError },
                     std::pair { tr("the events"), (*snapshot)->eventsError } }) {
                if (!error)
                    continue;
                if (detailCancelled(*error, cancel))
                    co_return;
                unread.append(part);
                if (const ShownText reason = RunDetailRequests::text(*error); !reasons.contains(reason))
                    reasons.append(reason);
            }
            apply(std::move(**snapshot));
            // The reasons are the runner's words: each line isolated from ours.
            if (!unread.isEmpty())
                setMessage(RunDetailMessage {
                    OutsideText::sentence(QStringLiteral("%1\n%2"),
                        OutsideText::Ours { StaleFigures::unread(unread) }, OutsideText::lines(reasons)),
                    true, true });
            else if (m_message && m_message->retry)
                setMessage(std::nullopt);
        } else
            failed(snapshot->error());
    }
    co_await loadCheckpoint(cancel);
}

void RunDetailModel::apply(Snapshot snapshot)
{
    setRun(std::move(snapshot.run));
    if (assignIfChanged(m_artifacts, std::move(snapshot.artifacts)))
        Q_EMIT artifactsChanged();
    // A part that couldn't be read keeps what is shown of it: the rows of an earlier load and what
    // came live since.
    const bool eventsRead = !snapshot.eventsError;
    const bool stepsRead = !snapshot.timelineError;
    // The events of the answer, and what came live during the load that the answer does not hold:
    // its rows follow the answer's, its steps stay as the events left them. Each event of the
    // answer matches one live copy, once: one shown since the last load, or one still to come.
    const QHash<QString, int> answered = snapshot.identities;
    const qsizetype loaded = snapshot.events.size();
    if (eventsRead) {
        m_loadedCopies = std::move(snapshot.identities);
        const qsizetype live = std::min(m_sinceLoad.rows, m_events.size() - m_loadedEvents);
        for (qsizetype row = m_loadedEvents; row < m_events.size(); ++row) {
            if (!takeLoadedCopy(m_events.at(row).id.wire()) && row >= m_events.size() - live)
                snapshot.events.append(m_events.at(row));
        }
    }
    QList<RunStepItem> liveSteps;
    QSet<qint64> kept;
    for (const auto &[id, index] : std::as_const(m_sinceLoad.steps)) {
        if (!stepsRead || answered.contains(id) || kept.contains(index))
            continue;
        if (const int row = findStep(index); row >= 0) {
            kept.insert(index);
            liveSteps.append(m_steps.at(row));
        }
    }
    m_sinceLoad.rows = 0;
    m_sinceLoad.steps.clear();
    if (stepsRead) {
        releaseInSlices(std::exchange(m_steps, std::move(snapshot.steps)));
        // Room for the steps the run announces (within reason): a live run's new steps then arrive
        // without moving the whole list in the middle of a burst.
        if (const qsizetype announced
            = qsizetype(std::min<qint64>(m_run->totalSteps, m_steps.size() + maxStepRoom));
            announced > m_steps.size())
            m_steps.reserve(announced);
        m_newStepRows.clear();
        m_stepsSorted = std::is_sorted(m_steps.cbegin(), m_steps.cend(), detailStepsByIndex);
        rebuildStepRows();
        for (RunStepItem &step : liveSteps) {
            if (const int row = findStep(step.stepIndex); row >= 0) {
                m_steps[row] = std::move(step);
            } else {
                m_newStepRows.insert(step.stepIndex, int(m_steps.size()));
                m_steps.append(std::move(step));
            }
        }
        Q_EMIT stepsReset();
    }
    if (eventsRead) {
        releaseInSlices(std::exchange(m_events, LargeList<WorkflowEventRow>(std::move(snapshot.events))));
        m_loadedEvents = loaded;
        Q_EMIT eventsReset();
    }
    m_eventsUnread = !eventsRead;
    setState(LoadState::loaded());
}

QCoro::Task<> RunDetailModel::loadCheckpoint(CancellationToken cancel)
{
    QPointer self(this);
    if (!m_run || (m_run->status != u"failed" && m_run->status != u"stopped")) {
        setCheckpoint(std::nullopt);
        co_return;
    }
    const KeptFor owner = m_deps.runner.auth.keptFor();
    HttpRequest request { .path
        = UrlPath::segments({ QStringLiteral("execution-engine"), QStringLiteral("checkpoints"), m_runId }),
        .cancel = cancel };
    const auto checkpoint = co_await RunDetailRequests::get<RunCheckpoint>(m_deps.runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    // The runner saying it has none ends it; any other failure (a reply of the wrong shape too) keeps
    // the one shown, unless another account read it.
    const bool sameAccount = std::exchange(m_checkpointFor, owner) == owner;
    if (checkpoint)
        setCheckpoint(*checkpoint);
    else if ((checkpoint.error().isServer() && checkpoint.error().status() == 404) || !sameAccount)
        setCheckpoint(std::nullopt);
}

// --- live updates --------------------------------------------------------------------------------

QCoro::Task<> RunDetailModel::listen(CancellationToken cancel)
{
    QPointer self(this);
    auto events = m_deps.events.events();
    while (auto event = co_await events.next(cancel)) {
        bool reloadNow = false;
        do {
            if (!self)
                co_return;
            reloadNow = accept(*event);
        } while (!reloadNow && !cancel.isCancelled() && (event = events.tryNext()));
        if (!self || cancel.isCancelled())
            co_return;
        // A burst the subscription could not hold may have carried step changes: read them back.
        if (events.takeDropped() > 0)
            reloadNow = true;
        if (reloadNow) {
            co_await reload();
            if (!self)
                co_return;
        }
    }
}

bool RunDetailModel::takeLoadedCopy(const QString &id)
{
    const auto copies = m_loadedCopies.find(id);
    if (copies == m_loadedCopies.end())
        return false;
    if (--*copies == 0)
        m_loadedCopies.erase(copies);
    return true;
}

bool RunDetailModel::accept(const RunnerEvent &event)
{
    if (!event.runId() || *event.runId() != m_runId)
        return false;
    // The event's type was read with it ("unknown" stands for a missing one).
    const QString &type = detailStepType(event.type().wire());
    // A live event whose members aren't of their kinds shows no row, as a listed one would fail.
    std::optional<WorkflowEventRow> read = WorkflowEventRow::live(
        event.payload(), type != u"unknown" ? std::optional<QString>(type) : std::nullopt);
    if (!read)
        return false;
    WorkflowEventRow row = std::move(*read);
    const WorkflowEventPayload step
        = readPayload<WorkflowEventPayload>(event.payload()[WorkflowEvents::Member::Payload])
              .value_or(WorkflowEventPayload {});
    // The row has read the step's index and the payload's step type already; it keeps its payload
    // as text, the event still holds it parsed.
    // An event the last load's answer holds already (queued while it loaded) is shown by it.
    if (takeLoadedCopy(row.id.wire()))
        return false;
    const std::optional<qint64> index = row.stepIndex;
    std::optional<QString> stepType = row.stepType ? std::optional(row.stepType->wire()) : std::nullopt;
    const auto stepMoved = [this, id = m_sinceLoad.active ? row.id.wire() : QString()](qint64 step) {
        if (m_sinceLoad.active)
            m_sinceLoad.steps.append({ id, step });
    };
    if (m_sinceLoad.active)
        ++m_sinceLoad.rows;
    appendEvent(std::move(row));
    if (type == QLatin1StringView(WorkflowEvents::StepStarted)) {
        if (!index)
            return false;
        if (!stepType)
            stepType = event.payload()[WorkflowEvents::Payload::StepType].string();
        upsertStep(*index, QStringLiteral("running"), stepType, std::nullopt, std::nullopt);
        stepMoved(*index);
        setCurrentStep(*index);
    } else if (type == QLatin1StringView(WorkflowEvents::StepCompleted)) {
        if (!index)
            return false;
        upsertStep(*index, QStringLiteral("completed"), std::nullopt, step.durationMs, std::nullopt);
        stepMoved(*index);
        setCurrentStep(*index + 1);
    } else if (type == QLatin1StringView(WorkflowEvents::StepFailed)) {
        if (!index)
            return false;
        upsertStep(*index, QStringLiteral("failed"), std::nullopt, std::nullopt, step.error);
        stepMoved(*index);
    } else if (WorkflowEvents::isRunEvent(type)) {
        return true;
    }
    return false;
}

void RunDetailModel::appendEvent(WorkflowEventRow row)
{
    const qsizetype limit = std::max<qsizetype>(1, m_deps.eventRowLimit);
    // Room for every live row at once: the list never moves its rows to grow during a burst, and
    // room not yet written to costs no memory.
    if (m_events.size() == m_events.capacity())
        m_events.reserve(std::max(limit + 1, m_events.size() * 2));
    const int first = int(m_events.size());
    m_events.append(std::move(row));
    Q_EMIT eventsAppended(first, 1);
    if (m_events.size() <= limit)
        return;
    // Give way in slices, so a long run does not move the whole list for every event.
    const qsizetype live = m_events.size() - m_loadedEvents;
    const qsizetype excess = m_events.size() - limit;
    const qsizetype drop = std::min(live, std::max(excess, limit / 16));
    if (drop <= 0)
        return;
    Q_EMIT eventsAboutToBeRemoved(int(m_loadedEvents), int(drop));
    m_events.remove(m_loadedEvents, drop);
    Q_EMIT eventsRemoved(int(m_loadedEvents), int(drop));
}

int RunDetailModel::findStep(qint64 index) const
{
    if (const auto added = m_newStepRows.constFind(index); added != m_newStepRows.cend())
        return *added;
    if (!m_stepsSorted)
        return m_stepRows.value(index, -1);
    const auto it = std::lower_bound(m_stepKeys.cbegin(), m_stepKeys.cend(), index);
    return it != m_stepKeys.cend() && *it == index ? int(it - m_stepKeys.cbegin()) : -1;
}

void RunDetailModel::rebuildStepRows() const
{
    m_stepRows.clear();
    m_stepKeys.clear();
    if (m_stepsSorted) {
        m_stepKeys.reserve(m_steps.size());
        for (const RunStepItem &step : std::as_const(m_steps))
            m_stepKeys.append(step.stepIndex);
        return;
    }
    for (int row = 0; row < m_steps.size(); ++row)
        if (!m_stepRows.contains(m_steps.at(row).stepIndex))
            m_stepRows.insert(m_steps.at(row).stepIndex, row);
}

void RunDetailModel::mergeNewSteps() const
{
    const auto first = m_steps.begin() + (m_steps.size() - m_newStepRows.size());
    // The new rows have indexes of their own, none of them among the rows before.
    std::sort(first, m_steps.end(), detailStepsByIndex);
    if (m_stepsSorted)
        std::inplace_merge(m_steps.begin(), first, m_steps.end(), detailStepsByIndex);
    else
        std::stable_sort(m_steps.begin(), m_steps.end(), detailStepsByIndex);
    m_stepsSorted = true;
    m_newStepRows.clear();
    rebuildStepRows();
}

void RunDetailModel::upsertStep(qint64 index, const QString &status, const std::optional<QString> &type,
    std::optional<double> durationMs, const std::optional<Outside> &error)
{
    if (const int row = findStep(index); row >= 0) {
        RunStepItem &step = m_steps[row];
        step.status = Outside(status);
        if (status != u"running")
            step.completedAt = now();
        if (durationMs)
            step.durationMs = durationMs;
        if (error)
            step.error = error;
        Q_EMIT stepChanged(row);
        return;
    }
    RunStepItem step;
    step.stepIndex = index;
    if (type)
        step.stepType = Outside(*type);
    step.status = Outside(status);
    step.startedAt = now();
    // A step first heard of by its failure still says why it failed.
    step.error = error;
    m_newStepRows.insert(index, int(m_steps.size()));
    m_steps.append(std::move(step));
    Q_EMIT stepInserted();
}

bool RunDetailModel::isConsistent() const
{
    const qsizetype merged = m_steps.size() - m_newStepRows.size();
    if (merged < 0)
        return false;
    for (auto it = m_newStepRows.cbegin(); it != m_newStepRows.cend(); ++it)
        if (it.value() < merged || it.value() >= m_steps.size()
            || m_steps.at(it.value()).stepIndex != it.key())
            return false;
    const auto begin = m_steps.cbegin();
    const auto end = begin + merged;
    if (m_stepsSorted) {
        if (!m_stepRows.isEmpty() || m_stepKeys.size() != merged)
            return false;
        for (qsizetype row = 0; row < merged; ++row)
            if (m_stepKeys.at(row) != m_steps.at(row).stepIndex)
                return false;
        return std::is_sorted(begin, end, detailStepsByIndex) && m_loadedEvents <= m_events.size();
    }
    QHash<qint64, int> first;
    for (int row = 0; row < merged; ++row)
        if (!first.contains(m_steps.at(row).stepIndex))
            first.insert(m_steps.at(row).stepIndex, row);
    return first == m_stepRows && m_loadedEvents <= m_events.size();
}

} // namespace Pelorin

#include "moc_RunDetailModel.cpp"
