/*
 * Turns view modes into text and back, with fromRawValue() searching all() through rawValue() so
 * that each spelling is written once.
 */
#include "Runs/RunsRoute.h"

namespace Pelorin::RunsViewModes {

const QList<RunsViewMode> &all()
{
    static const QList<RunsViewMode> modes { RunsViewMode::Table, RunsViewMode::Split, RunsViewMode::Kanban };
    return modes;
}

QString rawValue(RunsViewMode mode)
{
    switch (mode) {
    case RunsViewMode::Table:
        return QStringLiteral("Table");
    case RunsViewMode::Split:
        return QStringLiteral("Split");
    case RunsViewMode::Kanban:
        return QStringLiteral("Board");
    }
    return QStringLiteral("Table");
}

// "Board" gives Kanban; "Kanban", "board" or an empty text matches no mode and gives Table.
RunsViewMode fromRawValue(const QString &raw)
{
    for (const RunsViewMode mode : all()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return RunsViewMode::Table;
}

} // namespace Pelorin::RunsViewModes
