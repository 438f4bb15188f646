/*
 * Keeps the commands and their executions as last read from the runner, together with the
 * selection, the filters and the pending edit or deletion, and signals when one of these changes.
 * start() runs a first load and then a poll that re-reads the executions; load() reads the
 * commands and then the executions. Reads may overlap, so each takes a generation number and an
 * answer older than one already applied is dropped. The coroutines hold a QPointer to the model
 * and check it after a wait, before they touch a member, because the model can be destroyed while
 * a request runs.
 */
#include "Commands/CommandsModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/UrlPath.h"

#include <QClipboard>
#include <QCollator>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QtConcurrentRun>
#include <algorithm>

namespace Pelorin {

namespace {

// A reply of 65536 bytes or more is decoded on a worker thread, a smaller one in place.
constexpr qsizetype decodeOffThreadBytes = 64 * 1024;

using CommandList = std::expected<QList<RunnerCommand>, RunnerError>;

using CommandsReply = ListUnder<"commands", RunnerCommand>;
using ExecutionsReply = ListUnder<"executions", CommandExecution>;

// The reply's member `commands`, decoded whole; a body that is not JSON, or a list holding anything
// but commands, fails as unreadable.
CommandList commandsOf(const QByteArray &body)
{
    auto reply = RunnerClient::decodeBody<CommandsReply>(body);
    if (!reply)
        return std::unexpected(reply.error());
    return std::move(reply->items);
}

// Built outside the coroutines: see Gcc12Coroutines.h.
HttpRequest commandsGet(const char *path, int limit, CancellationToken cancel)
{
    HttpRequest request;
    request.path = UrlPath(path);
    request.query = { { QStringLiteral("limit"), QString::number(limit) } };
    request.timeout = CommandsModel::requestTimeout;
    request.cancel = std::move(cancel);
    return request;
}

HttpRequest commandsAction(QByteArray method, const QString &id)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath::segments({ QStringLiteral("commands"), id });
    request.timeout = CommandsModel::requestTimeout;
    return request;
}

HttpRequest commandsDelete(const QString &id)
{
    return commandsAction("DELETE", id);
}

// The body carries the one member to change, so the command's other fields are not sent along.
HttpRequest commandsSwitch(const QString &id, bool enabled)
{
    HttpRequest request = commandsAction("PUT", id);
    request.body = JSONValue::object({ { QStringLiteral("enabled"), enabled } });
    return request;
}

// The search is taken as one piece of text, not split into words: "fix test" matches only where
// the two stand together. The slug is compared without its slash, so "/fix" does not find the slug
// "fix". The instruction is not searched.
bool commandMatches(const RunnerCommand &command, const QString &search)
{
    const auto has = [&](const QString &text) { return text.contains(search, Qt::CaseInsensitive); };
    return has(command.name.wire()) || has(command.slug.wire()) || has(command.description.wire())
        || std::any_of(
            command.tags.begin(), command.tags.end(), [&](const Outside &tag) { return has(tag.wire()); });
}

// Compares by code point, so upper case comes before lower case. Comparing UTF-16 units instead
// would place a character above U+FFFF, whose surrogates start at 0xD800, before one such as
// U+FF01.
bool commandLabelBefore(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

CommandsModel::CommandsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

CommandsModel::~CommandsModel()
{
    // Requests that carry this token are cancelled with the model. Their coroutines may still
    // resume afterwards, and their QPointer then tells them to stop.
    m_lifetime.cancel();
}

void CommandsModel::start()
{
    // A second call does nothing, so there is only one first load and one poll for the model's
    // life.
    if (m_started)
        return;
    m_started = true;
    m_firstLoad.start([this](CancellationToken) { return load(); });
    m_poll.start([this](CancellationToken cancel) { return poll(cancel); });
}

QCoro::Task<> CommandsModel::poll(CancellationToken cancel)
{
    QPointer self(this);
    // The clock is fetched before the loop, so that waiting on it needs no member of this object.
    Clock &clock = m_app.clock();
    // The wait comes first: the executions are read at the start by load(), and the poll takes
    // over one interval later.
    while (co_await clock.sleep(pollInterval, cancel)) {
        if (!self || cancel.isCancelled())
            co_return;
        co_await loadExecutions();
        if (!self)
            co_return;
    }
}

RunnerClient CommandsModel::client() const
{
    // Built anew for each request, from the supervisor's endpoint as it is at that moment.
    return m_app.auth().client(m_app.supervisor().endpoint());
}

// ---- state ----

void CommandsModel::setSelection(std::optional<QString> id)
{
    if (m_selection == id)
        return;
    m_selection = std::move(id);
    Q_EMIT selectionChanged();
}

void CommandsModel::setSearch(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    Q_EMIT filterChanged();
}

void CommandsModel::setCategory(const QString &key)
{
    if (m_category == key)
        return;
    m_category = key;
    Q_EMIT filterChanged();
}

void CommandsModel::setEditing(std::optional<CommandEditorTarget> target)
{
    if (m_editing == target)
        return;
    m_editing = std::move(target);
    Q_EMIT editingChanged();
}

void CommandsModel::setDeleting(std::optional<RunnerCommand> command)
{
    if (m_deleting == command)
        return;
    m_deleting = std::move(command);
    Q_EMIT deletingChanged();
}

void CommandsModel::setCommands(QList<RunnerCommand> commands)
{
    if (m_commands == commands)
        return;
    m_commands = std::move(commands);
    Q_EMIT commandsChanged();
}

void CommandsModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- derived ----

QList<RunnerCommand> CommandsModel::visible() const
{
    // A command must pass both filters; an empty category or an empty search lets everything
    // through. The order of the list is kept.
    QList<RunnerCommand> shown;
    for (const RunnerCommand &command : m_commands) {
        if (!m_category.isEmpty() && command.category != m_category)
            continue;
        if (!m_search.isEmpty() && !commandMatches(command, m_search))
            continue;
        shown.append(command);
    }
    return shown;
}

QList<CommandsModel::Section> CommandsModel::grouped() const
{
    return grouped(visible());
}

QList<CommandsModel::Section> CommandsModel::grouped(const QList<RunnerCommand> &commands)
{
    QList<Section> sections;
    // Maps a category to its position in sections. A position stays valid while the list grows,
    // which a pointer into it would not.
    QHash<Outside, qsizetype> byKey;
    for (const RunnerCommand &command : commands) {
        auto at = byKey.constFind(command.category);
        if (at == byKey.constEnd()) {
            at = byKey.insert(command.category, sections.size());
            sections.append({ command.category, {} });
        }
        sections[*at].commands.append(command);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (Section &section : sections) {
        // Names that compare equal, such as "Lint" and "lint", keep the order in which they came.
        std::stable_sort(section.commands.begin(), section.commands.end(),
            [&](const RunnerCommand &a, const RunnerCommand &b) {
                return collator.compare(a.name.wire(), b.name.wire()) < 0;
            });
    }
    // Sections are ordered by label, not by key: "docs" is placed as "Documentation". Two keys can
    // share a label, as "my-tool" and "MY-TOOL" both read "My-Tool"; they remain two sections, in
    // the order first met.
    std::stable_sort(sections.begin(), sections.end(), [](const Section &a, const Section &b) {
        return commandLabelBefore(RunnerCommand::categoryLabel(a.key), RunnerCommand::categoryLabel(b.key));
    });
    return sections;
}

qsizetype CommandsModel::runningCount() const
{
    return std::count_if(m_executions.begin(), m_executions.end(),
        [](const CommandExecution &e) { return e.status == u"running"; });
}

std::optional<RunnerCommand> CommandsModel::selectedCommand() const
{
    if (!m_selection)
        return std::nullopt;
    // With repeated ids the first command is returned, which is also the row the list model notes
    // for that id.
    for (const RunnerCommand &command : m_commands)
        if (command.id.key() == *m_selection)
            return command;
    return std::nullopt;
}

QList<CommandExecution> CommandsModel::executionsOf(const QString &commandId) const
{
    QList<CommandExecution> runs;
    if (commandId.isEmpty())
        return runs; // a command the runner gave no id has no runs we can know
    for (const CommandExecution &execution : m_executions)
        if (execution.commandId == commandId)
            runs.append(execution);
    return runs;
}

ShownText CommandsModel::subtitle() const
{
    return ShownText::ours(
        QStringLiteral("%1 · %2 running")
            .arg(counted(m_commands.size(), u"command", u"commands"), QLocale().toString(runningCount())));
}

QList<CommandsModel::MenuItem> CommandsModel::menu(const RunnerCommand &command)
{
    QList<MenuItem> items {
        { MenuItem::Kind::Edit, QStringLiteral("Edit…") },
        { MenuItem::Kind::Duplicate, QStringLiteral("Duplicate…") },
        { MenuItem::Kind::Toggle, command.enabled ? QStringLiteral("Disable") : QStringLiteral("Enable") },
        { MenuItem::Kind::CopySlug, QStringLiteral("Copy Slug") },
    };
    // A built-in command gets neither the divider nor the deletion, so its menu does not end in a
    // divider.
    if (!command.builtin) {
        items.append({ MenuItem::Kind::Divider, {} });
        items.append({ MenuItem::Kind::Delete, QStringLiteral("Delete…") });
    }
    return items;
}

void CommandsModel::copySlug(const RunnerCommand &command)
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(command.slug.wire());
}

// ---- loading ----

QCoro::Task<> CommandsModel::load()
{
    QPointer self(this);
    // If loads 1 and 2 overlap and 2 answers first, m_appliedCommands becomes 2; when 1 answers,
    // the test 1 > 2 fails and its list is ignored.
    const quint64 generation = ++m_commandGeneration;
    // Counts the loads under way, so that the page stops showing loading only when the last of
    // them is done.
    ++m_commandLoads;
    setLoadState(LoadState::loading());
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    const RunnerClient runner = client();
    const auto reply = co_await runner.sendRaw(commandsGet("/commands", commandLimit, m_lifetime.token()));
    if (!self)
        co_return;
    // Hundreds of commands take longer to read than a frame lasts: a large list is read off the
    // main thread.
    CommandList commands = std::unexpected(reply ? RunnerError::unreadable() : reply.error());
    if (reply && reply->body.size() >= decodeOffThreadBytes) {
        // commandsOf uses nothing of the model, and the run keeps its own copy of the body, so the
        // worker doesn't depend on this object still existing.
        QFuture<CommandList> decoding = QtConcurrent::run(commandsOf, reply->body);
        commands = co_await decoding;
        if (!self)
            co_return;
    } else if (reply) {
        commands = commandsOf(reply->body);
    }
    // Counted down before the answer is judged, because a dropped or cancelled load has ended too
    // and must not hold the page in loading.
    --m_commandLoads;
    // A cancelled request says nothing about the commands, so it neither changes the outcome nor
    // counts as applied.
    if (generation > m_appliedCommands && !(!reply && isCancellation(reply.error()))) {
        m_appliedCommands = generation;
        if (commands) {
            applyCommands(std::move(*commands));
            m_outcome = LoadState::loaded();
        } else {
            if (!reply) {
                // Handling the failure can end with this model gone, hence the check before
                // m_outcome is written.
                handleRunnerFailure(auth, reply.error());
                if (!self)
                    co_return;
            }
            m_outcome = LoadState::failed(commands.error().errorDescription());
        }
    }
    // While another load runs, the state stays at loading. The last one to finish shows m_outcome,
    // which may have been set by an earlier load if its own answer was dropped.
    if (m_commandLoads == 0)
        setLoadState(m_outcome);
    // The executions are read even when the commands could not be.
    co_await loadExecutions();
}

void CommandsModel::applyCommands(QList<RunnerCommand> commands)
{
    const std::optional<QString> before = m_selection;
    const bool kept = m_selection
        && std::any_of(commands.begin(), commands.end(),
            [&](const RunnerCommand &c) { return c.id.key() == *m_selection; });
    // A selection still in the new list is kept; otherwise the first command is selected, or
    // nothing when the list is empty. With "b" selected, a new list of "a" and "c" selects "a".
    if (!kept)
        m_selection = commands.isEmpty() ? std::nullopt : std::optional(commands.first().id.key());
    // The selection is already settled here, so whoever hears commandsChanged finds a selection
    // that belongs to the new list. Its own signal follows, and only if it moved.
    setCommands(std::move(commands));
    if (m_selection != before)
        Q_EMIT selectionChanged();
}

void CommandsModel::applyExecutions(QList<CommandExecution> executions, std::optional<ShownText> error)
{
    // The error is compared as well: a failed read that leaves the same executions must still be
    // announced, and so must the success that clears the error.
    if (executions == m_executions && error == m_executionsError)
        return;
    m_executions = std::move(executions);
    m_executionsError = std::move(error);
    Q_EMIT executionsChanged();
}

QCoro::Task<> CommandsModel::loadExecutions()
{
    QPointer self(this);
    const quint64 generation = ++m_executionGeneration;
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    const RunnerClient runner = client();
    const auto reply = co_await runner.get<ExecutionsReply>(
        commandsGet("/commands/executions", executionLimit, m_lifetime.token()));
    // The poll and a load can both have a read under way; an answer overtaken by a newer one is
    // dropped.
    if (!self || generation < m_appliedExecutions)
        co_return;
    if (!reply && isCancellation(reply.error()))
        co_return;
    // A failure counts as the newest answer too, so an older success that arrives later does not
    // hide it.
    m_appliedExecutions = generation;
    // A failed read keeps the executions shown, and the page and the detail's executions say so.
    if (!reply) {
        handleRunnerFailure(auth, reply.error());
        if (!self)
            co_return;
        setLoadState(LoadState::failed(reply.error().errorDescription()));
        applyExecutions(m_executions, reply.error().errorDescription());
        co_return;
    }
    applyExecutions(std::move(reply->items), std::nullopt);
}

// ---- actions ----

QCoro::Task<> CommandsModel::setEnabled(const RunnerCommand &command, bool enabled)
{
    // The coroutine takes the command by value. A reference held by a coroutine could dangle once
    // it resumes after the caller has gone on; remove() hands over to removeCommand in the same
    // way.
    return switchCommand(command, enabled);
}

QCoro::Task<> CommandsModel::remove(const RunnerCommand &command)
{
    return removeCommand(command);
}

// A command without the runner's id goes with an empty path segment, which is refused unsent.
QCoro::Task<> CommandsModel::switchCommand(RunnerCommand command, bool enabled)
{
    const QString id = command.identity();
    QPointer self(this);
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    const RunnerClient runner = client();
    const auto reply = co_await runner.get<RunnerCommand>(commandsSwitch(id, enabled), id);
    // An answer that is not the switched command's record still says the switch was done.
    if (!reply && reply.error() != RunnerError::unreadable()) {
        // The failure is passed on even when the model has gone, since the account is tracked on
        // its own; the message needs the model and is shown only while it exists.
        handleRunnerFailure(auth, reply.error());
        if (self)
            m_actionError.show(
                ShownText::ours(tr("Couldn't update the command")), reply.error().errorDescription());
        co_return;
    }
    if (!self || applySwitch(command.id.key(), reply))
        co_return;
    // Not the switched command: the list is read again rather than guessed.
    co_await load();
}

bool CommandsModel::applySwitch(const QString &rowId, const std::expected<RunnerCommand, RunnerError> &reply)
{
    // False stands for an answer that could not be read and makes the caller load the list again.
    // A row that has meanwhile left the list gives true, and nothing is changed.
    if (!reply)
        return false;
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i].id.key() == rowId) {
            // The change is made on a copy, because setCommands compares it with the current list
            // to decide whether to signal.
            QList<RunnerCommand> commands = m_commands;
            // The whole record is taken from the answer, not just the switch, so other fields the
            // runner changed show as well.
            commands[i] = *reply;
            setCommands(std::move(commands));
            break;
        }
    }
    return true;
}

QCoro::Task<> CommandsModel::removeCommand(RunnerCommand command)
{
    // The key finds the row here afterwards, while the request names the runner's own id.
    const QString id = command.id.key();
    QPointer self(this);
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    const RunnerClient runner = client();
    const auto reply = co_await runner.act(commandsDelete(command.identity()));
    if (!reply) {
        handleRunnerFailure(auth, reply.error());
        if (self)
            m_actionError.show(
                ShownText::ours(tr("Couldn't delete the command")), reply.error().errorDescription());
        co_return;
    }
    // The row goes only after the runner has confirmed; a failed deletion leaves the list as it
    // was.
    if (self)
        applyDelete(id);
}

void CommandsModel::applyDelete(const QString &id)
{
    QList<RunnerCommand> commands = m_commands;
    commands.removeIf([&](const RunnerCommand &c) { return c.id.key() == id; });
    // Decided before the list changes, against the selection as it stood while the command was
    // still there.
    const bool moveSelection = m_selection == id;
    setCommands(std::move(commands));
    if (moveSelection)
        setSelection(m_commands.isEmpty() ? std::nullopt : std::optional(m_commands.first().id.key()));
}

QCoro::Task<> CommandsModel::saved(std::optional<QString> id)
{
    QPointer self(this);
    // The list is read first, so that the selection set below can find the saved command in it.
    // Without an id the selection is cleared.
    co_await load();
    if (!self)
        co_return;
    setSelection(std::move(id));
}

void CommandsModel::confirmDelete()
{
    // Copied out before the next line empties m_deleting. A second confirmation then finds nothing
    // held and sends no second request.
    std::optional<RunnerCommand> held = m_deleting;
    setDeleting(std::nullopt);
    if (held)
        detach(removeCommand(*held));
}

} // namespace Pelorin

#include "moc_CommandsModel.cpp"
