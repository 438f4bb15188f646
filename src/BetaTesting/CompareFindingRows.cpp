/*
 * Feeds a list view with findings ordered by severity rank: setFindings stores the list and sorts
 * only m_order, a list of indexes, and rowCount and data read the findings through it, so the two
 * members must change together inside one model reset.
 */
#include "BetaTesting/CompareFindingRows.h"

#include "Shared/OutsideText.h"
#include "Shared/TitleCase.h"

#include <algorithm>

namespace Pelorin {

CompareFindingRows::CompareFindingRows(QObject *parent)
    : QAbstractListModel(parent)
{ }

void CompareFindingRows::setFindings(const QList<BetaFinding> &findings)
{
    beginResetModel();
    m_findings = findings;
    QList<int> ranks(findings.size());
    m_order.resize(findings.size());
    for (qsizetype i = 0; i < findings.size(); ++i) {
        ranks[i] = findings[i].severityRank();
        m_order[i] = int(i);
    }
    // Ranks 2, 0, 2, 1 give the order 1, 3, 0, 2: lower ranks come first, and equal ones keep the
    // order they came in.
    std::stable_sort(m_order.begin(), m_order.end(), [&ranks](int a, int b) { return ranks[a] < ranks[b]; });
    endResetModel();
}

int CompareFindingRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant CompareFindingRows::data(const QModelIndex &index, int role) const
{
    // A view row is an index into m_order, not into m_findings.
    if (!index.isValid() || index.row() >= m_order.size())
        return {};
    const BetaFinding &finding = m_findings[m_order[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
        return finding.title.row();
    case Qt::AccessibleTextRole:
        return OutsideText::sentence(
            QStringLiteral("%1, %2, %3"), capitalised(finding.severity.row()), finding.title, finding.path());
    // The delegate draws the badge of its bounded start.
    case SeverityRole:
        return finding.severity.wire();
    case PathRole:
        return finding.path();
    case RunIdRole:
        return finding.runId.wire();
    case IdRole:
        return finding.id.key();
    default:
        return {};
    }
}

} // namespace Pelorin
