#pragma once
// The state of the Load Testing sheets: the project sheet (create or edit), the stress
// configuration editor and the stress configuration generation sheet. Each holds its form, says
// whether its action may run, builds its request body and sends it.
//
// A sheet's request runs to its end whether or not the sheet is still open: its callback still
// reaches the page (which guards itself), and the sheet's own state is touched only while the
// model lives. A reply that should carry a configuration but has none of an id hands nothing on:
// the page reloads its configurations instead. Main thread; `changed` after every change.
#include "LoadTesting/LoadTestingRecords.h"
#include "Shared/EnvVarRows.h"
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace Pelorin {

class AppModel;

class LoadProjectSheetModel : public QObject
{
    Q_OBJECT
public:
    // Create a project, or edit the one carried.
    struct Target
    {
        std::optional<LoadTestProject> project;
        QString id() const { return project ? project->id.key() : QStringLiteral("new"); }
        bool isCreate() const { return !project; }
    };
    using OnSave = std::function<QCoro::Task<>()>;

    LoadProjectSheetModel(AppModel &app, Target target, OnSave onSave, QObject *parent = nullptr);

    const Target &target() const { return m_target; }
    QString name;
    QString description;
    QString workingDir;
    LoadTestMode testMode = LoadTestMode::Pytest;
    LoadTestSuiteKind testSuite = LoadTestSuiteKind::Both;
    QString targetUrl;
    QList<EnvVarRow> env;
    const std::optional<ShownText> &error() const { return m_error; }
    bool saving() const { return m_saving; }

    QString title() const; // "New Load Testing Project" or "Edit Project"
    QString confirmTitle() const; // "Create" or "Save"
    QString targetPlaceholder() const;
    QString modeFooter() const;
    static ShownText workingFolderFooter(); // "Must be inside ~/.pelorin/load-test-workspaces. …"
    QString chooserStart() const; // the working folder, else the workspaces folder
    bool showsSuite() const { return testMode != LoadTestMode::Builtin; }
    bool valid() const;
    JSONValue body() const;

    void edited() { Q_EMIT changed(); } // after the view wrote a field
    QCoro::Task<> save();

Q_SIGNALS:
    void changed();
    void finished(); // saved: the sheet closes

private:
    AppModel &m_app;
    Target m_target;
    OnSave m_onSave;
    std::optional<ShownText> m_error;
    bool m_saving = false;
};

class StressConfigSheetModel : public QObject
{
    Q_OBJECT
public:
    using OnSave = std::function<void(const LoadTestConfig &)>;
    using OnReload = std::function<void()>;
    struct Ramp
    {
        QString value;
        QString label;
    };
    static const QList<Ramp> &ramps(); // constant, linear, step
    static const QStringList &methods(); // GET, POST, PUT, PATCH, DELETE
    // The concurrency after `steps` presses: each by 5 below 50 and by 25 from 50, as the value
    // stands before it, kept within 1 to 1,000 (a press brings a stored value outside into range).
    static qint64 steppedConcurrency(qint64 value, int steps);

    StressConfigSheetModel(
        AppModel &app, LoadTestConfig config, OnSave onSave, OnReload onReload, QObject *parent = nullptr);

    const LoadTestConfig &config() const { return m_config; }
    QString name;
    QString targetUrl;
    QList<StressEndpoint> endpoints;
    qint64 concurrency = 50;
    qint64 duration = 30;
    QString ramp = QStringLiteral("linear");
    qint64 rampSteps = 5;
    QList<EnvVarRow> headers;
    const std::optional<ShownText> &error() const { return m_error; }
    bool saving() const { return m_saving; }

    // The form as the configuration has it; called when the sheet shows.
    void seed();
    void addEndpoint();
    void removeEndpoint(const QUuid &id);
    bool valid() const;
    JSONValue body() const;

    void edited() { Q_EMIT changed(); }
    QCoro::Task<> save();

Q_SIGNALS:
    void changed();
    void finished();

private:
    AppModel &m_app;
    LoadTestConfig m_config;
    OnSave m_onSave;
    OnReload m_onReload;
    std::optional<ShownText> m_error;
    bool m_saving = false;
};

class GenerateStressConfigModel : public QObject
{
    Q_OBJECT
public:
    using OnGenerated = std::function<void(const LoadTestConfig &)>;
    using OnReload = std::function<void()>;

    GenerateStressConfigModel(AppModel &app, LoadTestProject project, OnGenerated onGenerated,
        OnReload onReload, QObject *parent = nullptr);

    const LoadTestProject &project() const { return m_project; }
    QString context;
    const std::optional<ShownText> &error() const { return m_error; }
    bool generating() const { return m_generating; }

    bool hasTarget() const { return m_project.targetUrl && !m_project.targetUrl->isEmpty(); }
    ShownText explanation() const; // "AI scans … You can edit everything before running."
    bool canGenerate() const { return hasTarget() && !m_generating; }
    JSONValue body() const;

    void edited() { Q_EMIT changed(); }
    QCoro::Task<> generate();

Q_SIGNALS:
    void changed();
    void finished(); // the sheet closes, before the configuration is handed on

private:
    AppModel &m_app;
    LoadTestProject m_project;
    OnGenerated m_onGenerated;
    OnReload m_onReload;
    std::optional<ShownText> m_error;
    bool m_generating = false;
};

} // namespace Pelorin
