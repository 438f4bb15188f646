#pragma once
// The start-run sheet's state and requests: the environment, run or dry run, scenario source, pull
// request, viewports and the scenario filter, the names it can offer (enabled saved scenarios, then
// the latest run's results, each once) and the start request. A start runs to its end after the
// sheet goes and touches this model only while it lives. Main thread; `changed` after every change.
#include "Shared/JSONRecord.h"
#include "Shared/LoadState.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/RetryAction.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <QSet>
#include <optional>

namespace Pelorin {

// A result read for its scenario's name alone: one without a name offers none.
struct NamedResult
{
    std::optional<Outside> scenarioName;
    PELORIN_JSON_READ_RECORD(NamedResult)
    static constexpr FieldTable fields { field("scenarioName", &NamedResult::scenarioName) };
};

class StartAppTestModel : public QObject
{
    Q_OBJECT
public:
    struct Form
    {
        QString environment;
        QString mode = QStringLiteral("repo"); // "repo" or "explore"
        QString prNumber;
        QList<TestingViewport> viewports;
        bool dryRun = false;
        bool filterOn = false;
    };

    StartAppTestModel(WFRunnerLink runner, AppTestProject project, QObject *parent = nullptr);

    const AppTestProject &project() const { return m_project; }
    Form &form() { return m_form; }
    const Form &form() const { return m_form; }
    void formEdited() { Q_EMIT changed(); }

    const QStringList &knownScenarios() const { return m_known; }
    const QSet<QString> &chosen() const { return m_chosen; }
    void setChosen(const QString &name, bool on);
    void chooseAll(bool all);

    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    void retry(); // the banner's Retry: clears the error and starts again
    // The names' reads: failed naming those that couldn't be read, as the names offered are then
    // not all there are.
    const LoadState &namesState() const { return m_namesState; }
    bool starting() const { return m_starting; }

    // A whole decimal number: an optional sign, digits only, within 64 bits.
    static std::optional<qint64> wholeNumber(const QString &text);
    bool canStart() const;
    JSONValue runBody() const;
    QString startTitle() const
    {
        return m_form.dryRun ? QStringLiteral("Start Dry Run") : QStringLiteral("Start Run");
    }

    QCoro::Task<> loadScenarioNames(CancellationToken cancel = {});
    QCoro::Task<> start();

Q_SIGNALS:
    void changed();
    // The runner took the run and named it: close the sheet, then open it. A reply naming no run
    // sets the error instead.
    void started(const QString &runId);

private:
    // <method> <path>, its reply decoded as `Reply`.
    template<class Reply>
    QCoro::Task<std::expected<Reply, RunnerError>> get(QByteArray method, UrlPath path,
        std::optional<JSONValue> body, QList<HttpQueryItem> query, CancellationToken cancel);

    WFRunnerLink m_runner;
    AppTestProject m_project;
    Form m_form;
    QStringList m_known;
    QSet<QString> m_chosen;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    LoadState m_namesState;
    bool m_starting = false;
};

} // namespace Pelorin
