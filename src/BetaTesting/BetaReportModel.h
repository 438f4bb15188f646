#pragma once
// The report of one beta run: the run and its findings, then the comparison with the previous run,
// the severity trend, reliability, pages, coverage, page stability, endpoints, API findings and the
// webapp; the tab shown, the findings tab's filter, sort and selection; the exports and the share
// link.
//
// Rules:
// - The run and its findings are asked together and each is applied on its own; a failure of
//   either (or a findings reply without a list) fails the load naming it, keeping what the other
//   read. Unless both failed, the nine others go out at once and are written in one step once all have ended;
//   a failed one (or one of the wrong shape) keeps its part, fails the load naming it ("Not refreshed: …", or
//   "Couldn't load: …" while it never read, which sectionUnread() tells) and reaches neither the
//   account nor the error reports. With an empty webapp id the trend, reliability and
//   page-stability requests are not sent.
// - The newest load wins: a superseded one writes nothing. A failed load keeps what is shown; once
//   a run is shown no load removes it.
// - Exports and the share link write `toast` on success and `error` on failure, the last to end
//   winning; neither clears the other. A share reply without a link is a failure.
// - Ids go into request paths as one segment; a run id's "/" cannot pick a folder of a file name.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire on change.
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaReportRecords.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/JSONRecord.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"

#include <QObject>
#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace Pelorin {

// A share's link: its URL, else its token.
struct ShareReply
{
    std::optional<QString> shareUrl;
    std::optional<QString> token;

    PELORIN_JSON_READ_RECORD(ShareReply)
    static constexpr FieldTable fields { field("shareUrl", &ShareReply::shareUrl),
        field("token", &ShareReply::token) };
};

class AppModel;

// The save panel and the clipboard, injected by the view or a test. Unset, an action counts as
// cancelled.
struct BetaReportFiles
{
    // True when written, false when cancelled; the write's error text when it failed.
    std::function<std::expected<bool, QString>(const QByteArray &data, const QString &suggestedName)> save;
    std::function<void(const QString &text)> copyText;
};

class BetaReportModel : public QObject
{
    Q_OBJECT
public:
    enum class ReportTab { Summary, Findings, Pages, Api, Ai };
    static const QList<ReportTab> &tabs(); // picker order
    static QString tabLabel(ReportTab tab); // also the raw value: "Summary", …, "AI Insights"
    static std::optional<ReportTab> tabFromLabel(const QString &label); // exact match

    enum class Export { Markdown, CSV, Trace };
    static const QList<Export> &exports(); // menu order
    static QString exportTitle(Export kind); // "Markdown…"
    QString exportFileName(Export kind) const; // "beta-test-report-" + the id's first 8 characters + ".md"

    enum class FindingKey { Severity, Title, Status, Votes };
    struct FindingSort
    {
        FindingKey key = FindingKey::Severity;
        Qt::SortOrder order = Qt::AscendingOrder;
        friend bool operator==(const FindingSort &, const FindingSort &) = default;
    };

    static constexpr qsizetype findingsLimit = 1000;
    static constexpr int trendRuns = 10;

    BetaReportModel(AppModel &app, QString runId, std::optional<Outside> title = std::nullopt,
        BetaReportFiles files = {}, QObject *parent = nullptr);
    ~BetaReportModel() override;

    AppModel &app() const { return m_app; }
    const QString &runId() const { return m_runId; }
    // The title given, else the webapp's name once found, else the run id.
    ShownText subtitle() const;

    const LoadState &loadState() const { return m_state; }
    const std::optional<BetaRun> &run() const { return m_run; }
    const std::optional<BetaProject> &project() const { return m_project; }
    const QList<BetaFinding> &findings() const { return m_table->findings(); }
    // The findings tab's table over the findings, which the inspector edits by id.
    BetaFindingsModel &findingsModel() const { return *m_table; }
    // The sections as decoded: none of a record until a load read it.
    const std::optional<BetaReport::DiffRecord> &diff() const { return m_diff; }
    const QList<BetaReport::TrendPoint> &trend() const { return m_trend; }
    const std::optional<BetaReport::ReliabilityRecord> &reliability() const { return m_reliability; }
    const QList<BetaReport::PageRecord> &pages() const { return m_pages; }
    const QList<BetaReport::CoverageRecord> &coverage() const { return m_coverage; }
    const QList<BetaReport::StabilityRecord> &stability() const { return m_stability; }
    const QList<BetaReport::EndpointRecord> &endpoints() const { return m_endpoints; }
    const QList<BetaReport::ApiFindingRecord> &apiFindings() const { return m_apiFindings; }
    // The nine sections after the run, in request order, as the load names them.
    enum class Section {
        Diff,
        Trend,
        Reliability,
        Pages,
        Coverage,
        Stability,
        Endpoints,
        ApiFindings,
        Webapp
    };
    static const QStringList &sectionNames();
    // Whether the newest load failed for the section, and no load of this run ever read it: it
    // shows "Couldn't load." in place of saying there is none.
    bool sectionUnread(Section section) const { return m_unread[std::size_t(section)]; }

    ReportTab section() const { return m_section; }
    void setSection(ReportTab tab);

    // The findings tab.
    const std::optional<QString> &selectedFinding() const { return m_selected; }
    void setSelectedFinding(std::optional<QString> id);
    const QList<FindingSort> &findingSort() const { return m_sort; }
    void setFindingSort(QList<FindingSort> sort);
    // A header click: the key goes first in that order, the earlier keys after it.
    void sortFindingsBy(FindingKey key, Qt::SortOrder order);
    // Whether a load read the run's findings: until one did, an empty table is no empty run.
    bool findingsRead() const { return m_findingsRead; }
    bool showFalsePositives() const { return m_showFalsePositives; }
    void setShowFalsePositives(bool show);
    // The findings without false positives unless shown, stably sorted by `findingSort`.
    QList<BetaFinding> shownFindings() const;
    // "Showing the first 1,000 of 3,000 findings. The list covers these only." when the findings
    // limit cut the list; empty otherwise.
    QString cutText() const;
    // The same for the Summary's breakdown: "… The breakdown counts these only."
    QString breakdownCutText() const;
    bool findingsCut() const;
    // The selected finding in the whole list, shown or not; nothing when gone.
    const BetaFinding *selectedFindingRecord() const;
    // Edits the finding of `id` in place; false when it is gone.
    bool updateFinding(const QString &id, const std::function<void(BetaFinding &)> &edit);

    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    // The banner's Retry: clears the error and does the failed export or share again.
    void retry();
    TestingToastText &toast() { return m_toast; }

    void refresh(); // load(), nobody waiting
    QCoro::Task<> reload(); // the newest load, awaited to its end
    QCoro::Task<> exportFile(Export kind);
    QCoro::Task<> share();

    // What each of the nine optional requests read (the load's own record).
    struct Sections;

Q_SIGNALS:
    void loadStateChanged();
    void runChanged(); // the run, its findings or the webapp
    void sectionsChanged(); // the nine others, together
    void sectionChanged();
    void findingsChanged(); // the list, an edit, the filter or the sort
    void selectionChanged();
    void errorChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void applySections(
        const std::vector<std::expected<Sections, RunnerError>> &outcomes, const QString &projectId);
    void setLoadState(LoadState state);
    void fail(const ShownText &message, RetryAction::Action again);

    AppModel &m_app;
    QString m_runId;
    std::optional<Outside> m_title;
    BetaReportFiles m_files;
    LoadState m_state;
    std::optional<BetaRun> m_run;
    std::optional<BetaProject> m_project;
    BetaFindingsModel *m_table;
    std::optional<BetaReport::DiffRecord> m_diff;
    QList<BetaReport::TrendPoint> m_trend;
    std::optional<BetaReport::ReliabilityRecord> m_reliability;
    QList<BetaReport::PageRecord> m_pages;
    QList<BetaReport::CoverageRecord> m_coverage;
    QList<BetaReport::StabilityRecord> m_stability;
    QList<BetaReport::EndpointRecord> m_endpoints;
    QList<BetaReport::ApiFindingRecord> m_apiFindings;
    std::array<bool, 9> m_read {}; // the sections a load of this run read
    std::array<bool, 9> m_unread {};
    bool m_findingsRead = false;
    ReportTab m_section = ReportTab::Summary;
    std::optional<QString> m_selected;
    QList<FindingSort> m_sort { FindingSort {} };
    bool m_showFalsePositives = false;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    TestingToastText m_toast;
    NewestLoad m_load;
};

} // namespace Pelorin
