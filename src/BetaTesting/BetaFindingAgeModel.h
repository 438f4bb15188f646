#pragma once
// The Finding Age pane's state: one webapp's findings, of which the open ones are counted per age
// bucket and severity for the chart, listed in the table (narrowed to the bucket selected on the
// chart) and counted when past their SLA. Only the findings come from the runner.
//
// Rules:
// - On start the webapp tested last is chosen; when the page's list changes while none is chosen,
//   its first. A chosen webapp is never replaced by these rules.
// - Each choice loads; the newest load wins and a cancelled one changes nothing. A failed load keeps
//   the findings shown; a choice of another webapp drops the findings of the one before at once.
// - A reply without its list of findings fails the load.
// - Ages are whole days to the clock's now, taken at each call.
//
// Main thread only. changed() fires after every change.
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaInsights.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"

#include <QObject>

namespace Pelorin {

class BetaTestingModel;

class BetaFindingAgeModel : public QObject
{
    Q_OBJECT
public:
    struct Bucket
    {
        QString label;
        qint64 low = 0;
        qint64 high = 0; // both ends included
        bool holds(qint64 days) const { return days >= low && days <= high; }
    };
    static const QList<Bucket> &buckets();
    static const QStringList &severities(); // "critical" … "info", the chart's stacking order

    struct AgePoint
    {
        QString bucket;
        QString severity; // capitalised
        int count = 0;
        QString id() const { return bucket + severity; }
        friend bool operator==(const AgePoint &, const AgePoint &) = default;
    };

    explicit BetaFindingAgeModel(BetaTestingModel &page, QObject *parent = nullptr);
    ~BetaFindingAgeModel() override;

    // Chooses the webapp and follows the page's list; call once.
    void start();

    const QString &projectId() const { return m_projectId; }
    void setProjectId(const QString &id); // loads
    const QList<BetaFinding> &findings() const { return m_findings; }
    const LoadState &loadState() const { return m_state; }
    bool isLoading() const { return m_load.isRunning(); }
    bool includeResolved() const { return m_includeResolved; }
    void setIncludeResolved(bool on);
    const std::optional<QString> &bucket() const { return m_bucket; }
    void setBucket(std::optional<QString> label);
    const QList<BetaInsights::SortRule> &sortOrder() const { return m_sortOrder; }
    void setSortOrder(QList<BetaInsights::SortRule> order);

    QList<BetaFinding> open() const;
    QList<AgePoint> agePoints() const; // always 25: bucket by bucket, critical to info
    int slaCount() const;
    QList<BetaFinding> rows() const; // open, narrowed to the bucket, sorted
    // The rows as the table shows them; a header click sorts them.
    BetaFindingsModel &table() const { return *m_table; }
    enum Column { Age, Severity, Finding, Status, Assignee, Sla };
    int sortColumn() const; // the first rule's column
    // The finding a double click on `ids` opens: the first loaded one among them.
    std::optional<BetaFinding> actedOn(const QSet<QString> &ids) const;

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> load(QString projectId, CancellationToken cancel);
    qint64 age(const BetaFinding &finding) const;
    bool isOpen(const BetaFinding &finding) const;
    bool inBucket(const BetaFinding &finding) const;
    void rowsChanged();
    void projectsChanged();

    BetaTestingModel &m_page;
    QString m_projectId;
    QList<BetaFinding> m_findings;
    LoadState m_state;
    bool m_includeResolved = false;
    std::optional<QString> m_bucket;
    QList<BetaInsights::SortRule> m_sortOrder { { BetaInsights::SortRule::Key::Discovered,
        Qt::AscendingOrder } };
    QList<BetaProject> m_projects;
    BetaFindingsModel *m_table;
    NewestLoad m_load;
};

} // namespace Pelorin
