#include "BetaTesting/BetaInsights.h"

#include "TestingKit/TestingSort.h"

#include <algorithm>

namespace Pelorin {

namespace BetaInsights {

QList<BetaFinding> findingsIn(const JSONValue &reply)
{
    return runFindingsIn(reply).value_or(QList<BetaFinding>());
}

std::optional<QList<BetaFinding>> runFindingsIn(const JSONValue &reply, qint64 counted)
{
    const JSONValue list = reply["findings"];
    if (!list.isArray() || (list.count() == 0 && counted > 0))
        return std::nullopt;
    QList<BetaFinding> findings;
    findings.reserve(list.count());
    for (const JSONValue &element : list.elements())
        findings.append(BetaFinding::fromJSON(element));
    return findings;
}

QString missingRunFindingsText()
{
    return QStringLiteral("The runner didn't return the run's findings.");
}

QList<BetaRun> runsIn(const JSONValue &reply)
{
    QList<BetaRun> runs;
    const JSONValue list = reply["runs"];
    for (const JSONValue &element : list.isArray() ? list.elements() : QList<JSONValue>())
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
