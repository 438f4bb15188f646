#pragma once
// The item models of a beta run report's long lists: its findings as the findings tab sorts and
// filters them, the pages it visited with their coverage, and the endpoints it saw. Texts stay
// plain; the kit's delegate paints the roles. Main thread.
#include "BetaTesting/BetaReportSections.h"

#include <QAbstractTableModel>

namespace Pelorin {

class BetaReportModel;

class BetaReportFindingsTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Severity, Finding, Status, Votes };

    explicit BetaReportFindingsTable(BetaReportModel &report, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    const BetaFinding *findingAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown

private:
    void rebuild();

    BetaReportModel &m_report;
    QList<BetaFinding> m_rows;
};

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
    const BetaReport::PageRow *pageAt(int row) const;

private:
    void rebuild();

    BetaReportModel &m_report;
    QList<BetaReport::PageRow> m_rows;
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
};

} // namespace Pelorin
