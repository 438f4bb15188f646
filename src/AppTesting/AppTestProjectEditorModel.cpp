/*
 * Fills the project form from the stored project, checks it, and turns it into runner requests.
 * validationIssue() gates Save; projectBody() and notificationsBody() build what save() and its
 * two steps send. save() runs in order: create or update, then schedule, then notifications, and
 * stops at the first failure. Requests go through act() or get(), and failures end in fail(),
 * which sets the error and the retry action that retry() later runs. Because a request may outlast
 * the model, the actions hold a QPointer to it and test it after a wait before touching a member.
 */
#include "AppTesting/AppTestProjectEditorModel.h"
#include "Shared/OutsideText.h"

#include "AppTesting/AppTestRequests.h"
#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"
#include "Shared/UrlPath.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <QSet>
#include <QUrl>

namespace Pelorin {

namespace {

// The project's notification addresses as stored, for the form and for comparing with it.
QStringList storedEmails(const AppTestProject &project)
{
    QStringList emails;
    for (const Outside &email : project.notifyEmails)
        emails.append(email.wire());
    return emails;
}

// Both parts are optional: no id gives the collection that a POST creates in, and an id "p1" with
// the tail "schedule", "enable" gives app-testing/projects/p1/schedule/enable. The test is
// isNull(), not isEmpty(), so an id that is empty but not null still adds a segment.
UrlPath editorPath(const QString &id = {}, const QStringList &tail = {})
{
    QStringList segments { QStringLiteral("app-testing"), QStringLiteral("projects") };
    if (!id.isNull())
        segments.append(id);
    segments.append(tail);
    return UrlPath::segments(segments);
}

bool hasHost(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// The scheme as typed: QUrl lower-cases it, and "HTTPS://" must fail.
bool isHTTPS(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && text.startsWith(u"https:");
}

} // namespace

AppTestProjectEditorModel::AppTestProjectEditorModel(
    WFRunnerLink runner, std::optional<AppTestProject> project, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_project(std::move(project))
{ }

QList<AppTestProjectEditorModel::TabInfo> AppTestProjectEditorModel::tabs() const
{
    QList<TabInfo> list {
        { Tab::General, QStringLiteral("General"), QStringLiteral("info.circle") },
        { Tab::Environments, QStringLiteral("Environments"), QStringLiteral("globe") },
        { Tab::Variables, QStringLiteral("Variables"), QStringLiteral("curlybraces") },
        { Tab::Alerts, QStringLiteral("Schedule & Alerts"), QStringLiteral("bell.badge") },
    };
    // The actions behind this tab return at once without an opened project. A project created in
    // this editor is held only as m_createdId, so it doesn't bring the tab up.
    if (m_project)
        list.append({ Tab::CI, QStringLiteral("CI & Webhook"), QStringLiteral("arrow.triangle.branch") });
    return list;
}

ShownText AppTestProjectEditorModel::title() const
{
    return m_project ? OutsideText::sentence(QStringLiteral("Edit %1"), m_project->name)
                     : ShownText::ours(QStringLiteral("New App Testing Project"));
}

QString AppTestProjectEditorModel::tokenPrompt() const
{
    return offersTokenRemoval() ? QStringLiteral("Saved in keyring \u2014 type to replace")
                                : QStringLiteral("Optional, for private repos and issues");
}

// ---- form ----

void AppTestProjectEditorModel::populate()
{
    if (m_loaded)
        return;
    // Set for a new project too, before the early return below. A second call would write the
    // stored values over what the user has typed since.
    m_loaded = true;
    if (!m_project)
        return;
    const AppTestProject &p = *m_project;
    Form &f = m_form;
    // The form edits the project as stored: the same characters go back.
    f.name = p.name.wire();
    f.description = p.description.value_or(Outside()).wire();
    f.repo = p.githubRepo.wire();
    f.branch = p.defaultBranch.wire();
    // A project stored without environments keeps the form's default "production" row, so the form
    // never starts with an empty list.
    if (!p.environments.isEmpty()) {
        f.environments.clear();
        // Rows get fresh ids because a name can't identify them: while the user types, two rows
        // may share a name or have none.
        for (const AppTestEnvironment &environment : p.environments)
            f.environments.append({ QUuid::createUuid(), environment.name.wire(), environment.url.wire() });
    }
    f.viewports = p.defaultViewports;
    f.envVars = TestingEnvVars::rows(p.envVars);
    f.notifyPrComment = p.notifyPrComment;
    f.scheduleEnabled = p.scheduleEnabled;
    if (p.scheduleCron)
        f.cron = p.scheduleCron->wire();
    f.slack = p.slackWebhook.value_or(QString());
    f.discord = p.discordWebhook.value_or(QString());
    f.teams = p.teamsWebhook.value_or(QString());
    f.emails = storedEmails(p).join(u", ");
    f.notifyOnFailure = p.notifyOnFailure;
    m_hasWebhook = p.hasWebhookSecret;
    Q_EMIT changed();
}

QStringList AppTestProjectEditorModel::emailList() const
{
    QStringList list;
    QString piece;
    for (const QChar c : m_form.emails) {
        if (c == u',' || c == u' ' || c == u'\n') {
            if (!piece.isEmpty())
                list.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        list.append(piece);
    return list;
}

std::optional<QString> AppTestProjectEditorModel::validationIssue() const
{
    const Form &f = m_form;
    if (trimmedHorizontally(f.name).isEmpty())
        return QStringLiteral("Name is required.");
    // Counts the parts between slashes: "owner" gives one and "owner/repo/docs" three, and both
    // are refused.
    if (trimmedHorizontally(f.repo).split(u'/', Qt::SkipEmptyParts).size() != 2)
        return QStringLiteral("Repository must look like owner/repo.");
    for (const EnvRow &row : f.environments) {
        if (row.name.isEmpty())
            return QStringLiteral("Every environment needs a name.");
        if (!hasHost(row.url))
            return OutsideText::sentence(QStringLiteral("\u201C%1\u201D needs a valid URL."), row.name);
    }
    // A second pass, so that two unnamed rows are reported as missing a name and not as
    // duplicates. The comparison is exact: "Staging" and "staging" count as two names.
    QSet<QString> names;
    for (const EnvRow &row : f.environments) {
        if (names.contains(row.name))
            return QStringLiteral("Environment names must be unique.");
        names.insert(row.name);
    }
    if (std::optional<QString> issue = TestingEnvVars::validate(f.envVars))
        return issue;
    // The expression matters only while the schedule is on; a broken one left in a switched-off
    // field doesn't block Save.
    if (f.scheduleEnabled && !TestingCron::looksValid(f.cron))
        return QStringLiteral("The schedule isn't a valid cron expression.");
    const std::pair<const char *, const QString *> hooks[] = {
        { "Slack", &f.slack },
        { "Discord", &f.discord },
        { "Teams", &f.teams },
    };
    for (const auto &[label, value] : hooks) {
        if (!value->isEmpty() && !isHTTPS(*value))
            return QString::fromLatin1(label) + u" webhook must be an https URL.";
    }
    const QStringList recipients = emailList();
    // The message spells out the number, so it has to change together with maxRecipients.
    if (recipients.size() > maxRecipients)
        return QStringLiteral("At most 20 email recipients.");
    for (const QString &recipient : recipients) {
        if (!recipient.contains(u'@') || !recipient.contains(u'.'))
            return OutsideText::sentence(QStringLiteral("\u201C%1\u201D isn't an email address."), recipient);
    }
    return std::nullopt;
}

// Builds the body for both create and update. Schedule and alert channels aren't in it, because
// they go to their own addresses in the later steps of save().
JSONValue AppTestProjectEditorModel::projectBody() const
{
    const Form &f = m_form;
    QList<JSONValue> environments;
    for (const EnvRow &row : f.environments) {
        environments.append(JSONValue::object({
            { QStringLiteral("name"), JSONValue(row.name) },
            { QStringLiteral("url"), JSONValue(trimmedHorizontally(row.url)) },
        }));
    }
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), JSONValue(trimmedHorizontally(f.name)) },
        { QStringLiteral("description"), JSONValue(f.description) },
        { QStringLiteral("githubRepo"), JSONValue(trimmedHorizontally(f.repo)) },
        { QStringLiteral("defaultBranch"),
            JSONValue(f.branch.isEmpty() ? QStringLiteral("main") : f.branch) },
        { QStringLiteral("environments"), JSONValue::array(std::move(environments)) },
        { QStringLiteral("notifyPrComment"), JSONValue(f.notifyPrComment) },
        { QStringLiteral("envVars"), TestingEnvVars::payload(f.envVars) },
    };
    // With no viewport chosen the key is left out; no empty list is sent.
    if (!f.viewports.isEmpty())
        members.append({ QStringLiteral("defaultViewports"), TestingViewport::requestJSON(f.viewports) });
    // Removal wins over a typed token. An empty string is how removal is sent, so when nothing was
    // typed the key must be left out: sending the empty field would read as a removal.
    if (f.clearToken)
        members.append({ QStringLiteral("githubToken"), JSONValue(QString()) });
    else if (!f.token.isEmpty())
        members.append({ QStringLiteral("githubToken"), JSONValue(f.token) });
    return JSONValue::object(std::move(members));
}

// Sends the whole set of channels even if just one changed. An empty recipient list goes as a
// default JSONValue, not as an empty array.
JSONValue AppTestProjectEditorModel::notificationsBody() const
{
    const QStringList recipients = emailList();
    return JSONValue::object({
        { QStringLiteral("slackWebhook"), JSONValue::optionalString(m_form.slack) },
        { QStringLiteral("discordWebhook"), JSONValue::optionalString(m_form.discord) },
        { QStringLiteral("teamsWebhook"), JSONValue::optionalString(m_form.teams) },
        { QStringLiteral("notifyEmails"),
            recipients.isEmpty() ? JSONValue() : JSONValue::strings(recipients) },
        { QStringLiteral("notifyOnFailure"), JSONValue(m_form.notifyOnFailure) },
    });
}

void AppTestProjectEditorModel::addEnvironment()
{
    if (!canAddEnvironment())
        return;
    m_form.environments.append({ QUuid::createUuid(), QString(), QStringLiteral("https://") });
    Q_EMIT changed();
}

// The last row can't be removed, so projectBody() has at least one environment to send. An id that
// matches no row removes nothing, yet changed still fires.
void AppTestProjectEditorModel::removeEnvironment(const QUuid &id)
{
    if (!canRemoveEnvironment())
        return;
    m_form.environments.removeIf([&](const EnvRow &row) { return row.id == id; });
    Q_EMIT changed();
}

void AppTestProjectEditorModel::clearError()
{
    // Dropped even when no error is showing, so that no earlier action stays behind to be run.
    m_retry.clear();
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void AppTestProjectEditorModel::retry()
{
    // Copied first, because clearError() empties m_retry and would leave nothing to run.
    RetryAction again = m_retry;
    clearError();
    again.run();
}

void AppTestProjectEditorModel::fail(const RunnerError &error, RetryAction::Action again)
{
    m_error = AppTestRequests::failureText(error);
    // Set before the signal, so a listener that reads the state on changed finds the error and its
    // retry action together.
    m_retry.set(RetryAction::after(error, std::move(again)));
    Q_EMIT changed();
}

// ---- actions ----

namespace {

// A new project's id.
struct CreatedProject
{
    // Optional, so that save() can answer a reply without an id with its own error.
    std::optional<QString> projectId;
    static constexpr FieldTable fields { field("projectId", &CreatedProject::projectId) };
};

// A new webhook's secret, shown once, and the address it signs for.
struct GeneratedWebhook
{
    std::optional<QString> secret;
    std::optional<QString> webhookUrl;
    static constexpr FieldTable fields {
        field("secret", &GeneratedWebhook::secret),
        field("webhookUrl", &GeneratedWebhook::webhookUrl),
    };
};

} // namespace

QCoro::Task<std::expected<void, RunnerError>> AppTestProjectEditorModel::act(
    QByteArray method, UrlPath path, std::optional<JSONValue> body)
{
    return TestingRequests::act(
        m_runner, AppTestRequests::request(std::move(path), {}, std::move(method), std::move(body)));
}

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> AppTestProjectEditorModel::get(
    QByteArray method, UrlPath path, std::optional<JSONValue> body)
{
    return TestingRequests::get<Reply>(
        m_runner, AppTestRequests::request(std::move(path), {}, std::move(method), std::move(body)));
}

// Decides between update and create in save(): empty only for a new project that no earlier Save
// has created.
std::optional<QString> AppTestProjectEditorModel::existingId() const
{
    if (m_project)
        return m_project->id.wire();
    return m_createdId;
}

QCoro::Task<> AppTestProjectEditorModel::save()
{
    QPointer self(this);
    m_saving = true;
    m_error.reset();
    Q_EMIT changed();
    const JSONValue body = projectBody();
    std::optional<QString> id = existingId();
    // Starts out as success. Each later step runs only while it still is, and then id is set as
    // well, which the *id below relies on.
    std::expected<void, RunnerError> outcome;
    bool unnamed = false; // the runner may have made the project it didn't name: no Retry makes another
    if (id) {
        const auto reply = co_await act("PUT", editorPath(*id), body);
        if (!self)
            co_return;
        if (!reply)
            outcome = std::unexpected(reply.error());
    } else {
        const auto reply = co_await get<CreatedProject>("POST", editorPath(), body);
        if (!self)
            co_return;
        // An answer that is no object names no project.
        if (!reply && !TestingRequests::doneUnread(reply.error())) {
            outcome = std::unexpected(reply.error());
        } else if (std::optional<QString> created = reply ? reply->projectId : std::nullopt) {
            id = created;
            // Kept before the schedule step runs. If the create returns "p7" and the schedule then
            // fails, the next save() finds "p7" in existingId() and sends a PUT.
            m_createdId = created;
        } else {
            outcome = std::unexpected(
                RunnerError::server(500, QStringLiteral("The runner didn't return a project ID.")));
            unnamed = true;
        }
    }
    if (outcome) {
        outcome = co_await saveSchedule(*id);
        if (!self)
            co_return;
    }
    if (outcome) {
        outcome = co_await saveNotifications(*id);
        if (!self)
            co_return;
    }
    if (!outcome) {
        // Cleared before fail() emits changed, since canSave() is false while a save runs and the
        // view would otherwise read the old state.
        m_saving = false;
        fail(
            outcome.error(), unnamed ? RetryAction::Action() : [this] { return save(); });
        co_return;
    }
    // Sent while m_saving is still true, so Save can't start again from a handler. A handler may
    // also destroy this model, hence the check that follows.
    Q_EMIT saved(*id);
    if (!self)
        co_return;
    m_saving = false;
    Q_EMIT changed();
}

// Compares with the project as it was opened. Off before and off now sends nothing, even if the
// expression was edited; on with a changed expression sends "enable" again with the new one; on
// before and off now sends "disable". After the wait it uses only locals, because the model may be
// gone by then.
QCoro::Task<std::expected<void, RunnerError>> AppTestProjectEditorModel::saveSchedule(QString id)
{
    const bool wasEnabled = m_project && m_project->scheduleEnabled;
    const QString previous = m_project ? m_project->scheduleCron.value_or(Outside()).wire() : QString();
    QString action;
    JSONValue body = JSONValue::emptyObject();
    if (m_form.scheduleEnabled && (!wasEnabled || m_form.cron != previous)) {
        action = QStringLiteral("enable");
        body = JSONValue::object(
            { { QStringLiteral("cronExpression"), JSONValue(trimmedHorizontally(m_form.cron)) } });
    } else if (!m_form.scheduleEnabled && wasEnabled) {
        action = QStringLiteral("disable");
    }
    if (action.isEmpty())
        co_return {};
    UrlPath path = editorPath(id, QStringList { QStringLiteral("schedule"), action });
    const auto reply = co_await act("POST", std::move(path), std::move(body));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return {};
}

QCoro::Task<std::expected<void, RunnerError>> AppTestProjectEditorModel::saveNotifications(QString id)
{
    // A new project is compared with the form's defaults: no channels, no recipients, notify on
    // failure. Left untouched, it sends no request. Recipients are compared as lists, so changing
    // only the separators between them isn't a change.
    const bool unchanged
        = m_form.slack == (m_project ? m_project->slackWebhook.value_or(QString()) : QString())
        && m_form.discord == (m_project ? m_project->discordWebhook.value_or(QString()) : QString())
        && m_form.teams == (m_project ? m_project->teamsWebhook.value_or(QString()) : QString())
        && emailList() == (m_project ? storedEmails(*m_project) : QStringList())
        && m_form.notifyOnFailure == (m_project ? m_project->notifyOnFailure : true);
    if (unchanged)
        co_return {};
    UrlPath path = editorPath(id, QStringList { QStringLiteral("notifications") });
    const auto reply = co_await act("PUT", std::move(path), notificationsBody());
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return {};
}

QCoro::Task<> AppTestProjectEditorModel::generateWebhook()
{
    if (!m_project || m_webhookBusy)
        co_return;
    QPointer self(this);
    m_webhookBusy = true;
    Q_EMIT changed();
    UrlPath path = editorPath(m_project->id.wire(), QStringList { QStringLiteral("webhook-secret") });
    JSONValue empty = JSONValue::emptyObject();
    const auto reply = co_await get<GeneratedWebhook>("POST", std::move(path), std::move(empty));
    if (!self)
        co_return;
    // Cleared before either failure below, because a retry calls this method again and would be
    // turned away at its first check while the flag was set.
    m_webhookBusy = false;
    // An answer that is no object holds no secret.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        fail(reply.error(), [this] { return generateWebhook(); });
        co_return;
    }
    const std::optional<QString> secret = reply ? reply->secret : std::nullopt;
    if (!secret || secret->isEmpty()) {
        fail(RunnerError::server(500, QStringLiteral("The runner didn't return a webhook secret.")),
            [this] { return generateWebhook(); });
        co_return;
    }
    // reply holds a value here, since the secret was taken from it. A missing address doesn't fail
    // the action; it is kept as an empty text next to the secret.
    m_newSecret = Secret { Outside(*secret), Outside(reply->webhookUrl.value_or(QString())) };
    m_hasWebhook = true;
    Q_EMIT changed();
}

QCoro::Task<> AppTestProjectEditorModel::revokeWebhook()
{
    if (!m_project || m_webhookBusy)
        co_return;
    QPointer self(this);
    m_webhookBusy = true;
    Q_EMIT changed();
    UrlPath path = editorPath(m_project->id.wire(), QStringList { QStringLiteral("webhook-secret") });
    const auto reply = co_await act("DELETE", std::move(path));
    if (!self)
        co_return;
    m_webhookBusy = false;
    if (!reply) {
        fail(reply.error(), [this] { return revokeWebhook(); });
        co_return;
    }
    m_hasWebhook = false;
    // A secret still on show stops being valid with the revocation, so it goes too.
    m_newSecret.reset();
    Q_EMIT changed();
}

QCoro::Task<> AppTestProjectEditorModel::loadYAML()
{
    if (!m_project)
        co_return;
    QPointer self(this);
    UrlPath path = editorPath(m_project->id.wire(), QStringList { QStringLiteral("github-actions-yaml") });
    const auto text = co_await TestingDownload::text(m_runner, std::move(path));
    if (!self)
        co_return;
    if (!text) {
        fail(text.error(), [this] { return loadYAML(); });
        co_return;
    }
    // The text is handed on with the signal and not kept in the model, so each call downloads it
    // anew.
    Q_EMIT yamlLoaded({ ShownText::ours(QStringLiteral("GitHub Actions workflow")), Outside(*text),
        QStringLiteral("pelorin-testing.yml") });
}

} // namespace Pelorin
