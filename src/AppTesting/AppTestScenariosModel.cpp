/*
 * Holds one project's saved scenarios, the filters over them and the one draft being edited, and
 * carries changes to the runner. The requests are coroutines: after a reply they check through a
 * QPointer that the model still lives, then either fail with a retry or update the list and
 * signal. The draft is kept apart from the list and is dirty when it differs from the listed
 * scenario of its id, so whether it is clean must be asked before list entries are replaced.
 * m_draftKey tells one opened draft from the next, so a late save reply leaves a newer draft
 * alone.
 */
#include "AppTesting/AppTestScenariosModel.h"

#include "AppTesting/AppTestRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONReply.h"
#include "Shared/Outside.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Pelorin {

namespace {

void setFlag(AppTestSavedScenario &scenario, AppTestScenariosModel::Flag flag, bool value)
{
    switch (flag) {
    case AppTestScenariosModel::Flag::Pinned:
        scenario.isPinned = value;
        break;
    case AppTestScenariosModel::Flag::Enabled:
        scenario.isEnabled = value;
        break;
    case AppTestScenariosModel::Flag::Archived:
        scenario.isArchived = value;
        break;
    }
}

// A reply that holds a stored scenario.
using StoredScenario = RecordUnder<"scenario", AppTestSavedScenario>;

// What an import reply says it took.
struct ImportedScenarios
{
    std::optional<qint64> imported;
    static constexpr FieldTable fields { field("imported", &ImportedScenarios::imported) };
};

// The stored scenario of a reply, when it names one with an id (`id` when it is given).
std::optional<AppTestSavedScenario> storedOf(
    const std::expected<StoredScenario, RunnerError> &stored, const QString &id = {})
{
    // Gives nothing for a failed or unreadable reply, one without an id, or one about another
    // scenario; the callers then load the whole list instead.
    if (!stored || stored->record.id.isEmpty() || (!id.isEmpty() && stored->record.id != id))
        return std::nullopt;
    return stored->record;
}

// Re-writing a number rounds it when the document's double cannot hold the integer exactly.
bool holdsInexactInteger(const JSONValue &value)
{
    switch (value.type()) {
    case JSONValue::Type::Number: {
        const double number = value.doubleValue().value_or(0);
        // 9007199254740992 is 2^53, from which on a double no longer holds every integer:
        // 9007199254740993 is read as 9007199254740992. The bound itself counts too, since a
        // number read as 2^53 may have been written as the next one up.
        return std::abs(number) >= 9007199254740992.0 && std::floor(number) == number;
    }
    case JSONValue::Type::Array:
        return std::ranges::any_of(value.elements(), holdsInexactInteger);
    case JSONValue::Type::Object:
        return std::ranges::any_of(value.members(),
            [](const JSONValue::Member &member) { return holdsInexactInteger(member.second); });
    default:
        return false;
    }
}

} // namespace

AppTestScenariosModel::AppTestScenariosModel(
    WFRunnerLink runner, Clock &clock, AppTestProject project, AppTestFiles files, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_project(std::move(project))
    , m_files(std::move(files))
    , m_toast(clock)
{ }

AppTestScenariosModel::~AppTestScenariosModel()
{ }

// ---- state ----

void AppTestScenariosModel::clearError()
{
    m_retry.clear();
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

void AppTestScenariosModel::retry()
{
    // The action is copied first because clearError empties m_retry, and the error is cleared
    // before the run so that a new failure is not wiped.
    RetryAction again = m_retry;
    clearError();
    again.run();
}

void AppTestScenariosModel::fail(const ShownText &message, RetryAction::Action again)
{
    // Message and retry are both in place before errorChanged goes out, so a listener sees them
    // together.
    m_error = message;
    m_retry.set(std::move(again));
    Q_EMIT errorChanged();
}

void AppTestScenariosModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void AppTestScenariosModel::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT filtersChanged();
}

void AppTestScenariosModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT filtersChanged();
}

void AppTestScenariosModel::setShowArchived(bool show)
{
    if (m_showArchived == show)
        return;
    m_showArchived = show;
    Q_EMIT filtersChanged();
}

void AppTestScenariosModel::setSuite(const QString &suite)
{
    if (m_suite == suite)
        return;
    m_suite = suite;
    Q_EMIT filtersChanged();
}

void AppTestScenariosModel::setTag(const QString &tag)
{
    if (m_tag == tag)
        return;
    m_tag = tag;
    Q_EMIT filtersChanged();
}

// ---- derived ----

QList<AppTestSavedScenario> AppTestScenariosModel::visible() const
{
    // A scenario must pass all filters that are set: suite and tag match exactly, while the search
    // matches part of the name or the route in any case. The rows are a copy, so m_scenarios keeps
    // its own order.
    QList<AppTestSavedScenario> rows;
    for (const AppTestSavedScenario &scenario : m_scenarios) {
        if (scenario.isArchived && !m_showArchived)
            continue;
        if (!m_suite.isEmpty() && scenario.suiteName.wire() != m_suite)
            continue;
        if (!m_tag.isEmpty() && !scenario.tags.contains(Outside(m_tag)))
            continue;
        if (!m_search.isEmpty() && !scenario.name.wire().contains(m_search, Qt::CaseInsensitive)
            && !scenario.route.wire().contains(m_search, Qt::CaseInsensitive))
            continue;
        rows.append(scenario);
    }
    const auto less = [this](const AppTestSavedScenario &a, const AppTestSavedScenario &b) {
        if (m_sort.column == SortColumn::Name)
            return a.name < b.name;
        return a.priorityRank() < b.priorityRank();
    };
    // Descending swaps the operands instead of reversing the rows, so scenarios that compare equal
    // keep the list's order both ways.
    if (m_sort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return less(b, a); });
    // Pins are brought up last and stably, so they lead in either order and both groups stay
    // sorted: A, B, C with B pinned becomes B, A, C.
    std::stable_sort(
        rows.begin(), rows.end(), [](const AppTestSavedScenario &a, const AppTestSavedScenario &b) {
            return a.isPinned && !b.isPinned;
        });
    return rows;
}

QStringList AppTestScenariosModel::suites() const
{
    // Taken from the whole list, archived and filtered-out scenarios included, so choosing one
    // suite does not take the others off the choices.
    QStringList names;
    for (const AppTestSavedScenario &scenario : m_scenarios) {
        if (!scenario.suiteName.isEmpty())
            names.append(scenario.suiteName.wire());
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

QStringList AppTestScenariosModel::tags() const
{
    QStringList names;
    for (const AppTestSavedScenario &scenario : m_scenarios) {
        for (const Outside &tag : scenario.tags)
            names.append(tag.wire());
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

std::optional<AppTestSavedScenario> AppTestScenariosModel::firstOf(const QSet<QString> &ids) const
{
    for (const AppTestSavedScenario &scenario : m_scenarios) {
        if (ids.contains(scenario.id.wire()))
            return scenario;
    }
    return std::nullopt;
}

// Looks in the whole list and not in the visible rows, so the stored copy of a draft is found even
// while a filter hides it.
std::optional<AppTestSavedScenario> AppTestScenariosModel::find(const QString &id) const
{
    return firstOf({ id });
}

// ---- runner ----

UrlPath AppTestScenariosModel::path(const QStringList &tail) const
{
    return UrlPath::segments(QStringList { QStringLiteral("app-testing"), QStringLiteral("projects"),
                                 m_project.id.wire(), QStringLiteral("scenarios") }
        + tail);
}

QCoro::Task<std::expected<void, RunnerError>> AppTestScenariosModel::act(
    QByteArray method, UrlPath path, std::optional<JSONValue> body)
{
    return TestingRequests::act(
        m_runner, AppTestRequests::request(std::move(path), {}, std::move(method), std::move(body)));
}

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> AppTestScenariosModel::get(
    QByteArray method, UrlPath path, std::optional<JSONValue> body)
{
    return TestingRequests::get<Reply>(
        m_runner, AppTestRequests::request(std::move(path), {}, std::move(method), std::move(body)));
}

void AppTestScenariosModel::refresh()
{
    detach(load());
}

QCoro::Task<> AppTestScenariosModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return fetch(std::move(cancel)); });
}

QCoro::Task<> AppTestScenariosModel::fetch(CancellationToken cancel)
{
    // The model may be destroyed while the reply is awaited, so self is checked before any member
    // is touched. A cancelled load also leaves quietly, and its reply is not used.
    QPointer self(this);
    setLoadState(LoadState::loading());
    HttpRequest request { .path = path() };
    request.cancel = cancel;
    // A reply without its list would read as "No Saved Scenarios".
    auto list = co_await TestingRequests::get<AppTestScenarioList>(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!list) {
        setLoadState(AppTestRequests::failedLoad(list.error()));
        co_return;
    }
    // Asked before the list is replaced, because a draft is clean only by comparison with it:
    // afterwards a scenario changed on the runner would make an untouched draft look edited. A
    // clean draft then takes the new copy, or closes when its scenario is gone; an edited one is
    // left alone.
    const bool clean = isCleanCopy();
    m_scenarios = std::move(list->items);
    Q_EMIT scenariosChanged();
    setLoadState(LoadState::loaded());
    if (clean)
        replaceDraft(find(m_draft->id.wire()));
}

// Sends the changes of one scenario one after another. The change being sent stays first in the
// queue until its reply, so a size of 1 here means that no sender is running; a second change made
// meanwhile brings it to 2 and is picked up by the running loop.
void AppTestScenariosModel::patch(const QString &id, Flag flag, bool value)
{
    QList<std::pair<Flag, bool>> &queue = m_flags[id];
    queue.append({ flag, value });
    if (queue.size() == 1)
        detach(sendFlags(id));
}

QCoro::Task<> AppTestScenariosModel::sendFlags(QString id)
{
    QPointer self(this);
    while (!m_flags.value(id).isEmpty()) {
        const std::pair<Flag, bool> change = m_flags.value(id).first();
        // Read again on each turn because the PUT carries the whole scenario. When a pin is
        // followed quickly by an archive, the archive is built on the stored reply to the pin and
        // so keeps it.
        std::optional<AppTestSavedScenario> changed = find(id);
        if (!changed)
            break; // deleted meanwhile
        setFlag(*changed, change.first, change.second);
        UrlPath target = path({ id });
        const auto reply
            = co_await get<StoredScenario>(QByteArrayLiteral("PUT"), std::move(target), changed->json());
        if (!self)
            co_return;
        m_flags[id].removeFirst();
        // The failed change is already out of the queue, so the ones behind it still go out; a
        // retry puts it in again at the end.
        if (!reply && !TestingRequests::doneUnread(reply.error())) {
            fail(AppTestRequests::failureText(reply.error()),
                RetryAction::now([this, id, change] { patch(id, change.first, change.second); }));
            continue;
        }
        const std::optional<AppTestSavedScenario> stored = storedOf(reply, id);
        if (!stored) {
            refresh();
            continue;
        }
        const bool clean = isCleanCopy() && m_draft->id == id;
        // Looked up only now, since the list may have been replaced or shortened during the
        // request.
        const auto it = std::ranges::find_if(m_scenarios, [&](const auto &s) { return s.id == id; });
        if (it == m_scenarios.end())
            continue;
        *it = *stored;
        Q_EMIT scenariosChanged();
        if (clean)
            replaceDraft(*stored);
    }
    // Also drops changes still waiting for a deleted scenario. Left behind, they would keep the
    // next patch of this id from seeing a size of 1, and it would start no sender.
    m_flags.remove(id);
}

QCoro::Task<> AppTestScenariosModel::remove(AppTestSavedScenario scenario)
{
    QPointer self(this);
    UrlPath target = path({ scenario.id.wire() });
    const auto reply = co_await act(QByteArrayLiteral("DELETE"), std::move(target));
    if (!self)
        co_return;
    if (!reply) {
        fail(AppTestRequests::failureText(reply.error()), [this, scenario] { return remove(scenario); });
        co_return;
    }
    // The list changes only once the runner has confirmed. An open draft of the scenario is closed
    // with it, edits included.
    m_scenarios.removeIf([&](const AppTestSavedScenario &s) { return s.id == scenario.id; });
    Q_EMIT scenariosChanged();
    if (m_draft && m_draft->id == scenario.id) {
        replaceDraft(std::nullopt);
        setSelection(std::nullopt);
    }
}

// ---- import and export ----

QCoro::Task<> AppTestScenariosModel::importFile()
{
    QPointer self(this);
    if (!m_files.openJSON)
        co_return;
    const auto opened = co_await m_files.openJSON();
    if (!self)
        co_return;
    if (!opened) {
        fail(Outside(opened.error()).shown(), [this] { return importFile(); }); // the file's or the system's
        co_return;
    }
    if (!*opened)
        co_return;
    const JSONValue &document = **opened;
    const QList<JSONValue> elements
        = document.isArray() ? document.elements() : document["scenarios"].elements();
    if (elements.isEmpty()) {
        fail(ShownText::ours(
                 QStringLiteral("That file has no scenarios. Expected {\"scenarios\": [...]} or an array.")),
            [this] { return importFile(); });
        co_return;
    }
    QList<JSONValue> accepted;
    // Elements that are not objects or have no name are left out: of five with two nameless, three
    // are sent, and sent is 3.
    for (const JSONValue &element : elements) {
        if (element.isObject() && !element["name"].string().value_or(QString()).isEmpty())
            accepted.append(element);
    }
    const qsizetype sent = accepted.size();
    UrlPath target = path({ QStringLiteral("import") });
    JSONValue body = JSONValue::object({ { QStringLiteral("scenarios"), JSONValue::array(accepted) } });
    const auto imported
        = co_await get<ImportedScenarios>(QByteArrayLiteral("POST"), std::move(target), std::move(body));
    if (!self)
        co_return;
    if (!imported && !TestingRequests::doneUnread(imported.error())) {
        fail(AppTestRequests::failureText(imported.error()), [this] { return importFile(); });
        co_return;
    }
    // The runner's own count wins; the number sent stands in when the reply lacks it or could not
    // be read.
    const qint64 count = imported && imported->imported ? *imported->imported : sent;
    m_toast.show(
        ShownText::ours(QStringLiteral("Imported %1").arg(counted(count, u"scenario", u"scenarios"))));
    co_await load();
}

QString AppTestScenariosModel::exportFileName() const
{
    // Spaces and slashes become dashes, as a slash would read as a folder: "Web Shop/EU" gives
    // "scenarios-Web-Shop-EU.json".
    QString name = m_project.name.wire();
    name.replace(u' ', u'-').replace(u'/', u'-');
    return u"scenarios-" + name + u".json";
}

QByteArray AppTestScenariosModel::exportBytes(const QByteArray &reply)
{
    const std::optional<JSONValue> document = JSONValue::parse(reply);
    // The reply is kept byte for byte when it is not JSON or when re-writing could alter a large
    // integer; otherwise it is laid out with sorted keys.
    if (!document || holdsInexactInteger(*document))
        return reply;
    return document
        ->serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
        .value_or(reply);
}

QCoro::Task<> AppTestScenariosModel::exportFile()
{
    QPointer self(this);
    UrlPath target = path({ QStringLiteral("export") });
    const auto reply = co_await TestingDownload::data(m_runner, std::move(target));
    if (!self)
        co_return;
    if (!reply) {
        fail(AppTestRequests::failureText(reply.error()), [this] { return exportFile(); });
        co_return;
    }
    if (!m_files.save)
        co_return;
    const auto written = m_files.save(exportBytes(*reply), exportFileName());
    if (!self)
        co_return;
    if (!written)
        fail(Outside(written.error()).shown(), [this] { return exportFile(); }); // the system's words
    else if (*written)
        m_toast.show(ShownText::ours(QStringLiteral("Exported")));
}

// ---- the draft ----

bool AppTestScenariosModel::isDirty() const
{
    if (!m_draft)
        return false;
    // Compares the JSON that would be sent, not the objects. A draft with no listed scenario under
    // its id counts as dirty, so a duplicate can be saved without a further edit.
    const std::optional<AppTestSavedScenario> stored = find(m_draft->id.wire());
    return !stored || stored->json() != m_draft->json();
}

bool AppTestScenariosModel::isCleanCopy() const
{
    // True also means that m_draft is set, which the callers rely on when they read its id.
    return m_draft && !m_draft->id.isEmpty() && !isDirty();
}

bool AppTestScenariosModel::canSave() const
{
    return m_draft && !m_saving && isDirty() && !trimmedHorizontally(m_draft->name.wire()).isEmpty();
}

QString AppTestScenariosModel::saveTitle() const
{
    return m_draft && m_draft->id.isEmpty() ? QStringLiteral("Create") : QStringLiteral("Save");
}

void AppTestScenariosModel::setDraft(const AppTestSavedScenario &draft)
{
    // Meant for edits of the draft that is open: m_draftKey stays, so a save under way still knows
    // the draft as its own. Opening, exchanging or closing a draft goes through replaceDraft.
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void AppTestScenariosModel::replaceDraft(std::optional<AppTestSavedScenario> draft)
{
    // Another draft even when equal: a save of the one before must not take it over.
    ++m_draftKey;
    if (m_draft == draft)
        return;
    m_draft = std::move(draft);
    Q_EMIT draftChanged();
}

void AppTestScenariosModel::setSelection(std::optional<QString> id)
{
    if (m_selection == id)
        return;
    m_selection = std::move(id);
    Q_EMIT selectionChanged();
}

void AppTestScenariosModel::select(const std::optional<QString> &id)
{
    // Clearing the selection leaves the draft open, and choosing the draft's own row keeps its
    // edits.
    if (!id || (m_draft && m_draft->id == *id)) {
        setSelection(id);
        return;
    }
    // With unsaved edits the choice is only remembered, until discardChanges follows it or
    // keepChanges drops it; draft and selection stay as they are.
    if (isDirty()) {
        m_pendingSelection = id;
        Q_EMIT pendingSelectionChanged();
        Q_EMIT selectionChanged(); // the table puts the old row back
        return;
    }
    replaceDraft(find(*id));
    setSelection(id);
}

void AppTestScenariosModel::discardChanges()
{
    const std::optional<QString> target = m_pendingSelection.value_or(std::nullopt);
    m_pendingSelection.reset();
    Q_EMIT pendingSelectionChanged();
    // The draft is exchanged before the selection, so a listener to selectionChanged already finds
    // the new one. With nothing pending, both are cleared.
    replaceDraft(target ? find(*target) : std::nullopt);
    setSelection(target);
}

void AppTestScenariosModel::keepChanges()
{
    if (!m_pendingSelection)
        return;
    m_pendingSelection.reset();
    Q_EMIT pendingSelectionChanged();
}

void AppTestScenariosModel::newScenario()
{
    replaceDraft(AppTestSavedScenario::blank());
    setSelection(std::nullopt);
}

void AppTestScenariosModel::duplicate(const AppTestSavedScenario &scenario)
{
    AppTestSavedScenario copy = scenario;
    // save creates only when the id is empty and fromRunner is false, so both are set here; with
    // the old id the copy would be written over the original. "Checkout" becomes "Checkout copy"
    // and joins the list only once it is saved.
    copy.id = Outside();
    copy.fromRunner = false;
    copy.name = Outside(scenario.name.wire() + u" copy");
    copy.isPinned = false;
    replaceDraft(std::move(copy));
    setSelection(std::nullopt);
}

void AppTestScenariosModel::revert()
{
    // A draft that was never stored finds nothing under its id and is closed.
    if (m_draft)
        replaceDraft(find(m_draft->id.wire()));
}

QCoro::Task<> AppTestScenariosModel::save()
{
    QPointer self(this);
    if (!m_draft || m_saving)
        co_return;
    // The draft can be edited or replaced while the request runs; this copy and the key let the
    // end of the method tell which of the two happened.
    const AppTestSavedScenario sent = *m_draft;
    const quint64 sentKey = m_draftKey;
    m_saving = true;
    Q_EMIT savingChanged();
    // Only a scenario that was never stored is created; one the runner sent without an id is sent
    // for its empty id, which is refused unsent.
    const bool creating = sent.id.isEmpty() && !sent.fromRunner;
    UrlPath target = creating ? path() : path({ sent.id.wire() });
    QByteArray method = creating ? QByteArrayLiteral("POST") : QByteArrayLiteral("PUT");
    const auto reply = co_await get<StoredScenario>(std::move(method), std::move(target), sent.json());
    if (!self)
        co_return;
    m_saving = false;
    Q_EMIT savingChanged();
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        // A retry sends the draft as it is by then, not the copy that failed.
        fail(AppTestRequests::failureText(reply.error()), [this] { return save(); });
        co_return;
    }
    m_toast.show(ShownText::ours(QStringLiteral("Scenario saved")));
    const std::optional<AppTestSavedScenario> stored = storedOf(reply, sent.id.wire());
    if (!stored) {
        co_await load();
        co_return;
    }
    const auto it = std::ranges::find_if(m_scenarios, [&](const auto &s) { return s.id == stored->id; });
    if (it == m_scenarios.end())
        m_scenarios.append(*stored);
    else
        *it = *stored;
    Q_EMIT scenariosChanged();
    // The list has taken the stored copy by now, but a draft opened since the request was sent is
    // not touched.
    if (!m_draft || m_draftKey != sentKey)
        co_return;
    // An unchanged draft takes over the stored copy. An edited one that already had an id needs no
    // step: its edits stay, and isDirty now measures them against the new stored copy.
    if (*m_draft == sent) {
        replaceDraft(*stored);
        setSelection(stored->id.wire());
    } else if (m_draft->id.isEmpty()) {
        // Edited while it was being created: the edits stay, and the next save updates the stored one.
        AppTestSavedScenario edited = *m_draft;
        edited.id = stored->id;
        // It is still the same draft, so setDraft keeps its key; the id it now has makes the next
        // save a PUT.
        setDraft(edited);
        setSelection(stored->id.wire());
    }
}

} // namespace Pelorin
