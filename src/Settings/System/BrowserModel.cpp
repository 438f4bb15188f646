/*
 * Holds the browser and tunnel settings form, sends its edits to the runner, and starts, stops and
 * watches tunnels. A load or save puts the same values into m_settings and m_saved; the setters
 * then change the form's side, and dirty() compares the two. User actions run as named operations
 * through PaneState, whose coroutines do the HTTP work and return a PaneResult, while changed()
 * asks for a redraw. Typed secrets and removal marks stay beside the record until saveBody() adds
 * them, and applySettings() drops them. Tunnel lists from a load, the poll or a manual refresh all
 * enter through setTunnels(), which also switches the poll on and off.
 */
#include "Settings/System/BrowserModel.h"

#include "AppModel/AppModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

namespace Pelorin {

namespace {

// A secret's member holds any non-empty text (or a flag or number standing for one) while the
// runner stores one.
bool browserStored(JSONDecoder &d, const char *key)
{
    // The secret's text is looked at here and then let go; the caller keeps a flag. A missing
    // member, one whose string() gives nothing and an empty text all count as not stored.
    const auto value = d.optional<JSONValue>(key);
    return value && !value->string().value_or(QString()).isEmpty();
}

// fetch() picks the outcomes by position, so this order must match its template arguments:
// settings, then programs, then tunnels.
std::vector<HttpRequest> browserLoadRequests()
{
    return sysGets({ QStringLiteral("/settings"), QStringLiteral("/tunnels/providers"),
        QStringLiteral("/tunnels/status") });
}

// saveBody() walks this list, for removals as well as new keys. A key set under a name that isn't
// here would make the form dirty without reaching the body.
const QString browserKeyMembers[] = { QStringLiteral("browserbaseApiKey"), QStringLiteral("stagehandApiKey"),
    QStringLiteral("browserUseApiKey") };

} // namespace

// Built on the first call and shared from then on. body() tests against this list too, so a name
// added here also becomes one that a save may send.
const QStringList &SysBrowserSettings::providers()
{
    static const QStringList list { QStringLiteral("local"), QStringLiteral("steel"),
        QStringLiteral("claude-chrome"), QStringLiteral("browserless"), QStringLiteral("browserbase"),
        QStringLiteral("stagehand"), QStringLiteral("browser-use") };
    return list;
}

SysBrowserSettings SysBrowserSettings::decode(JSONDecoder &d)
{
    // Members the runner left out or that don't read keep the form's defaults (they are sent only
    // once the user sets them).
    SysBrowserSettings s;
    // The field is both target and fallback: value_or(field) leaves the default that s was built
    // with. A reply without novncPort, for example, leaves 6080 in place. The two helpers below
    // work the same way.
    const auto text
        = [&d](const char *key, Outside &field) { field = d.optional<Outside>(key).value_or(field); };
    const auto flag = [&d](const char *key, bool &field) { field = d.optional<bool>(key).value_or(field); };
    const auto integer
        = [&d](const char *key, qint64 &field) { field = d.optional<qint64>(key).value_or(field); };
    // Secrets become flags, so the record has no secret text that body() could send back or the
    // form could show.
    const auto stored = [&d](const char *key) { return browserStored(d, key); };
    text("defaultBrowser", s.defaultBrowser);
    text("browserProvider", s.browserProvider);
    text("steelBaseUrl", s.steelBaseUrl);
    flag("steelBlockAds", s.steelBlockAds);
    flag("steelUseProxy", s.steelUseProxy);
    text("steelProxyUrl", s.steelProxyUrl);
    text("claudeChromeWsUrl", s.claudeChromeWsUrl);
    text("browserlessUrl", s.browserlessUrl);
    s.browserlessTokenSet = stored("browserlessToken");
    text("displayMode", s.displayMode);
    integer("xvfbDisplay", s.xvfbDisplay);
    integer("novncPort", s.novncPort);
    text("novncPath", s.novncPath);
    text("xquartzDisplay", s.xquartzDisplay);
    flag("allowPrivateUrls", s.allowPrivateUrls);
    text("tunnelProvider", s.tunnelProvider);
    s.ngrokAuthTokenSet = stored("ngrokAuthToken");
    text("browserbaseProjectId", s.browserbaseProjectId);
    s.browserbaseApiKeySet = stored("browserbaseApiKey");
    text("stagehandModelProvider", s.stagehandModelProvider);
    text("stagehandModelName", s.stagehandModelName);
    s.stagehandApiKeySet = stored("stagehandApiKey");
    text("browserUseModelProvider", s.browserUseModelProvider);
    text("browserUseModelName", s.browserUseModelName);
    s.browserUseApiKeySet = stored("browserUseApiKey");
    return s;
}

// The constructor also takes the names of the members to follow from this object's keys, and
// PaneState tracks it for edits. A new setting therefore belongs both here and in decode(). The
// flags for stored secrets are left out because they describe the runner's state and aren't
// settings to write.
JSONValue SysBrowserSettings::body() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("defaultBrowser"), JSONValue(defaultBrowser.wire()) },
        { QStringLiteral("steelBaseUrl"), JSONValue(steelBaseUrl.wire()) },
        { QStringLiteral("steelBlockAds"), JSONValue(steelBlockAds) },
        { QStringLiteral("steelUseProxy"), JSONValue(steelUseProxy) },
        { QStringLiteral("steelProxyUrl"), JSONValue(steelProxyUrl.wire()) },
        { QStringLiteral("claudeChromeWsUrl"), JSONValue(claudeChromeWsUrl.wire()) },
        { QStringLiteral("browserlessUrl"), JSONValue(browserlessUrl.wire()) },
        { QStringLiteral("displayMode"), JSONValue(displayMode.wire()) },
        { QStringLiteral("xvfbDisplay"), JSONValue(xvfbDisplay) },
        { QStringLiteral("novncPort"), JSONValue(novncPort) },
        { QStringLiteral("novncPath"), JSONValue(novncPath.wire()) },
        { QStringLiteral("xquartzDisplay"), JSONValue(xquartzDisplay.wire()) },
        { QStringLiteral("allowPrivateUrls"), JSONValue(allowPrivateUrls) },
        { QStringLiteral("tunnelProvider"), JSONValue(tunnelProvider.wire()) },
        { QStringLiteral("browserbaseProjectId"), JSONValue(browserbaseProjectId.wire()) },
        { QStringLiteral("stagehandModelProvider"), JSONValue(stagehandModelProvider.wire()) },
        { QStringLiteral("stagehandModelName"), JSONValue(stagehandModelName.wire()) },
        { QStringLiteral("browserUseModelProvider"), JSONValue(browserUseModelProvider.wire()) },
        { QStringLiteral("browserUseModelName"), JSONValue(browserUseModelName.wire()) },
    };
    // A provider configured elsewhere stays the runner's.
    if (providers().contains(browserProvider.wire()))
        members.append({ QStringLiteral("browserProvider"), JSONValue(browserProvider.wire()) });
    return JSONValue::object(members);
}

// The member names come from the body of a default record, so a setting added to body() is
// followed without a second list to maintain.
BrowserModel::BrowserModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_settingsRead(SysBrowserSettings().body().keys() << QStringLiteral("browserProvider"))
    , m_state(new PaneState(app, this))
{
    m_state->track([this] { return m_settings.body(); }, &m_settingsRead);
    // The secrets go beside the keys: typed or cleared, they are an edit.
    m_state->trackEdited([this] {
        // These are the same secret tests as in dirty(), so a new kind of secret has to be added
        // to both. The key map may hold empty texts from emptied fields, which is why its values
        // are tested and not its size.
        return !m_browserlessToken.isEmpty() || !m_ngrokAuthToken.isEmpty() || m_clearBrowserless
            || m_clearNgrok || !m_clearedKeys.isEmpty()
            || std::any_of(m_providerKeys.cbegin(), m_providerKeys.cend(),
                [](const QString &key) { return !key.isEmpty(); });
    });
}

// An equal record returns before changed(), so a view that writes the same values back while
// redrawing doesn't set off another round.
void BrowserModel::setSettings(const SysBrowserSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    Q_EMIT changed();
}

void BrowserModel::setBrowserlessToken(const QString &token)
{
    m_browserlessToken = token;
    Q_EMIT changed();
}

void BrowserModel::setNgrokAuthToken(const QString &token)
{
    m_ngrokAuthToken = token;
    Q_EMIT changed();
}

// The mark goes one way: no setter takes it back, and applySettings() resets it after a load or a
// save.
void BrowserModel::setClearBrowserless()
{
    m_clearBrowserless = true;
    Q_EMIT changed();
}

void BrowserModel::setClearNgrok()
{
    m_clearNgrok = true;
    Q_EMIT changed();
}

// An emptied field stays in the map as an empty text, which dirty() and saveBody() treat as no key
// typed.
void BrowserModel::setProviderKey(const QString &member, const QString &key)
{
    m_providerKeys.insert(member, key);
    Q_EMIT changed();
}

void BrowserModel::clearKey(const QString &member)
{
    m_clearedKeys.insert(member);
    Q_EMIT changed();
}

// The port belongs to the next tunnel start and not to the saved settings, so changing it doesn't
// make the form dirty.
void BrowserModel::setTunnelPort(qint64 port)
{
    if (port == m_tunnelPort)
        return;
    m_tunnelPort = port;
    Q_EMIT changed();
}

// Compares values and doesn't remember edits: with 6080 saved, changing novncPort to 6081 and back
// leaves the form clean. A removal mark counts by itself, since it changes nothing in the record.
bool BrowserModel::dirty() const
{
    if (m_settings != m_saved || !m_browserlessToken.isEmpty() || !m_ngrokAuthToken.isEmpty()
        || m_clearBrowserless || m_clearNgrok || !m_clearedKeys.isEmpty())
        return true;
    return std::any_of(
        m_providerKeys.cbegin(), m_providerKeys.cend(), [](const QString &key) { return !key.isEmpty(); });
}

// Checks the address of the chosen provider alone, so an unfinished address for another provider
// doesn't block a save. The tests look at the leading letters: "http" covers https as well, and
// "ws" covers wss. No value means nothing to complain about.
std::optional<QString> BrowserModel::validationProblem() const
{
    if (m_settings.browserProvider == u"steel" && !m_settings.steelBaseUrl.wire().startsWith(u"http"))
        return tr("The Steel URL must start with http:// or https://.");
    if (m_settings.browserProvider == u"claude-chrome"
        && !m_settings.claudeChromeWsUrl.wire().startsWith(u"http")
        && !m_settings.claudeChromeWsUrl.wire().startsWith(u"ws"))
        return tr("The DevTools endpoint must start with http:// or ws://.");
    return std::nullopt;
}

// One starting tunnel among several is enough, and an empty list gives false. setTunnels() uses
// this to decide whether to poll.
bool BrowserModel::starting() const
{
    return std::any_of(m_tunnels.cbegin(), m_tunnels.cend(),
        [](const SysTunnel &tunnel) { return tunnel.status == u"starting"; });
}

// A choice other than ngrok is looked up as cloudflare. A program the runner didn't list is
// unknown and not missing: with ngrok true and cloudflare false, choosing ngrok gives false and
// choosing cloudflare gives true, while before the first load the map is empty and both give
// false.
bool BrowserModel::tunnelProgramMissing() const
{
    const QString key
        = m_settings.tunnelProvider == u"ngrok" ? QStringLiteral("ngrok") : QStringLiteral("cloudflare");
    return m_providers.contains(key) && !m_providers.value(key);
}

// An unsaved change of provider blocks the start, because startTunnel() sends the saved provider
// and would otherwise start a different one from the one on screen.
bool BrowserModel::canStartTunnel() const
{
    if (m_state->isBusy(QStringLiteral("tunnel-start"))
        || m_settings.tunnelProvider != m_saved.tunnelProvider)
        return false;
    // Here the provider is looked up under its own name. One that has no entry isn't held back; an
    // entry of false is.
    const QString &provider = m_settings.tunnelProvider.wire();
    return !(m_providers.contains(provider) && !m_providers.value(provider));
}

// An empty text stands for removal, and a secret neither typed nor cleared adds no member. If
// stagehandApiKey is cleared and then typed as "abc", the list holds it first as empty and then as
// "abc".
JSONValue BrowserModel::saveBody() const
{
    QList<JSONValue::Member> members = m_settingsRead.body(m_settings.body()).members();
    const auto put = [&members](const QString &key, const QString &value) {
        members.append({ key, JSONValue(value) });
    };
    // With both a mark and a typed token present, the mark decides and the member goes out empty.
    // The ngrok token below follows the same rule.
    if (m_clearBrowserless)
        put(QStringLiteral("browserlessToken"), QString());
    else if (!m_browserlessToken.isEmpty())
        put(QStringLiteral("browserlessToken"), m_browserlessToken);
    if (m_clearNgrok)
        put(QStringLiteral("ngrokAuthToken"), QString());
    else if (!m_ngrokAuthToken.isEmpty())
        put(QStringLiteral("ngrokAuthToken"), m_ngrokAuthToken);
    for (const QString &member : browserKeyMembers) {
        if (m_clearedKeys.contains(member))
            put(member, QString());
    }
    // After the removals: a key typed after its removal is the new key (a later member wins).
    for (const QString &member : browserKeyMembers) {
        // value() gives an empty text for a member without an entry, so untouched and emptied
        // fields are skipped alike.
        const QString key = m_providerKeys.value(member);
        if (!key.isEmpty())
            put(member, key);
    }
    return JSONValue::object(members);
}

// Makes the form clean by giving both copies the same values and dropping secrets and marks. It
// emits nothing, so the caller must emit changed() afterwards.
void BrowserModel::applySettings(const SysBrowserSettings &settings)
{
    m_settings = settings;
    m_saved = settings;
    m_browserlessToken.clear();
    m_ngrokAuthToken.clear();
    m_clearBrowserless = false;
    m_clearNgrok = false;
    m_providerKeys.clear();
    m_clearedKeys.clear();
}

void BrowserModel::setTunnels(QList<SysTunnel> tunnels)
{
    m_tunnels = std::move(tunnels);
    m_tunnelsRead = true;
    const bool starting = this->starting();
    // Acts only when the answer changes. The poll's own refreshes come through here, and while a
    // tunnel is still starting both sides are true, so the running poll goes on and no second one
    // begins. Once a list shows none starting, the source is replaced and no new poll is detached.
    if (starting != m_polling) {
        m_polling = starting;
        m_poll = CancellationSource();
        if (starting)
            detach(
                sysRepeat(m_app.clock(), startingPoll, m_poll.token(), [this] { return refreshTunnels(); }));
    }
    Q_EMIT changed();
}

QCoro::Task<> BrowserModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> BrowserModel::fetch(RunnerClient client, CancellationToken cancel)
{
    // The model can be destroyed while the requests are out. self is then null, and no member may
    // be touched after the wait. The other coroutines here that use members after a co_await need
    // the same check.
    QPointer self(this);
    auto all = sysGetEach<RecordAndWhole<SysBrowserSettings>, SysTunnelPrograms, SysTunnelList>(
        client, browserLoadRequests(), cancel, 1);
    auto outcomes = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    // The settings are the one required part. If they can't be read, the load ends before
    // applySettings(), so the form and typed secrets stay, and the programs and tunnels from this
    // round aren't used.
    auto settings = sysReadSettings<SysBrowserSettings>(m_settingsRead, std::get<0>(outcomes));
    if (!settings)
        co_return std::unexpected(PaneError(settings.error()));
    applySettings(*settings);
    // The tunnel programs and the tunnels that couldn't be read are named; the last ones read stay.
    PaneResult loaded;
    if (auto &programs = std::get<1>(outcomes)) {
        m_providers = std::move(programs->providers);
    } else {
        loaded->failed(tr("tunnel programs"), PaneError(programs.error()));
    }
    if (auto &tunnels = std::get<2>(outcomes)) {
        setTunnels(std::move(tunnels->items));
        // Takes the banner down when it is still the one reloadTunnels() left; a different error
        // shown since then stays up.
        if (m_tunnelsError && m_state->error() == m_tunnelsError)
            m_state->setError(std::nullopt);
        m_tunnelsError.reset();
    } else {
        loaded->failed(tr("tunnels"), PaneError(tunnels.error()));
    }
    // setTunnels() has emitted already if the tunnels were read. This signal covers the load where
    // they weren't, so that the new settings still get drawn.
    Q_EMIT changed();
    co_return loaded;
}

void BrowserModel::save()
{
    if (validationProblem())
        return;
    // The body is built now and captured by value, so typing while the request is out doesn't
    // change what is sent.
    const JSONValue body = saveBody();
    m_state->start(QStringLiteral("save"), ShownText::ours(tr("Browser settings saved. New runs use them.")),
        [this, body](RunnerClient client, CancellationToken cancel) {
            return saveOperation(std::move(client), cancel, body);
        });
}

QCoro::Task<PaneResult> BrowserModel::saveOperation(
    RunnerClient client, CancellationToken cancel, JSONValue body)
{
    QPointer self(this);
    auto request = sysRequest("POST", UrlPath("/settings"), std::move(body), cancel);
    auto call = sysAction<SysSavedBrowserSettings>(client, std::move(request));
    auto saved = co_await std::move(call);
    if (!self)
        co_return PaneResult();
    if (!saved) {
        // An error can quote what was sent, so the typed secrets are handed to sysScrubbed()
        // before the error goes on to be shown. They also stay in the model, and the user can save
        // again without retyping them.
        QStringList secrets { m_browserlessToken, m_ngrokAuthToken };
        secrets += m_providerKeys.values();
        co_return std::unexpected(PaneError(sysScrubbed(saved.error(), secrets)));
    }
    // The saved settings as the reply carries them, else as read again.
    std::optional<RecordAndWhole<SysBrowserSettings>> settings = std::move(saved->settings);
    // Settings holding none of the pane's members are no settings to show and save again.
    const auto holdsOurs = [this](const JSONValue &object) {
        const QStringList &members = m_settingsRead.members();
        return std::any_of(
            members.begin(), members.end(), [&](const QString &member) { return object.contains(member); });
    };
    // decode() fills absent members with defaults, so an object such as {} would decode without
    // complaint and put values like port 6080 into the form as if the runner held them. Checking
    // the whole object first prevents that.
    if (settings && !holdsOurs(settings->whole))
        co_return std::unexpected(PaneError(RunnerError::unreadable()));
    if (!settings) {
        // The POST has succeeded by now. A failure from here on concerns reading the settings
        // back, and it leaves the form and the typed secrets as they were.
        auto reread = sysRequest("GET", UrlPath("/settings"), std::nullopt, cancel);
        auto again = client.get<RecordAndWhole<SysBrowserSettings>>(std::move(reread));
        auto fetched = co_await std::move(again);
        if (!self)
            co_return PaneResult();
        if (!fetched)
            co_return std::unexpected(PaneError(fetched.error()));
        if (!holdsOurs(fetched->whole))
            co_return std::unexpected(PaneError(RunnerError::unreadable()));
        settings = std::move(*fetched);
    }
    applySettings(settings->record);
    m_state->answered(); // the fields show what the runner holds now
    Q_EMIT changed();
    co_return PaneResult();
}

// Callers ask canStartTunnel() first, as nothing here repeats its tests. With default values the
// body is port 3847 and provider "ngrok".
void BrowserModel::startTunnel()
{
    const JSONValue body = JSONValue::object({ { QStringLiteral("port"), JSONValue(m_tunnelPort) },
        { QStringLiteral("provider"), JSONValue(m_saved.tunnelProvider.wire()) } });
    detach(startTask(body));
}

QCoro::Task<> BrowserModel::startTask(JSONValue body)
{
    QPointer self(this);
    // canStartTunnel() asks about this same name, "tunnel-start", so the two must change together.
    auto ran = m_state->run(QStringLiteral("tunnel-start"), std::nullopt,
        [this, body](RunnerClient client, CancellationToken cancel) {
            return startOperation(std::move(client), cancel, body);
        });
    const bool ok = co_await std::move(ran);
    if (!self || !ok)
        co_return;
    // The refreshed list may show the new tunnel as starting, and that is what sets the poll going
    // in setTunnels(). After a failed start the list isn't read again.
    co_await refreshTunnels();
}

// The reply's content isn't used; the list read afterwards shows the tunnel. No member is touched
// after the wait, so this needs no guard on the model.
QCoro::Task<PaneResult> BrowserModel::startOperation(
    RunnerClient client, CancellationToken cancel, JSONValue body)
{
    auto request = sysRequest("POST", UrlPath("/tunnels/start"), std::move(body), cancel);
    auto call = client.act(std::move(request));
    auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    co_return PaneResult();
}

void BrowserModel::stopTunnel(const SysTunnel &tunnel)
{
    // A generated id names nothing the runner knows; its 404 would read as a stopped tunnel.
    if (!tunnel.hasId()) {
        m_state->setError(ShownText::ours(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment)));
        return;
    }
    // The id is passed on as a text of its own, because the tunnel list may be replaced while the
    // request is out.
    detach(stopTask(tunnel.id.wire()));
}

QCoro::Task<> BrowserModel::stopTask(QString id)
{
    QPointer self(this);
    // The id is part of the name, so stopping one tunnel is tracked apart from another: id "abc"
    // runs as "tunnel-abc".
    auto ran = m_state->run(QStringLiteral("tunnel-") + id, ShownText::ours(tr("Tunnel stopped.")),
        [this, id](RunnerClient client, CancellationToken cancel) {
            return stopOperation(std::move(client), cancel, id);
        });
    // The result is ignored on purpose of the refresh below, which runs after a failed stop too
    // and shows what the runner still has.
    co_await std::move(ran);
    if (!self)
        co_return;
    co_await refreshTunnels();
}

// Turning a 404 into success means a tunnel that ended before the user pressed Stop still gives
// the stopped message and no error.
QCoro::Task<PaneResult> BrowserModel::stopOperation(RunnerClient client, CancellationToken cancel, QString id)
{
    auto request = sysRequest("POST", UrlPath("/tunnels/stop"),
        JSONValue::object({ { QStringLiteral("tunnelId"), JSONValue(id) } }), cancel);
    auto call = client.act(std::move(request));
    auto reply = co_await std::move(call);
    // Already gone counts as stopped.
    if (!reply && !sysIsStatus(reply.error(), 404))
        co_return std::unexpected(PaneError(reply.error()));
    co_return PaneResult();
}

void BrowserModel::reloadTunnels()
{
    detach(reloadTunnelsTask());
}

QCoro::Task<> BrowserModel::reloadTunnelsTask()
{
    QPointer self(this);
    auto ran = m_state->run(
        QStringLiteral("tunnels"), std::nullopt, [this](RunnerClient client, CancellationToken cancel) {
            return tunnelsOperation(std::move(client), cancel);
        });
    // The wait comes first because the banner copied below belongs to this run. fetch() later
    // compares that copy with the banner then showing.
    const bool ok = co_await std::move(ran);
    if (!self)
        co_return;
    // Its banner goes with the next load that reads the tunnels, as a load's own would.
    m_tunnelsError = ok ? std::nullopt : m_state->error();
}

// On failure setTunnels() isn't reached, so both the last list and a running poll carry on
// unchanged.
QCoro::Task<PaneResult> BrowserModel::tunnelsOperation(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request = sysRequest("GET", UrlPath("/tunnels/status"), std::nullopt, cancel);
    auto sent = client.get<SysTunnelList>(std::move(request));
    auto tunnels = co_await std::move(sent);
    if (!self)
        co_return PaneResult();
    if (!tunnels)
        co_return std::unexpected(PaneError(tunnels.error()));
    setTunnels(std::move(tunnels->items));
    co_return PaneResult();
}

// Shared by the poll and by the tasks that start and stop tunnels. It sends its request directly
// and not through PaneState, so it claims no operation name there.
QCoro::Task<> BrowserModel::refreshTunnels()
{
    QPointer self(this);
    // A request still out when the application model goes ends after it: nothing to report to then.
    const QPointer<AppModel> app(&m_app);
    const RunnerClient client = sysClient(m_app);
    auto request = sysRequest("GET", UrlPath("/tunnels/status"));
    auto sent = client.get<SysTunnelList>(std::move(request));
    auto tunnels = co_await std::move(sent);
    // A poll's answer that fails or doesn't read changes nothing; it is reported as a failed refresh is.
    if (!tunnels) {
        // The application model is checked here and not self: a failure is still reported when
        // this model has gone but the application remains. A good answer, below, needs the model
        // itself.
        if (app)
            sysReport(*app, tunnels.error());
        co_return;
    }
    if (self)
        setTunnels(std::move(tunnels->items));
}

} // namespace Pelorin

#include "moc_BrowserModel.cpp"
