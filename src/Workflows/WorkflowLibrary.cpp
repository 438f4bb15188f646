/*
 * Keeps the list of workflows shown to the user by merging the library folder's files with the
 * runner's registry, projects and schedules, and edits, exports and imports the documents behind
 * them. A load gathers its four sources, then applyLoad merges them in one stretch and publishes
 * through the setters. Edits follow one path: definition() finds the stored document, changed()
 * alters a copy, write() puts it in a file and load() refreshes the list. Two counters settle
 * overlaps: m_loadSerial names the newest load, and m_itemsSerial tells a load that the items
 * changed while it was waiting.
 */
#include "WorkflowLibrary.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "WFFiles.h"
#include "WorkflowJSON.h"
#include "WorkflowText.h"

#include <QCollator>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace Pelorin {

std::optional<JSONValue> WorkflowLibrary::readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return JSONValue::parse(file.readAll());
}

WorkflowLibrary::WorkflowLibrary(QObject *parent)
    : QObject(parent)
{ }

void WorkflowLibrary::setItems(const QList<WorkflowItem> &items)
{
    // Without this comparison a reload that brings the same list would still emit the signal and
    // make its receivers update for nothing.
    if (items == m_items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

void WorkflowLibrary::setProjects(const QList<WFProject> &projects)
{
    if (projects == m_projects)
        return;
    m_projects = projects;
    Q_EMIT projectsChanged();
}

void WorkflowLibrary::setSchedules(const QList<WFSchedule> &schedules)
{
    if (schedules == m_schedules)
        return;
    m_schedules = schedules;
    Q_EMIT schedulesChanged();
}

void WorkflowLibrary::setState(const LoadState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void WorkflowLibrary::setWarning(const std::optional<ShownText> &warning)
{
    if (warning == m_warning)
        return;
    m_warning = warning;
    Q_EMIT warningChanged();
}

namespace {

// The pointer leads into the list passed in, so it is good only while that list lives unchanged.
const WFSchedule *scheduleIn(const QList<WFSchedule> &schedules, const QString &workflowId)
{
    for (const WFSchedule &schedule : schedules) {
        if (schedule.workflowId == workflowId)
            return &schedule;
    }
    return nullptr;
}

// Each workflow's first schedule, so that marking a large list does not scan every schedule per item.
QHash<QString, const WFSchedule *> firstSchedules(const QList<WFSchedule> &schedules)
{
    // The values point into the caller's list. Callers therefore build this map after
    // setSchedules, from m_schedules, and not before the list is replaced.
    QHash<QString, const WFSchedule *> first;
    first.reserve(schedules.size());
    for (const WFSchedule &schedule : schedules) {
        // The first schedule wins, as in scheduleIn, so an item's mark and schedule() agree when a
        // workflow has several.
        if (!first.contains(schedule.workflowId.wire()))
            first.insert(schedule.workflowId.wire(), &schedule);
    }
    return first;
}

} // namespace

HttpRequest WorkflowLibrary::listRequest(UrlPath path)
{
    HttpRequest request;
    request.path = std::move(path);
    return request;
}

QCoro::Task<> WorkflowLibrary::load(WFRunnerLink runner)
{
    // Loading is shown only while there is nothing to show; a reload leaves the present items and
    // state in place until its result arrives.
    if (m_items.isEmpty())
        setState({ LoadState::Kind::Loading, {} });
    // Both counters are read before the first suspension. If load 1 is still waiting when load 2
    // starts, load 1 later compares 1 with 2 and drops its result.
    const quint64 serial = ++m_loadSerial;
    const quint64 itemsSerial = m_itemsSerial;
    QPointer<WorkflowLibrary> self(this);
    // The folder is read and parsed on a pool thread while the runner answers: a large library
    // would otherwise hold the main thread for the whole read. The thread touches nothing but its
    // result.
    const auto files = std::make_shared<FolderRead>();
    QFuture<void> filesRead = FolderRead::onPool(files, folder());
    auto definitionsTask = WFRunner::get<LibraryDefinitions>(runner, listRequest("/workflow-definitions"));
    auto projectsTask = WFRunner::get<LibraryProjects>(runner, listRequest("/projects"));
    auto schedulesTask = WFRunner::get<LibrarySchedules>(runner, listRequest("/workflow-schedules"));
    // Awaited one by one: see Gcc12Coroutines.h.
    co_await filesRead;
    auto definitions = co_await std::move(definitionsTask);
    auto projects = co_await std::move(projectsTask);
    auto schedules = co_await std::move(schedulesTask);
    // The pointer is tested first, because the library may have been destroyed during the awaits
    // and m_loadSerial is one of its members.
    if (!self || serial != m_loadSerial)
        co_return; // a newer load has started; its result is the one to show
    applyLoad(std::move(*files), definitions, projects, schedules, itemsSerial != m_itemsSerial);
}

void WorkflowLibrary::applyLoad(FolderRead read, const Reply<LibraryDefinitions> &definitionList,
    const Reply<LibraryProjects> &projectList, const Reply<LibrarySchedules> &scheduleList, bool keepItems)
{
    m_listing = std::move(read.listing);
    QList<WorkflowItem> merged = std::move(read.items);
    // A list that failed, or came of the wrong shape, keeps the one shown, and the warning says so.
    std::optional<ShownText> warning;
    // Only the first error becomes the warning, in the order definitions, projects, schedules. If
    // projects and schedules both fail, the text is that of the projects.
    for (const RunnerError *error : { definitionList ? nullptr : &definitionList.error(),
             projectList ? nullptr : &projectList.error(), scheduleList ? nullptr : &scheduleList.error() })
        if (error && !warning)
            warning = WFRunner::message(*error);
    // Ids held by files are collected first because a file takes precedence: a registry entry with
    // the same id is left out of the merged list.
    QSet<QString> fileIds;
    fileIds.reserve(merged.size());
    for (const WorkflowItem &item : std::as_const(merged))
        fileIds.insert(item.id);
    if (definitionList) {
        for (const WFDefinition &definition : definitionList->items) {
            WorkflowItem item = WorkflowItem::fromRegistry(definition);
            if (!fileIds.contains(item.id))
                merged.append(std::move(item));
        }
    } else {
        // With no new registry list, the registry items shown so far are carried over, except
        // those whose id a file now holds, which would otherwise appear twice.
        for (const WorkflowItem &item : std::as_const(m_items))
            if (item.source == WorkflowItem::Source::Registry && !fileIds.contains(item.id))
                merged.append(item);
    }
    if (projectList)
        setProjects(projectList->items);
    if (scheduleList)
        setSchedules(scheduleList->items);
    // Moving an item to the trash raises the counter too. Taking this load's files then could
    // bring the trashed item back, since the folder may have been read before the move.
    if (keepItems)
        merged = m_items; // a save came in meanwhile: its items are newer than this load's files
    // Runs after setSchedules, so the marks follow the new schedules, or the previous ones when
    // that list failed.
    const QHash<QString, const WFSchedule *> scheduled = firstSchedules(m_schedules);
    for (WorkflowItem &item : merged) {
        if (const WFSchedule *schedule = scheduled.value(item.id)) {
            item.hasSchedule = true;
            item.scheduleEnabled = schedule->enabled;
        }
    }
    setItems(merged);
    setWarning(warning);
    // A failure with items still to show counts as Loaded and is told by the warning alone; an
    // empty library without an error is Loaded as well. The state is set last, so receivers of its
    // signal find the new items and warning in place.
    if (merged.isEmpty() && warning)
        setState({ LoadState::Kind::Failed, *warning });
    else
        setState({ LoadState::Kind::Loaded, {} });
}

QCoro::Task<> WorkflowLibrary::reloadProjects(WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto list = co_await WFRunner::get<LibraryProjects>(runner, listRequest("/projects"));
    // One that failed or came in another shape keeps the projects shown.
    if (self && list)
        setProjects(list->items);
}

QCoro::Task<std::expected<void, RunnerError>> WorkflowLibrary::reloadSchedules(WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto list = co_await WFRunner::get<LibrarySchedules>(runner, listRequest("/workflow-schedules"));
    if (!list)
        co_return std::unexpected(list.error());
    // The caller learns that the read succeeded even when the library is gone by now; only
    // applying the result needs the object.
    if (self)
        applySchedules(list->items);
    co_return {};
}

void WorkflowLibrary::applySchedules(const QList<WFSchedule> &schedules)
{
    setSchedules(schedules);
    QList<WorkflowItem> items = m_items;
    const QHash<QString, const WFSchedule *> scheduled = firstSchedules(m_schedules);
    for (WorkflowItem &item : items) {
        const WFSchedule *schedule = scheduled.value(item.id);
        // Both flags are assigned for every item, so an item whose schedule has gone loses its
        // marks.
        item.hasSchedule = schedule != nullptr;
        item.scheduleEnabled = schedule && schedule->enabled;
    }
    setItems(items);
}

QList<Outside> WorkflowLibrary::allTags() const
{
    QList<Outside> tags;
    QSet<QString> seen;
    for (const WorkflowItem &item : m_items) {
        for (const Outside &tag : item.tags) {
            // Only spaces and tabs at the ends are cut: " ops " and "ops" count as one tag, and a
            // tag of nothing but blanks is dropped.
            QStringView trimmed(tag.wire());
            while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
                trimmed = trimmed.sliced(1);
            while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
                trimmed.chop(1);
            const QString text = trimmed.toString();
            // Distinctness respects case although the sorting ignores it, so "Ops" and "ops" both
            // stay in the list.
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                tags.append(Outside(text));
            }
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(tags.begin(), tags.end(),
        [&collator](const Outside &a, const Outside &b) { return collator.compare(a.wire(), b.wire()) < 0; });
    return tags;
}

std::optional<WorkflowItem> WorkflowLibrary::item(const QString &id) const
{
    for (const WorkflowItem &item : m_items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

std::optional<WFProject> WorkflowLibrary::project(const std::optional<QString> &id) const
{
    // No id means the workflow belongs to no project, which gives the same answer as an id that
    // matches none.
    if (!id)
        return std::nullopt;
    for (const WFProject &project : m_projects) {
        if (project.id.key() == *id)
            return project;
    }
    return std::nullopt;
}

std::optional<WFSchedule> WorkflowLibrary::schedule(const QString &workflowId) const
{
    if (const WFSchedule *found = scheduleIn(m_schedules, workflowId))
        return *found;
    return std::nullopt;
}

QString WorkflowLibrary::folder()
{
    return QDir(RunnerEndpoint::pelorinHome()).filePath(QStringLiteral("workflows"));
}

QList<WorkflowItem> WorkflowLibrary::readFiles()
{
    return readFolder(folder());
}

QList<WorkflowItem> WorkflowLibrary::readFolder(const QString &path)
{
    return FolderRead::of(path).items;
}

JSONValue WorkflowLibrary::normalized(const JSONValue &document)
{
    // Anything but an object is replaced by an empty one, which then receives all four members
    // below.
    const JSONValue base = document.isObject() ? document : JSONValue::emptyObject();
    QList<JSONValue::Member> changes;
    const std::optional<QString> id = base["id"].string();
    // An id such as "my flow" is replaced as a whole, not repaired, because the space is not
    // allowed in an id. The document then counts as a new workflow.
    if (!id || !wfIsValidID(*id))
        changes.append({ QStringLiteral("id"), wfNewID(QStringLiteral("wf")) });
    const std::optional<QString> name = base["name"].string();
    if (!name || Internal::isBlankLine(*name))
        changes.append({ QStringLiteral("name"), "Untitled workflow" });
    // A version that is missing, not readable as an integer, or 0 or less becomes 1; a version of
    // 7 stays.
    const std::optional<qint64> version = base["version"].intValue();
    if (!version || *version <= 0)
        changes.append({ QStringLiteral("version"), 1 });
    // Only an absent or null "steps" is filled in. A value of another type is left as it is, so
    // callers cannot rely on an array here.
    if (base["steps"].isNull())
        changes.append({ QStringLiteral("steps"), JSONValue::array(QList<JSONValue> {}) });
    if (changes.isEmpty())
        return base;
    // One rebuild for all changes; a repeated key keeps its place and takes the later value.
    return JSONValue::object(base.members() + changes);
}

// For example, {"projectId": "p1", "steps": [{"requiresReview": true}]} becomes {"steps": [{}]}:
// the first key is removed at the top level only, the second at every depth.
JSONValue WorkflowLibrary::runnerPayload(const JSONValue &document)
{
    if (!document.isObject())
        return JSONValue::emptyObject();
    JSONValue payload = document;
    for (const QString &key : localOnlyKeys()) {
        if (payload.contains(key))
            payload = wfSetting(payload, key, std::nullopt);
    }
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    return wfRemovingKeys(payload, review);
}

const QSet<QString> &WorkflowLibrary::localOnlyKeys()
{
    static const QSet<QString> keys { QStringLiteral("projectId") };
    return keys;
}

HttpRequest WorkflowLibrary::historyRequest(const QString &id)
{
    HttpRequest request;
    request.path = UrlPath::segments({ QStringLiteral("workflows"), id, QStringLiteral("history") });
    // One entry is enough, since definition() looks at nothing but the first.
    request.query.append({ QStringLiteral("limit"), QStringLiteral("1") });
    return request;
}

// The result has three outcomes: a document, an error when the runner's history could not be read,
// and an empty optional when no source holds a document. The arguments are taken by value because
// the coroutine can outlive the caller's own objects.
QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> WorkflowLibrary::definition(
    WorkflowItem item, WFRunnerLink runner)
{
    if (item.json)
        co_return item.json;
    // The folder is searched anew rather than trusting the item's own fileURL, so a file that was
    // renamed or added since the last load is still found.
    for (const WorkflowItem &file : readFiles()) {
        if (file.id != item.id)
            continue;
        // A file that can no longer be read or parsed does not end the search: the loop stops and
        // the runner is asked instead.
        if (file.fileURL) {
            if (std::optional<JSONValue> document = readDocument(file.fileURL->toLocalFile()))
                co_return document;
        }
        break;
    }
    QPointer<WorkflowLibrary> self(this);
    HttpRequest request = historyRequest(item.id);
    // Read as none, a history of another shape would say the runner stores no definition.
    const auto history = co_await WFRunner::get<WFHistory>(runner, std::move(request));
    if (!history)
        co_return std::unexpected(history.error());
    if (!history->items.isEmpty() && !history->items.constFirst().workflow.isNull())
        co_return history->items.constFirst().workflow;
    // The schedules are members of the library, so this last source can be consulted only while it
    // still exists.
    if (!self)
        co_return std::nullopt;
    if (const std::optional<WFSchedule> found = schedule(item.id); found && !found->workflowJson.isNull())
        co_return found->workflowJson;
    co_return std::nullopt;
}

QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> WorkflowLibrary::definition(
    QString workflowId, WFRunnerLink runner)
{
    std::optional<WorkflowItem> found = item(workflowId);
    if (!found) {
        // An id missing from the list gets a bare item without a document, which sends the search
        // on to the folder, the history and the schedules.
        found = WorkflowItem::fromRegistry(WFDefinition { Outside(workflowId), std::nullopt, std::nullopt });
    }
    co_return co_await definition(*found, runner);
}

std::expected<void, ShownText> WorkflowLibrary::trash(const WorkflowItem &item)
{
    if (!item.fileURL)
        return {};
    QFile file(item.fileURL->toLocalFile());
    // When the move fails, the function returns before the list is touched, so the item stays
    // visible with its file.
    if (!file.moveToTrash())
        return std::unexpected(ShownText::ours(file.errorString())); // Qt's words
    QList<WorkflowItem> items = m_items;
    items.removeIf([&](const WorkflowItem &entry) { return entry.id == item.id; });
    // Raised before the items are published, so that a load already under way keeps this list
    // instead of its own older files.
    ++m_itemsSerial;
    setItems(items);
    return {};
}

JSONValue WorkflowLibrary::changed(const JSONValue &document, const QList<JSONValue::Member> &members)
{
    JSONValue out = document.isObject() ? document : JSONValue::emptyObject();
    // The members are applied in order, each to the result of the one before, so a repeated key
    // ends with its last value. A null value removes the key.
    for (const auto &[key, value] : members)
        out = wfSetting(out, key, value);
    return out;
}

QCoro::Task<std::expected<std::optional<JSONValue>, ShownText>> WorkflowLibrary::duplicate(
    WorkflowItem item, WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto stored = co_await definition(item, runner);
    if (!stored)
        co_return std::unexpected(WFRunner::message(stored.error()));
    if (!*stored)
        co_return std::nullopt;
    // The new id makes write() choose a new file; with the old one it would replace the original.
    // All other members, "projectId" included, are carried into the copy.
    const QList<JSONValue::Member> members { { QStringLiteral("id"),
                                                 JSONValue(wfNewID(QStringLiteral("wf"))) },
        { QStringLiteral("name"),
            JSONValue(item.name.wire() + QStringLiteral(" (copy)")) }, // not shown: the copy's name, sent
        { QStringLiteral("version"), JSONValue(1) } };
    const JSONValue copy = changed(**stored, members);
    const auto written = write(copy);
    if (!written)
        co_return std::unexpected(written.error());
    // The file is already written at this point, so a reload that fails or is skipped does not
    // turn the copy into an error.
    if (self)
        co_await load(runner);
    co_return copy;
}

// Shared by setTags and setProject. The whole stored document is written back with only the given
// members changed, so a workflow known only from the runner gains a library file through the edit.
QCoro::Task<std::expected<void, ShownText>> WorkflowLibrary::rewrite(
    WorkflowItem item, QList<JSONValue::Member> members, WFRunnerLink runner)
{
    QPointer<WorkflowLibrary> self(this);
    const auto stored = co_await definition(item, runner);
    if (!stored)
        co_return std::unexpected(WFRunner::message(stored.error()));
    // With no stored document there is nothing to change: no file is written, no reload follows,
    // and the caller gets success.
    if (!*stored)
        co_return {};
    // A document without an id is known by its file's name: written with that id, the change
    // lands in the same file rather than a new one.
    if (!(**stored)["id"].string())
        members.prepend({ QStringLiteral("id"), JSONValue(item.id) });
    const auto written = write(changed(**stored, members));
    if (!written)
        co_return std::unexpected(written.error());
    if (self)
        co_await load(runner);
    co_return {};
}

QCoro::Task<std::expected<void, ShownText>> WorkflowLibrary::setTags(
    QStringList tags, WorkflowItem item, WFRunnerLink runner)
{
    QList<JSONValue::Member> members;
    // An empty tag list is passed on as null, which changed() takes as removal, so the file holds
    // no empty array.
    members.append({ QStringLiteral("tags"), tags.isEmpty() ? JSONValue() : JSONValue::strings(tags) });
    co_return co_await rewrite(std::move(item), std::move(members), runner);
}

QCoro::Task<std::expected<void, ShownText>> WorkflowLibrary::setProject(
    std::optional<QString> projectId, WorkflowItem item, WFRunnerLink runner)
{
    QList<JSONValue::Member> members;
    members.append({ QStringLiteral("projectId"), projectId ? JSONValue(*projectId) : JSONValue() });
    co_return co_await rewrite(std::move(item), std::move(members), runner);
}

QCoro::Task<std::expected<QByteArray, WorkflowLibrary::SaveError>> WorkflowLibrary::exportZip(
    QList<WorkflowItem> items, WFRunnerLink runner)
{
    QList<WFFiles::ZipEntry> entries;
    // The documents are fetched one after the other. A single failed fetch ends the whole export,
    // while a workflow that merely has no document is passed over.
    for (const WorkflowItem &item : std::as_const(items)) {
        const auto stored = co_await definition(item, runner);
        if (!stored)
            co_return std::unexpected(SaveError::file(WFRunner::message(stored.error())));
        if (!*stored)
            continue;
        const QString text = wfPrettyText(**stored);
        // Empty text is how wfPrettyText reports a value it cannot write; going on would put an
        // empty file in the archive.
        if (text.isEmpty())
            co_return std::unexpected(SaveError::file(
                ShownText::ours(QStringLiteral("The workflow holds a number that cannot be saved."))));
        WFFiles::ZipEntry entry;
        // The id follows the name so that workflows sharing a name can be told apart: name
        // "Report" and id "wf_1" are meant to give "Report_wf_1.json".
        entry.name
            = WFFiles::safeFileName(item.name.wire()) + u'_' + WFFiles::safeFileName(item.id) + u".json";
        entry.bytes = text.toUtf8();
        entries.append(std::move(entry));
    }
    // Also reached when the selection itself is empty.
    if (entries.isEmpty())
        co_return std::unexpected(SaveError::file(ShownText::ours(
            QStringLiteral("None of the selected workflows has a stored definition to export."))));
    const auto archive = WFFiles::zip(entries);
    if (!archive)
        co_return std::unexpected(SaveError::file(ShownText::ours(archive.error()))); // libzip's words
    co_return *archive;
}

namespace {

// The order of the tests decides: a document with a "steps" array is one workflow even if it has
// "workflows" too. Text that does not parse, an empty bundle and any other shape are recorded as
// skipped.
void importDocument(const QString &name, const QByteArray &bytes, WorkflowLibrary::Imported &out)
{
    const std::optional<JSONValue> value = JSONValue::parse(bytes);
    if (!value) {
        out.skipped.append(name);
    } else if ((*value)["steps"].isArray()) {
        out.docs.append(*value);
    } else if ((*value)["workflows"].isArray() && (*value)["workflows"].count() > 0) {
        for (const JSONValue &element : (*value)["workflows"].elements()) {
            // An element without steps is left out silently: a bundle of three with one such
            // element adds two documents and no skipped name.
            if (!element["steps"].isNull())
                out.docs.append(element);
        }
    } else {
        out.skipped.append(name);
    }
}

} // namespace

WorkflowLibrary::Imported WorkflowLibrary::documents(
    const QStringList &paths, const WFFiles::ZipLimits &limits)
{
    Imported out;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        const bool archive = info.suffix().compare(u"zip", Qt::CaseInsensitive) == 0;
        QFile file(path);
        // The size on disk is compared before the file is opened, so an oversized file is never
        // loaded into memory. An archive and a plain file have separate limits.
        if (info.size() > (archive ? limits.archiveBytes : limits.entryBytes)
            || !file.open(QIODevice::ReadOnly)) {
            out.skipped.append(name);
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (!archive) {
            importDocument(name, bytes, out);
            continue;
        }
        const auto entries = WFFiles::unzip(bytes, limits, [](const QString &entry) {
            // "__MACOSX" is the folder macOS adds to archives for file metadata; its entries can
            // end in ".json" without holding JSON.
            return entry.endsWith(u".json", Qt::CaseInsensitive) && !entry.contains(u"__MACOSX");
        });
        // An archive that cannot be unpacked is skipped under its own name, and the remaining
        // paths are still processed.
        if (!entries) {
            out.skipped.append(name);
        } else if (entries->isEmpty()) {
            out.skipped.append(name + QStringLiteral(" (no .json files)"));
        } else {
            for (const WFFiles::ZipEntry &entry : *entries)
                importDocument(entry.name.section(u'/', -1), entry.bytes, out);
        }
    }
    return out;
}

} // namespace Pelorin

#include "moc_WorkflowLibrary.cpp"
