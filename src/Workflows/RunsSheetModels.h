#pragma once
// The models of the Runs page's two sheets: deleting old runs, and putting a tag on runs. Each is
// made by the page model when its sheet opens and belongs to it, so a request a sheet started runs
// to its end after the sheet closes (its completion still reaches the page) and ends with the page.
// Main thread. changed() fires on any change of the published state.
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"
#include "Shared/ShownText.h"
#include "Workflows/RunsModels.h"
#include "Workflows/WFRunner.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class RunsBulkDeleteModel : public QObject
{
    Q_OBJECT
public:
    // `onDone` gets the number of runs deleted.
    RunsBulkDeleteModel(WFRunnerLink runner, Clock &clock, CancellationToken cancel,
        std::function<void(qint64)> onDone, QObject *parent = nullptr);

    // 30 calendar days before the sheet opened, as a local day.
    QDate date() const { return m_date; }
    void setDate(QDate date);
    // Today: no later day can be chosen.
    QDate latestDate() const;
    bool busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
    // "Delete all runs before <long date>?"
    QString confirmationTitle() const;
    // The local midnight that begins `day`, in UTC: runs that started before it go.
    static QDateTime cutoff(QDate day);

    QCoro::Task<> run();
    void startRun();

Q_SIGNALS:
    void changed();
    // The deletion succeeded: the sheet closes.
    void finished();

private:
    WFRunnerLink m_runner;
    Clock &m_clock;
    CancellationToken m_cancel;
    std::function<void(qint64)> m_onDone;
    QDate m_date;
    bool m_busy = false;
    std::optional<ShownText> m_error;
    bool m_errorEndedSession = false; // m_error is a 401's
};

class RunsTagSheetModel : public QObject
{
    Q_OBJECT
public:
    static constexpr QRgb defaultColor = 0x6366F1; // indigo

    // `onDone` gets the summary line ("Tagged 3 runs “flaky”.").
    RunsTagSheetModel(WFRunnerLink runner, QStringList runIds, CancellationToken cancel,
        std::function<void(ShownText)> onDone, QObject *parent = nullptr);

    const QStringList &runIds() const { return m_runIds; }
    // "Tag Run", else "Tag <n> Runs".
    QString title() const;
    const QList<RunTagItem> &tags() const { return m_tags; }
    const std::optional<QString> &picked() const { return m_picked; }
    // Picking a tag empties the new name.
    void pick(const QString &tagId);
    const QString &newName() const { return m_newName; }
    // A non-empty name clears the picked tag.
    void setNewName(const QString &name);
    QColor newColor() const { return m_newColor; }
    void setNewColor(const QColor &color);
    bool busy() const { return m_busy; }
    const std::optional<ShownText> &error() const { return m_error; }
    bool canApply() const;

    // The runner's tags; a failure (or a reply that isn't a list) sets error() and tagsFailed().
    QCoro::Task<> loadTags();
    // The error is the tags' load's: Retry loads them again.
    bool tagsFailed() const { return m_tagsFailed; }
    QCoro::Task<> apply();
    void startApply();

Q_SIGNALS:
    void changed();
    void finished();

private:
    void setBusy(bool busy);
    void fail(const RunnerError &error);

    WFRunnerLink m_runner;
    QStringList m_runIds;
    CancellationToken m_cancel;
    std::function<void(ShownText)> m_onDone;
    QList<RunTagItem> m_tags;
    std::optional<QString> m_picked;
    QString m_newName;
    QColor m_newColor = QColor::fromRgb(defaultColor);
    bool m_busy = false;
    bool m_tagsFailed = false;
    std::optional<ShownText> m_error;
    bool m_errorEndedSession = false; // m_error is a 401's
};

} // namespace Pelorin
