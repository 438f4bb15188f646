#pragma once
// The live page of one beta run: the run, its findings and webapp, the two-factor prompt, the
// newest browser frame and the findings table's filters, search and sort.
//
// Rules:
// - The newest load started wins; a failed load keeps what is shown. A findings reply without a
//   findings list is a failed load, not an empty run. The run and its findings are applied each
//   on its own: one failing keeps what the other read, and the load fails naming it.
// - At most findingsLimit findings are loaded; cutText() says so when the run has more.
// - A filter or search that hides the selected finding moves the selection to the first finding
//   shown, or clears it when none is.
// - Events of other runs, or without a run id, change nothing. A terminal progress status reloads
//   before the next event is read; dropped events reload once.
// - Frames are decoded off the main thread with a size limit; only the newest one is kept, and a
//   frame that is not Base64 or not an image changes nothing.
// - While the run waits for a code there is always a prompt: one made without the two-factor event
//   counts from when the page first saw the run wait, and one made after an accepted code from the
//   moment it was accepted. A code's failure text goes once a code is accepted or the run moves on.
// - Frames are also scaled to the room the view gives (setFrameRoom) off the main thread; a newer
//   frame or room makes an older scaling moot.
//
// Main thread only. Signals fire on change.
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"

#include <QImage>
#include <QObject>
#include <atomic>
#include <expected>
#include <functional>
#include <memory>

namespace Pelorin {

class AppModel;

struct BetaTwoFAPrompt
{
    Outside codeType = Outside(QStringLiteral("verification"));
    std::optional<QString> screenshot;
    QDateTime since;
    friend bool operator==(const BetaTwoFAPrompt &, const BetaTwoFAPrompt &) = default;
};

// What the runner says of a run's live view and recording; each member may be left out.
struct BetaLiveInfo
{
    std::optional<Outside> mode;
    // Only opened, never shown.
    std::optional<QString> devtoolsFrontendUrl;
    std::optional<QString> targetUrl;
    std::optional<QString> videoPath;

    PELORIN_JSON_READ_RECORD(BetaLiveInfo)
    static constexpr FieldTable fields {
        field("mode", &BetaLiveInfo::mode),
        field("devtoolsFrontendUrl", &BetaLiveInfo::devtoolsFrontendUrl),
        field("targetUrl", &BetaLiveInfo::targetUrl),
        field("videoPath", &BetaLiveInfo::videoPath),
    };
};

namespace BetaRunDetail {
// A screenshot event's image as it came (JPEG or PNG bytes) and its size, read from its header
// without decoding it; nothing when the Base64 text or the header is unreadable, or the image is
// larger than the reader's limit. Any thread.
struct EncodedFrame
{
    QByteArray bytes;
    QSize size;
};
std::optional<EncodedFrame> readFrame(const QString &base64);
// The frame decoded at `shown` (its full size when empty): a JPEG decodes at a fraction of its size
// straight away, where a full decode and a smooth scale took most of a live run's pool threads.
// Nothing when it cannot be decoded. Any thread.
std::optional<QImage> decodeFrame(const EncodedFrame &frame, QSize shown = {});
std::optional<QImage> decodeFrame(const QString &base64);
inline constexpr qint64 twoFAWindowSeconds = 300;
struct Countdown
{
    QString text;
    bool urgent = false; // red: a minute or less left, or past
};
// "The run waits 4:05 more, then fails." from the prompt's start.
Countdown countdown(const QDateTime &since, const QDateTime &now);
enum FindingColumn { Severity, Title, Status, Category, Discovered };
// The Finding column's extra roles, for its title block.
enum FindingRole : int {
    ReviewRole = Qt::UserRole + 40, // `confirmed`
    RegressionRole,
};
// The menu of a finding's row: "Copy Title", "Open Page in Browser", "Copy Reproduction Script".
QStringList rowMenu(const BetaFinding &finding);
// The empty table's title, symbol and text.
struct EmptyTable
{
    ShownText title;
    QString symbol;
    ShownText text;
    friend bool operator==(const EmptyTable &, const EmptyTable &) = default;
};
EmptyTable emptyTable(const std::optional<BetaRun> &run, bool hasFindings, const QString &search);
// BetaTesting::findingsCutText(), then "Filters and search apply to these."; empty when not cut.
QString cutText(qsizetype loaded, qsizetype limit, qint64 total);
// The findings table's columns; their sort keys are BetaRunDetailModel::SortKey values.
QList<BetaFindingColumn> findingColumns();
} // namespace BetaRunDetail

class BetaRunDetailModel : public QObject
{
    Q_OBJECT
public:
    enum class SortKey { Severity, Title, Category, Discovered, Upvotes, Status };
    struct SortRule
    {
        SortKey key = SortKey::Severity;
        Qt::SortOrder order = Qt::AscendingOrder;
        friend bool operator==(const SortRule &, const SortRule &) = default;
    };
    static constexpr qsizetype findingsLimit = 1000;

    BetaRunDetailModel(AppModel &app, QString runId, std::optional<QString> selection = std::nullopt,
        QObject *parent = nullptr);
    ~BetaRunDetailModel() override;

    // The load and the event listener, while the page is on screen; the state stays between.
    void start();
    void pause();
    // Where an export is written: true when saved, false when the user cancelled, else one line.
    using SaveFile = std::function<std::expected<bool, QString>(const QByteArray &data, const QString &name)>;
    void setSaveFile(SaveFile save) { m_save = std::move(save); }
    TestingToastText &toast() const { return *m_toast; }

    const QString &runId() const { return m_runId; }
    const std::optional<BetaRun> &run() const { return m_run; }
    const std::optional<BetaProject> &project() const { return m_project; }
    const QList<BetaFinding> &findings() const { return m_table->findings(); }
    // The findings table's rows, and the handle the inspector edits a finding through.
    BetaFindingsModel &findingsModel() const { return *m_table; }
    const LoadState &loadState() const { return m_state; }
    // Whether a load read the run's findings: until one did, an empty table is no empty run.
    bool findingsRead() const { return m_findingsRead; }
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(std::optional<QString> id);
    const std::optional<BetaTwoFAPrompt> &twoFA() const { return m_twoFA; }
    void clearTwoFA();
    // The size of the newest readable frame, as it came.
    std::optional<QSize> liveFrameSize() const
    {
        return m_frame ? std::optional(m_frame->size) : std::nullopt;
    }
    // The newest frame fitted into the room set last (240 × 260 until one is set).
    const std::optional<QImage> &fittedFrame() const { return m_fitted; }
    void setFrameRoom(QSize room);
    const std::optional<QDateTime> &liveFrameAt() const { return m_frameAt; }
    // Nothing until the live view was read.
    const std::optional<BetaLiveInfo> &liveInfo() const { return m_liveInfo; }
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void setActionError(std::optional<ShownText> text);
    // actionError() tells a code's failure: its panel, which holds the code, sends it again.
    bool codeFailed() const { return m_codeFailed; }
    // Runs the failed Stop or export again; nothing once the banner is dismissed.
    void retry();
    QString cutText() const;

    const QString &severityFilter() const { return m_severity; }
    void setSeverityFilter(const QString &severity); // "all" or a severity word
    const QString &reviewFilter() const { return m_review; }
    void setReviewFilter(const QString &review); // "all", "0", "1", "-1"
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const QList<SortRule> &sortOrder() const { return m_sortOrder; }
    void setSortOrder(QList<SortRule> order);
    QList<BetaFinding> visible() const;

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh();
    QCoro::Task<> stop();
    QCoro::Task<std::optional<RunnerError>> loadLiveInfo(); // its failure, if any
    QCoro::Task<> exportMarkdown();
    QString markdownFileName() const; // "beta-test-report-<first 8 of the id>.md"
    QCoro::Task<> handle(RunnerEvent event);
    // Posts a two-factor code; true when the runner took it (the prompt is then cleared).
    QCoro::Task<bool> sendCode(QString code);
    bool isSendingCode() const { return m_sendingCode; }

Q_SIGNALS:
    void runChanged();
    void findingsChanged();
    void loadStateChanged();
    void selectionChanged();
    void twoFAChanged();
    void frameChanged();
    void liveInfoChanged();
    void filterChanged();
    void actionErrorChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void takeFrame(const JSONValue &payload);
    void fit(std::optional<QString> base64);
    // `codeFailed`: the failure of a code, whose text goes once a code is accepted or the run moves on.
    void fail(const ShownText &text, RetryAction::Action again, bool codeFailed = false);
    void followWaiting();
    void followFilter();
    void setLoadState(LoadState state);
    bool keeps(const BetaFinding &f) const;
    bool less(const BetaFinding &a, const BetaFinding &b) const;

    AppModel &m_app;
    QString m_runId;
    std::optional<BetaRun> m_run;
    std::optional<BetaProject> m_project;
    BetaFindingsModel *m_table;
    LoadState m_state;
    std::optional<QString> m_selection;
    std::optional<BetaTwoFAPrompt> m_twoFA;
    std::optional<BetaRunDetail::EncodedFrame> m_frame; // kept encoded, to fit again to a new room
    std::optional<QImage> m_fitted;
    QSize m_frameRoom { 240, 260 };
    std::optional<QDateTime> m_frameAt;
    quint64 m_frameGeneration = 0;
    bool m_fitting = false; // the newest frame job has not landed yet
    std::shared_ptr<std::atomic<quint64>> m_newestFrame = std::make_shared<std::atomic<quint64>>(0);
    std::optional<BetaLiveInfo> m_liveInfo;
    std::optional<ShownText> m_actionError;
    RetryAction m_retry;
    bool m_codeFailed = false;
    bool m_findingsRead = false;
    qsizetype m_loadedCount = 0; // findings the last load got, before live ones
    QString m_severity = QStringLiteral("all");
    QString m_review = QStringLiteral("all");
    QString m_search;
    QList<SortRule> m_sortOrder { SortRule {} };
    SaveFile m_save;
    TestingToastText *m_toast;
    bool m_sendingCode = false;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
