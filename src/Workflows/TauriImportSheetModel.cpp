/*
 * Turns workflow documents, whether preset, scanned or picked, into a list of candidates and saves
 * the ticked ones through the library. Both readers end in setCandidates(), which compares ids
 * with the library's files and loaded items and emits changed(). runImport() hands copies and weak
 * pointers to the static run(), so the import can outlive the model; the ticks are fixed at the
 * start, while the conflict policy is read again at each conflict. The model may be destroyed
 * during a co_await, so it is checked again before use.
 */
#include "TauriImportSheetModel.h"

#include "Shared/Graphemes.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TauriWorkflowImporter.h"
#include "WFStepTree.h"
#include "WorkflowJSON.h"
#include "WorkflowLibrary.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrentRun>

namespace Pelorin {

namespace {

const QString ImportLabel = QStringLiteral("Imported from the desktop app");

// Empty when the document isn't an object or has no string id; setCandidates() then takes it as
// having no id that could repeat.
QString idOf(const JSONValue &document)
{
    return document.isObject() ? document["id"].string().value_or(QString()) : QString();
}

// Incoming tags first, then the old ones it lacks; the old project when the document has none.
JSONValue mergedWithExisting(JSONValue document, const JSONValue &existing)
{
    // Incoming [a, b] with existing [b, c] gives [a, b, c]. With no tags on either side the key
    // isn't written at all.
    QStringList merged = document["tags"].stringArray();
    const QStringList incoming = merged;
    for (const QString &tag : existing["tags"].stringArray()) {
        if (!incoming.contains(tag))
            merged.append(tag);
    }
    if (!merged.isEmpty())
        document = wfSetting(document, QStringLiteral("tags"), JSONValue::strings(merged));
    if (document["projectId"].isNull()) {
        if (const std::optional<QString> project = existing["projectId"].string())
            document = wfSetting(document, QStringLiteral("projectId"), JSONValue(*project));
    }
    return document;
}

// Lines and edits are built outside the run's coroutine: see Gcc12Coroutines.h.
QString skippedLine(const QString &name, bool exists)
{
    return OutsideText::sentence(exists ? QStringLiteral("Skipped \u201c%1\u201d (already in the library)")
                                        : QStringLiteral("Skipped \u201c%1\u201d (already on the runner)"),
        name);
}

QString resultLine(
    const QString &name, const std::expected<WorkflowLibrary::SaveResult, WorkflowLibrary::SaveError> &saved)
{
    if (!saved)
        return OutsideText::sentence(
            QStringLiteral("Couldn't import \u201c%1\u201d: %2"), name, saved.error().errorDescription());
    if (saved->runnerNote)
        return OutsideText::sentence(
            QStringLiteral("Imported \u201c%1\u201d \u2014 %2"), name, *saved->runnerNote);
    return OutsideText::sentence(QStringLiteral("Imported \u201c%1\u201d"), name);
}

// The new id keeps the save from landing on the existing workflow. The caller's name comes from
// displayName(), so a document without one becomes "Untitled (imported)".
JSONValue asCopy(const JSONValue &document, const QString &name)
{
    const JSONValue renumbered
        = wfSetting(document, QStringLiteral("id"), JSONValue(wfNewID(QStringLiteral("wf"))));
    return wfSetting(renumbered, QStringLiteral("name"), JSONValue(name + QStringLiteral(" (imported)")));
}

} // namespace

QString TauriImportSheetModel::conflictTitle(Conflict conflict)
{
    switch (conflict) {
    case Conflict::Skip:
        return QStringLiteral("Skip");
    case Conflict::Replace:
        return QStringLiteral("Replace");
    case Conflict::Copy:
        break;
    }
    return QStringLiteral("Keep Both");
}

TauriImportSheetModel::TauriImportSheetModel(
    WorkflowLibrary &library, WFRunnerLink runner, UserDefaults &defaults, Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_library(&library)
    , m_runner(runner)
    , m_defaults(&defaults)
    , m_inputs(std::move(inputs))
{ }

void TauriImportSheetModel::setConflict(Conflict conflict)
{
    if (conflict == m_conflict)
        return;
    m_conflict = conflict;
    Q_EMIT changed();
}

void TauriImportSheetModel::setIncluded(const QUuid &id, bool include)
{
    for (Candidate &candidate : m_candidates) {
        if (candidate.id == id && candidate.include != include) {
            candidate.include = include;
            Q_EMIT changed();
        }
    }
}

qsizetype TauriImportSheetModel::includedCount() const
{
    return std::count_if(
        m_candidates.cbegin(), m_candidates.cend(), [](const Candidate &c) { return c.include; });
}

bool TauriImportSheetModel::anyConflict() const
{
    return std::any_of(m_candidates.cbegin(), m_candidates.cend(),
        [](const Candidate &c) { return c.exists || c.registryOnly; });
}

QString TauriImportSheetModel::displayName(const JSONValue &document)
{
    return document["name"].string().value_or(QStringLiteral("Untitled"));
}

QString TauriImportSheetModel::detailLine(const JSONValue &document)
{
    // The id is the file's, as it was read: it goes in isolated and bounded.
    const qsizetype steps = WFTree::allPaths(document).size();
    if (const std::optional<QString> id = document["id"].string())
        return OutsideText::sentence(QStringLiteral("%1 \u00b7 %2 steps"), Outside(*id), steps);
    return OutsideText::sentence(QStringLiteral("\u2014 \u00b7 %1 steps"), steps);
}

QCoro::Task<> TauriImportSheetModel::scan()
{
    return m_scan.start([this](CancellationToken cancel) { return scanTask(cancel); });
}

QCoro::Task<> TauriImportSheetModel::scanTask(CancellationToken cancel)
{
    if (m_inputs.preset) {
        m_source = m_inputs.sourceLabel;
        setCandidates(*m_inputs.preset);
        co_return;
    }
    QPointer<TauriImportSheetModel> self(this);
    QFuture<std::optional<TauriWorkflowImporter::Found>> read
        = QtConcurrent::run(&TauriWorkflowImporter::scan);
    const std::optional<TauriWorkflowImporter::Found> found = co_await read;
    // The model is tested first: once it is gone, no member may be touched. A cancelled scan must
    // drop its result, or it could overwrite the list of the scan that replaced it.
    if (!self || cancel.isCancelled())
        co_return;
    if (found) {
        // A source of /home/u/app/data.db with the home folder /home/u is shown as ~/app.
        QString folder = QFileInfo(found->source).path();
        m_source = folder.replace(QDir::homePath(), QStringLiteral("~"));
    } else {
        m_source = std::nullopt;
    }
    setCandidates(found ? found->workflows : QList<JSONValue> {});
}

// The paths are taken by value because the coroutine reads them again after the await, when the
// caller's list may be gone; the worker gets its own copy.
QCoro::Task<> TauriImportSheetModel::pickFiles(QStringList paths)
{
    QPointer<TauriImportSheetModel> self(this);
    QFuture<WorkflowLibrary::Imported> read
        = QtConcurrent::run([paths] { return WorkflowLibrary::documents(paths); });
    const WorkflowLibrary::Imported imported = co_await read;
    if (!self)
        co_return;
    QStringList names;
    for (const QString &path : std::as_const(paths))
        names.append(QFileInfo(path).fileName());
    m_source = names.join(QStringLiteral(", "));
    setCandidates(imported.docs);
    // setCandidates() has already emitted, so this line needs a signal of its own. It stays in the
    // results, and applyRunEnd() later puts the run's lines ahead of it.
    if (!imported.skipped.isEmpty()) {
        m_results = { OutsideText::sentence(
            QStringLiteral("Skipped (not workflows): %1"), imported.skipped.join(QStringLiteral(", "))) };
        Q_EMIT changed();
    }
}

void TauriImportSheetModel::setCandidates(const QList<JSONValue> &documents)
{
    QSet<QString> fileIds;
    for (const WorkflowItem &item : WorkflowLibrary::readFiles())
        fileIds.insert(item.id);
    QSet<QString> registryOnly;
    if (m_library) {
        for (const WorkflowItem &item : m_library->items()) {
            if (!item.fileURL && !fileIds.contains(item.id))
                registryOnly.insert(item.id);
        }
    }
    // Every id the list holds, so a new id never takes one a later document will claim.
    QSet<QString> listed;
    for (const JSONValue &document : documents)
        listed.insert(idOf(document));
    // `seen` holds the ids given out so far, `repeats` the last number used for each repeated id,
    // so a further repeat goes on from there.
    QSet<QString> seen;
    QHash<QString, int> repeats;
    QList<Candidate> candidates;
    for (const JSONValue &document : documents) {
        Candidate candidate;
        candidate.id = QUuid::createUuid();
        const QString id = idOf(document);
        // Documents without an id don't count as repeats of each other; each is kept as it is.
        if (id.isEmpty() || !seen.contains(id)) {
            if (!id.isEmpty())
                seen.insert(id);
            candidate.json = document;
            candidate.isSample = TauriWorkflowImporter::sampleIDs().contains(id);
            // Samples start unticked. Other candidates start ticked even when they exist, since
            // the conflict policy decides about them during the run.
            candidate.include = !candidate.isSample;
            candidate.exists = fileIds.contains(id);
            candidate.registryOnly = registryOnly.contains(id);
        } else {
            // With the ids a, a, a_dup2, a, the second a tries a_dup2, finds it listed and takes
            // a_dup3; the third document keeps a_dup2; the last a goes on from the stored 3 and
            // takes a_dup4.
            int n = repeats.value(id, 1);
            QString newId;
            do {
                const QString suffix = QStringLiteral("_dup") + QString::number(++n);
                // The suffix _dup2 has 5 characters, so at most 95 of the id are kept and the
                // whole stays within 100.
                newId = firstGraphemes(id, 100 - suffix.size()) + suffix;
            } while (seen.contains(newId) || listed.contains(newId));
            repeats.insert(id, n);
            seen.insert(newId);
            candidate.json = wfSetting(document, QStringLiteral("id"), JSONValue(newId));
            candidate.exists = fileIds.contains(newId);
            candidate.include = !candidate.exists;
            candidate.registryOnly = registryOnly.contains(newId);
            candidate.renamedFrom = id;
        }
        candidates.append(std::move(candidate));
    }
    m_candidates = std::move(candidates);
    // Set for picks too, and for an empty list, so the view leaves its spinner in each case.
    m_scanned = true;
    Q_EMIT changed();
}

// Not a coroutine itself: the flag is set and announced before run() begins. The candidates go
// over by value, so ticks changed later don't affect this run.
QCoro::Task<> TauriImportSheetModel::runImport()
{
    m_importing = true;
    Q_EMIT changed();
    return run(this, m_library, m_runner, m_defaults, m_candidates, m_inputs.onDone);
}

QCoro::Task<> TauriImportSheetModel::run(QPointer<TauriImportSheetModel> self,
    QPointer<WorkflowLibrary> library, WFRunnerLink runner, QPointer<UserDefaults> defaults,
    QList<Candidate> candidates, std::function<void(int)> onDone)
{
    int imported = 0;
    QStringList lines;
    // Kept outside the loop, so that once the model is gone the last policy read still applies.
    Conflict policy = self ? self->m_conflict : Conflict::Skip;
    for (const Candidate &candidate : std::as_const(candidates)) {
        if (!candidate.include)
            continue;
        // Without a library nothing more can be saved; the lines gathered so far still go to the
        // model below.
        if (!library)
            break;
        JSONValue document = WorkflowLibrary::normalized(candidate.json);
        const QString name = displayName(document);
        if (candidate.exists || candidate.registryOnly) {
            if (self)
                policy = self->m_conflict; // a change during the run applies to those not yet reached
            if (policy == Conflict::Skip) {
                lines.append(skippedLine(name, candidate.exists));
                continue;
            }
            if (policy == Conflict::Copy) {
                document = asCopy(document, name);
            } else {
                // The files are asked again for each document, so one saved earlier in this run
                // counts. For an id that just the runner knows, no file matches and the document
                // is saved without a merge.
                const QString id = idOf(document);
                for (const WorkflowItem &item : WorkflowLibrary::readFiles()) {
                    if (item.id != id)
                        continue;
                    if (item.json)
                        document = mergedWithExisting(document, *item.json);
                    break;
                }
            }
        }
        // One save at a time. A failed one gets its line and the loop goes on with the next
        // candidate.
        const auto saved = co_await library->save(document, ImportLabel, std::nullopt, false, runner);
        if (saved)
            ++imported;
        lines.append(resultLine(name, saved));
    }
    // Set also when every document was skipped or failed.
    if (defaults)
        defaults->set(tauriWorkflowImportDone, true);
    // Shown before the reload, so the user doesn't wait for it; importing() stays true until the
    // reload and onDone are through.
    if (self)
        self->applyRunEnd(lines);
    if (library)
        co_await library->load(runner);
    // Gets the number of saves that succeeded: 2 for 4 ticked documents of which 1 was skipped and
    // 1 failed. The function is the run's own copy, so it can be called after the model is gone.
    if (onDone)
        onDone(imported);
    if (self) {
        self->m_importing = false;
        Q_EMIT self->changed();
    }
}

void TauriImportSheetModel::applyRunEnd(const QStringList &lines)
{
    m_results = lines + m_results;
    m_finished = true;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_TauriImportSheetModel.cpp"
