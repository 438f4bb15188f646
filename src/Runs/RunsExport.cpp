// The two CSV exports of the Runs page: the runner's export of the matching runs, and the client's
// own of the runs given.
#include "Runs/RunsCsv.h"
#include "Runs/RunsHistoryModel.h"
#include "Shared/OutsideText.h"

#include <QFileInfo>
#include <QSaveFile>

namespace Pelorin {

void RunsHistoryModel::startExportCSV()
{
    detach(exportCSV());
}

QCoro::Task<> RunsHistoryModel::exportCSV()
{
    QPointer self(this);
    const CancellationToken cancel = m_actions.token();
    // The filters alone: the same file on every page and whatever the table's sort.
    const QMap<QString, QString> filters = m_query.filterParams();
    const auto text = co_await WFRunner::text(m_deps.runner, "/runs/export/csv", filters, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    if (!text) {
        setMessage(RunsMessage {
            OutsideText::sentence(QStringLiteral("Export failed: %1"), WFRunner::message(text.error())),
            true });
        co_return;
    }
    const QByteArray bytes = RunsCsv::neutralised(text->toUtf8());
    const std::optional<QString> path = m_deps.chooseSaveLocation
        ? m_deps.chooseSaveLocation(RunsCsv::matchingFileName(m_deps.clock.now()))
        : std::nullopt;
    if (!self || !path || path->isEmpty())
        co_return;
    if (writeFile(*path, bytes))
        setMessage(RunsMessage {
            OutsideText::sentence(QStringLiteral("Exported to %1."), QFileInfo(*path).fileName()), false });
}

void RunsHistoryModel::exportSelected(const QList<WorkflowRun> &runs)
{
    QPointer self(this);
    const QByteArray bytes = RunsCsv::selectedRuns(runs, m_deps.clock.now());
    const std::optional<QString> path = m_deps.chooseSaveLocation
        ? m_deps.chooseSaveLocation(QStringLiteral("pelorin-runs-selected.csv"))
        : std::nullopt;
    if (!self || !path || path->isEmpty())
        return;
    if (writeFile(*path, bytes))
        setMessage(RunsMessage { OutsideText::sentence(QStringLiteral("Exported %1 runs to %2."), runs.size(),
                                     QFileInfo(*path).fileName()),
            false });
}

bool RunsHistoryModel::writeFile(const QString &path, const QByteArray &bytes)
{
    // Written aside and moved into place: a failure leaves any older file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Qt's words.
        setMessage(RunsMessage { OutsideText::sentence(QStringLiteral("Export failed: %1"),
                                     OutsideText::Ours { file.errorString() }),
            true });
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace Pelorin
