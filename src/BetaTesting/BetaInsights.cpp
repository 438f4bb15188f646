/*
 * Pure helpers that check a findings reply, find a webapp by its row key and keep a multi-key
 * sort. clicked() produces the rule list that before() and sorted() then apply in order, so
 * earlier rules decide and later ones break ties.
 */
#include "BetaTesting/BetaInsights.h"

#include "BetaTesting/BetaRequests.h"
#include "Runner/RunnerClient.h"
#include "TestingKit/TestingSort.h"

#include <algorithm>

namespace Pelorin {

namespace BetaInsights {

std::expected<QList<BetaFinding>, ShownText> runFindingsIn(
    const std::expected<BetaFindingsReply, RunnerError> &reply, qint64 counted)
{
    if (!reply && !TestingRequests::doneUnread(reply.error()))
        return std::unexpected(BetaRequests::failureText(reply.error()));
    // An empty list is believed only if the run counts none: with `counted` 4 it is an error, with
    // 0 it is a plain empty result.
    if (!reply || (reply->items.isEmpty() && counted > 0))
        return std::unexpected(ShownText::ours(missingRunFindingsText()));
    return reply->items;
}

QString missingRunFindingsText()
{
    return QStringLiteral("The runner didn't return the run's findings.");
}

// The pointer goes into `projects`, so that list must outlive it unchanged.
const BetaProject *projectOf(const QList<BetaProject> &projects, const QString &id)
{
    for (const BetaProject &project : projects)
        if (project.id.key() == id)
            return &project;
    return nullptr;
}

namespace {
int compare(const BetaFinding &a, const BetaFinding &b, SortRule::Key key)
{
    switch (key) {
    case SortRule::Key::Severity:
        return TestingSort::threeWay(a.severityRank(), b.severityRank());
    case SortRule::Key::Title:
        return a.title.wire().compare(b.title.wire());
    case SortRule::Key::Status:
        return a.workflowStatus.wire().compare(b.workflowStatus.wire());
    case SortRule::Key::Discovered:
        return TestingSort::threeWay(a.discoveredSortKey(), b.discoveredSortKey());
    }
    return 0;
}
} // namespace

bool before(const BetaFinding &a, const BetaFinding &b, const QList<SortRule> &rules)
{
    return TestingSort::before(rules, [&](auto key) { return compare(a, b, key); });
}

QList<BetaFinding> sorted(QList<BetaFinding> findings, const QList<SortRule> &rules)
{
    // Findings equal under all the rules keep the order they came in.
    std::stable_sort(findings.begin(), findings.end(),
        [&rules](const BetaFinding &a, const BetaFinding &b) { return before(a, b, rules); });
    return findings;
}

QList<SortRule> clicked(QList<SortRule> rules, SortRule::Key key)
{
    if (!rules.isEmpty() && rules.first().key == key) {
        rules.first().order
            = rules.first().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        return rules;
    }
    // The key's old rule is removed first, so it can't stand twice. From Severity, Title a click
    // on Title gives Title ascending, Severity; a second click only turns Title to descending.
    rules.removeIf([key](const SortRule &rule) { return rule.key == key; });
    rules.prepend({ key, Qt::AscendingOrder });
    return rules;
}

} // namespace BetaInsights

} // namespace Pelorin
