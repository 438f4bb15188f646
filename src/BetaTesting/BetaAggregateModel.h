#pragma once
// The Overview pane's state: totals across every webapp, then each of the first 40 webapps' grade
// and latest run.
//
// Rules:
// - A load asks the two totals together; each is kept when it reads, and one failing (or not an
//   object) fails the load and keeps its part of the last good load, or "—" without one. The
//   per-webapp phase runs after either outcome, at most 6 requests in flight (queued ones would
//   otherwise time out into "—"), and is applied in one step when all are done. A failed webapp
//   call removes its entry and is named in failureText(), with the first such failure's reason.
// - An analytics reply holding none of its figures fails as unreadable, never as a runner of 0 runs.
// - The newest load wins; a cancelled one changes nothing. A change of the page's webapp ids (in
//   content or order) reloads; other webapp fields do not.
//
// Main thread only. changed() fires after every change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace Pelorin {

class BetaTestingModel;

class BetaAggregateModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int queried = 40; // webapps asked for their grade and runs
    static constexpr int inFlight = 6; // per-webapp requests at once

    explicit BetaAggregateModel(BetaTestingModel &page, QObject *parent = nullptr);
    ~BetaAggregateModel() override;

    void start(); // the first load, and reloads on the page's webapp ids; call once

    const JSONValue &aggregate() const { return m_aggregate; }
    const JSONValue &totals() const { return m_totals; }
    const LoadState &loadState() const { return m_state; }
    bool isLoading() const { return m_load.isRunning(); } // until the per-webapp phase is applied
    const QList<BetaProject> &projects() const { return m_projects; }

    struct Tile
    {
        QString title;
        QString value;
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
    QString failureText() const;
    QString grade(const QString &projectId) const; // "—" without one
    QString gradeDetails(const QString &projectId) const;

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(QStringList ids, CancellationToken cancel);
    void projectsChanged();

    BetaTestingModel &m_page;
    QList<BetaProject> m_projects;
    JSONValue m_aggregate;
    JSONValue m_totals;
    QHash<QString, JSONValue> m_reliability;
    QHash<QString, BetaRun> m_latest;
    QSet<QString> m_unreadGrades;
    QSet<QString> m_unreadRuns;
    QString m_webappFailure; // why the first webapp's figures couldn't be read
    bool m_aggregateFailed = false;
    bool m_totalsFailed = false;
    LoadState m_state;
    NewestLoad m_load;
};

} // namespace Pelorin
