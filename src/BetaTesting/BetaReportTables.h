#pragma once
// The item models of a beta run report's long lists: the columns of its findings table, the pages it visited
// with their coverage, and the endpoints it saw. Texts stay plain; the kit's delegate paints the roles. Main
// thread.
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaReportSections.h"
#include "Shared/ShownText.h"

#include <QAbstractTableModel>

namespace Pelorin {

class BetaReportModel;

namespace BetaReport {
// The findings tab's columns: severity, the title over its page and review, status, votes. Their
// sort keys are BetaReportModel::FindingKey values.
QList<BetaFindingColumn> findingColumns();
} // namespace BetaReport

// The gauge of a coverage cell: a fraction from 0 to 1, none without a score.
inline constexpr int CoverageRole = Qt::UserRole + 100;

class BetaReportPagesTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Page, Coverage, Actions, Findings };

    explicit BetaReportPagesTable(BetaReportModel &report, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Read from its record the first time it is asked for: only the rows in sight are ever read,
    // and each once.
    std::optional<BetaReport::PageRow> pageAt(int row) const;

private:
    void rebuild();
    // A row and what its page cell shows, made once: a long address parsed at every paint held the
    // window.
    struct Read
    {
        BetaReport::PageRow row;
        QString title, path, toolTip;
    };
    const Read *readAt(int row) const;

    BetaReportModel &m_report;
    QList<BetaReport::PageRecord> m_pages;
    BetaReport::PageLookup m_lookup;
    mutable QList<std::optional<Read>> m_read;
};

class BetaReportEndpointsTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Method, Pattern, Auth, Status };

    explicit BetaReportEndpointsTable(BetaReportModel &report, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();

    BetaReportModel &m_report;
    QList<BetaReport::EndpointRow> m_rows;
    // What each row's cells show, made when the rows are set.
    struct Shown
    {
        ShownText method, pattern, toolTip;
    };
    QList<Shown> m_shown;
};

} // namespace Pelorin
