#pragma once
// What the cross-webapp panes and the run comparison share: the status label, the readers of the
// runner's finding and run lists, and the findings sort with its header clicks. Pure functions.
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/ShownText.h"

#include <expected>

namespace Pelorin {

namespace BetaInsights {

// A run's findings reply, or what the run's pages say of it: the call's failure, or
// missingRunFindingsText() for a reply of the wrong shape or an empty list while the run counts
// `counted` findings: read as none,
// every finding of the other side would look fixed, or "No findings" show under tiles that count them.
std::expected<QList<BetaFinding>, ShownText> runFindingsIn(
    const std::expected<BetaFindingsReply, RunnerError> &reply, qint64 counted = 0);
QString missingRunFindingsText();
// The first webapp of `projects` whose row key is `id`.
const BetaProject *projectOf(const QList<BetaProject> &projects, const QString &id);

struct SortRule
{
    enum class Key { Severity, Title, Status, Discovered };
    Key key = Key::Severity;
    Qt::SortOrder order = Qt::AscendingOrder;
    friend bool operator==(const SortRule &, const SortRule &) = default;
};
// Whether `a` goes before `b` by the rules in order; text compares as plain text.
bool before(const BetaFinding &a, const BetaFinding &b, const QList<SortRule> &rules);
// A stable sort by the rules.
QList<BetaFinding> sorted(QList<BetaFinding> findings, const QList<SortRule> &rules);
// A header click: the key becomes the first rule, ascending; a click on the first rule's key
// again reverses it. The other rules stay behind it.
QList<SortRule> clicked(QList<SortRule> rules, SortRule::Key key);

} // namespace BetaInsights

} // namespace Pelorin
