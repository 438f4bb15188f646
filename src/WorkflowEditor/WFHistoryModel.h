#pragma once
// The History tab's state: the workflow's versions on the runner (at most 100, highest first), the
// selected one, and reverting to one, which hands the restored document to the editor. A failed
// revert's text stays until the next revert starts. Main thread; the list load is tied to the
// model, a revert runs to its end.
#include "Shared/LoadState.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class WFHistoryModel : public QObject
{
    Q_OBJECT
public:
    // Gives the editor a restored document; answers why it refused one, or nothing.
    using Restore = std::function<std::optional<ShownText>(const JSONValue &, qint64 version)>;

    WFHistoryModel(WFRunnerLink runner, QString workflowId, Restore onRestore, QObject *parent = nullptr);

    QList<WFVersion> versions() const { return m_versions; }
    LoadState state() const { return m_state; }
    std::optional<qint64> selection() const { return m_selection; }
    void setSelection(std::optional<qint64> id);
    std::optional<WFVersion> selected() const;
    bool reverting() const { return m_reverting; }
    std::optional<ShownText> error() const { return m_error; }

    QCoro::Task<> load();
    QCoro::Task<> revert(WFVersion version);

    static ShownText confirmTitle(const WFVersion &version);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadTask(CancellationToken cancel);
    static QCoro::Task<> revertTask(QPointer<WFHistoryModel> self, WFRunnerLink runner, QString workflowId,
        Restore onRestore, WFVersion version);

    WFRunnerLink m_runner;
    QString m_workflowId;
    Restore m_onRestore;
    QList<WFVersion> m_versions;
    LoadState m_state;
    std::optional<qint64> m_selection;
    bool m_reverting = false;
    std::optional<ShownText> m_error;
    TaskRunner m_load;
};

} // namespace Pelorin
