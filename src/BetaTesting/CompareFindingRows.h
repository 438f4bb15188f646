#pragma once
// The findings of one card of the run comparison, sorted by severity (stably), as rows a list
// view shows: the title as display text, and the severity, page, run and finding ids in their
// roles. Main thread.
#include "BetaTesting/BetaTestingRecords.h"

#include <QAbstractListModel>
#include <QList>

namespace Pelorin {

class CompareFindingRows : public QAbstractListModel
{
public:
    enum Role { SeverityRole = Qt::UserRole + 1, PathRole, RunIdRole, IdRole };

    explicit CompareFindingRows(QObject *parent);

    // Sorted by index, so the model's list is shared rather than copied.
    void setFindings(const QList<BetaFinding> &findings);

    int rowCount(const QModelIndex &parent = {}) const override;
    // The page is read from the URL when a row asks, as it is painted: the rows on screen.
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<BetaFinding> m_findings;
    QList<int> m_order; // of m_findings, by severity
};

} // namespace Pelorin
