#include "Panes/PaneState.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace Pelorin {

ShownText PaneError::description() const
{
    if (const RunnerError *error = runnerError())
        return error->errorDescription();
    return std::get<ShownText>(m_value);
}

PaneState::PaneState(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{ }

PaneState::~PaneState() = default;

void PaneState::track(Fields fields, PaneSettings *settings)
{
    Tracked tracked { std::move(fields), settings, JSONValue() };
    if (m_phase.kind == LoadState::Kind::Loaded)
        tracked.shown = tracked.fields();
    m_tracked.append(std::move(tracked));
    updateCanSave();
}

void PaneState::trackEdited(std::function<bool()> edited)
{
    Tracked tracked;
    tracked.fields = [] { return JSONValue(); };
    tracked.edited = std::move(edited);
    m_tracked.append(std::move(tracked));
}

std::optional<bool> PaneState::isEdited() const
{
    if (m_tracked.isEmpty())
        return std::nullopt;
    if (m_phase.kind != LoadState::Kind::Loaded)
        return false;
    return std::any_of(m_tracked.begin(), m_tracked.end(), [](const Tracked &tracked) {
        if (tracked.edited)
            return tracked.edited();
        const JSONValue fields = tracked.fields();
        return tracked.settings ? tracked.settings->edited(fields) : fields != tracked.shown;
    });
}

bool PaneState::canSave() const
{
    return std::all_of(m_tracked.begin(), m_tracked.end(),
        [](const Tracked &tracked) { return !tracked.settings || !tracked.settings->blocksSave(); });
}

// What the fields show now is what the runner holds: after a load, or the save of `saved` (the
// fields of each tracked part as they were sent).
void PaneState::settle(const QList<JSONValue> *saved)
{
    for (qsizetype i = 0; i < m_tracked.size(); ++i) {
        Tracked &tracked = m_tracked[i];
        const JSONValue fields = saved ? saved->value(i) : tracked.fields();
        if (!tracked.settings)
            tracked.shown = fields;
        else if (saved)
            tracked.settings->saved(fields);
        else if (tracked.settings->isRead())
            tracked.settings->shown(fields);
    }
    updateCanSave();
}

void PaneState::updateCanSave()
{
    const bool can = canSave();
    if (can != m_canSave) {
        m_canSave = can;
        Q_EMIT canSaveChanged();
    }
}

Clock &PaneState::clock() const
{
    return m_model.clock();
}

void PaneState::setError(std::optional<ShownText> error)
{
    const bool wasFromLoad = errorIsFromLoad();
    m_errorFromLoad = false;
    if (m_error == error && !wasFromLoad)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void PaneState::setLoadError(std::optional<ShownText> error)
{
    if (m_error == error && m_errorFromLoad == error.has_value())
        return;
    m_error = std::move(error);
    m_errorFromLoad = m_error.has_value();
    Q_EMIT errorChanged();
}

std::optional<ShownText> PaneState::unreadText(const QList<PaneUnread> &unread)
{
    QStringList parts;
    QList<ShownText> reasons;
    for (const PaneUnread &entry : unread) {
        const RunnerError *runner = entry.error.runnerError();
        if (runner && isCancellation(*runner))
            continue;
        if (!parts.contains(entry.part))
            parts.append(entry.part);
        if (const ShownText reason = message(entry.error); !reasons.contains(reason))
            reasons.append(reason);
    }
    if (parts.isEmpty())
        return std::nullopt;
    // The parts are our own names for them; each reason stays on its own line.
    QList<ShownText> lines { ShownText::ours(StaleFigures::unread(parts)) };
    lines.append(reasons);
    return OutsideText::lines(lines);
}

void PaneState::setPhase(LoadState phase)
{
    if (m_phase == phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

void PaneState::setNotice(std::optional<ShownText> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void PaneState::setBusy(const QString &id, bool busy)
{
    if (busy == m_busy.contains(id))
        return;
    if (busy)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    Q_EMIT busyChanged();
}

RunnerClient PaneState::client() const
{
    return m_model.auth().client(m_model.supervisor().endpoint());
}

void PaneState::report(const PaneError &error)
{
    if (const RunnerError *runner = error.runnerError()) {
        m_model.auth().handle(*runner);
        ErrorReporting::reportRunner(*runner);
    }
}

QCoro::Task<> PaneState::load(Operation operation, CancellationToken cancel)
{
    QPointer self(this);
    const KeptFor owner = m_model.auth().keptFor();
    const bool sameContent = m_phase.kind == LoadState::Kind::Loaded && m_loadedFor == owner;
    if (!sameContent) {
        if (m_phase.kind == LoadState::Kind::Loaded) {
            setError(std::nullopt); // the banners spoke to the other account
            setNotice(std::nullopt);
        }
        setPhase(LoadState::loading());
    }
    QCoro::Task<PaneResult> pending = operation(client(), cancel);
    const PaneResult result = co_await std::move(pending);
    if (!self)
        co_return;
    if (result) {
        // A load cut off by the caller says nothing of the parts it left unread.
        const QList<PaneUnread> unreadParts = cancel.isCancelled() ? QList<PaneUnread>() : result->unread;
        for (const PaneUnread &entry : unreadParts) {
            report(entry.error);
            if (!self)
                co_return;
        }
        m_loadedFor = owner;
        setPhase(LoadState::loaded());
        settle(nullptr);
        Q_EMIT settled();
        if (!self)
            co_return;
        if (cancel.isCancelled())
            co_return;
        if (const std::optional<ShownText> unread = unreadText(unreadParts))
            setLoadError(unread);
        else if (m_errorFromLoad)
            setLoadError(std::nullopt);
        co_return;
    }
    report(result.error());
    if (!self)
        co_return;
    updateCanSave(); // a part the failure left unread keeps Save off
    const RunnerError *runner = result.error().runnerError();
    // Our client reports its own cancelled request as a transport error: a load cut off by the
    // caller (key changed, pane closed) is silent all the same.
    if (cancel.isCancelled() || (runner && isCancellation(*runner))) {
        if (m_phase.kind == LoadState::Kind::Loading)
            setPhase(LoadState::idle());
        co_return;
    }
    const ShownText text = message(result.error());
    if (m_phase.kind == LoadState::Kind::Loaded)
        setLoadError(text);
    else
        setPhase(LoadState::failed(text));
}

QCoro::Task<bool> PaneState::run(QString id, std::optional<ShownText> success, Operation operation)
{
    QPointer self(this);
    // What this Save sends: the fields of the press, whatever is typed while it runs.
    std::optional<QList<JSONValue>> sent;
    if (id == saveAction) {
        // A part not read has nothing of the runner's to save over: Save sends nothing then, by
        // any way it is asked.
        if (!canSave())
            co_return false;
        sent.emplace();
        for (const Tracked &tracked : std::as_const(m_tracked))
            sent->append(tracked.fields());
    }
    if (sent)
        m_answered = false;
    setBusy(id, true);
    setError(std::nullopt);
    QCoro::Task<PaneResult> pending = operation(client(), m_lifetime.token());
    const PaneResult result = co_await std::move(pending);
    if (!self)
        co_return false;
    if (result) {
        if (sent && std::exchange(m_answered, false)) {
            sent.emplace(); // the runner's answer, as the fields show it now
            for (const Tracked &tracked : std::as_const(m_tracked))
                sent->append(tracked.fields());
        }
        if (sent && sent->size() == m_tracked.size()) {
            settle(&*sent);
            Q_EMIT settled();
        } else if (m_tracked.isEmpty()) {
            Q_EMIT settled(); // a pane that tracks nothing: what an action sent is its save
        }
        if (!self)
            co_return false;
        if (success)
            flash(*success);
        setBusy(id, false);
        co_return true;
    }
    report(result.error());
    if (!self)
        co_return false;
    setError(message(result.error()));
    setBusy(id, false);
    co_return false;
}

void PaneState::start(QString id, std::optional<ShownText> success, Operation operation)
{
    // Bounded by this state: its requests carry m_lifetime's token and it checks its guard.
    detach(run(std::move(id), std::move(success), std::move(operation)));
}

void PaneState::flash(const ShownText &text)
{
    setNotice(text);
    m_noticeTask = CancellationSource(); // cancels the pending clear
    detach(clearNoticeLater(m_noticeTask.token()));
}

QCoro::Task<> PaneState::clearNoticeLater(CancellationToken cancel)
{
    QPointer self(this);
    Clock &timer = clock();
    const bool elapsed = co_await timer.sleep(noticeDuration, cancel);
    if (!self || !elapsed || cancel.isCancelled())
        co_return;
    setNotice(std::nullopt);
}

ShownText PaneState::message(const PaneError &error)
{
    if (const RunnerError *runner = error.runnerError()) {
        const QString text = runner->message();
        if (runner->isServer() && runner->status() == 404
            && text.contains(QLatin1String("not found"), Qt::CaseInsensitive) && text.size() <= 39) {
            return OutsideText::sentence(
                QStringLiteral("This runner doesn't support that yet (%1). Update the runner and try again."),
                text);
        }
    }
    return error.description();
}

} // namespace Pelorin

#include "moc_PaneState.cpp"
