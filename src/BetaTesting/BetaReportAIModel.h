#pragma once
// The AI tab of a beta run report: the run's root-cause clusters (read back when the tab opens), a
// postmortem of the run and release notes of its webapp, each asked of the runner's AI on request.
//
// Rules:
// - One action at a time: `busy` names it ("clusters", "postmortem" or "notes") and every action
//   button is disabled while it is set. The read-back takes no busy slot; its failure (but a 404:
//   none saved yet) sets `error` when nothing else has, and Retry reads back again.
// - A failed action keeps what is shown and sets `error` (aiError); only Retry clears it, and asks
//   again once no other action is busy.
// - A reply without what it was asked for (its list of clusters, its text) fails like any other:
//   never no clusters, never an empty text.
// - Actions run to their end after the tab goes and touch this model only while it lives.
//
// Main thread only. `changed` fires after every change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/JSONRecord.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/RetryAction.h"

#include <QObject>
#include <optional>

namespace Pelorin {

// A reply without its text has no postmortem: it takes away the one shown.
struct PostmortemReply
{
    std::optional<Outside> postmortem;
    PELORIN_JSON_READ_RECORD(PostmortemReply)
    static constexpr FieldTable fields { field("postmortem", &PostmortemReply::postmortem) };
};

// Release notes come as a text, or as a structure shown as its JSON; without them, none.
struct NotesReply
{
    std::optional<Outside> notes;
    static NotesReply decode(JSONDecoder &d)
    {
        NotesReply reply;
        const JSONValue notes = d.optional<JSONValue>("notes").value_or(JSONValue());
        if (notes.isArray() || notes.isObject())
            reply.notes = Outside(
                QString::fromUtf8(notes.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted)
                                      .value_or(QByteArray())));
        else
            reply.notes = d.optional<Outside>("notes");
        return reply;
    }
    friend bool operator==(const NotesReply &, const NotesReply &) = default;
};

class AppModel;

class BetaReportAIModel : public QObject
{
    Q_OBJECT
public:
    struct Cluster
    {
        std::optional<Outside> label; // "Cluster" shown without one
        qsizetype findings = 0;
        std::optional<double> confidence; // a fraction; a value above 1 was a percentage
        Outside summary;
        static Cluster decode(JSONDecoder &decoder);
        friend bool operator==(const Cluster &, const Cluster &) = default;
    };

    BetaReportAIModel(AppModel &app, BetaRun run, QObject *parent = nullptr);
    ~BetaReportAIModel() override;

    // Reads the saved clusters back, once. Call when the tab comes on screen.
    void start();
    // The report read again: the clusters are read back again, and a failed read-back's error goes
    // once one succeeds. An action's error stays.
    void reload();

    const BetaRun &run() const { return m_run; }
    const QList<Cluster> &clusters() const { return m_clusters; }
    // Markdown as the runner wrote it: shown as its start, copied whole.
    const std::optional<Outside> &postmortem() const { return m_postmortem; }
    const std::optional<Outside> &releaseNotes() const { return m_notes; }
    const QString &version() const { return m_version; }
    void setVersion(const QString &version);
    const std::optional<QString> &busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    // The banner's Retry: clears the error and asks again for what failed.
    void retry();
    // "Explains why the run failed…" for a failed run, else "Summarises what the run found…".
    QString postmortemHint() const;

    QCoro::Task<> clusterFindings();
    QCoro::Task<> generatePostmortem();
    QCoro::Task<> draftReleaseNotes();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadClusters(CancellationToken cancel);
    void setBusy(std::optional<QString> busy);
    void fail(const RunnerError &error, QCoro::Task<> (BetaReportAIModel::*again)());

    AppModel &m_app;
    BetaRun m_run;
    QList<Cluster> m_clusters;
    std::optional<Outside> m_postmortem;
    std::optional<Outside> m_notes;
    QString m_version;
    std::optional<QString> m_busy;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    bool m_started = false;
    bool m_loadFailed = false; // `error` is the read-back's
    TaskRunner m_load;
};

} // namespace Pelorin
