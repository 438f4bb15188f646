/*
 * Builds CSV text from runs already in memory, one line of encoded cells per run; the order of the
 * cells has to match the order of names in the header.
 */
#include "Runs/RunsCsv.h"

#include "Runs/RunsTableModel.h"
#include "Shared/ISODate.h"
#include "Shared/RunStatus.h"

namespace Pelorin::RunsCsv {

namespace {

QString csvDate(const std::optional<QDateTime> &date)
{
    // A missing date becomes an empty cell, so the later cells stay under their headings.
    return date ? ISODate::format(*date) : QString();
}

} // namespace

QByteArray selectedRuns(const QList<WorkflowRun> &runs, const QDateTime &now)
{
    QStringList lines { QString::fromLatin1(header) };
    for (const WorkflowRun &run : runs) {
        const QString duration = RunStatus::isActive(run.status.wire())
            ? QString()
            : QString::number(RunsTableModel::finishedSpanMs(run, now));
        const QStringList cells { run.id.wire(), run.workflowId.wire(), run.workflowName.wire(),
            run.status.wire(), csvDate(run.startedAt), csvDate(run.completedAt), duration,
            run.progressLabel(), run.error ? run.error->wire() : QString() };
        QStringList encoded;
        for (const QString &cell : cells)
            encoded.append(field(cell));
        lines.append(encoded.join(u','));
    }
    return lines.join(u'\n').toUtf8();
}

QString matchingFileName(const QDateTime &now)
{
    // Converted to UTC before the day is taken: 01:30 on 11 March at UTC+2 names the file for 10
    // March.
    return QStringLiteral("pelorin-runs-") + now.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".csv");
}

} // namespace Pelorin::RunsCsv
