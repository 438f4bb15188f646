#include "Analytics/AnalyticsData.h"
#include "Analytics/RunnerAnalyticsModel.h"
#include "Analytics/RunnerAnalyticsView.h"
#include "App/RootView.h"
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "Cloud/CloudGate.h"
#include "FakeCloud.h"
#include "Panes/RunnerPane.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/EventStream.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "Settings/SettingsPane.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsViewModel.h"
#include "SettleRequests.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/RefreshButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

using Test::FakeRequest;
using Test::FakeResponse;

// What a route answers while the walk makes it fail.
enum class Fault { ServerError, NotJSON, WrongShape, Dropped, Unauthorized };

QString faultName(Fault fault)
{
    switch (fault) {
    case Fault::ServerError:
        return u"500"_s;
    case Fault::NotJSON:
        return u"a body that isn't JSON"_s;
    case Fault::WrongShape:
        return u"JSON of the wrong shape"_s;
    case Fault::Dropped:
        return u"a dropped connection"_s;
    case Fault::Unauthorized:
        return u"401"_s;
    }
    return {};
}

// What the failure says, in part: the runner's or the cloud's text for it.
QStringList faultTexts(Fault fault)
{
    switch (fault) {
    case Fault::ServerError:
        return { u"Walk failure"_s };
    case Fault::NotJSON:
        return { u"couldn't be read"_s, u"Unexpected response"_s };
    case Fault::WrongShape:
        return { u"couldn't be read"_s, u"didn't return"_s, u"Unexpected response"_s };
    case Fault::Dropped:
        return { u"Connection closed"_s, u"isn't responding"_s, u"not reachable"_s, u"Can't reach"_s };
    case Fault::Unauthorized:
        break;
    }
    return {};
}

FakeResponse faultAnswer(Fault fault)
{
    switch (fault) {
    case Fault::ServerError:
        return FakeResponse::json(R"({"error":"Walk failure"})", 500);
    case Fault::NotJSON:
        return FakeResponse::text("<html>Bad Gateway</html>", 200, "text/html");
    case Fault::WrongShape:
        return FakeResponse::json(R"("walk")");
    case Fault::Dropped:
        return FakeResponse::closeWithoutAnswer();
    case Fault::Unauthorized:
        return FakeResponse::json(R"({"error":"Unauthorized"})", 401);
    }
    return {};
}

// The text every listed row and every record shows: what "rows on screen" looks for.
const QString rowName = u"Walk row"_s;

// One row that every list of every page can read: the names, states, times and counts the pages'
// records take, consistent with one finished result.
QByteArray row()
{
    return R"({"id":"w1","projectId":"w1","runId":"w1","sessionId":"w1","workflowId":"w1",)"
           R"("name":"Walk row","title":"Walk row","workflowName":"Walk row","scenarioName":"Walk row",)"
           R"("projectName":"Walk row","message":"Walk row","description":"Walk row","summary":"Walk row",)"
           R"("status":"completed","startedAt":"2026-01-01T00:00:00Z","createdAt":"2026-01-01T00:00:00Z",)"
           R"("completedAt":"2026-01-01T00:01:00Z","updatedAt":"2026-01-01T00:01:00Z",)"
           R"("timestamp":"2026-01-01T00:01:00Z","url":"https://walk.example",)"
           R"("targetUrl":"https://walk.example","environments":[{"name":"production",)"
           R"("url":"https://walk.example"}],"scenariosTotal":1,"scenariosPassed":1,"totalRuns":1,)"
           R"("totalTests":1,"passed":1,"findingsCount":1,"severity":"low","level":"info","inputUrl":"Walk row"})";
}

// The one reply of every GET of every page: each list a page reads holds the row, each record is
// the row; a page takes what it reads and leaves the rest.
const QByteArray &everyReply()
{
    static const QByteArray body = [] {
        const QByteArray r = row();
        QByteArray out = "{";
        for (const char *list : { "runs", "projects", "sessions", "results", "findings", "commands",
                 "executions", "conversations", "messages", "recordings", "notifications", "suites",
                 "scenarios", "tests", "flows", "regions", "entries", "logs", "definitions", "workflows",
                 "secrets", "backups", "plugins", "providers", "models", "templates", "prompts", "rules",
                 "environments", "filters", "items", "events", "timeline", "anomalies", "webapps", "apps",
                 "configurations", "configs", "clients", "servers", "keys", "integrations", "schedules",
                 "users", "steps", "pages", "points", "cells", "cards", "buckets", "correlations",
                 "breakdown", "sparkline", "usage", "tokens", "skills", "tunnels", "metrics" })
            out += '"' + QByteArray(list) + "\":[" + r + "],";
        for (const char *record :
            { "run", "project", "session", "recording", "webapp", "suite", "config", "settings" })
            out += '"' + QByteArray(record) + "\":" + r + ',';
        out += R"("pagination":{"total":1,"totalPages":1},"total":1,"activeRuns":[],"activeRunIds":[],)";
        out += R"("sources":["walk"],"scores":[)" + r + R"(],"endpoints":[)" + r + "],";
        out += R"("enabled":false,)";
        // The row's own members too, for the routes that answer with the record itself.
        out += r.mid(1);
        return out;
    }();
    return body;
}

// The routes whose reply is a list itself.
bool listAtTheTop(const QString &path)
{
    static const QStringList prefixes { u"/api/beta-testing/analytics/trend/"_s,
        u"/api/beta-testing/analytics/coverage/"_s, u"/api/ai-models/custom"_s, u"/api/ai-models/templates"_s,
        u"/api/prompt-library/templates"_s, u"/api/analytics/metrics/history"_s };
    return std::any_of(
        prefixes.begin(), prefixes.end(), [&](const QString &p) { return path.startsWith(p); });
}

QString keyOf(const FakeRequest &request)
{
    return QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
}

// The routes every page shares whatever is open: the account, the health probe and the active
// lists the application model polls. They always answer well.
bool sharedRoute(const QString &key)
{
    static const QSet<QString> shared { u"GET /api/auth/status"_s, u"GET /api/health"_s, u"GET /api/active"_s,
        u"GET /api/app-testing/active"_s, u"GET /api/beta-testing/active"_s, u"GET /events"_s };
    return shared.contains(key);
}

// The figures of a figure page that a route's reply fills: its failure says they weren't refreshed.
QStringList figuresOf(const QString &route)
{
    static const QMultiHash<QString, QString> figures = [] {
        QMultiHash<QString, QString> byRoute;
        const QList<AnalyticsRequest> table
            = AnalyticsRequests::table(AnalyticsPeriod::Month, QDateTime::currentDateTimeUtc());
        for (qsizetype i = 0; i < table.size(); ++i)
            byRoute.insert(u"GET /api"_s + table[i].path, AnalyticsRequests::figureNames()[i]);
        byRoute.insert(u"GET /api/insights/roi"_s, AnalyticsRequests::figureNames().last());
        return byRoute;
    }();
    return figures.values(route);
}

// What the page shows of a failure: the banner over its rows, or its failure view.
struct Shown
{
    QString how; // "banner", "failure view", or empty when nothing says it
    QString message;
    QPushButton *retry = nullptr;
};

// Where `route` fails: a message holding one of `texts`, or, on a figure page, the note that names
// the route's figures as not refreshed.
Shown failureShown(QWidget *root, const QStringList &texts, const QString &route = {})
{
    const QStringList figures = figuresOf(route);
    const auto matches = [&](const QString &message) {
        if (std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return message.contains(t); }))
            return true;
        const qsizetype note = message.indexOf(u"Not refreshed: ");
        return note >= 0 && !figures.isEmpty()
            && std::all_of(figures.begin(), figures.end(),
                [&](const QString &figure) { return message.indexOf(figure, note) >= 0; });
    };
    for (ErrorBanner *banner : root->findChildren<ErrorBanner *>())
        if (banner->isVisible() && matches(banner->message()))
            return { u"banner"_s, banner->message(),
                banner->retryButton()->isVisible() ? banner->retryButton() : nullptr };
    for (LoadingOverlay *overlay : root->findChildren<LoadingOverlay *>())
        if (overlay->isVisible() && overlay->showing() == LoadingOverlay::Showing::Failure
            && matches(overlay->failureMessage()))
            return { u"failure view"_s, overlay->failureMessage(), overlay->tryAgainButton() };
    for (EmptyState *empty : root->findChildren<EmptyState *>())
        if (empty->isVisible() && matches(empty->message()))
            return { u"failure view"_s, empty->message(),
                empty->actionButton()->isVisible() ? empty->actionButton() : nullptr };
    // A page's own failure text, with its own Try Again or Retry beside it.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || !matches(label->text()))
            continue;
        QPushButton *again = nullptr;
        for (QPushButton *button : root->findChildren<QPushButton *>())
            if (button->isVisible() && (button->text() == u"Try Again" || button->text() == u"Retry"))
                again = button;
        return { u"failure view"_s, label->text(), again };
    }
    return {};
}

// Whether a label or a view's row of `root` shows `needle`.
bool holds(QWidget *root, const QString &needle)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text().contains(needle))
            return true;
    // The first rows, and the first rows under them (a list in sections).
    const std::function<bool(QAbstractItemModel *, const QModelIndex &, int)> rows
        = [&](QAbstractItemModel *model, const QModelIndex &parent, int depth) {
              for (int r = 0; r < std::min(model->rowCount(parent), 5); ++r) {
                  for (int c = 0; c < std::min(model->columnCount(parent), 12); ++c)
                      if (model->index(r, c, parent).data().toString().contains(needle))
                          return true;
                  if (depth == 0 && rows(model, model->index(r, 0, parent), 1))
                      return true;
              }
              return false;
          };
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (model && view->isVisible() && !qobject_cast<QHeaderView *>(view) && rows(model, {}, 0))
            return true;
    }
    return false;
}

// The visible empty states that say nothing is there (not a failure): what must not come up under
// rows that stay.
QStringList emptyStates(QWidget *root)
{
    QStringList titles;
    for (EmptyState *empty : root->findChildren<EmptyState *>())
        if (empty->isVisible() && !empty->title().isEmpty() && !empty->title().startsWith(u"Couldn"))
            titles.append(empty->title());
    return titles;
}

// A visible text of `root` that tells the user the runner's session ended or to sign in to it.
bool saysToSignIn(QWidget *root)
{
    const QStringList texts { u"Your runner session has expired. Sign in again."_s,
        u"Sign in to the local runner"_s };
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
                return label->text().contains(t);
            }))
            return true;
    for (ErrorBanner *banner : root->findChildren<ErrorBanner *>())
        if (banner->isVisible() && banner->message().contains(texts.first()))
            return true;
    return false;
}

template<class View> bool visibleOne(QWidget *root)
{
    const QList<View *> views = root->findChildren<View *>();
    return std::any_of(views.begin(), views.end(), [](View *view) { return view->isVisible(); });
}

bool openFirstRow(QWidget *root)
{
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || qobject_cast<QHeaderView *>(view) || !view->model()
            || view->model()->rowCount() == 0)
            continue;
        // A page opens a row on doubleClicked() or on activated(), as a double click gives both.
        const QModelIndex first = view->model()->index(0, 0);
        const QPointer<QAbstractItemView> list(view);
        Q_EMIT view->doubleClicked(first);
        if (list && list->isVisible())
            Q_EMIT list->activated(first);
        return true;
    }
    return false;
}

} // namespace

class tst_FailureWalk : public QObject
{
    Q_OBJECT

    struct Walk;

private Q_SLOTS:
    void everyPageShowsEveryFailure();
};

// The application over the fake runner and the fake cloud, both signed in, every page's GET answered
// by one rule, and the faults that routes give in its place.
struct tst_FailureWalk::Walk
{
    Test::FakeCloud cloud;
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    std::unique_ptr<Test::AppFixture> f;
    std::unique_ptr<RootView> view;
    QHash<QString, Fault> failing; // route key to the fault it answers with
    QStringList touched; // the pages' GET routes since the last mark, in order
    QStringList found; // every fault the walk found
    QString where;

    bool start()
    {
        if (!cloud.listen())
            return false;
        f = std::make_unique<Test::AppFixture>([&](AppModel::Dependencies &deps) {
            deps.cloudBaseURL = cloud.baseUrl();
            deps.cloudKeychain = keychain;
            deps.openExternal = [](const QUrl &) {};
            deps.openBrowser = [](const QUrl &) { return true; };
        });
        f->runner.routePrefix("*", u"/api/"_s, [this](const FakeRequest &request) {
            const QString key = keyOf(request);
            if (sharedRoute(key))
                return FakeResponse::json(R"({"hasUser":true,"activeRuns":[],"activeRunIds":[]})");
            if (request.method == "GET" && !touched.contains(key))
                touched.append(key);
            if (const auto fault = failing.constFind(key); fault != failing.constEnd())
                return faultAnswer(*fault);
            if (request.method != "GET")
                return FakeResponse::json("{}");
            // The tunnel programs are a map by name, where other replies hold a list of providers.
            if (request.path == u"/api/tunnels/providers")
                return FakeResponse::json(R"({"providers":{"ngrok":true}})");
            return FakeResponse::json(listAtTheTop(request.path) ? "[" + row() + "]" : everyReply());
        });
        cloud.server().setAnswerFilter([this](const FakeRequest &request, FakeResponse response) {
            const QString key = u"cloud "_s + keyOf(request);
            if (request.method == "GET" && !touched.contains(key))
                touched.append(key);
            if (const auto fault = failing.constFind(key); fault != failing.constEnd())
                return faultAnswer(*fault);
            return response;
        });
        signInCloud();
        f->signInConnected();
        view = std::make_unique<RootView>(*f->model);
        view->resize(1280, 820);
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }

    void signInCloud()
    {
        CloudUser user = Test::FakeCloud::sampleMe().user;
        QCoro::waitFor(keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(f->model->cloud().restore());
    }

    void signInRunner()
    {
        f->auth().tokenBox()->setValue(u"session-token"_s);
        f->auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
    }

    // Settled, and so is what pages read on worker threads (a long reply), whose results send the
    // next request once back: until two passes in a row send nothing more.
    bool settle()
    {
        for (int quiet = 0; quiet < 2;) {
            QThreadPool::globalInstance()->waitForDone(5'000);
            const quint64 sent = awaitedReplies().awaited;
            if (!Test::settleRequests({ &f->runner, &cloud.server() }))
                return false;
            quiet = awaitedReplies().awaited == sent ? quiet + 1 : 0;
        }
        return true;
    }

    QWidget *page() const { return view->detail(); }

    void fault(const QString &text) { found.append(where + u": " + text); }

    struct Target
    {
        QString name;
        std::function<void()> open; // from any page to this one, with what it shows loaded
        QString needle = rowName; // what it shows of its rows; empty for a page without rows
        bool cloud = false;
    };

    // Another page first, so the page is built afresh.
    void select(SidebarItem item)
    {
        f->model->setPinnedDetail(std::nullopt);
        f->model->setSelection(item == SidebarItem::Docs ? SidebarItem::Overview : SidebarItem::Docs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f->model->setSelection(item);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<Target> targets()
    {
        QList<Target> list;
        const QSet<SidebarItem> elsewhere {
            SidebarItem::Docs, // the cloud's documentation, read without an account
            SidebarItem::Terminal, // a local shell
            SidebarItem::Settings, // its panes, below
        };
        for (SidebarItem item : SidebarItems::all()) {
            if (elsewhere.contains(item))
                continue;
            const QString raw = SidebarItems::rawValue(item);
            const bool cloud = raw.startsWith(u"cloud");
            list.append({ raw, [this, item] { select(item); }, cloud ? cloudNeedle(item) : rowName, cloud });
        }
        const auto opened = [this](SidebarItem item, DeepLinks::Target link) {
            return [this, item, link] {
                select(item);
                settle();
                touched.clear(); // the list's, not the page's
                f->model->deepLinks().setId(link, u"w1"_s);
            };
        };
        const auto firstRow = [this](SidebarItem item) {
            return [this, item] {
                select(item);
                settle();
                touched.clear();
                openFirstRow(page());
            };
        };
        list.append({ u"app testing project"_s, firstRow(SidebarItem::AppTesting) });
        list.append({ u"app testing run"_s, opened(SidebarItem::AppTesting, DeepLinks::Target::AppTestRun) });
        list.append(
            { u"app testing report"_s, opened(SidebarItem::AppTesting, DeepLinks::Target::AppTestReport) });
        list.append({ u"beta webapp"_s, firstRow(SidebarItem::BetaTesting) });
        list.append({ u"beta run"_s, opened(SidebarItem::BetaTesting, DeepLinks::Target::BetaTestRun) });
        list.append(
            { u"beta report"_s, opened(SidebarItem::BetaTesting, DeepLinks::Target::BetaTestReport) });
        list.append({ u"load project"_s, firstRow(SidebarItem::LoadTesting) });
        list.append({ u"load run"_s, opened(SidebarItem::LoadTesting, DeepLinks::Target::LoadTestRun),
            u"Duration"_s });
        list.append({ u"browser project"_s, firstRow(SidebarItem::BrowserTesting) });
        list.append({ u"browser run"_s,
            opened(SidebarItem::BrowserTesting, DeepLinks::Target::BrowserTestRun), u"Duration"_s });
        list.append(
            { u"auto session"_s, opened(SidebarItem::AutoTesting, DeepLinks::Target::AutoTestSession) });
        list.append({ u"workflow run"_s, opened(SidebarItem::Workflows, DeepLinks::Target::WorkflowRun) });
        list.append({ u"run"_s, firstRow(SidebarItem::Runs) });
        list.append({ u"workflow analytics"_s, [this] {
                         select(SidebarItem::Analytics);
                         settle();
                         touched.clear(); // the analytics page's own
                         auto *analytics = qobject_cast<RunnerAnalyticsView *>(page());
                         if (!analytics)
                             analytics = page()->findChild<RunnerAnalyticsView *>();
                         if (analytics)
                             analytics->model().openWorkflow(u"w1"_s, rowName);
                         else
                             fault(u"no analytics page to open it from"_s);
                     } });
        // The cloud details pinned in place of a page.
        const auto pinned = [this](PinnedDetail detail) {
            return [this, detail] {
                f->model->setPinnedDetail(std::nullopt);
                select(SidebarItem::CloudApps);
                f->model->setPinnedDetail(detail);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            };
        };
        list.append({ u"cloud app"_s, pinned(PinnedApp { u"app_1"_s }), u"Shop"_s, true });
        list.append({ u"cloud error"_s, pinned(PinnedError { 42 }), u"x is undefined"_s, true });
        for (SettingsPane pane : SettingsCatalog::allPanes()) {
            list.append({ u"settings "_s + SettingsCatalog::rawValue(pane),
                [this, pane] {
                    select(SidebarItem::Settings);
                    // The settings page is the view itself.
                    if (auto *settings = qobject_cast<SettingsView *>(page()))
                        settings->viewModel().select(pane);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                },
                QString() });
        }
        return list;
    }

    // A text of the fake cloud's records that each cloud page shows.
    static QString cloudNeedle(SidebarItem item)
    {
        switch (item) {
        case SidebarItem::CloudExplorer:
            return u"checkout.duration"_s;
        case SidebarItem::CloudProjects:
            return u"iOS app"_s;
        case SidebarItem::CloudBilling:
            return u"1250.5"_s;
        default:
            return u"Shop"_s;
        }
    }

    // Refreshes the page on screen: its Refresh, or building it anew where it has none.
    void refresh(const Target &target)
    {
        if (RefreshButton *button = RefreshButton::keyTarget(page()))
            button->click();
        else
            target.open();
    }

    void walk(const Target &target)
    {
        failing.clear();
        touched.clear();
        target.open();
        if (!settle())
            return fault(u"never settles"_s);
        const QStringList routes = touched;
        if (routes.isEmpty())
            return; // reads nothing
        const bool rows = !target.needle.isEmpty();
        if (rows && !QTest::qWaitFor([&] { return holds(page(), target.needle); }, 2'000)) {
            QStringList shown;
            for (QLabel *label : page()->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty())
                    shown.append(label->text().left(40));
            return fault(u"shows no rows to begin with; routes: "_s + routes.join(u", ") + u"; shows: "
                + shown.mid(0, 30).join(u" | "));
        }
        const QStringList anyFailure { u"Walk failure"_s, u"couldn't"_s, u"Couldn't"_s, u"didn't"_s,
            u"isn't responding"_s, u"not reachable"_s };
        if (const Shown shown = failureShown(page(), anyFailure); !shown.how.isEmpty())
            return fault(
                u"shows a failure to begin with: "_s + shown.message + u"; routes: " + routes.join(u", "));
        if (rows && RefreshButton::keyTarget(page()))
            for (const QString &route : routes)
                for (Fault kind : { Fault::ServerError, Fault::NotJSON, Fault::WrongShape, Fault::Dropped })
                    refreshFailing(target, route, kind);
        nothingShown(target, routes);
        unauthorized(target, routes);
        socketDropped(target);
        failing.clear();
    }

    // One route failing on a refresh with rows on screen: the rows stay, the banner says it, and
    // its Retry sends the route again.
    void refreshFailing(const Target &target, const QString &route, Fault kind)
    {
        const QString at = route + u" answering " + faultName(kind);
        const QStringList before = emptyStates(page());
        failing = { { route, kind } };
        touched.clear();
        refresh(target);
        if (!settle())
            return fault(at + u" never settles");
        if (!touched.contains(route))
            return; // loaded once, not on a refresh
        // What a page reads off the main thread comes a turn or two after its replies.
        Shown shown;
        (void)QTest::qWaitFor(
            [&] { return !(shown = failureShown(page(), faultTexts(kind), route)).how.isEmpty(); }, 2'000);
        const bool kept = holds(page(), target.needle);
        QStringList empties = emptyStates(page());
        for (const QString &title : before)
            empties.removeOne(title);
        if (shown.how.isEmpty())
            fault(at + u" shows nothing of it");
        else if (!kept)
            fault(at + u" drops the rows (" + shown.how + u": " + shown.message + u')');
        else if (!shown.retry)
            fault(at + u" offers no Retry (" + shown.how + u')');
        if (!empties.isEmpty())
            fault(at + u" shows " + empties.join(u", "));
        if (shown.retry)
            retried(shown.retry, { route }, at);
        failing.clear();
        if (!kept) {
            target.open();
            settle();
        }
    }

    // Retry sends one of the failed routes again.
    void retried(QPushButton *retry, const QStringList &routes, const QString &at)
    {
        touched.clear();
        retry->click();
        if (!settle())
            return fault(at + u": Retry never settles");
        if (std::none_of(
                routes.begin(), routes.end(), [this](const QString &r) { return touched.contains(r); }))
            fault(at + u": Retry doesn't send it again");
    }

    // Every route failing when the page opens: its failure view, with the message and Try Again.
    void nothingShown(const Target &target, const QStringList &routes)
    {
        for (const QString &route : routes)
            failing.insert(route, Fault::ServerError);
        touched.clear();
        target.open();
        if (!settle())
            return fault(u"failing as it opens, never settles"_s);
        Shown shown;
        (void)QTest::qWaitFor(
            [&] { return !(shown = failureShown(page(), faultTexts(Fault::ServerError))).how.isEmpty(); },
            2'000);
        if (shown.how.isEmpty())
            fault(u"failing as it opens, shows nothing of it"_s);
        else if (!shown.retry)
            fault(u"failing as it opens, offers no Try Again ("_s + shown.how + u')');
        else
            retried(shown.retry, routes, u"failing as it opens"_s);
        failing.clear();
    }

    // The session refused: the sign-in form, or the cloud's session-ended prompt; then signed in
    // again.
    void unauthorized(const Target &target, const QStringList &routes)
    {
        target.open();
        settle();
        for (const QString &route : routes)
            failing.insert(route, Fault::Unauthorized);
        const QString route = routes.first();
        refresh(target);
        if (!settle())
            return fault(route + u" answering 401 never settles");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A settings pane asks through its own gate, or, where only a part of it is the runner's,
        // says there that the session ended or that signing in is needed.
        const QList<RunnerPane *> panes = page()->findChildren<RunnerPane *>();
        const bool paneAsks = std::any_of(panes.begin(), panes.end(), [](RunnerPane *pane) {
            return pane->isVisible() && pane->presentation() == RunnerPaneModel::Presentation::SignedOut;
        }) || (qobject_cast<SettingsView *>(page()) && saysToSignIn(page()));
        const bool asked = route.startsWith(u"cloud ") ? visibleOne<CloudSignInView>(page())
                                                       : visibleOne<RunnerSignInView>(page()) || paneAsks;
        if (!asked)
            fault(route + u" answering 401 shows no sign-in");
        failing.clear();
        if (route.startsWith(u"cloud "))
            signInCloud();
        else if (f->auth().state().kind != RunnerAuth::State::Kind::SignedIn)
            signInRunner();
        if (!f->clock.runUntil(
                [this] { return f->model->events().state() == EventStream::State::connected; }, 2'000, 250))
            fault(u"the event socket never comes back after signing in again"_s);
        settle();
    }

    // The event socket drops and comes back: the page stays as it was, its rows on screen.
    void socketDropped(const Target &target)
    {
        target.open();
        settle();
        f->dropEvents();
        if (QTest::currentTestFailed())
            return fault(u"the event socket never comes back"_s);
        settle();
        if (!target.needle.isEmpty() && !holds(page(), target.needle))
            fault(u"drops its rows when the event socket drops"_s);
    }
};

void tst_FailureWalk::everyPageShowsEveryFailure()
{
    Walk w;
    QVERIFY(w.start());
    // A dialog a page opens is closed, so no page waits on it.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
    });
    closer.start(20);

    // Every page: the rail's, the testing families' project, run and report pages, and the
    // settings panes; each opened afresh from another page.
    const QList<Walk::Target> targets = w.targets();
    // What the shell loads once, whatever page shows, is not a page's.
    QVERIFY(w.settle());
    for (const Walk::Target &target : targets) {
        w.where = target.name;
        w.walk(target);
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(w.where));
    }

    closer.stop();
    if (!w.found.isEmpty())
        QFAIL(qPrintable(u"\n"_s + w.found.join(u"\n")));
}

PELORIN_TEST(tst_FailureWalk)

#include "tst_FailureWalk.moc"
