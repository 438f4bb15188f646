#pragma once
// Workflow schedules: the Schedule tab's state for one workflow (its cron schedule in the runner,
// the form, the runner's preview of the next five runs, and saving, pausing, resuming and
// deleting), and the schedules page's state over every schedule. Both read the library's
// schedules and reload them after each change. Main thread.
#include "Shared/Clock.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Workflows/WorkflowLibrary.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace Pelorin {

// The runs a cron expression gives next: the dates of the list, skipping what reads as none. A reply
// without the list, or of another shape, gives none: the preview shows "—", and saving stays open.
struct ScheduleNext
{
    QList<QDateTime> items;

    static constexpr bool anyValue = true;
    PELORIN_JSON_READ_RECORD(ScheduleNext)
    static constexpr FieldTable fields { field(
        "nextExecutions", &ScheduleNext::items, Wire::NoneIfOtherKind {}) };
    friend bool operator==(const ScheduleNext &, const ScheduleNext &) = default;
};

enum class WFCronPreset { EveryFifteen, Hourly, Daily9, Weekdays9, WeeklyMonday, Monthly };

namespace WFCronPresets {
const QList<WFCronPreset> &all();
QString label(WFCronPreset preset);
QString expression(WFCronPreset preset);
// The first preset whose expression is exactly `cron` (no trimming).
std::optional<WFCronPreset> matching(const QString &cron);
} // namespace WFCronPresets

class WFScheduleEditorModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 PreviewDelayMs = 350;

    struct Inputs
    {
        QString workflowId;
        Outside workflowName; // the document's, as it reads
        JSONValue savedDoc; // what a schedule runs
        bool dirty = false;
    };
    struct Message
    {
        ShownText text;
        bool isError = false;
    };

    WFScheduleEditorModel(WorkflowLibrary &library, WFRunnerLink runner, Inputs inputs,
        Clock &clock = Clock::system(), QObject *parent = nullptr);

    // "UTC", this computer's zone, then every other known zone; built once per process.
    static const QStringList &zones();

    const Inputs &inputs() const { return m_inputs; }
    void setInputs(const Inputs &inputs); // a new workflow id loads again
    bool savedHasSteps() const;

    QString cron() const { return m_cron; }
    void setCron(const QString &cron); // restarts the debounced preview
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString &zone);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    std::optional<WFSchedule> existing() const { return m_existing; }
    QList<QDateTime> preview() const { return m_preview; }
    // A preview row: the date in local time, in full with a short time, then how far it is from
    // now ("Monday, December 28, 2026 9:00 AM · in 21 hr.").
    QString previewLine(const QDateTime &date) const;
    std::optional<ShownText> previewError() const { return m_previewError; }
    bool busy() const { return m_busy; }
    std::optional<Message> message() const { return m_message; }
    bool loaded() const { return m_loaded; }
    // The form differs from what the last read showed (a schedule never saved: from its defaults).
    bool isEdited() const;
    // The form as the last read showed it.
    void revert();
    // Off while the schedules could not be read: a save would replace a schedule never seen.
    bool canSave() const
    {
        return m_loaded && !m_readFailed && !m_busy && savedHasSteps() && !m_previewError;
    }

    // Shown: load and the first preview.
    void start();
    QCoro::Task<> load();
    QCoro::Task<> loadPreview();
    QCoro::Task<> save();
    QCoro::Task<> toggle(bool enabled);
    QCoro::Task<> remove();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadTask(CancellationToken cancel);
    QCoro::Task<> previewTask(CancellationToken cancel);
    QCoro::Task<> previewRequest(CancellationToken cancel);
    QCoro::Task<> change(QByteArray method, UrlPath path, std::optional<JSONValue> body,
        std::optional<ShownText> done, bool clearExisting);
    UrlPath schedulePath(bool toggle = false) const;

    QPointer<WorkflowLibrary> m_library;
    WFRunnerLink m_runner;
    Inputs m_inputs;
    Clock &m_clock;
    QString m_cron = QStringLiteral("0 9 * * 1-5");
    QString m_timezone;
    bool m_enabled = true;
    std::optional<WFSchedule> m_existing;
    struct Form
    {
        QString cron;
        QString timezone;
        bool enabled = true;
        friend bool operator==(const Form &, const Form &) = default;
    };
    Form form() const { return { m_cron, m_timezone, m_enabled }; }
    std::optional<Form> m_read; // the form as the last read showed it
    QList<QDateTime> m_preview;
    std::optional<ShownText> m_previewError;
    bool m_busy = false;
    std::optional<Message> m_message;
    bool m_loaded = false;
    bool m_readFailed = false; // the last read of the schedules failed
    TaskRunner m_load;
    TaskRunner m_previewRun;
};

class WorkflowSchedulesModel : public QObject
{
    Q_OBJECT
public:
    enum class Column { Workflow, Cron, TimeZone, LastRun };

    WorkflowSchedulesModel(WorkflowLibrary &library, WFRunnerLink runner, QObject *parent = nullptr);

    WorkflowLibrary &library() const { return *m_library; }
    // The library's schedules in the table's order (stable; names in the file manager's order).
    QList<WFSchedule> rows() const;
    void setSort(Column column, Qt::SortOrder order);
    Column sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QString subtitle() const; // "<n> enabled"; nothing while no list was read
    // Why the last reload or action failed; the schedules read before stay under it.
    std::optional<ShownText> error() const { return m_error; }
    void clearError();
    bool loading() const { return m_loading; }
    // The context menu's target: the first schedule in the library's order among `ids`.
    std::optional<WFSchedule> target(const QStringList &ids) const;

    QCoro::Task<> reload();
    QCoro::Task<> toggle(WFSchedule schedule, bool enabled);
    QCoro::Task<> remove(WFSchedule schedule);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> act(QPointer<WorkflowSchedulesModel> self, QPointer<WorkflowLibrary> library,
        WFRunnerLink runner, QByteArray method, UrlPath path, std::optional<JSONValue> body);
    QCoro::Task<> reloadTask(CancellationToken cancel);

    QPointer<WorkflowLibrary> m_library;
    WFRunnerLink m_runner;
    Column m_sortColumn = Column::Workflow;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::optional<ShownText> m_error;
    bool m_read = false; // a reload read the list
    bool m_loading = false;
    TaskRunner m_reload;
};

} // namespace Pelorin
