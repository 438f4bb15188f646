/*
 * Sends prompt answers and runner commands, and reads the catalogue of workflows and projects, as
 * coroutines that report through signals. Answers and commands share one path: the cloud call
 * returns a ticket, awaitCommand waits on its job, and the outcome or error is mapped to a phase.
 * The catalogue keeps a list per kind and lets only the newest load of a kind write it. The store
 * can be destroyed during a wait, so the coroutines hold a copy of m_alive across cloud calls and
 * test it before touching members again.
 */
#include "PelorinKit/Relay/ActionStores.h"

#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QCollator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace {

// A call's own token, ended by the caller's and by the store's end.
struct ActionCancel
{
    // Declared ahead of the registrations so that it is destroyed after them, as their callbacks
    // cancel it.
    CancellationSource source;
    CancellationToken::Registration byCaller;
    CancellationToken::Registration byStore;

    // The callbacks hold `this`, so an instance must stay where it was built. Each one sits in the
    // frame of the coroutine whose calls it covers.
    ActionCancel(const CancellationToken &caller, const CancellationToken &store)
    {
        byCaller = caller.onCancel([this] { source.cancel(); });
        byStore = store.onCancel([this] { source.cancel(); });
    }
};

bool actionIsServer(const CloudError &error, int status)
{
    return error.kind() == CloudError::Kind::Server && error.status() == status;
}

} // namespace

// Queued is final although the job is still pending, because the answer has been handed over.
// Failed is not, which leaves room for another try.
bool PromptAnswerStore::Phase::isFinal() const
{
    switch (kind) {
    case Kind::Delivered:
    case Kind::Queued:
    case Kind::AlreadyAnswered:
    case Kind::Expired:
    case Kind::Unavailable:
        return true;
    default:
        return false;
    }
}

PromptAnswerStore::PromptAnswerStore(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

PromptAnswerStore::~PromptAnswerStore()
{
    *m_alive = false;
    // The flag drops first: a coroutine resumed from within cancel() must already read false, or
    // it would go on to use a store being destroyed.
    m_life.cancel();
}

void PromptAnswerStore::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void PromptAnswerStore::setTicket(std::optional<RunnerJobTicket> ticket, std::optional<QString> promptId)
{
    // Stored even when the ticket is equal, since answer() compares this id to decide whether the
    // ticket belongs to the prompt at hand.
    m_ticketPromptId = std::move(promptId);
    if (m_ticket == ticket)
        return;
    m_ticket = std::move(ticket);
    Q_EMIT ticketChanged();
}

// The prompt, answer and handler are taken by value so that they live in the coroutine frame
// across suspensions; `api` is a reference and must outlive the task.
QCoro::Task<> PromptAnswerStore::answer(
    RunPrompt prompt, PromptAnswer answer, RunnerAPI &api, RelayHandler handle, CancellationToken cancel)
{
    if (!canSend())
        co_return;
    // A ticket kept for this prompt means the cloud already took an answer, so a retry only checks
    // delivery and posts nothing. This comes before the expiry test: an answer sent in time can
    // still be followed after the prompt expires.
    if (m_ticket && m_ticketPromptId == prompt.id) {
        co_await follow(*m_ticket, api, std::move(handle), std::move(cancel));
        co_return;
    }
    if (prompt.isExpired(m_clock.now())) {
        setPhase(Phase::of(Phase::Kind::Expired));
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    setPhase(Phase::of(Phase::Kind::Sending));
    ActionCancel run(cancel, m_life.token());
    auto ticket = co_await api.answerPrompt(prompt.id, answer, run.source.token());
    if (!*alive)
        co_return;
    if (!ticket) {
        const CloudError &error = ticket.error();
        // The order matters. The token is tested beside the error because a call may fail for
        // another reason after the caller gave up, and that too returns to Idle. Among the 409
        // replies the text decides: "Computer is offline" becomes a failure showing those words,
        // while a 409 without "offline" means AlreadyAnswered. The handler comes last, and
        // `*alive` is read again after it because it may end the store.
        if (error.isCancellation() || cancel.isCancelled())
            setPhase(Phase::of(Phase::Kind::Idle));
        else if (actionIsServer(error, 409) && error.text().contains(u"offline"_s, Qt::CaseInsensitive))
            setPhase(Phase::failed(error.errorDescription())); // the cloud's own words, bounded
        else if (actionIsServer(error, 409))
            setPhase(Phase::of(Phase::Kind::AlreadyAnswered));
        else if (actionIsServer(error, 404))
            setPhase(Phase::of(Phase::Kind::Unavailable));
        else if (actionIsServer(error, 410))
            setPhase(Phase::of(Phase::Kind::Expired));
        else if (const ShownText text = handle(error); *alive)
            setPhase(Phase::failed(text));
        co_return;
    }
    // Kept before the wait, so that a check that fails or is cancelled leaves a ticket to resume
    // from.
    setTicket(*ticket, prompt.id);
    co_await follow(*ticket, api, std::move(handle), std::move(cancel));
}

QCoro::Task<> PromptAnswerStore::follow(
    RunnerJobTicket ticket, RunnerAPI &api, RelayHandler handle, CancellationToken cancel)
{
    const std::shared_ptr<bool> alive = m_alive;
    setPhase(Phase::of(Phase::Kind::Delivering));
    ActionCancel run(cancel, m_life.token());
    auto outcome = co_await api.awaitCommand(
        ticket.jobId, deliveryTimeout, deliveryInterval, run.source.token(), m_clock);
    if (!*alive)
        co_return;
    using O = RunnerJobStatus::Outcome::Kind;
    if (!outcome) {
        // The answer reached the relay: a failed check keeps the ticket, so trying again follows it.
        if (outcome.error().isCancellation() || cancel.isCancelled())
            setPhase(Phase::of(Phase::Kind::Idle));
        else if (const ShownText text = handle(outcome.error()); *alive)
            setPhase(Phase::failed(OutsideText::sentence(
                u"Your answer reached Pelorin Cloud, but checking on your computer failed: %1 Tap Check Again."_s,
                text)));
        co_return;
    }
    switch (outcome->kind) {
    case O::Succeeded:
        setPhase(Phase::of(Phase::Kind::Delivered));
        break;
    case O::Pending:
        // Still pending when awaitCommand returns: the ticket stays, and settle() can later tell
        // this answer from one given elsewhere.
        setPhase(Phase::of(Phase::Kind::Queued));
        break;
    case O::Expired:
        // Without the ticket, the next answer() for this prompt posts afresh instead of following
        // a job that has ended.
        setTicket(std::nullopt, std::nullopt);
        setPhase(Phase::failed(
            ShownText::ours(u"Your computer didn't pick up the answer in time. The request is still open; "
                            u"try again once the computer is awake."_s)));
        break;
    case O::Failed:
        setTicket(std::nullopt, std::nullopt);
        setPhase(Phase::failed(Outside(outcome->message).detail())); // the runner's words
        break;
    }
}

void PromptAnswerStore::settle(Phase phase)
{
    setPhase(std::move(phase));
}

// Applies a prompt status read elsewhere and returns true when it decided the phase. An absent or
// other status changes nothing, nor does any status while canSend() is false, so a running send
// keeps control of its phase.
bool PromptAnswerStore::settle(const std::optional<QString> &promptStatus)
{
    if (!promptStatus || !canSend())
        return false;
    if (*promptStatus == u"answered" || *promptStatus == u"resolved_locally") {
        // With a ticket the store has sent an answer itself, so "answered" shows as Queued;
        // without one the answer came from somewhere else.
        setPhase(Phase::of(m_ticket ? Phase::Kind::Queued : Phase::Kind::AlreadyAnswered));
        return true;
    }
    if (*promptStatus == u"expired") {
        setPhase(Phase::of(Phase::Kind::Expired));
        return true;
    }
    return false;
}

void PromptAnswerStore::reset()
{
    setPhase(Phase::of(Phase::Kind::Idle));
    setTicket(std::nullopt, std::nullopt);
}

// ---- Commands ------------------------------------------------------------------------------------

QString RunnerCommandStore::unconfirmedMessage()
{
    return u"We couldn't confirm the computer picked it up. Check Runs in a moment."_s;
}

RunnerCommandStore::RunnerCommandStore(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

RunnerCommandStore::~RunnerCommandStore()
{
    *m_alive = false;
    m_life.cancel();
}

void RunnerCommandStore::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void RunnerCommandStore::reset()
{
    setPhase(Phase::of(Phase::Kind::Idle));
}

QCoro::Task<> RunnerCommandStore::send(RunnerCall call, std::optional<QString> agentId, RunnerAPI &api,
    RelayHandler handle, std::chrono::milliseconds timeout, std::chrono::milliseconds every,
    CancellationToken cancel)
{
    // A second command during a running one is dropped without a signal.
    if (isBusy())
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    setPhase(Phase::of(Phase::Kind::Sending));
    ActionCancel run(cancel, m_life.token());
    // Takes the error of either cloud call, so that the one chain at the end maps both.
    std::optional<CloudError> failure;
    auto ticket = co_await api.sendRunnerCommand(call, agentId, run.source.token());
    if (!*alive)
        co_return;
    if (ticket) {
        setPhase(Phase::of(Phase::Kind::Waiting));
        // The ticket lives only in this call: a later send() issues a new command and doesn't
        // follow the old one.
        auto outcome = co_await api.awaitCommand(ticket->jobId, timeout, every, run.source.token(), m_clock);
        if (!*alive)
            co_return;
        if (outcome) {
            using O = RunnerJobStatus::Outcome::Kind;
            switch (outcome->kind) {
            case O::Succeeded:
                setPhase(Phase::of(Phase::Kind::Succeeded));
                break;
            case O::Pending:
                // Neither success nor failure: the job may yet be picked up.
                setPhase(Phase::of(Phase::Kind::Unconfirmed));
                break;
            case O::Expired:
                setPhase(Phase::failed(ShownText::ours(
                    u"Your computer didn't pick this up. Check that it's awake and the Pelorin "
                    u"runner is running."_s)));
                break;
            case O::Failed:
                setPhase(Phase::failed(Outside(outcome->message).detail())); // the runner's words
                break;
            }
            co_return;
        }
        failure = outcome.error();
    } else {
        failure = ticket.error();
    }
    // Set on both paths that get here, as a wait that gave an outcome has returned.
    const CloudError &error = *failure;
    // Cancellation first, then the 409 replies from narrow to wide: an empty text or one with
    // "runner calls" in any case gets the fixed advice, and another text, such as "Busy", is shown
    // as the cloud sent it. Errors not matched here go to the handler, after which the store may
    // be gone.
    if (error.isCancellation() || cancel.isCancelled())
        setPhase(Phase::of(Phase::Kind::Idle));
    else if (actionIsServer(error, 409)
        && (error.text().isEmpty() || error.text().contains(u"runner calls"_s, Qt::CaseInsensitive)))
        setPhase(Phase::failed(ShownText::ours(
            u"No connected computer accepts commands. Turn on Pelorin Cloud in the desktop app's settings."_s)));
    else if (actionIsServer(error, 409))
        setPhase(Phase::failed(error.errorDescription())); // the cloud's own words, bounded
    else if (actionIsServer(error, 404))
        setPhase(Phase::failed(ShownText::ours(u"That computer isn't connected anymore."_s)));
    else if (const ShownText text = handle(error); *alive)
        setPhase(Phase::failed(text));
}

// ---- Catalogue ------------------------------------------------------------------------------------

RunnerCatalogStore::RunnerCatalogStore(QObject *parent)
    : QObject(parent)
{ }

RunnerCatalogStore::~RunnerCatalogStore()
{
    *m_alive = false;
    m_life.cancel();
}

void RunnerCatalogStore::setError(std::optional<ShownText> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void RunnerCatalogStore::setLoading(RunKind kind, bool loading)
{
    // Loads of one kind share a single entry, so the signal fires only when a kind enters or
    // leaves the set.
    if (m_loading.contains(kind) == loading)
        return;
    if (loading)
        m_loading.insert(kind);
    else
        m_loading.remove(kind);
    Q_EMIT loadingChanged();
}

QCoro::Task<> RunnerCatalogStore::load(
    RunKind kind, RunnerAPI &api, RelayHandler handle, CancellationToken cancel)
{
    // Returns before a generation is taken or the loading flag set, so this kind never shows as
    // loading.
    if (kind == RunKind::AutoTest)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Numbers the loads of each kind. If a first load takes 1 and a second takes 2 before it ends,
    // the first finds 2 on its return, drops its list and leaves the loading flag to the second.
    const quint64 generation = ++m_generation[kind];
    setLoading(kind, true);
    ActionCancel run(cancel, m_life.token());
    std::optional<CloudError> failure;
    if (kind == RunKind::Workflow) {
        auto workflows = co_await api.runnerWorkflows(run.source.token());
        if (!*alive)
            co_return;
        if (workflows) {
            // As a file manager sorts names: numbers by value. The C locale's collator ignores numbers.
            QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
            // "Step 2" sorts before "Step 10", which plain text order would reverse.
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::stable_sort(workflows->begin(), workflows->end(),
                [&collator](const RunnerWorkflow &a, const RunnerWorkflow &b) {
                    return collator.compare(a.name, b.name) < 0;
                });
            if (m_generation.value(kind) == generation && !cancel.isCancelled()) {
                if (m_workflows != *workflows) {
                    m_workflows = std::move(*workflows);
                    Q_EMIT workflowsChanged();
                }
                setError(std::nullopt);
            }
        } else {
            failure = workflows.error();
        }
    } else {
        auto projects = co_await api.runnerProjects(kind, run.source.token());
        if (!*alive)
            co_return;
        if (projects) {
            // Removed before the comparison, so a change to archived projects alone emits nothing.
            projects->removeIf([](const RunnerProject &project) { return project.archived; });
            if (m_generation.value(kind) == generation && !cancel.isCancelled()) {
                // value() gives an empty list for a kind not yet stored. Without the contains()
                // test a first reply with no projects would look unchanged and never be recorded
                // as loaded.
                if (!m_projects.contains(kind) || m_projects.value(kind) != *projects) {
                    m_projects.insert(kind, std::move(*projects));
                    Q_EMIT projectsChanged();
                }
                setError(std::nullopt);
            }
        } else {
            failure = projects.error();
        }
    }
    if (failure && !failure->isCancellation() && !cancel.isCancelled()) {
        const ShownText text = handle(*failure);
        // The handler runs outside code that may destroy the store, so the flag is read again
        // before the error is written.
        if (!*alive)
            co_return;
        setError(text);
    }
    // Reached after success, failure and cancellation alike, so the newest load clears the flag
    // however it ends.
    if (m_generation.value(kind) == generation)
        setLoading(kind, false);
}

} // namespace Pelorin::Relay

#include "moc_ActionStores.cpp"
