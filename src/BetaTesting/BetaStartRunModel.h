#pragma once
// The start sheet's state: which named test, the live view, budget, checks, network, browsers,
// viewports and geo switch of one run, filled from a named test when one is chosen; the run
// configuration it becomes, and the start itself. The page model owns it, so a start ending after
// its sheet closed still opens the run.
//
// Rules:
// - Choosing a test copies its budget, checks and viewports (only those it has); choosing none
//   keeps every value.
// - At least one browser stays chosen.
// - A time limit must read as a whole number of minutes whose milliseconds JSON carries exactly
//   (at most 2^53); otherwise Start is off.
// - A geo-distributed run names no test; a named test's run carries no objective.
// - A start reply that names no run keeps the sheet open with the error.
//
// Main thread only.
#include "BetaTesting/BetaTestRecord.h"
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/LoadState.h"
#include "TestingKit/RetryAction.h"

#include <QObject>
#include <QSet>
#include <functional>

namespace Pelorin {

class AppModel;

class BetaStartRunModel : public QObject
{
    Q_OBJECT
public:
    struct Form
    {
        QString testId; // empty: a quick run with the webapp's defaults
        QString liveView = QStringLiteral("screenshot_stream");
        qint64 maxPages = 20;
        qint64 maxInteractions = 50;
        bool edgeCases = true;
        bool accessibility = true;
        bool performance = true;
        bool visualRegression = false;
        bool headless = false;
        QSet<QString> browsers { QStringLiteral("chromium") };
        QList<TestingViewport> viewports;
        bool stopOnCritical = false;
        QString maxMinutes;
        QString throttle;
        bool geo = false;
        QString objective;
    };

    static const QStringList &browserIds(); // chromium, firefox, webkit
    // The pickers' (label, value) pairs, in order.
    static const QList<std::pair<QString, QString>> &liveViews();
    static const QList<std::pair<QString, QString>> &throttles();

    BetaStartRunModel(AppModel &app, BetaProject project, QList<BetaTest> tests,
        std::optional<BetaTest> preselected, std::function<void(const QString &runId)> onStart,
        QObject *parent = nullptr);

    const BetaProject &project() const { return m_project; }
    const Form &form() const { return m_form; }
    // Every edit but the test choice goes through here.
    void edit(const std::function<void(Form &)> &change);
    // A chosen test's options are copied in; an id of no test keeps everything.
    void setTestId(const QString &id);
    void apply(const BetaTest &test);
    void setBrowser(const QString &id, bool on);

    // The page's tests, else the ones this sheet loaded.
    const QList<BetaTest> &testList() const { return m_tests.isEmpty() ? m_loadedTests : m_tests; }
    std::optional<BetaTest> selectedTest() const;
    // Loads the webapp's tests when the page had none. A failure (a reply without its list among
    // them) offers only the quick run and says so in testsState().
    QCoro::Task<> loadTests(CancellationToken cancel);
    const LoadState &testsState() const { return m_testsState; }

    // The limit in milliseconds; nothing when the field is empty or unusable.
    std::optional<qint64> maxDurationMs() const;
    bool timeLimitReadable() const;
    bool canStart() const { return !m_starting && timeLimitReadable(); }
    JSONValue config() const;
    JSONValue body() const;

    bool starting() const { return m_starting; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    void retry(); // the banner's Retry: clears the error and does again what failed
    QCoro::Task<> start();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    AppModel &m_app;
    BetaProject m_project;
    QList<BetaTest> m_tests;
    QList<BetaTest> m_loadedTests;
    LoadState m_testsState;
    std::function<void(const QString &)> m_onStart;
    Form m_form;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    bool m_starting = false;
};

} // namespace Pelorin
