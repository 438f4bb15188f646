/*
 * Loads the runner's integrations object and its webhook address together, keeps both as last
 * read, and turns them into the texts and flags the pane draws. Loading and removal both go
 * through PaneState, which calls back into fetch() or removeOperation() with a client and a token.
 * fetch() replaces the stored state and then emits changed(); the getters only read that state. A
 * removal compares the chosen app with a fresh list, deletes by position and then loads again, so
 * the rows get their new positions.
 */
#include "Settings/Connect/IntegrationsModel.h"

#include "AppModel/AppModel.h"
#include "Settings/Connect/ConnMask.h"
#include "Settings/Connect/ConnOutsideList.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

namespace Pelorin {

namespace {

constexpr auto integrationsDefaultAddress = "localhost:3847";

// The page's reads: the integrations object, and the Zapier webhook address beside it.
struct IntegrationsParts
{
    // Each of the two calls fills its own member and leaves the other empty.
    std::optional<IntegrationsConfig> config;
    std::optional<IntegrationsZapier> zapier;
};

// Our name for a connection method the runner names; nothing for one we don't know.
std::optional<QString> integrationsMethodName(const Outside &method)
{
    if (method.wire() == u"pat")
        return IntegrationsModel::tr("personal access token");
    if (method.wire() == u"oauth")
        return IntegrationsModel::tr("OAuth");
    if (method.wire() == u"github-app")
        return IntegrationsModel::tr("GitHub App");
    return std::nullopt;
}

} // namespace

// Reads the typed members, keeps the whole object in `raw`, then checks each known service's
// section there. A null section passes and later counts as off; a string or a list in its place
// fails the whole decode, so section() hands the sheets an object or null.
IntegrationsConfig IntegrationsConfig::decode(JSONDecoder &d)
{
    IntegrationsConfig config;
    config.oauthApps = d.required<QList<IntegrationsOAuthApp>>("oauthApps");
    config.github = d.optional<IntegrationsGitHub>("github");
    config.raw = d.value();
    QList<ConnServiceSpec> specs = ConnServiceSpec::services();
    specs += ConnServiceSpec::storage();
    for (const ConnServiceSpec &spec : specs) {
        const JSONValue section = config.raw[spec.key];
        if (!section.isNull() && !section.isObject()) {
            d.fail(
                DecodingError::Kind::TypeMismatch, QStringLiteral("A service's section of the wrong shape"));
            break;
        }
    }
    return config;
}

IntegrationsModel::IntegrationsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

bool IntegrationsModel::githubConnected() const
{
    return github() && github()->connected.value_or(false);
}

ShownText IntegrationsModel::githubDetail() const
{
    if (!githubConnected())
        return ShownText::ours(tr("Repository analysis, PR comments and push/PR-triggered test runs."));
    // githubConnected() was true, so github() has a value here.
    const IntegrationsGitHub &g = *github();
    // A connection that names no method counts as "pat".
    const Outside method = g.connectionMethod.value_or(Outside(QStringLiteral("pat")));
    // The user is raw JSON, so ConnMask makes the text; an empty one picks the shorter sentence.
    // With "oauth" and the user "sam" the result reads "Connected with OAuth as sam."
    const Outside user(ConnMask::text(g.oauthUser.value_or(JSONValue())));
    const QString text = user.isEmpty() ? tr("Connected with %1.") : tr("Connected with %1 as %2.");
    // A method we name is our word; one we don't is the runner's, isolated like the user.
    if (const std::optional<QString> ours = integrationsMethodName(method))
        return user.isEmpty() ? ShownText::ours(text.arg(*ours))
                              : OutsideText::sentence(text.arg(*ours), user);
    return user.isEmpty() ? OutsideText::sentence(text, method) : OutsideText::sentence(text, method, user);
}

JSONValue IntegrationsModel::section(const ConnServiceSpec &spec) const
{
    // Before the first load `raw` is no object, and every section is null.
    return m_config.raw.isObject() ? m_config.raw[spec.key] : JSONValue();
}

// Off unless the section is an object whose status member reads as true; a missing section or
// member is simply off.
bool IntegrationsModel::isOn(const ConnServiceSpec &spec) const
{
    const JSONValue member = section(spec);
    return member.isObject() && member[spec.statusKey].boolValue().value_or(false);
}

std::optional<Outside> IntegrationsModel::webhookAddress() const
{
    if (!m_zapier || !m_zapier->urlTemplate)
        return std::nullopt;
    QString address = m_zapier->urlTemplate->wire();
    const QString live = QStringLiteral("localhost:%1").arg(m_app.supervisor().endpoint().port());
    // With the runner on port 4000, "localhost:3847/hook" becomes "localhost:4000/hook". A
    // template without the default address passes unchanged. The port is read at each call, so the
    // result is not worth keeping.
    address.replace(QLatin1String(integrationsDefaultAddress), live);
    return Outside(std::move(address));
}

QList<ShownText> IntegrationsModel::setupSteps() const
{
    QList<ShownText> lines;
    const QList<Outside> steps
        = m_zapier ? m_zapier->instructions.value_or(QList<Outside>()) : QList<Outside>();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QString step = steps[i].wire();
        // The step then names the Developer settings, where the pane's footer also sends the user
        // for a token. The match is exact, case included; other steps stay as they came.
        step.replace(QStringLiteral("Security settings"), QStringLiteral("Developer settings"));
        // Wrapped before it is isolated: the steps' label wraps, and a long run must not widen it.
        lines.append(OutsideText::sentence(QStringLiteral("%1. %2"), i + 1, Outside(step).wrapped()));
    }
    return lines;
}

IntegrationsModel::OAuthAppRow IntegrationsModel::oauthAppRow(const IntegrationsOAuthApp &app)
{
    OAuthAppRow row;
    row.title = app.name ? app.name->shown() : ShownText::ours(tr("OAuth app"));
    // Only the members the runner sent become pieces: client "abc" with scopes "read" and "write"
    // and no token address gives "Client abc · read write".
    QList<ShownText> parts;
    if (app.clientId)
        parts.append(OutsideText::sentence(tr("Client %1"), *app.clientId));
    if (app.tokenUrl)
        parts.append(OutsideText::sentence(QStringLiteral("%1"), *app.tokenUrl));
    // An empty list of scopes counts as none, or the detail would end in a bare separator.
    if (const QList<Outside> scopes = app.scopes.value_or(QList<Outside>()); !scopes.isEmpty())
        parts.append(connShownList(scopes, QStringLiteral(" ")));
    row.detail = OutsideText::joined(parts, QString::fromUtf8(" · "));
    return row;
}

// One row per app in the runner's order, none skipped: the pane hands a row's index back as the
// position to remove, so filtering or sorting here would remove another app.
QList<IntegrationsModel::OAuthAppRow> IntegrationsModel::oauthApps() const
{
    QList<OAuthAppRow> rows;
    for (const IntegrationsOAuthApp &app : m_config.oauthApps)
        rows.append(oauthAppRow(app));
    return rows;
}

QCoro::Task<> IntegrationsModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> IntegrationsModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // The model can be deleted while the calls run; after the wait no member is touched until this
    // is checked.
    QPointer self(this);
    std::vector<CallMaker<IntegrationsParts, RunnerError>> calls;
    calls.push_back(
        connPartGet(client, UrlPath(QStringLiteral("/integrations")), &IntegrationsParts::config));
    calls.push_back(connPartGet(
        client, UrlPath(QStringLiteral("/integrations/zapier/webhook-url")), &IntegrationsParts::zapier));
    auto all = allOf(std::move(calls), cancel, 1);
    std::vector<std::expected<IntegrationsParts, RunnerError>> replies = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    // Replies are read in the order the calls were pushed: 0 is the integrations object, 1 the
    // webhook address.
    const auto &config = replies[0];
    if (!config)
        co_return std::unexpected(PaneError(config.error()));
    // Reached only when the object was read. After a failure the last loaded state stays and
    // changed() is not emitted.
    m_config = *config->config;
    // The webhook address is optional: a runner without it (404) shows "Unavailable"; another
    // failure is named.
    PaneResult loaded;
    const auto &zapier = replies[1];
    // A 404 leaves m_zapierFailed false and the load a plain success; a 500 sets it and adds a
    // named failure, while the rest of the page still loads.
    const bool missing = !zapier && sysIsStatus(zapier.error(), 404);
    m_zapierFailed = !zapier && !missing;
    if (m_zapierFailed)
        loaded->failed(tr("Zapier webhook address"), PaneError(zapier.error()));
    // Either kind of failure clears the old address, so an outdated one is not shown.
    m_zapier = zapier ? zapier->zapier : std::nullopt;
    // Last, since the pane rebuilds from the getters in its slot and needs every member already
    // replaced.
    Q_EMIT changed();
    co_return loaded;
}

void IntegrationsModel::removeOAuthApp(int index)
{
    detach(removeOAuthAppNow(index));
}

QCoro::Task<bool> IntegrationsModel::removeOAuthAppNow(int index)
{
    QPointer self(this);
    // Taken from `raw` before anything is awaited: this is the app as the user saw it, with
    // members the typed record doesn't read, so the later comparison covers those too.
    const JSONValue app = m_config.raw["oauthApps"].at(index);
    auto run = m_state->run(QStringLiteral("oauth-del"), ShownText::ours(tr("OAuth app removed.")),
        [this, index, app](RunnerClient client, CancellationToken cancel) {
            return removeOperation(std::move(client), cancel, index, app);
        });
    const bool removed = co_await std::move(run);
    // A failed removal leaves the list as it was; a deleted model can't reload.
    if (!self || !removed)
        co_return removed;
    auto reload = load();
    co_await std::move(reload);
    // True means the app was removed, even if the reload after it failed.
    co_return true;
}

QCoro::Task<PaneResult> IntegrationsModel::removeOperation(
    RunnerClient client, CancellationToken cancel, int index, JSONValue app)
{
    // Positions are all the runner knows: check that this one still names the chosen app.
    auto current = client.get<IntegrationsConfig>(
        sysRequest("GET", UrlPath(QStringLiteral("/integrations")), std::nullopt, cancel));
    const auto fresh = co_await std::move(current);
    if (!fresh)
        co_return std::unexpected(PaneError(fresh.error()));
    // If the app chosen at position 1 has moved to 0 meanwhile, position 1 holds another app or
    // nothing, and the removal stops here. Null is refused first, because a position past the end
    // of both lists would otherwise compare equal.
    if (app.isNull() || fresh->raw["oauthApps"].at(index) != app) {
        co_return std::unexpected(PaneError::other(
            ShownText::ours(tr("The list of OAuth apps changed meanwhile. Check it and try again."))));
    }
    auto request = sysRequest("DELETE",
        UrlPath::segments(
            { QStringLiteral("integrations"), QStringLiteral("oauth-apps"), QString::number(index) }),
        std::nullopt, cancel);
    auto call = client.act(std::move(request));
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_IntegrationsModel.cpp"
