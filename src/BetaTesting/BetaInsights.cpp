#include "BetaTesting/BetaInsights.h"

#include "Runner/RunnerClient.h"
#include "TestingKit/TestingSort.h"

#include <algorithm>

namespace Pelorin {

namespace BetaInsights {

namespace {

QList<BetaFinding> findingsOf(const JSONValue &list)
{
    QList<BetaFinding> findings;
    findings.reserve(list.count());
    for (const JSONValue &element : list.elements())
        findings.append(BetaFinding::fromJSON(element));
    return findings;
}

} // namespace

std::expected<QList<BetaFinding>, RunnerError> findingsIn(const std::expected<JSONValue, RunnerError> &reply)
{
    const auto list = RunnerClient::listIn(reply, "findings");
    if (!list)
        return std::unexpected(list.error());
    return findingsOf(*list);
}

std::optional<QList<BetaFinding>> runFindingsIn(const JSONValue &reply, qint64 counted)
{
    const auto list = RunnerClient::listIn(reply, "findings");
    if (!list || (list->count() == 0 && counted > 0))
        return std::nullopt;
    return findingsOf(*list);
}

QString missingRunFindingsText()
{
    return QStringLiteral("The runner didn't return the run's findings.");
}

std::expected<QList<BetaRun>, RunnerError> runsIn(const std::expected<JSONValue, RunnerError> &reply)
{
    const auto list = RunnerClient::listIn(reply, "runs");
    if (!list)
        return std::unexpected(list.error());
    QList<BetaRun> runs;
    for (const JSONValue &element : list->elements())
        runs.append(BetaRun::fromJSON(element));
    return runs;
}

const BetaProject *projectOf(const QList<BetaProject> &projects, const QString &id)
{
    for (const BetaProject &project : projects)
        if (project.id == id)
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
        return a.title.compare(b.title);
    case SortRule::Key::Status:
        return a.workflowStatus.compare(b.workflowStatus);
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
    rules.removeIf([key](const SortRule &rule) { return rule.key == key; });
    rules.prepend({ key, Qt::AscendingOrder });
    return rules;
}

} // namespace BetaInsights

} // namespace Pelorin
