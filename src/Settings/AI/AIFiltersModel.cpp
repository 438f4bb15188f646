/*
 * Keeps the list of content filters in step with the runner and holds the state of the add and
 * edit sheet. save(), toggle() and remove() lead into change(), which runs the request through
 * PaneState and then reloads the list after a success or when the list proved stale. An add is
 * posted directly, while the other methods pass through sendChecked(), which reads the list again
 * first. m_changing keeps a second change out, and m_stale tells change() why sendChecked()
 * failed. The coroutines test a guarded pointer before they use members after a wait, since the
 * model may be gone by then.
 */
#include "Settings/AI/AIFiltersModel.h"

#include "Settings/AI/AIRunnerCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Without a position this is the path of the whole list; position 2 gives the segments ai-safety,
// content-filters, 2.
UrlPath aiFiltersPath(std::optional<qint64> position = std::nullopt)
{
    QStringList segments { u"ai-safety"_s, u"content-filters"_s };
    if (position)
        segments.append(QString::number(*position));
    return UrlPath::segments(segments);
}

using AIFiltersReply = ListUnder<"filters", AIContentFilter>;

// The runner addresses a filter by its position.
QList<AIContentFilter> aiFiltersFrom(AIFiltersReply reply)
{
    // The id is the index in this very reply, so three filters get 0, 1 and 2. It is valid only
    // until the runner's list changes, which is why a change is checked and followed by a reload.
    for (qsizetype i = 0; i < reply.items.size(); ++i)
        reply.items[i].id = i;
    // reply.items is a member of a parameter, which a plain return would copy; the move avoids
    // that.
    return std::move(reply.items);
}

} // namespace

const QString AIFiltersModel::staleText
    = u"The filters changed on the runner since this list was read, so nothing was changed. "
      "Check the list and try again."_s;

AIFiltersModel::AIFiltersModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{ }

void AIFiltersModel::setSample(const QString &text)
{
    if (text == m_sample)
        return;
    m_sample = text;
    Q_EMIT changed();
}

ShownText AIFiltersModel::deleteTitle(const AIContentFilter &filter)
{
    return OutsideText::sentence(u"Delete filter \u201c%1\u201d?"_s, filter.name);
}

QCoro::Task<> AIFiltersModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> AIFiltersModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    const UrlPath listPath = aiFiltersPath();
    auto reading = aiRunnerFetch<AIFiltersReply>(std::move(client), cancel, "GET", listPath);
    AIRead<AIFiltersReply> reply = co_await std::move(reading);
    if (!reply)
        co_return std::unexpected(reply.error());
    // If the model went away during the read, the reply is dropped and the result is still a
    // success.
    if (self)
        show(aiFiltersFrom(std::move(*reply)));
    co_return PaneResult();
}

PaneResult AIFiltersModel::apply(const JSONValue &reply)
{
    auto read = aiDecode<AIFiltersReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    show(aiFiltersFrom(std::move(*read)));
    return PaneResult();
}

void AIFiltersModel::show(QList<AIContentFilter> filters)
{
    m_filters = std::move(filters);
    Q_EMIT changed();
}

void AIFiltersModel::setChanging(bool changing)
{
    if (changing == m_changing)
        return;
    m_changing = changing;
    Q_EMIT changed();
}

QCoro::Task<PaneResult> AIFiltersModel::sendChecked(RunnerClient client, CancellationToken cancel,
    QByteArray method, AIContentFilter shown, std::optional<JSONValue> body)
{
    QPointer self(this);
    const UrlPath listPath = aiFiltersPath();
    auto reading = aiRunnerFetch<AIFiltersReply>(client, cancel, "GET", listPath);
    AIRead<AIFiltersReply> current = co_await std::move(reading);
    if (!current)
        co_return std::unexpected(current.error());
    // Nothing is sent once the model is gone. The success returned here misleads nobody, as
    // change() answers false in that case.
    if (!self)
        co_return PaneResult();
    const QList<AIContentFilter> now = aiFiltersFrom(std::move(*current));
    // The range is tested first, so at() is never called with a bad index. Example: the user acts
    // on position 2, but the filter at 0 was deleted elsewhere. The filter meant is now at 1,
    // position 2 holds another one or none, and the change is refused.
    if (shown.id < 0 || shown.id >= now.size() || !now.at(shown.id).sameRule(shown)) {
        m_stale = true;
        co_return std::unexpected(PaneError::other(ShownText::ours(staleText)));
    }
    const UrlPath target = aiFiltersPath(shown.id);
    auto sent = aiRunnerCall(std::move(client), cancel, method, target, std::move(body));
    co_return co_await std::move(sent);
}

// Runs one change from request to reload. It does not test m_changing itself, so a caller must do
// that first, as save(), toggle() and remove() do.
QCoro::Task<bool> AIFiltersModel::change(QString id, std::optional<ShownText> notice, QByteArray method,
    AIContentFilter shown, std::optional<JSONValue> body)
{
    QPointer self(this);
    // Set before the first wait. A QCoro task runs at once up to its first suspension, so the flag
    // is already up when toggle() or remove() returns.
    setChanging(true);
    // Clears what an earlier change left behind, or an unrelated failure would trigger a reload
    // below.
    m_stale = false;
    // This lambda returns a task but is no coroutine itself, so its captures need not last until
    // the request ends: sendChecked() takes its own copies.
    PaneState::Operation operation = [this, method, shown, body](RunnerClient client,
                                         CancellationToken cancel) -> QCoro::Task<PaneResult> {
        // A new filter has no position yet, so there is nothing to compare and shown is not used.
        if (method == "POST")
            return aiRunnerCall(std::move(client), cancel, method, aiFiltersPath(), body);
        return sendChecked(std::move(client), cancel, method, shown, body);
    };
    auto ran = m_state->run(std::move(id), std::move(notice), operation);
    const bool ok = co_await std::move(ran);
    if (!self)
        co_return false;
    // Other failures keep the list as it is. A success can move positions: after deleting 0 of
    // three filters, the old 1 and 2 are at 0 and 1.
    if (ok || m_stale) {
        auto reloading = m_reload.start([this](CancellationToken cancel) { return load(cancel); });
        co_await std::move(reloading);
        if (!self)
            co_return ok;
    }
    // Lowered only after the reload, so no change can start from positions that the last one made
    // out of date.
    setChanging(false);
    co_return ok;
}

// Drops the result of change(), giving toggle() and remove() a plain task to detach.
QCoro::Task<> AIFiltersModel::changeTask(QString id, std::optional<ShownText> notice, QByteArray method,
    AIContentFilter shown, std::optional<JSONValue> body)
{
    auto running
        = change(std::move(id), std::move(notice), std::move(method), std::move(shown), std::move(body));
    co_await std::move(running);
}

QCoro::Task<std::optional<ShownText>> AIFiltersModel::save(
    AIContentFilter edited, AIContentFilter shown, bool isNew)
{
    QPointer self(this);
    // Answers with a text instead of dropping the save silently, because the sheet is still open
    // and waits for an outcome.
    if (m_changing)
        co_return ShownText::ours(
            u"Another change to the filters is still running. Try again in a moment."_s);
    // edited is only the body. shown, the filter as it was when the sheet opened, supplies the
    // position and the rule to compare, since edited already differs from what the runner holds.
    auto running = change(u"save"_s, ShownText::ours(isNew ? u"Filter added."_s : u"Filter saved."_s),
        isNew ? "POST" : "PUT", shown, edited.json());
    const bool ok = co_await std::move(running);
    if (!self)
        co_return std::nullopt;
    if (ok)
        co_return std::nullopt;
    // The sheet shows the failure; the pane's banner stays clean.
    const std::optional<ShownText> text = m_state->error();
    // The text has to be copied before this clears it. A failure that left no text gets the
    // general sentence below.
    m_state->setError(std::nullopt);
    co_return text.value_or(ShownText::ours(u"The filter could not be saved."_s));
}

void AIFiltersModel::toggle(const AIContentFilter &filter, bool enabled)
{
    if (m_changing) {
        Q_EMIT changed(); // the switch goes back to the stored value
        return;
    }
    // The body holds only the enabled member; filter itself serves for the position check.
    detach(changeTask(
        u"toggle"_s, std::nullopt, "PUT", filter, JSONValue::object({ { u"enabled"_s, enabled } })));
}

void AIFiltersModel::remove(const AIContentFilter &filter)
{
    if (m_changing)
        return;
    detach(changeTask(u"delete"_s, ShownText::ours(u"Filter deleted."_s), "DELETE", filter, std::nullopt));
}

AIFilterEditorModel::AIFilterEditorModel(AIContentFilter filter, bool isNew, Save save, QObject *parent)
    : AISheetModel(parent)
    , m_filter(std::move(filter))
    , m_isNew(isNew)
    , m_save(std::move(save))
{ }

// An equal filter raises no signal, so the sheet is refreshed only for a real change.
void AIFilterEditorModel::setFilter(const AIContentFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT changed();
}

std::optional<QString> AIFilterEditorModel::patternError() const
{
    if (!m_filter.pattern.isEmpty() && m_filter.hasInvalidPattern())
        return u"Invalid regular expression."_s;
    return std::nullopt;
}

// A name or pattern made only of spaces counts as empty. Trimming serves this test alone, and
// submit() passes the texts on as typed.
bool AIFilterEditorModel::canSave() const
{
    return !saving() && !trimmedHorizontally(m_filter.name.wire()).isEmpty()
        && !trimmedHorizontally(m_filter.pattern.wire()).isEmpty() && !m_filter.hasInvalidPattern();
}

// Tests the rule again, so a call made while a save is running does not start a second one.
void AIFilterEditorModel::submit()
{
    if (!canSave())
        return;
    runSave(m_save(m_filter));
}

} // namespace Pelorin

#include "moc_AIFiltersModel.cpp"
