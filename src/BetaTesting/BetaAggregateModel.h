#pragma once
// The Overview pane's state: totals across every webapp, then each of the first 40 webapps' grade
// and latest run.
//
// Rules:
// - A load asks the two totals together; each is kept when it reads, and one failing (or not an
//   record of its kind) fails the load and keeps its part of the last good load, or "—" without one. The
//   per-webapp phase runs after either outcome, at most 6 requests in flight (queued ones would
//   otherwise time out into "—"), and is applied in one step when all are done. A failed webapp
//   call removes its entry and is named in failureText(), with the first such failure's reason.
// - An analytics reply holding none of its figures fails as unreadable, never as a runner of 0 runs.
// - The newest load wins; a cancelled one changes nothing. A change of the page's webapp ids (in
//   content or order) reloads; other webapp fields do not.
//
// Main thread only. changed() fires after every change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace Pelorin {

class BetaTestingModel;

// The runner's figures across every webapp; each may be left out, and shows as "—" then.
struct BetaAnalytics
{
    std::optional<qint64> totalProjects;
    std::optional<qint64> totalRuns;
    std::optional<qint64> totalFindings;
    std::optional<qint64> avgReliabilityScore; // a whole number, its fraction cut off
    PELORIN_JSON_READ_RECORD(BetaAnalytics)
    static constexpr FieldTable fields {
        field("totalProjects", &BetaAnalytics::totalProjects),
        field("totalRuns", &BetaAnalytics::totalRuns),
        field("totalFindings", &BetaAnalytics::totalFindings),
        field("avgReliabilityScore", &BetaAnalytics::avgReliabilityScore),
    };
};

// The webapps' totals: the one figure the pane reads is required, so a reply that holds no count
// (or one that is no number) is unreadable, never a Critical tile of 0.
struct BetaProjectTotals
{
    qint64 criticalCount = 0;
    static BetaProjectTotals decode(JSONDecoder &decoder)
    {
        std::optional<qint64> count;
        decoder.readMember("criticalCount", count);
        if (!count)
            decoder.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("No critical count"));
        return { count.value_or(0) };
    }
};

// A webapp's grade.
struct BetaReliability
{
    std::optional<Outside> grade;
    std::optional<Outside> details;
    PELORIN_JSON_READ_RECORD(BetaReliability)
    static constexpr FieldTable fields {
        field("grade", &BetaReliability::grade),
        field("details", &BetaReliability::details),
    };
};

class BetaAggregateModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int queried = 40; // webapps asked for their grade and runs
    static constexpr int inFlight = 6; // per-webapp requests at once

    explicit BetaAggregateModel(BetaTestingModel &page, QObject *parent = nullptr);
    ~BetaAggregateModel() override;

    void start(); // the first load, and reloads on the page's webapp ids; call once

    // Nothing until read.
    const std::optional<BetaAnalytics> &aggregate() const { return m_aggregate; }
    const std::optional<BetaProjectTotals> &totals() const { return m_totals; }
    const LoadState &loadState() const { return m_state; }
    bool isLoading() const { return m_load.isRunning(); } // until the per-webapp phase is applied
    const QList<BetaProject> &projects() const { return m_projects; }

    struct Tile
    {
        ShownText title;
        ShownText value;
        QString symbol;
    };
    QList<Tile> tiles() const; // Webapps, Runs, Findings, Critical, Avg reliability
    // The page's webapps, the most critical latest run first; equal ones keep the page's order.
    QList<BetaProject> rows() const;
    std::optional<BetaRun> latest(const QString &projectId) const;
    // Whether the newest load read the webapp's runs (its latest run, or that it has none).
    bool runsRead(const QString &projectId) const;
    // The banner's text: the failure, then the figures kept from an earlier load and those that
    // couldn't be loaded; empty when nothing failed.
    ShownText failureText() const;
    std::optional<Outside> grade(const QString &projectId) const; // nothing without one
    Outside gradeDetails(const QString &projectId) const;

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(QStringList ids, CancellationToken cancel);
    void projectsChanged();

    BetaTestingModel &m_page;
    QList<BetaProject> m_projects;
    std::optional<BetaAnalytics> m_aggregate;
    std::optional<BetaProjectTotals> m_totals;
    QHash<QString, BetaReliability> m_reliability;
    QHash<QString, BetaRun> m_latest;
    QSet<QString> m_unreadGrades;
    QSet<QString> m_unreadRuns;
    ShownText m_webappFailure; // why the first webapp's figures couldn't be read
    bool m_aggregateFailed = false;
    bool m_totalsFailed = false;
    LoadState m_state;
    NewestLoad m_load;
};

} // namespace Pelorin
