#pragma once
// The Runs page's view modes and the routes of its navigation stack.
#include "Shared/Outside.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Pelorin {

// Kept in the user defaults under "runs.viewMode" by its raw text.
enum class RunsViewMode { Table, Split, Kanban };

namespace RunsViewModes {
const QList<RunsViewMode> &all();
QString rawValue(RunsViewMode mode); // "Table", "Split", "Board"
// Any other text gives the table.
RunsViewMode fromRawValue(const QString &raw);
} // namespace RunsViewModes

// One page pushed over the runs list: a run's detail, a comparison of runs (ids in the order given)
// or the analytics of one workflow.
struct RunsRoute
{
    enum class Kind { Run, Compare, Analytics };
    Kind kind = Kind::Run;
    QString runId; // Run
    QStringList runIds; // Compare
    QString workflowId; // Analytics
    Outside name; // Analytics

    static RunsRoute run(QString id) { return { Kind::Run, std::move(id), {}, {}, {} }; }
    static RunsRoute compare(QStringList ids) { return { Kind::Compare, {}, std::move(ids), {}, {} }; }
    static RunsRoute analytics(QString workflowId, Outside name)
    {
        return { Kind::Analytics, {}, {}, std::move(workflowId), std::move(name) };
    }

    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static std::optional<RunsRoute> fromVariant(const QVariant &value)
    {
        if (value.metaType() != QMetaType::fromType<RunsRoute>())
            return std::nullopt;
        return value.value<RunsRoute>();
    }

    friend bool operator==(const RunsRoute &, const RunsRoute &) = default;
};

} // namespace Pelorin
