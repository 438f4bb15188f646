/*
 * Loads one workflow into the page, turns edits into undoable changes, keeps unsaved work as
 * drafts and reverts to older versions. loadTask() takes the document from the seed or the
 * library, sets m_saved from it and lays a kept draft over m_doc. From then on an edit runs
 * through mutate() into store(), while undo comes back through applyDocument(). Both raise
 * m_docSerial, the number by which checks and caches tell whether they still describe m_doc. On
 * the way out, leave() files whatever differs from m_saved under draftKey(), where the next load
 * of that workflow finds it.
 */
#include "WorkflowEditorModel.h"

#include "Runner/RunnerAuth.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "WFEditorDrafts.h"
#include "WFJSONEditorModel.h"
#include "Workflows/WorkflowJSON.h"

namespace Pelorin {

using namespace std::chrono_literals;

WorkflowEditorModel::WorkflowEditorModel(WorkflowLibrary &library, WFRunnerLink runner, WFEditorSeed seed,
    Callbacks callbacks, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_library(&library)
    , m_runner(runner)
    , m_drafts(WFEditorDrafts::of(runner.auth))
    , m_seed(std::move(seed))
    , m_callbacks(std::move(callbacks))
    , m_clock(clock)
    , m_undo(clock, this)
{
    m_undo.apply = [this](const JSONValue &document) { applyDocument(document); };
    m_undo.current = [this] { return m_doc; };
    // The same account back after its session ended: the workflow that end kept from opening opens now.
    connect(&runner.auth, &RunnerAuth::sessionResumed, this, [this] {
        // Without a load error there is nothing to retry, and an open document is not loaded again
        // under the user's hands.
        if (m_loadError)
            detach(load());
    });
}

WorkflowEditorModel::~WorkflowEditorModel()
{
    // Comes first, while the document and the drafts are still members to read: a page deleted on
    // screen files its unsaved work here. A page already hidden returns at once.
    disappear();
    // Undo entries must not call into a model that is gone.
    m_undo.apply = {};
    m_undo.current = {};
}

void WorkflowEditorModel::setSeed(const WFEditorSeed &seed)
{
    if (seed == m_seed)
        return;
    m_seed = seed;
    // Off screen the seed is just stored; the next appear() loads it.
    if (m_onScreen)
        m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
}

// ---- state ----

void WorkflowEditorModel::setTab(WFEditorTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::setSelection(const QSet<QString> &keys)
{
    select(keys);
}

void WorkflowEditorModel::select(const QSet<QString> &keys)
{
    if (keys == m_selection)
        return;
    m_selection = keys;
    Q_EMIT selectionChanged();
}

void WorkflowEditorModel::setShowIssues(bool show)
{
    if (show == m_showIssues)
        return;
    m_showIssues = show;
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::setMessage(const std::optional<Message> &message)
{
    ++m_messageSerial;
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::setShowInspector(bool show)
{
    if (show == m_showInspector)
        return;
    m_showInspector = show;
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::clearConflict()
{
    if (!m_conflict)
        return;
    m_conflict.reset();
    Q_EMIT conflictChanged();
}

void WorkflowEditorModel::setJsonDraft(const std::optional<QString> &draft)
{
    if (draft == m_jsonDraft)
        return;
    m_jsonDraft = draft;
    Q_EMIT stateChanged();
}

// ---- derived ----

bool WorkflowEditorModel::dirty() const
{
    if (!m_loaded)
        return false;
    // The cached answer holds for one serial, so the deep comparison runs once per change of the
    // document. The JSON text draft does not move the serial and is therefore tested outside the
    // cache.
    if (!m_dirty || m_dirty->first != m_docSerial)
        m_dirty = std::pair(m_docSerial, m_doc != m_saved);
    return m_dirty->second || m_jsonDraft.has_value();
}

void WorkflowEditorModel::setSaved(const JSONValue &saved)
{
    m_saved = saved;
    // A new saved copy changes the answer of dirty() without moving m_docSerial, so the cache has
    // to be dropped by hand.
    m_dirty.reset();
}

Outside WorkflowEditorModel::title() const
{
    const QString name = m_doc["name"].string().value_or(QString());
    return Outside(name.isEmpty() ? QStringLiteral("Untitled workflow") : name);
}

QString WorkflowEditorModel::subtitle() const
{
    if (!m_loaded)
        return {};
    // The count of the latest check: the toolbar follows when a check lands.
    return counted(m_local.steps, u"step", u"steps") + u" · " + editorKey();
}

QString WorkflowEditorModel::editorKey() const
{
    return m_doc["id"].string().value_or(m_seed.id);
}

QString WorkflowEditorModel::draftKey() const
{
    return m_draftKey.value_or(editorKey());
}

std::optional<WFStepPath> WorkflowEditorModel::selectedPath() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    return WFStepPath::fromKey(*m_selection.cbegin());
}

QList<WFStepPath> WorkflowEditorModel::selectedPaths() const
{
    QList<WFStepPath> paths;
    for (const QString &key : m_selection) {
        if (auto path = WFStepPath::fromKey(key))
            paths.append(*path);
    }
    // The set iterates in no fixed order; sorting gives callers the same ascending list for the
    // same selection.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool WorkflowEditorModel::canRun() const
{
    return m_loaded && m_doc["steps"].isArray() && m_doc["steps"].count() > 0;
}

bool WorkflowEditorModel::canSave() const
{
    return m_loaded && !m_saving && (dirty() || m_isNew);
}

// ---- lifecycle ----

void WorkflowEditorModel::appear()
{
    if (m_onScreen)
        return;
    m_onScreen = true;
    // Before the first load this registers under the seed's id; loadTask() registers again once
    // the real key and title are known.
    registerForQuit();
    m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
}

void WorkflowEditorModel::disappear()
{
    if (!m_onScreen)
        return;
    m_onScreen = false;
    m_load.cancel();
    leave();
}

// A page that never loaded leaves the drafts alone: a failed load must not drop the unsaved work
// another editor left under the same key.
void WorkflowEditorModel::leave()
{
    const QString key = draftKey();
    if (m_loaded) {
        // A new workflow has a null saved copy, so its document differs from it and is kept as a
        // draft. A document edited back to its saved state removes the draft instead, or the next
        // load would restore stale work.
        if (m_doc != m_saved)
            m_drafts->docs().insert(key, m_doc);
        else
            m_drafts->docs().remove(key);
        if (m_jsonDraft)
            m_drafts->jsonText().insert(key, *m_jsonDraft);
        else
            m_drafts->jsonText().remove(key);
    }
    // Another editor may have become the open one since; its entry has a different key and stays.
    if (m_drafts->openId() == key)
        m_drafts->clearOpen();
}

QCoro::Task<> WorkflowEditorModel::load()
{
    return m_load.start([this](CancellationToken cancel) { return loadTask(std::move(cancel)); });
}

QCoro::Task<> WorkflowEditorModel::loadTask(CancellationToken cancel)
{
    // The model can be deleted while the library fetches the definition, so this guard is tested
    // after the suspension before any member is touched.
    QPointer self(this);
    m_loadError.reset();
    m_isNew = m_seed.isNew;
    Q_EMIT stateChanged();
    JSONValue source;
    if (m_seed.json) {
        source = *m_seed.json;
    } else {
        if (!m_library)
            co_return;
        const WorkflowItem item = m_library->item(m_seed.id).value_or(
            WorkflowItem::fromRegistry(WFDefinition { Outside(m_seed.id), std::nullopt, std::nullopt }));
        auto definition = co_await m_library->definition(item, m_runner);
        if (!self || cancel.isCancelled())
            co_return;
        if (!definition) {
            // A cancelled request is no failure to show: the page keeps its state without an error
            // text.
            if (WFRunner::isCancellation(definition.error()))
                co_return;
            m_loadError = WFRunner::message(definition.error());
            Q_EMIT stateChanged();
            co_return;
        }
        // The request succeeded but carries no definition, which is a different case from the
        // error above and gets its own text.
        if (!*definition) {
            m_loadError = ShownText::ours(QStringLiteral(
                "The runner has no stored definition for this workflow. Import its JSON file to edit it."));
            Q_EMIT stateChanged();
            co_return;
        }
        source = **definition;
    }
    // The saved copy, the draft comparison and the document all use this normalized form, so
    // differences that normalizing removes do not count as edits.
    const JSONValue normalized = WorkflowLibrary::normalized(source);
    // With a null saved copy a new workflow is dirty from the start, even before its first edit.
    setSaved(m_isNew ? JSONValue() : normalized);
    const QString key = normalized["id"].string().value_or(m_seed.id);
    m_draftKey = key;
    // Remembers which file was opened and its stamp at that moment; revertTargetChanged() compares
    // against it before a revert writes. A new workflow has no file yet, so its origin stays
    // empty.
    m_origin = m_isNew ? WorkflowLibrary::SaveOrigin {}
                       : WorkflowLibrary::SaveOrigin { key,
                             m_library ? m_library->stampOf(key) : WorkflowLibrary::stamp(key) };
    const auto draft = m_drafts->docs().constFind(key);
    JSONValue next = normalized;
    // A draft equal to the loaded document restores nothing, so it does not raise the restored
    // flag.
    if (draft != m_drafts->docs().cend() && *draft != normalized) {
        next = *draft;
        m_restoredDraft = true;
    }
    if (const auto text = m_drafts->jsonText().constFind(key); text != m_drafts->jsonText().cend()) {
        m_jsonDraft = *text;
        m_restoredDraft = true;
    }
    // Loading the same document again leaves the serial alone, so the check that has already
    // landed stays valid and documentChanged is not emitted.
    const bool changed = next != m_doc;
    m_doc = next;
    if (changed)
        ++m_docSerial;
    // The page opens with its issues and step count, not a turn later.
    if (!issuesCurrent()) {
        // Runs on this thread and carries the new serial. A pool check of the earlier document
        // that lands afterwards has an older serial and is dropped by landCheck().
        m_local = check(m_doc, m_docSerial);
        m_shown.reset();
    }
    m_loaded = true;
    if (m_seed.tab)
        m_tab = *m_seed.tab;
    if (changed)
        Q_EMIT documentChanged();
    Q_EMIT issuesChanged();
    // Selects the first step only when nothing is selected, so a reload keeps the user's
    // selection.
    if (m_selection.isEmpty() && m_doc["steps"].isArray() && m_doc["steps"].count() > 0)
        select({ WFStepPath::top(0).key() });
    Q_EMIT stateChanged();
    registerForQuit();
}

// ---- the funnel ----

void WorkflowEditorModel::mutate(const QString &name, const std::optional<QString> &coalesceKey,
    const std::function<void(JSONValue &)> &edit)
{
    // The edit works on a copy, so store() can compare before and after; an edit that changes
    // nothing leaves no undo entry.
    JSONValue next = m_doc;
    edit(next);
    store(m_doc, next, name, coalesceKey);
}

void WorkflowEditorModel::store(const JSONValue &old, const JSONValue &next, const QString &name,
    const std::optional<QString> &key, const std::optional<QSet<QString>> &selection)
{
    // An unchanged document still takes the requested selection, but no undo entry, serial or
    // check.
    if (next == old) {
        if (selection)
            select(*selection);
        return;
    }
    // Must come before the assignment below: mutate() and restore() pass m_doc itself as `old`, so
    // after it `old` would already read as the new document.
    m_undo.registerChange(old, name, key);
    m_doc = next;
    ++m_docSerial;
    // The runner's issues described the previous document. Both merged lists contain them, so they
    // are dropped too.
    m_serverIssues.clear();
    m_shown.reset();
    m_inPlace.reset();
    // Needs the raised serial: before that the last check counts as current and scheduleCheck()
    // would return without starting one.
    scheduleCheck();
    const bool selects = selection && *selection != m_selection;
    // Assigned directly rather than through select(), which would emit selectionChanged before
    // documentChanged, while views still show the old document.
    if (selects)
        m_selection = *selection;
    followTitle();
    Q_EMIT documentChanged();
    Q_EMIT issuesChanged();
    if (selects)
        Q_EMIT selectionChanged();
    Q_EMIT stateChanged();
}

// Bypasses store(), so stepping through the undo stack does not register another entry.
void WorkflowEditorModel::applyDocument(const JSONValue &document)
{
    m_doc = document;
    ++m_docSerial;
    scheduleCheck();
    followTitle();
    Q_EMIT documentChanged();
    Q_EMIT issuesChanged();
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::followTitle()
{
    // Off screen nothing is registered here; appear() does it when the page comes back.
    if (m_onScreen && title() != m_registeredTitle)
        registerForQuit();
}

void WorkflowEditorModel::setServerIssues(const QList<WFIssue> &issues)
{
    m_serverIssues = issues;
    // The serial does not move when runner issues arrive, so neither merged cache would notice by
    // itself.
    m_shown.reset();
    m_inPlace.reset();
    Q_EMIT issuesChanged();
}

void WorkflowEditorModel::setDocument(
    const QString &name, const std::optional<QString> &key, const JSONValue &document)
{
    // The prefix keeps these keys apart from the "step:" keys of setStep(). Without a key the
    // change never coalesces.
    const std::optional<QString> coalesce = key ? std::optional(QStringLiteral("doc:") + *key) : std::nullopt;
    mutate(name, coalesce, [&](JSONValue &doc) { doc = document; });
}

JSONValue WorkflowEditorModel::step(const WFStepPath &path) const
{
    return WFTree::step(m_doc, path).value_or(JSONValue());
}

void WorkflowEditorModel::setStep(const WFStepPath &path, const JSONValue &step)
{
    mutate(QStringLiteral("Edit Step"), QStringLiteral("step:") + path.key(),
        [&](JSONValue &doc) { WFTree::setStep(doc, path, step); });
}

// ---- revert ----

std::optional<ShownText> WorkflowEditorModel::restore(const JSONValue &document, qint64 version)
{
    // Returned before anything is touched, so a refused version leaves document, undo stack and
    // file as they were.
    if (auto problem = WFJSONEditorModel::check(document))
        return ShownText::ours(*problem);
    JSONValue restored = WorkflowLibrary::normalized(document);
    // The project set in this client survives a revert.
    for (const QString &key : WorkflowLibrary::localOnlyKeys()) {
        // A key the current document lacks stays as normalized() left it in the restored version.
        if (!m_doc.isObject() || !m_doc.contains(key))
            continue;
        const JSONValue current = m_doc[key];
        restored = wfSetting(restored, key, current.isNull() ? std::nullopt : std::optional(current));
    }
    // No coalescing key, so the revert is an undo step of its own. Returning nothing below means
    // the document was reverted; a failed file write is reported through the message instead.
    store(m_doc, restored, QStringLiteral("Revert to v%1").arg(version), std::nullopt);
    detach(persistRevert(restored, version));
    setTab(WFEditorTab::Steps);
    return std::nullopt;
}

// The file is written only while it is still the one the editor opened; otherwise the revert
// stays in the editor and Save offers the conflict dialog.
bool WorkflowEditorModel::revertTargetChanged(const QString &key) const
{
    const std::optional<WorkflowLibrary::FileStamp> now
        = m_library ? m_library->stampOf(key) : WorkflowLibrary::stamp(key);
    // With a stamp, any difference counts, including a file that has since disappeared. Without
    // one the editor opened no file, so a file that exists now belongs to someone else's save and
    // also counts as changed.
    if (m_origin.stamp)
        return now != m_origin.stamp;
    return now.has_value();
}

// Takes the document by value, because the task can outlive the caller's local copy while the
// library reloads.
QCoro::Task<> WorkflowEditorModel::persistRevert(JSONValue restored, qint64 version)
{
    QPointer self(this);
    const QString prefix
        = QStringLiteral("Reverted in the editor, but the library file couldn't be written: %1");
    const QString key = restored["id"].string().value_or(QString());
    if (revertTargetChanged(key)) {
        setMessage(Message { ShownText::ours(prefix.arg(
                                 QStringLiteral("the file changed on disk since the editor opened it."))),
            true });
        co_return;
    }
    const auto url = WorkflowLibrary::write(restored);
    if (!url) {
        setMessage(Message { OutsideText::sentence(prefix, url.error()), true });
        co_return;
    }
    setSaved(restored);
    // Takes the stamp of the file just written; with the old one, the next revert would mistake
    // this write for a change from outside.
    m_origin = { restored["id"].string(), WorkflowLibrary::stamp(*url) };
    Q_EMIT stateChanged();
    if (m_library)
        co_await m_library->load(m_runner);
    // The file is already written at this point; a model deleted during the reload just misses the
    // message.
    if (!self)
        co_return;
    setMessage(Message { ShownText::ours(QStringLiteral("Reverted to version %1.").arg(version)), false });
}

QCoro::Task<> WorkflowEditorModel::reloadLibrary()
{
    if (m_library)
        co_await m_library->load(m_runner);
}

} // namespace Pelorin

#include "moc_WorkflowEditorModel.cpp"
