#pragma once
// The three Browser Testing sheets' forms: a project's create and edit form, a run's start form and
// the suite generation form. Each holds what its sheet shows, checks it, builds the request body
// and sends it; the sheet widget owns the model and only shows it.
//
// Rules shared by the three:
// - The action's request is not tied to the sheet: closing the sheet does not cancel it, and on
//   success the presenter's callback still runs (it guards its own page). The form is touched only
//   while it lives.
// - A failure goes to the account and the error reports, then shows as the error's own text under
//   the form, which keeps every input; the error stays until the next attempt's outcome replaces it.
// - While the request runs the action is off (busy()).
//
// Main thread only. changed() fires after any change of what the sheet shows; closeRequested() once
// the sheet is to go.
#include "BrowserTesting/BrowserTestingRecords.h"
#include "Shared/EnvVarRows.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

class BrowserSheetModel : public QObject
{
    Q_OBJECT
public:
    explicit BrowserSheetModel(AppModel &app, QObject *parent = nullptr);

    const std::optional<ShownText> &error() const { return m_error; }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void changed();
    void closeRequested();

protected:
    void setError(std::optional<ShownText> error);
    void setBusy(bool busy);
    void touch() { Q_EMIT changed(); }

    AppModel &m_app;

private:
    std::optional<ShownText> m_error;
    bool m_busy = false;
};

// The create and edit form of a project. Nine members go out, the same for both.
class BrowserProjectSheetModel : public BrowserSheetModel
{
    Q_OBJECT
public:
    // Awaited after the runner took the project, before the sheet closes (the page's reload).
    using OnSave = std::function<QCoro::Task<>()>;

    // Nothing: a new project.
    BrowserProjectSheetModel(
        AppModel &app, std::optional<BrowserTestProject> editing, OnSave onSave, QObject *parent = nullptr);

    bool isEdit() const { return m_editing.has_value(); }
    ShownText title() const; // "New Browser Testing Project", "Edit Project"
    ShownText actionTitle() const; // "Create", "Save"
    // Fills the form from the edited project; nothing for a new one.
    void fill();

    QString name, description, appUrl = QStringLiteral("https://"), projectDir, githubRepo;
    QString githubBranch = QStringLiteral("main");
    BrowserProjectMode mode = BrowserProjectMode::BuiltIn;
    QSet<BrowserRunnerKind> runners { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright };
    QList<EnvVarRow> env;
    // Call after changing a field above.
    void edited() { touch(); }

    bool needsFolder() const { return mode != BrowserProjectMode::BuiltIn; }
    bool isValid() const;
    bool canSave() const { return isValid() && !busy(); }
    JSONValue body() const;
    QCoro::Task<> save();

private:
    std::optional<BrowserTestProject> m_editing;
    OnSave m_onSave;
};

// The start form of a run: a built-in test or one of the project's active AI suites.
class BrowserRunSheetModel : public BrowserSheetModel
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(const QString &runId)> started; // after the sheet asked to close
        std::function<void()> reloadPresenter; // a start the runner took without naming the run
    };

    BrowserRunSheetModel(AppModel &app, BrowserTestProject project, std::optional<QString> preselectedSuite,
        Callbacks callbacks, QObject *parent = nullptr);

    const BrowserTestProject &project() const { return m_project; }
    const QList<BrowserTestSuite> &suites() const { return m_suites; }
    // Loads the active suites, once per showing; cancelled with the model. A failure (a reply
    // without its list among them) offers the built-in tests only and says so in suitesState().
    void loadSuites();
    const LoadState &suitesState() const { return m_suitesState; }
    void retrySuites(); // the suites' banner's Retry: reads them again, the form as it is

    bool useSuite = false;
    std::optional<QString> suiteId;
    BrowserTestKind kind = BrowserTestKind::Smoke;
    BrowserRunnerKind runner = BrowserRunnerKind::Playwright;
    bool headed = false;
    bool updateSnapshots = false;
    void edited() { touch(); }

    bool suiteMode() const { return useSuite && suiteId.has_value(); }
    bool canStart() const { return !busy() && !(useSuite && !suiteId); }
    JSONValue body() const;
    QCoro::Task<> start();

    static ShownText suiteLabel(const BrowserTestSuite &suite); // "Login · 4 scenarios · v2"

private:
    QCoro::Task<> fetchSuites(CancellationToken cancel);

    BrowserTestProject m_project;
    std::optional<QString> m_preselected;
    Callbacks m_callbacks;
    QList<BrowserTestSuite> m_suites;
    LoadState m_suitesState;
    TaskRunner m_load;
};

// The suite generation form: where the runner's AI looks and how large a suite it writes.
class BrowserGenerateSheetModel : public BrowserSheetModel
{
    Q_OBJECT
public:
    // The new suite; nothing when the reply named none (the presenter reloads its suites).
    using OnGenerated = std::function<void(const std::optional<BrowserTestSuite> &suite)>;

    BrowserGenerateSheetModel(
        AppModel &app, BrowserTestProject project, OnGenerated onGenerated, QObject *parent = nullptr);

    const BrowserTestProject &project() const { return m_project; }

    QString source = QStringLiteral("url-scan"); // "url-scan", "github-repo", "git-diff"
    QString suiteType = QStringLiteral("smoke"); // "smoke", "regression"
    QString githubRepo; // starts as the project's
    QString gitDiff;
    void edited() { touch(); }

    bool canGenerate() const;
    JSONValue body() const;
    QCoro::Task<> generate();

private:
    BrowserTestProject m_project;
    OnGenerated m_onGenerated;
};

} // namespace Pelorin
