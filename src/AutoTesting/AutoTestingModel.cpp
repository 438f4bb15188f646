#include "AutoTesting/AutoTestingModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AutoTesting/AutoTestLogStore.h"
#include "AutoTesting/AutoTestingRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingLinks.h"
#include "TestingKit/TestingRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace Pelorin {

namespace {

// The GitHub web site, with or without its "www." name.
bool autoIsGitHubHost(const QString &host)
{
    return host == u"github.com" || host == u"www.github.com";
}

HttpRequest autoStartPost(JSONValue body)
{
    return AutoTestingRequests::make("POST", {}, std::move(body));
}

HttpRequest autoDelete(const QString &id)
{
    return AutoTestingRequests::make("DELETE", { id });
}

} // namespace

AutoTestingModel::AutoTestingModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    connect(&app.deepLinks(), &DeepLinks::changed, this, [this](DeepLinks::Target target) {
        if (target == DeepLinks::Target::AutoTestSession)
            takeDeepLink();
    });
}

AutoTestingModel::~AutoTestingModel() = default;

void AutoTestingModel::start()
{
    if (!m_events.start(
            this, m_app.events(), [this] { return reload(); },
            [this](RunnerEvent event) { return handle(std::move(event)); }))
        return;
    AutoTestLogStore::of(m_app).start();
    takeDeepLink();
}

void AutoTestingModel::takeDeepLink()
{
    DeepLinks &links = m_app.deepLinks();
    const std::optional<QString> id = links.id(DeepLinks::Target::AutoTestSession);
    if (!id)
        return;
    links.setId(DeepLinks::Target::AutoTestSession, std::nullopt);
    open(*id);
}

// ---- state ----

void AutoTestingModel::setSortOrder(Qt::SortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    Q_EMIT sortChanged();
}

void AutoTestingModel::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT formChanged();
}

void AutoTestingModel::setToken(const QString &token)
{
    if (m_token == token)
        return;
    m_token = token;
    Q_EMIT formChanged();
}

void AutoTestingModel::setStarting(bool starting, std::optional<ShownText> error)
{
    if (m_starting == starting && m_startError == error)
        return;
    m_starting = starting;
    m_startError = std::move(error);
    Q_EMIT formChanged();
}

void AutoTestingModel::setSessions(QList<AutoTestSession> sessions)
{
    if (m_sessions == sessions)
        return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

void AutoTestingModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- derived ----

bool AutoTestingModel::isGitHub(const QString &address)
{
    QString text = fullyTrimmed(address);
    if (!text.contains(u"://"))
        text.prepend(u"https://");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return false;
    // QUrl lowers the host; the address must spell it so too.
    if (!autoIsGitHubHost(url.host()) || !text.contains(url.host()))
        return false;
    const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    return parts.size() >= 2;
}

bool AutoTestingModel::canStart() const
{
    if (m_starting)
        return false;
    return isGitHub() || TestingLinks::hasHost(trimmedHorizontally(m_url));
}

JSONValue AutoTestingModel::startBody() const
{
    QList<JSONValue::Member> members { { QStringLiteral("url"), trimmedHorizontally(m_url) } };
    if (isGitHub() && !m_token.isEmpty())
        members.append({ QStringLiteral("githubToken"), m_token });
    return JSONValue::object(std::move(members));
}

QList<AutoTestSession> AutoTestingModel::sortedSessions() const
{
    QList<AutoTestSession> rows = m_sessions;
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(),
            [](const auto &a, const auto &b) { return a.createdSortKey() < b.createdSortKey(); });
    else
        std::stable_sort(rows.begin(), rows.end(),
            [](const auto &a, const auto &b) { return b.createdSortKey() < a.createdSortKey(); });
    return rows;
}

ShownText AutoTestingModel::subtitle() const
{
    // A list never read has no count; the page says why it couldn't be read.
    if (!m_sessionsRead)
        return {};
    return ShownText::ours(QStringLiteral("%1 sessions").arg(m_sessions.size()));
}

const AutoTestSession *AutoTestingModel::target(const QSet<QString> &ids) const
{
    for (const AutoTestSession &s : m_sessions)
        if (ids.contains(s.id.key()))
            return &s;
    return nullptr;
}

QList<AutoTestingModel::MenuItem> AutoTestingModel::menu(const AutoTestSession &session)
{
    using Kind = MenuItem::Kind;
    const bool running = !session.isFinished();
    QList<MenuItem> items { { Kind::Open, tr("Open") } };
    if (running)
        items.append({ Kind::Stop, tr("Stop") });
    items.append({ Kind::CopyId, tr("Copy Session ID") });
    items.append({ Kind::Divider, {} });
    items.append({ Kind::Delete, tr("Delete…"), !running });
    return items;
}

void AutoTestingModel::open(const QString &sessionId)
{
    m_path.setRoutes({ sessionId });
}

void AutoTestingModel::copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

// ---- loading ----

QCoro::Task<> AutoTestingModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<> AutoTestingModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    auto list = co_await AutoTestingRequests::get<AutoTestSessionList>(
        m_app, AutoTestingRequests::sessionList(cancel));
    if (!self || cancel.isCancelled())
        co_return;
    if (!list) {
        setLoadState(LoadState::failed(list.error().errorDescription()));
    } else {
        m_sessionsRead = true;
        setSessions(std::move(list->items));
        setLoadState(LoadState::loaded());
    }
}

QCoro::Task<> AutoTestingModel::handle(RunnerEvent event)
{
    if (event.type() != u"auto_test_progress")
        co_return;
    const std::optional<QString> id = event.payload()["sessionId"].string();
    if (!id)
        co_return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_sessions.size(); ++i)
        if (m_sessions[i].id.wire() == *id) {
            at = i;
            break;
        }
    if (at < 0) {
        co_await reload();
        co_return;
    }
    QList<AutoTestSession> sessions = m_sessions;
    sessions[at].apply(event.payload(), m_app.clock().now());
    const bool finished = sessions[at].isFinished();
    setSessions(std::move(sessions));
    if (finished)
        co_await reload();
}

// ---- actions ----

QCoro::Task<> AutoTestingModel::startSession()
{
    if (!canStart())
        co_return;
    QPointer self(this);
    setStarting(true, std::nullopt);
    const auto reply = co_await AutoTestingRequests::get<StartedSession>(m_app, autoStartPost(startBody()));
    if (!self)
        co_return;
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        setStarting(false, reply.error().errorDescription());
        co_return;
    }
    // The runner may have taken a start it didn't name: the list shows it once reloaded, and the
    // form keeps what was typed and says so.
    std::optional<QString> id = reply ? reply->sessionId : std::nullopt;
    if (id && id->isEmpty())
        id.reset();
    if (id) {
        setUrl(QString());
        setToken(QString());
    }
    co_await reload();
    if (!self)
        co_return;
    if (!id) {
        setStarting(false, TestingText::noSessionId());
        co_return;
    }
    open(*id);
    setStarting(false, std::nullopt);
}

QCoro::Task<> AutoTestingModel::stop(AutoTestSession session)
{
    QPointer self(this);
    const auto reply
        = co_await AutoTestingRequests::act(m_app, AutoTestingRequests::sessionStop(session.id.wire()));
    if (self && !reply)
        m_actionError.show(
            ShownText::ours(tr("Couldn't stop the session")), reply.error().errorDescription());
}

QCoro::Task<> AutoTestingModel::remove(AutoTestSession session)
{
    QPointer self(this);
    const auto reply = co_await AutoTestingRequests::act(m_app, autoDelete(session.id.wire()));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(tr("Couldn't delete the session")), reply.error().errorDescription());
        co_return;
    }
    QList<AutoTestSession> sessions = m_sessions;
    sessions.removeIf([&](const AutoTestSession &s) { return s.id == session.id; });
    setSessions(std::move(sessions));
}

} // namespace Pelorin
