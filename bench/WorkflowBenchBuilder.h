#pragma once
// The benchmarks' workflow document: `stepCount` steps that cycle through every kind, with their
// defaults filled in so most are valid, step ids and dependencies on them, text that needs
// escaping, nested control flow, and a review mark on every `reviewEvery`th step.
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

#include <QList>
#include <QString>

namespace Pelorin {

class WorkflowBenchBuilder
{
public:
    WorkflowBenchBuilder(int stepCount, int reviewEvery)
        : m_stepCount(stepCount)
        , m_reviewEvery(reviewEvery)
    { }

    JSONValue document()
    {
        QList<JSONValue> top;
        while (m_made < m_stepCount)
            top.append(next(0));
        const QString count = QLocale(QLocale::English).toString(m_stepCount);
        return JSONValue::object({
            { "id", QStringLiteral("wf_bench_%1").arg(m_stepCount) },
            { "name", QStringLiteral("Nightly checkout — %1 steps").arg(count) },
            { "version", 12 },
            { "projectId", "proj_eu" },
            { "tags", JSONValue::strings({ "nightly", "checkout" }) },
            { "inputs",
                JSONValue::array({ JSONValue::object({ { "name", "region" }, { "default", "eu-west" } }) }) },
            { "steps", JSONValue::array(top) },
        });
    }

private:
    JSONValue next(int depth)
    {
        ++m_made;
        const qsizetype k = m_kindIndex++ % WFStepCatalog::all().size();
        const WFStepKind &kind = WFStepCatalog::all().at(k);
        JSONValue step = filled(kind);
        if (kind.slots.isEmpty())
            return step;
        // Control flow: three children per slot near the top, one further down, so the tree nests
        // several levels and the total stays at the step count.
        const int children = depth < 2 ? 3 : 1;
        const auto some = [&] {
            QList<JSONValue> list;
            for (int i = 0; i < children && m_made < m_stepCount; ++i)
                list.append(next(depth + 1));
            return JSONValue::array(list);
        };
        if (kind.hasBranches)
            return wfSetting(step, "branches", JSONValue::array({ some(), some() }));
        for (const QString &slot : kind.slots) {
            if (slot != u"onError" || m_made % 5 == 0)
                step = wfSetting(step, slot, some());
        }
        return step;
    }

    JSONValue filled(const WFStepKind &kind)
    {
        QList<JSONValue::Member> members = WFStepCatalog::newStep(kind.type).members();
        for (JSONValue::Member &member : members) {
            if (!member.second.isString() || !member.second.string()->isEmpty())
                continue;
            // Mostly ASCII, as people write; every tenth text quotes the label.
            const QString pattern = m_made % 10 == 0
                ? QStringLiteral("value %1 for “%2” at https://example.com/p/%1")
                : QStringLiteral("value %1 for %2 at https://example.com/p/%1");
            member.second = pattern.arg(m_made).arg(kind.label);
        }
        if (m_made % m_reviewEvery == 0)
            members.append({ "requiresReview", true });
        if (m_made % 13 == 0 && !m_lastId.isEmpty())
            members.append({ "dependsOn", JSONValue::strings({ m_lastId }) });
        if (m_made % 11 == 0) {
            m_lastId = QStringLiteral("s%1").arg(m_made);
            members.append({ "stepId", m_lastId });
        }
        if (m_made % 7 == 0)
            members.append({ "timeoutMs", 30000 });
        return JSONValue::object(members);
    }

    const int m_stepCount;
    const int m_reviewEvery;
    int m_made = 0;
    qsizetype m_kindIndex = 0;
    QString m_lastId;
};

} // namespace Pelorin
