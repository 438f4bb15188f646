/*
 * Turns a webapp form into runner requests and carries them out as coroutines on one model object.
 * populate() copies the stored webapp into the form and starts the keyring read, edit() changes
 * the form, and validationIssue(), body() and boardBody() are computed afresh from it. save() then
 * sends the webapp, the board and the keys in that order, stopping at the first failure. The
 * webhook, workflow and save tasks share one error and one retry slot, so the latest failure is
 * what retry() repeats. Each task checks after a wait that the model still exists before touching
 * a member.
 */
#include "BetaTesting/BetaWebappEditorModel.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/ICURegex.h"
#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <QUrl>

namespace Pelorin {

// ---- helpers ----

QStringList BetaWebappEditing::lines(const QString &text)
{
    // A CR LF pair counts as two breaks, and the empty entry between them is dropped with the
    // other blanks. "a\r\n\n b " gives "a" and "b".
    QStringList entries;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QString entry = trimmedHorizontally(QStringView(text).sliced(start, end - start));
        if (!entry.isEmpty())
            entries.append(entry);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            take(i);
            start = i + 1;
        }
    }
    // The last line has no break after it, so it is taken here; empty text yields no entries.
    take(text.size());
    return entries;
}

// "+12" gives 12 and "-3" gives -3, while an empty text, a lone sign, "1.5" and " 7" give nothing.
// Digits outside ASCII are refused by the range test, and 9223372036854775808 by the conversion,
// being one past the largest value.
std::optional<qint64> BetaWebappEditing::wholeNumber(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

const QStringList &BetaWebappEditing::providers()
{
    static const QStringList list { QStringLiteral("google"), QStringLiteral("github"),
        QStringLiteral("microsoft"), QStringLiteral("okta"), QStringLiteral("custom") };
    return list;
}

const QList<BetaWebappForm::Tab> &BetaWebappForm::tabs()
{
    static const QList<Tab> list { Tab::General, Tab::Login, Tab::Scope, Tab::Alerts, Tab::Variables,
        Tab::Integrations };
    return list;
}

QString BetaWebappForm::tabLabel(Tab tab)
{
    switch (tab) {
    case Tab::General:
        return QStringLiteral("General");
    case Tab::Login:
        return QStringLiteral("Login");
    case Tab::Scope:
        return QStringLiteral("Scope");
    case Tab::Alerts:
        return QStringLiteral("Schedule & Alerts");
    case Tab::Variables:
        return QStringLiteral("Variables");
    case Tab::Integrations:
        break;
    }
    return QStringLiteral("Integrations");
}

namespace {

using BetaWebappEditing::lines;

// The whole text as a URL, unchanged.
QUrl strictUrl(const QString &text)
{
    // Strict mode keeps Qt from repairing a mistyped address, so a bad one comes out invalid
    // instead of being silently corrected.
    return QUrl(text, QUrl::StrictMode);
}

bool hasHost(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty();
}

// Used both to fill the form and to detect a change, so a missing owner reads the same way on both
// sides.
QString storedOwner(const BetaProject &project)
{
    return project.githubProjectOwner.value_or(Outside()).wire(); // edited as stored
}

std::optional<qint64> storedNumber(const BetaProject &project)
{
    return project.githubProjectNumber;
}

} // namespace

// ---- model ----

BetaWebappEditorModel::BetaWebappEditorModel(AppModel &app, std::optional<BetaProject> project,
    std::function<void(const QString &)> onSaved, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
    , m_onSaved(std::move(onSaved))
{ }

ShownText BetaWebappEditorModel::title() const
{
    return m_project ? OutsideText::sentence(QStringLiteral("Edit %1"), m_project->name)
                     : ShownText::ours(QStringLiteral("Add Webapp"));
}

void BetaWebappEditorModel::edit(const std::function<void(BetaWebappForm &)> &change)
{
    change(m_form);
    Q_EMIT changed();
}

// The flag is set before anything else, so showing the sheet again can't overwrite what was typed.
// A new webapp keeps the form's defaults. Secrets aren't filled in, so a blank secret field means
// unchanged, not empty.
void BetaWebappEditorModel::populate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (!m_project)
        return;
    const BetaProject &p = *m_project;
    BetaWebappForm &f = m_form;
    // The form edits the web app as stored: the same characters go back.
    f.name = p.name.wire();
    f.url = p.url.wire();
    f.description = p.description.value_or(Outside()).wire();
    f.objective = p.objective.value_or(Outside()).wire();
    // A missing or unknown stored method shows as Password, so the picker always has a selection.
    f.authType
        = BetaAuthTypes::fromRawValue(p.authType.value_or(Outside()).wire()).value_or(BetaAuthType::Password);
    // One entry per line, the shape lines() splits again when the form is checked and sent.
    f.include = BetaTesting::wireTexts(p.includePatterns).join(u'\n');
    f.exclude = BetaTesting::wireTexts(p.excludePatterns).join(u'\n');
    f.scenarios = BetaTesting::wireTexts(p.testScenarios).join(u'\n');
    f.scheduleEnabled = p.scheduleEnabled;
    // Without a stored schedule the form's default expression stays, ready for when the schedule
    // is switched on.
    if (p.scheduleCron)
        f.cron = p.scheduleCron->wire();
    f.notifyOnCritical = p.notifyOnCritical;
    f.envVars = TestingEnvVars::rows(p.envVars);
    f.githubRepo = p.githubRepo.value_or(Outside()).wire();
    m_hasWebhook = p.hasWebhookSecret;
    // Set before the task starts: a coroutine may run to its end at once, and setting Loading
    // afterwards would hide its result.
    m_keysState = KeysState::Loading;
    detach(loadKeys());
    f.ghProjectOwner = storedOwner(p);
    if (const std::optional<qint64> number = storedNumber(p))
        f.ghProjectNumber = QString::number(*number);
    Q_EMIT changed();
}

// Computed from the form at each call, so there is no cached verdict to refresh after an edit. The
// checks run in a fixed order and return at the first broken one; login fields count only while
// they are on show.
std::optional<QString> BetaWebappEditorModel::validationIssue() const
{
    const BetaWebappForm &f = m_form;
    if (trimmedHorizontally(f.name).isEmpty())
        return QStringLiteral("Name is required.");
    const QUrl url = strictUrl(f.url);
    if (!hasHost(url) || (url.scheme() != u"http" && url.scheme() != u"https"))
        return QStringLiteral("Enter the webapp's full URL.");
    if (showsLoginMethod()) {
        switch (f.authType) {
        case BetaAuthType::Sso:
            // Both filled or both empty passes. With both empty, body() falls back to the password
            // method.
            if (f.providerEmail.isEmpty() != f.providerPassword.isEmpty())
                return QStringLiteral("SSO needs both an email and a password.");
            break;
        case BetaAuthType::TestMode:
            if (!f.testLoginUrl.isEmpty() && !hasHost(strictUrl(f.testLoginUrl)))
                return QStringLiteral("The test login URL isn't valid.");
            // An email without a URL passes, since the URL is what makes body() send this method.
            if (!f.testLoginUrl.isEmpty() && f.testModeEmail.isEmpty())
                return QStringLiteral("Test-mode login needs an email.");
            break;
        case BetaAuthType::StorageState:
            // A file is demanded only when a login is being replaced. A new webapp may leave it
            // empty and is then sent with the password method.
            if (f.changeLogin && f.storageStatePath.isEmpty())
                return QStringLiteral("Choose a storage state file.");
            break;
        case BetaAuthType::Password:
        case BetaAuthType::ApiKey:
        case BetaAuthType::Descope:
            break;
        }
    }
    // Include patterns come first, so with a bad one in each field the include pattern is named.
    for (const QString &pattern : lines(f.include) + lines(f.exclude))
        if (!ICURegex::compiles(pattern))
            return OutsideText::sentence(QStringLiteral("“%1” isn't a valid regular expression."), pattern);
    // Counted after blanks are dropped: 100 scenarios with empty lines between them still pass.
    if (lines(f.scenarios).size() > 100)
        return QStringLiteral("At most 100 scenarios.");
    // A broken expression doesn't block saving while the schedule is off, because body() then
    // leaves it out.
    if (f.scheduleEnabled && !TestingCron::looksValid(f.cron))
        return QStringLiteral("The schedule isn't a valid cron expression.");
    if (!f.slack.isEmpty()) {
        const QUrl slack = strictUrl(f.slack);
        if (!slack.isValid() || slack.scheme() != u"https")
            return QStringLiteral("The Slack webhook must be an https URL.");
    }
    // "owner/repo" splits into two parts and passes; "repo" has one and "a/b/c" three, and both
    // are refused.
    if (!f.githubRepo.isEmpty() && f.githubRepo.split(u'/', Qt::SkipEmptyParts).size() != 2)
        return QStringLiteral("Repository must look like owner/repo.");
    // Without this check a typo such as "12x" would reach boardBody() as no number and clear the
    // stored one. An empty field is allowed and means just that.
    if (!f.ghProjectNumber.isEmpty() && !BetaWebappEditing::wholeNumber(f.ghProjectNumber))
        return QStringLiteral("The GitHub project number must be a number.");
    return TestingEnvVars::validate(f.envVars);
}

// Optional keys follow what the user did: a key is left out when there is nothing to change, and
// sent as empty text to clear a stored value.
JSONValue BetaWebappEditorModel::body() const
{
    const BetaWebappForm &f = m_form;
    // These go out with each save, so emptying a description or pattern list reaches the runner as
    // an empty value instead of being skipped.
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), trimmedHorizontally(f.name) },
        { QStringLiteral("url"), trimmedHorizontally(f.url) },
        { QStringLiteral("description"), f.description },
        { QStringLiteral("objective"), f.objective },
        { QStringLiteral("includePatterns"), JSONValue::strings(lines(f.include)) },
        { QStringLiteral("excludePatterns"), JSONValue::strings(lines(f.exclude)) },
        { QStringLiteral("testScenarios"), JSONValue::strings(lines(f.scenarios)) },
        { QStringLiteral("scheduleEnabled"), f.scheduleEnabled },
        { QStringLiteral("notifyOnCritical"), f.notifyOnCritical },
        { QStringLiteral("envVars"), TestingEnvVars::payload(f.envVars) },
    };
    const auto put = [&members](const char *key, JSONValue value) {
        members.append({ QString::fromLatin1(key), std::move(value) });
    };
    if (f.scheduleEnabled)
        put("scheduleCron", trimmedHorizontally(f.cron));
    // Removal wins over a typed address. With neither, the key is absent, because the form can't
    // show whether one is stored.
    if (f.clearSlack)
        put("slackWebhook", QString());
    else if (!f.slack.isEmpty())
        put("slackWebhook", f.slack);
    // Emptying the field sends an empty text only if a repository was stored; a webapp that never
    // had one sends no key.
    if (!f.githubRepo.isEmpty())
        put("githubRepo", f.githubRepo);
    else if (m_project && m_project->githubRepo)
        put("githubRepo", QString());
    if (!f.githubToken.isEmpty())
        put("githubToken", f.githubToken);
    // A saved login that isn't being replaced ends the body here, with no authType or credential
    // key in it.
    if (!showsLoginMethod())
        return JSONValue::object(std::move(members));

    QString authType = BetaAuthTypes::rawValue(f.authType);
    // Cleared by a method whose key field is empty; authType is then sent as "password" whatever
    // the picker shows.
    bool defined = true;
    switch (f.authType) {
    case BetaAuthType::Password:
        // Username and email go only along with a password, so on their own they are not sent.
        if (!f.password.isEmpty()) {
            put("password", f.password);
            if (!f.username.isEmpty())
                put("username", f.username);
            if (!f.email.isEmpty())
                put("email", f.email);
        }
        break;
    case BetaAuthType::Sso:
        put("provider", f.provider);
        put("providerEmail", f.providerEmail);
        put("providerPassword", f.providerPassword);
        if (!f.providerHint.isEmpty())
            put("providerHint", f.providerHint);
        // Testing the email is enough, since validationIssue() lets through only both SSO fields
        // or neither.
        defined = !f.providerEmail.isEmpty();
        break;
    case BetaAuthType::ApiKey:
        put("apiKey", f.apiKey);
        put("apiKeyHeader", f.apiKeyHeader);
        put("apiKeyPrefix", f.apiKeyPrefix);
        break;
    case BetaAuthType::TestMode:
        put("testLoginUrl", f.testLoginUrl);
        put("testModeEmail", f.testModeEmail);
        defined = !f.testLoginUrl.isEmpty();
        break;
    case BetaAuthType::Descope:
        put("descopeSessionToken", f.sessionToken);
        if (!f.refreshToken.isEmpty())
            put("descopeRefreshToken", f.refreshToken);
        defined = !f.sessionToken.isEmpty();
        break;
    case BetaAuthType::StorageState:
        put("storageStatePath", f.storageStatePath);
        defined = !f.storageStatePath.isEmpty();
        break;
    }
    // A method without its defining value is no login at all.
    put("authType", defined ? authType : QStringLiteral("password"));
    return JSONValue::object(std::move(members));
}

// Owner and number travel together, so changing one sends both. With 7 stored, typing "+7" is no
// change, because numbers are compared and not their text; emptying the field sends a JSON null.
std::optional<JSONValue> BetaWebappEditorModel::boardBody() const
{
    if (!m_project)
        return std::nullopt;
    const QString owner = trimmedHorizontally(m_form.ghProjectOwner);
    const std::optional<qint64> number = BetaWebappEditing::wholeNumber(m_form.ghProjectNumber);
    if (owner == storedOwner(*m_project) && number == storedNumber(*m_project))
        return std::nullopt;
    return JSONValue::object({
        { QStringLiteral("githubProjectOwner"), JSONValue::optionalString(owner) },
        { QStringLiteral("githubProjectNumber"), number ? JSONValue(*number) : JSONValue() },
    });
}

void BetaWebappEditorModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

// The error goes first, so the banner is gone while the action runs and a new failure can set its
// own.
void BetaWebappEditorModel::retry()
{
    clearError();
    m_retry.run();
}

void BetaWebappEditorModel::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT changed();
}

// The error is set before saving ends, so the one changed() signal shows both.
void BetaWebappEditorModel::fail(const RunnerError &error)
{
    m_error = BetaRequests::failureText(error);
    setSaving(false);
}

// The model counts as saving until the close request and the callback are done. An opener that
// waits for the save to end therefore can't let go of it before onSaved has run.
void BetaWebappEditorModel::finish(const QString &id)
{
    Q_EMIT closeRequested();
    if (m_onSaved)
        m_onSaved(id);
    setSaving(false);
}

// Up to three writes in a row, with no rollback: if the board or the keys fail, the webapp itself
// stays saved. Retry runs the whole sequence again, and since m_project still holds the old
// values, a changed board is sent again too.
QCoro::Task<> BetaWebappEditorModel::save()
{
    if (m_saving)
        co_return;
    // The model may be destroyed during any wait below. The pointer then reads null, and the
    // coroutine must return without touching members.
    QPointer self(this);
    m_error.reset();
    setSaving(true);
    // Taken before the first wait, together with the webapp's body, so both requests describe the
    // form as it was when saving began.
    const std::optional<JSONValue> board = boardBody();
    HttpRequest request = m_project
        ? BetaRequests::make("PUT", { QStringLiteral("projects"), m_project->id.wire() }, body())
        : BetaRequests::make("POST", { QStringLiteral("projects") }, body());
    // The new webapp's id, when the reply names one.
    const auto created = co_await BetaRequests::get<CreatedProject>(m_app, std::move(request));
    if (!self)
        co_return;
    // An error that doneUnread() accepts counts as a finished save, so from here on created may
    // hold no reply.
    if (!created && !TestingRequests::doneUnread(created.error())) {
        m_retry.set(RetryAction::after(created.error(), [this] { return save(); }));
        fail(created.error());
        co_return;
    }
    // A new webapp ends here: it has no stored board to compare and its keys were never loaded.
    // The id comes from projectId, then id; without a readable reply the callback gets an empty
    // text.
    if (!m_project) {
        finish(created ? created->projectId.value_or(created->id.value_or(Outside())).wire() : QString());
        co_return;
    }
    if (board) {
        HttpRequest boardRequest = BetaRequests::make("PUT",
            { QStringLiteral("projects"), m_project->id.wire(), QStringLiteral("github-project-config") },
            *board);
        const auto boardReply = co_await BetaRequests::act(m_app, std::move(boardRequest));
        if (!self)
            co_return;
        if (!boardReply) {
            m_retry.set(RetryAction::after(boardReply.error(), [this] { return save(); }));
            fail(boardReply.error());
            co_return;
        }
    }
    // While the read is running or after it failed, m_keys doesn't hold the stored keys, and
    // writing it would overwrite them.
    if (m_keysState == KeysState::Loaded) {
        // A copy, so that an edit made during the write can't put keys in the cache that the
        // keyring never got.
        const BetaIntegrationKeys keys = m_keys;
        const QString id = m_project->id.wire();
        Keychain &keychain = m_app.keychain(BetaIntegrationKeys::keychainService);
        const auto written = co_await keys.save(keychain, id);
        if (!self)
            co_return;
        if (!written) {
            m_retry.set([this] { return save(); });
            m_error = BetaKeysText::saveFailed(written.error());
            setSaving(false);
            co_return;
        }
        // Only after the keyring write succeeded, so the cache never runs ahead of it.
        BetaKeysCache::of(m_app).store(id, keys);
    }
    finish(m_project->id.wire());
}

// Needs m_project, which populate() checks before starting it. On failure m_keys is left as it was
// and the state becomes Failed, which locks editing.
QCoro::Task<> BetaWebappEditorModel::loadKeys()
{
    QPointer self(this);
    const QString id = m_project->id.wire();
    const auto keys
        = co_await BetaIntegrationKeys::load(m_app.keychain(BetaIntegrationKeys::keychainService), id);
    if (!self)
        co_return;
    if (keys) {
        m_keys = *keys;
        BetaKeysCache::of(m_app).store(id, *keys);
    }
    m_keysState = keys ? KeysState::Loaded : KeysState::Failed;
    Q_EMIT changed();
}

// Edits before the read ends are dropped, since the loaded keys would replace them.
void BetaWebappEditorModel::editKeys(const std::function<void(BetaIntegrationKeys &)> &change)
{
    if (m_keysState != KeysState::Loaded)
        return;
    change(m_keys);
    Q_EMIT changed();
}

// Shares its busy flag with revokeWebhook(), so the two can't overlap and replies can't arrive out
// of order.
QCoro::Task<> BetaWebappEditorModel::generateWebhook()
{
    if (!m_project || m_webhookBusy)
        co_return;
    QPointer self(this);
    m_webhookBusy = true;
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make("POST",
        { QStringLiteral("projects"), m_project->id.wire(), QStringLiteral("webhook-secret") },
        JSONValue::emptyObject());
    const auto reply = co_await BetaRequests::get<GeneratedWebhook>(m_app, std::move(request));
    if (!self)
        co_return;
    m_webhookBusy = false;
    // A request that was done but whose reply couldn't be read passes this test and ends in the
    // missing-secret message below.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        m_retry.set(RetryAction::after(reply.error(), [this] { return generateWebhook(); }));
        m_error = BetaRequests::failureText(reply.error());
        Q_EMIT changed();
        co_return;
    }
    // Showing an empty secret would pass a failure off as a secret to copy.
    const std::optional<QString> secret = reply ? reply->secret : std::nullopt;
    if (!secret || secret->isEmpty()) {
        m_retry.set([this] { return generateWebhook(); });
        m_error = ShownText::ours(QStringLiteral("The runner didn't return a webhook secret."));
        Q_EMIT changed();
        co_return;
    }
    // The secret lives only in this member, so it is gone with the model or after a revoke. A
    // missing address becomes an empty text.
    m_newSecret = WebhookSecret { Outside(*secret), Outside(reply->webhookUrl.value_or(QString())) };
    m_hasWebhook = true;
    Q_EMIT changed();
}

// On success the shown secret is dropped too, as it no longer works. On failure both the secret
// and the webhook flag stay, since the webhook may still be there.
QCoro::Task<> BetaWebappEditorModel::revokeWebhook()
{
    if (!m_project || m_webhookBusy)
        co_return;
    QPointer self(this);
    m_webhookBusy = true;
    Q_EMIT changed();
    HttpRequest request = BetaRequests::make(
        "DELETE", { QStringLiteral("projects"), m_project->id.wire(), QStringLiteral("webhook-secret") });
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    m_webhookBusy = false;
    if (!reply) {
        m_retry.set(RetryAction::after(reply.error(), [this] { return revokeWebhook(); }));
        m_error = BetaRequests::failureText(reply.error());
    } else {
        m_hasWebhook = false;
        m_newSecret.reset();
    }
    Q_EMIT changed();
}

// Changes no state on success; the text leaves only through the signal. A new webapp has no id to
// ask with, so nothing happens.
QCoro::Task<> BetaWebappEditorModel::loadYAML()
{
    if (!m_project)
        co_return;
    QPointer self(this);
    UrlPath path = UrlPath::segments({ QStringLiteral("beta-testing"), QStringLiteral("projects"),
        m_project->id.wire(), QStringLiteral("github-actions-yaml") });
    const auto text = co_await TestingDownload::text({ m_app.supervisor(), m_app.auth() }, std::move(path));
    if (!self)
        co_return;
    if (!text) {
        m_retry.set(RetryAction::after(text.error(), [this] { return loadYAML(); }));
        m_error = BetaRequests::failureText(text.error());
        Q_EMIT changed();
        co_return;
    }
    // A fresh id for each load makes it a separate item, even when the text is the same as before.
    Q_EMIT yamlLoaded({ QUuid::createUuid(), ShownText::ours(QStringLiteral("GitHub Actions workflow")),
        Outside(*text), QStringLiteral("pelorin-beta-testing.yml") });
}

} // namespace Pelorin

#include "moc_BetaWebappEditorModel.cpp"
