#pragma once
// The state and the work of the sheet that brings workflows over from the previous desktop app, or
// from picked ZIP and JSON files: the candidate list with each document's conflicts, the policy
// for those that exist, and the import run, which saves the ticked ones one at a time through the
// library. The sheet view owns one and shows it. Main thread; file scans run on pool threads.
#include "Shared/JSONValue.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"
#include "WFRunner.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace Pelorin {

class WorkflowLibrary;

// Set by every import run; the workflows page stops offering the previous app's workflows.
inline const Setting<bool> tauriWorkflowImportDone { "tauriWorkflowImport.done", false };

class TauriImportSheetModel : public QObject
{
    Q_OBJECT

public:
    struct Candidate
    {
        QUuid id; // the row's identity, not the workflow's
        JSONValue json;
        bool include = false;
        bool exists = false; // a library file holds this id
        bool isSample = false;
        bool registryOnly = false; // the runner knows the id, no library file holds it
        std::optional<QString> renamedFrom; // the id as read, when a repeat got a new one
    };

    // One policy for every ticked candidate that exists in the library or on the runner.
    enum class Conflict { Skip, Replace, Copy };
    static QString conflictTitle(Conflict conflict); // "Skip", "Replace", "Keep Both"

    struct Inputs
    {
        std::optional<QList<JSONValue>> preset; // offered instead of scanning
        std::optional<QString> sourceLabel;
        std::function<void(int imported)> onDone; // once per run, even after the sheet is gone
    };

    TauriImportSheetModel(WorkflowLibrary &library, WFRunnerLink runner, UserDefaults &defaults,
        Inputs inputs, QObject *parent = nullptr);

    QList<Candidate> candidates() const { return m_candidates; }
    std::optional<QString> source() const { return m_source; }
    bool scanned() const { return m_scanned; }
    Conflict conflict() const { return m_conflict; }
    void setConflict(Conflict conflict);
    bool importing() const { return m_importing; }
    QStringList results() const { return m_results; }
    bool finished() const { return m_finished; }
    // Ticks or unticks a row; an unknown id does nothing.
    void setIncluded(const QUuid &id, bool include);
    qsizetype includedCount() const;
    bool anyConflict() const; // a candidate exists or is on the runner

    // The preset, or the previous app's storage read on a pool thread. Sheet-bound: a new scan
    // or the model's end cancels it.
    QCoro::Task<> scan();
    // The documents of picked files, read on a pool thread; names of files that held none go to
    // a "Skipped (not workflows): " line.
    QCoro::Task<> pickFiles(QStringList paths);
    // One candidate per document. A repeated id gets "<id>_dupN" with the first n from 2 that no
    // earlier candidate and no document of the list holds, cut so the id stays within 100
    // characters; such a candidate is ticked unless a library file holds the new id.
    void setCandidates(const QList<JSONValue> &documents);
    // Saves the ticked candidates as they are now, one at a time; lines in `results`, then a
    // library reload and onDone. Goes on when the model is destroyed meanwhile (the sheet closed),
    // as long as the library lives. Start it once at a time (the view disables its button).
    QCoro::Task<> runImport();

    // The label of a row's second line: "<id> · <n> steps", nested steps counted.
    static QString detailLine(const JSONValue &document);
    static QString displayName(const JSONValue &document); // "Untitled" when none

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> scanTask(CancellationToken cancel);
    static QCoro::Task<> run(QPointer<TauriImportSheetModel> self, QPointer<WorkflowLibrary> library,
        WFRunnerLink runner, QPointer<UserDefaults> defaults, QList<Candidate> candidates,
        std::function<void(int)> onDone);
    void applyRunEnd(const QStringList &lines);

    QPointer<WorkflowLibrary> m_library;
    WFRunnerLink m_runner;
    QPointer<UserDefaults> m_defaults;
    Inputs m_inputs;
    QList<Candidate> m_candidates;
    std::optional<QString> m_source;
    bool m_scanned = false;
    Conflict m_conflict = Conflict::Skip;
    bool m_importing = false;
    QStringList m_results;
    bool m_finished = false;
    TaskRunner m_scan;
};

} // namespace Pelorin
