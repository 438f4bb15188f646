#include "LoadTesting/LoadTestingSheetModels.h"

#include "AppModel/AppModel.h"
#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingRunner.h"
#include "Runner/RunnerClient.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingLinks.h"

#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// The configuration a reply carries, when it carries one with an id (and the expected one).
std::optional<LoadTestConfig> replyConfig(
    const std::expected<LoadTestConfigReply, RunnerError> &decoded, const std::optional<QString> &expectedId)
{
    if (!decoded || decoded->record.id.isMade() || (expectedId && decoded->record.id.key() != *expectedId))
        return std::nullopt;
    return decoded->record;
}

// Done, with or without an answer that reads: only a failed request is a failure.
template<class Reply> bool done(const std::expected<Reply, RunnerError> &reply)
{
    return reply || reply.error().isUnreadableAnswer();
}

} // namespace

// ---- project sheet ----

LoadProjectSheetModel::LoadProjectSheetModel(AppModel &app, Target target, OnSave onSave, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_target(std::move(target))
    , m_onSave(std::move(onSave))
{
    if (!m_target.project)
        return;
    const LoadTestProject &project = *m_target.project;
    // The form edits the project as stored: the same characters go back.
    name = project.name.wire();
    description = project.description.value_or(Outside()).wire();
    workingDir = project.workingDir.wire();
    targetUrl = project.targetUrl.value_or(Outside()).wire();
    testMode = LoadTestModes::fromRawValue(project.testMode.wire()).value_or(LoadTestMode::Pytest);
    testSuite = LoadTestSuiteKinds::fromRawValue(project.testSuite.wire()).value_or(LoadTestSuiteKind::Both);
    env = EnvVars::rows(project.envVars);
}

QString LoadProjectSheetModel::title() const
{
    return m_target.isCreate() ? QStringLiteral("New Load Testing Project") : QStringLiteral("Edit Project");
}

QString LoadProjectSheetModel::confirmTitle() const
{
    return m_target.isCreate() ? QStringLiteral("Create") : QStringLiteral("Save");
}

QString LoadProjectSheetModel::targetPlaceholder() const
{
    return testMode == LoadTestMode::Pytest ? QStringLiteral("Optional")
                                            : QStringLiteral("https://staging.example.com");
}

QString LoadProjectSheetModel::modeFooter() const
{
    if (testMode == LoadTestMode::Builtin)
        return QStringLiteral("Stress tests send HTTP traffic to the target URL from this computer.");
    return QStringLiteral(
        "pytest runs need RUN_LOAD_TESTS=1 and uv; tests live in tests/load/ in the working folder.");
}

ShownText LoadProjectSheetModel::workingFolderFooter()
{
    return ShownText::ours(QStringLiteral("Must be inside %1. A relative name is created there.")
                               .arg(LoadTesting::tildePath(LoadTesting::workspacesFolder())));
}

QString LoadProjectSheetModel::chooserStart() const
{
    return workingDir.isEmpty() ? LoadTesting::workspacesFolder() : workingDir;
}

bool LoadProjectSheetModel::valid() const
{
    if (trimmedHorizontally(name).isEmpty() || workingDir.isEmpty() || !EnvVars::isValid(env))
        return false;
    return testMode == LoadTestMode::Pytest || TestingLinks::hasHost(targetUrl);
}

JSONValue LoadProjectSheetModel::body() const
{
    return JSONValue::object({
        { QStringLiteral("name"), JSONValue(trimmedHorizontally(name)) },
        { QStringLiteral("description"), JSONValue(description) },
        { QStringLiteral("workingDir"), JSONValue(workingDir) },
        { QStringLiteral("testMode"), JSONValue(LoadTestModes::rawValue(testMode)) },
        { QStringLiteral("testSuite"), JSONValue(LoadTestSuiteKinds::rawValue(testSuite)) },
        { QStringLiteral("targetUrl"), JSONValue(targetUrl) },
        { QStringLiteral("envVars"), EnvVars::json(env) },
    });
}

QCoro::Task<> LoadProjectSheetModel::save()
{
    QPointer self(this);
    const OnSave onSave = m_onSave;
    m_saving = true;
    Q_EMIT changed();
    UrlPath path = m_target.project
        ? LoadTesting::path({ QStringLiteral("projects"), m_target.project->id.wire() })
        : LoadTesting::path({ QStringLiteral("projects") });
    const auto reply = co_await LoadTesting::act(
        m_app, LoadTesting::request(m_target.project ? "PUT" : "POST", std::move(path), body()));
    if (reply) {
        if (onSave)
            co_await onSave();
        if (!self)
            co_return;
        Q_EMIT finished();
    } else {
        if (!self)
            co_return;
        m_error = reply.error().errorDescription();
    }
    m_saving = false;
    Q_EMIT changed();
}

// ---- stress configuration editor ----

const QList<StressConfigSheetModel::Ramp> &StressConfigSheetModel::ramps()
{
    static const QList<Ramp> list {
        { QStringLiteral("constant"), QStringLiteral("Constant: all at once") },
        { QStringLiteral("linear"), QStringLiteral("Linear: over the first quarter") },
        { QStringLiteral("step"), QStringLiteral("Steps") },
    };
    return list;
}

const QStringList &StressConfigSheetModel::methods()
{
    static const QStringList list { QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
        QStringLiteral("PATCH"), QStringLiteral("DELETE") };
    return list;
}

qint64 StressConfigSheetModel::steppedConcurrency(qint64 value, int steps)
{
    for (int i = 0; i < std::abs(steps); ++i) {
        const qint64 step = value < 50 ? 5 : 25;
        value = std::clamp<qint64>(steps > 0 ? value + step : value - step, 1, 1000);
    }
    return value;
}

StressConfigSheetModel::StressConfigSheetModel(
    AppModel &app, LoadTestConfig config, OnSave onSave, OnReload onReload, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_config(std::move(config))
    , m_onSave(std::move(onSave))
    , m_onReload(std::move(onReload))
{ }

void StressConfigSheetModel::seed()
{
    // The form edits the configuration as stored: the same characters go back.
    name = m_config.name.wire();
    targetUrl = m_config.targetUrl.wire();
    endpoints = m_config.endpoints;
    concurrency = m_config.concurrency;
    duration = m_config.durationSeconds;
    ramp = m_config.rampPattern.wire();
    rampSteps = m_config.rampSteps.value_or(5);
    headers = EnvVars::rows(m_config.headers);
    Q_EMIT changed();
}

void StressConfigSheetModel::addEndpoint()
{
    endpoints.append(StressEndpoint());
    Q_EMIT changed();
}

void StressConfigSheetModel::removeEndpoint(const QUuid &id)
{
    endpoints.removeIf([&](const StressEndpoint &endpoint) { return endpoint.id == id; });
    Q_EMIT changed();
}

bool StressConfigSheetModel::valid() const
{
    return !m_saving && !name.isEmpty() && TestingLinks::hasHost(targetUrl) && !endpoints.isEmpty();
}

JSONValue StressConfigSheetModel::body() const
{
    QList<JSONValue> list;
    for (const StressEndpoint &endpoint : endpoints) {
        QList<JSONValue::Member> members { { QStringLiteral("method"), JSONValue(endpoint.method.wire()) },
            { QStringLiteral("path"), JSONValue(endpoint.path.wire()) },
            { QStringLiteral("weight"), JSONValue(std::max<qint64>(endpoint.weight, 1)) } };
        if (!endpoint.body.isEmpty())
            members.append({ QStringLiteral("body"), JSONValue(endpoint.body.wire()) });
        list.append(JSONValue::object(std::move(members)));
    }
    QList<EnvVarRow> trimmed = headers;
    for (EnvVarRow &row : trimmed)
        row.key = trimmedHorizontally(row.key);
    return JSONValue::object({
        { QStringLiteral("name"), JSONValue(name) },
        { QStringLiteral("targetUrl"), JSONValue(targetUrl) },
        { QStringLiteral("endpoints"), JSONValue::array(std::move(list)) },
        { QStringLiteral("concurrency"), JSONValue(concurrency) },
        { QStringLiteral("durationSeconds"), JSONValue(duration) },
        { QStringLiteral("rampPattern"), JSONValue(ramp) },
        { QStringLiteral("rampSteps"), JSONValue(rampSteps) },
        { QStringLiteral("headers"), EnvVars::json(trimmed) },
    });
}

QCoro::Task<> StressConfigSheetModel::save()
{
    QPointer self(this);
    const OnSave onSave = m_onSave;
    const OnReload onReload = m_onReload;
    const QString id = m_config.id.wire();
    m_saving = true;
    Q_EMIT changed();
    UrlPath path = LoadTesting::path({ QStringLiteral("configs"), id });
    const auto reply = co_await LoadTesting::get<LoadTestConfigReply>(
        m_app, LoadTesting::request("PUT", std::move(path), body()));
    if (done(reply)) {
        // A reply without the saved configuration changes nothing it could get wrong: a reload does.
        if (const std::optional<LoadTestConfig> saved = replyConfig(reply, id)) {
            if (onSave)
                onSave(*saved);
        } else if (onReload) {
            onReload();
        }
        if (!self)
            co_return;
        Q_EMIT finished();
    } else {
        if (!self)
            co_return;
        m_error = reply.error().errorDescription();
    }
    m_saving = false;
    Q_EMIT changed();
}

// ---- stress configuration generation ----

GenerateStressConfigModel::GenerateStressConfigModel(
    AppModel &app, LoadTestProject project, OnGenerated onGenerated, OnReload onReload, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
    , m_onGenerated(std::move(onGenerated))
    , m_onReload(std::move(onReload))
{ }

ShownText GenerateStressConfigModel::explanation() const
{
    return OutsideText::sentence(
        QStringLiteral("AI scans %1 for endpoints and proposes concurrency, duration and ramp-up. You can "
                       "edit everything before running."),
        m_project.targetUrl.value_or(Outside()));
}

JSONValue GenerateStressConfigModel::body() const
{
    if (context.isEmpty())
        return JSONValue::emptyObject();
    return JSONValue::object({ { QStringLiteral("context"), JSONValue(context) } });
}

QCoro::Task<> GenerateStressConfigModel::generate()
{
    QPointer self(this);
    const OnGenerated onGenerated = m_onGenerated;
    const OnReload onReload = m_onReload;
    m_generating = true;
    Q_EMIT changed();
    UrlPath path = LoadTesting::path(
        { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("generate-config") });
    const auto reply = co_await LoadTesting::get<LoadTestConfigReply>(m_app,
        LoadTesting::request(
            "POST", std::move(path), body(), QList<HttpQueryItem>(), LoadTesting::writeTimeout));
    if (done(reply)) {
        if (self)
            Q_EMIT finished();
        // A configuration of defaults would be saved under an id the runner never made.
        if (const std::optional<LoadTestConfig> config = replyConfig(reply, std::nullopt)) {
            if (onGenerated)
                onGenerated(*config);
        } else if (onReload) {
            onReload();
        }
    } else if (self) {
        m_error = reply.error().errorDescription();
    }
    if (!self)
        co_return;
    m_generating = false;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_LoadTestingSheetModels.cpp"
