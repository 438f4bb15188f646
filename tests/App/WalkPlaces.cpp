#include "WalkPlaces.h"

#include "ReplyShapes.h"

#include "RecordReadings.h"

#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Settings/SettingsPane.h"
#include "SettleRequests.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/Network.h"
#include "Shared/UserDefaults.h"
#include "Widgets/ChoiceButtons.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCborValue>
#include <QComboBox>
#include <QCoroTask>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

namespace {

// The lists and records of the reply every runner GET gets, and of the failure walk's.
const QList<const char *> replyLists { "runs", "projects", "sessions", "results", "findings", "commands",
    "executions", "conversations", "messages", "recordings", "notifications", "suites", "scenarios", "tests",
    "flows", "regions", "entries", "logs", "definitions", "workflows", "secrets", "backups", "plugins",
    "providers", "models", "templates", "prompts", "rules", "environments", "filters", "items", "events",
    "timeline", "anomalies", "webapps", "apps", "configurations", "configs", "clients", "servers", "keys",
    "integrations", "schedules", "users", "steps", "pages", "points", "cells", "cards", "buckets",
    "correlations", "breakdown", "sparkline", "oauthApps" };
const QList<const char *> replyRecords { "run", "project", "session", "recording", "webapp", "suite",
    "config" };
const QList<const char *> fullReplyLists = replyLists
    + QList<const char *> { "annotations", "auditLog", "clusters", "comments", "files", "frames", "history",
          "lines", "metrics", "nextExecutions", "rows", "skills", "suggestions", "tokens", "tunnels", "usage",
          "variables", "requests", "tags", "heatmap", "flakiness" };
const QList<const char *> fullReplyRecords = replyRecords
    + QList<const char *> { "conversation", "scenario", "comment", "template", "coverage", "paths",
          "settings", "quality", "blame" };
// The reply's members besides its lists and records.
const QList<const char *> replyMembers { "pagination", "total", "activeRuns", "activeRunIds", "confirmations",
    "pendingConfirmations", "hasUser", "enabled", "sources", "scores", "endpoints", "newlyFailing",
    "newlyPassing", "stable", "runA", "runB" };

// Members of the table's records not in the rows yet: filled, each lets a walk find a fault of the
// program's, to be mended first.
const QStringList heldBack {
    // A beta run left without it visited 0 pages as it reads, and its "Pages" tile shows that 0,
    // which the zero-tile check takes for a failure shown as nothing.
    u"pagesVisited"_s,
    // A beta run names its test by it, so its row shows the tests route's name: a failing runs
    // route takes that away with it, and tests with ids of true match no run.
    u"testId"_s,
    // Filled, a workflow run's blame shows it, and a blame reply of {} then shows nothing of itself:
    // neither a failure nor what it read.
    u"reason"_s,
    // Left out of an auto test session, they read as none created and no findings, as the session's
    // reading says: its "Projects created" and "Findings" tiles read 0, which the zero-tile check takes
    // for a failure shown as nothing.
    u"createdProjects"_s,
    u"totalFindings"_s,
    // The analytics summary's figures: a summary of none ({}) shows each as unknown ("—", and "None"
    // for the scenario), as its reading says, which the walk takes for a failure shown as nothing.
    u"totalProjects"_s,
    u"overallPassRate"_s,
    u"runsToday"_s,
    u"topFailingScenario"_s,
    // A workflow's analytics page leaves its other cards empty when its statistics fail as it first
    // opens, as its reading says; filled, a step's common error is what the failure walk then sees
    // dropped.
    u"commonErrors"_s,
};

// The rows of the list or record `under` of the reply: the table of readings' records listed there,
// optional members filled (the first record's value where two name one member), then `own`'s other
// members; without `under`, `own`'s members, then every record's that `own` leaves out. `own` holds
// what each row holds: the members of the records the table doesn't know yet. A member named like one
// of the reply's lists, records or members stays the reply's.
QByteArray rowWith(const QByteArray &own, const QString &under = {})
{
    QJsonObject row = QJsonDocument::fromJson(own).object();
    QSet<QString> filled;
    for (const RecordReadings::Record &record : RecordReadings::records()) {
        if (!under.isEmpty() && !record.lists.contains(under) && !record.records.contains(under))
            continue;
        for (const RecordReadings::Member &member : record.members) {
            if (heldBack.contains(member.key))
                continue;
            const QByteArray key = member.key.toUtf8();
            const auto named = [&](const char *name) { return key == name; };
            if (std::ranges::any_of(fullReplyLists, named) || std::ranges::any_of(fullReplyRecords, named)
                || std::ranges::any_of(replyMembers, named))
                continue;
            // A list's or record's rows are first the table's records (a result's status is a
            // result's, not the shared row's), the first record's where two name one member.
            if (row.contains(member.key) && (under.isEmpty() || filled.contains(member.key)))
                continue;
            row.insert(member.key, member.value);
            filled.insert(member.key);
        }
    }
    // The id first: the routes of their own find each row by how it begins.
    const QJsonValue id = row.take(u"id"_s);
    const QByteArray rest = QJsonDocument(row).toJson(QJsonDocument::Compact);
    return R"({"id":)" + QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact).mid(1).chopped(1)
        + ',' + rest.mid(1);
}

// Two rows, so what takes two (a comparison, a previous run) is offered: the second "w2", started a
// day before.
QByteArray twoRows(const QByteArray &first)
{
    QByteArray second = first;
    second.replace(R"("id":"w1")", R"("id":"w2")");
    second.replace(R"("startedAt":"2026-01-01T00:00:00Z")", R"("startedAt":"2025-12-31T00:00:00Z")");
    return first + ',' + second;
}

// What every row holds.
QByteArray walkOwn()
{
    return R"({"id":"w1","projectId":"w1","runId":"w1","sessionId":"w1","workflowId":"w1",)"
           R"("name":"Walk row","title":"Walk row","workflowName":"Walk row","scenarioName":"Walk row",)"
           R"("projectName":"Walk row","message":"Walk row","description":"Walk row","summary":"Walk row",)"
           R"("status":"completed","startedAt":"2026-01-01T00:00:00Z","createdAt":"2026-01-01T00:00:00Z",)"
           R"("completedAt":"2026-01-01T00:01:00Z","updatedAt":"2026-01-01T00:01:00Z",)"
           R"("timestamp":"2026-01-01T00:01:00Z","url":"https://walk.example",)"
           R"("targetUrl":"https://walk.example","environments":[{"name":"production",)"
           R"("url":"https://walk.example"}],"scenariosTotal":1,"scenariosPassed":1,"totalRuns":1,)"
           R"("totalTests":1,"passed":1,"findingsCount":1,"criticalCount":0,"severity":"low","level":"info",)"
           R"("inputUrl":"Walk row",)"
           R"("cliCommand":"npx walk test","maxConcurrentRuns":3,"maxActionsPerMinute":10,"defaultBrowser":"chrome",)"
           R"("commandId":"w1","index":0,"frameIndex":0,"totalBytes":1,"sessionCount":1,)"
           R"("isPinned":false,"archived":false,"isActive":true,)"
           R"("claude":{"installed":true},"npm":{"installed":true}})";
}

// The failure walk's: more members, lists and records, so that more of each place reads something.
// (A settings pane reads a reply holding none of its members as unreadable: the Execution and
// Browser panes' members are here.)
QByteArray fullWalkOwn()
{
    return R"({"id":"w1","projectId":"w1","runId":"w1","sessionId":"w1","workflowId":"w1",)"
           R"("name":"Walk row","title":"Walk row","workflowName":"Walk row","scenarioName":"Walk row",)"
           R"("projectName":"Walk row","message":"Walk row","description":"Walk row","summary":"Walk row",)"
           R"("status":"completed","startedAt":"2026-01-01T00:00:00Z","createdAt":"2026-01-01T00:00:00Z",)"
           R"("completedAt":"2026-01-01T00:01:00Z","updatedAt":"2026-01-01T00:01:00Z",)"
           R"("timestamp":"2026-01-01T00:01:00Z","url":"https://walk.example",)"
           R"("targetUrl":"https://walk.example","environments":[{"name":"production",)"
           R"("url":"https://walk.example"}],"scenariosTotal":2,"scenariosPassed":2,"totalRuns":2,)"
           R"("totalTests":2,"passed":2,"findingsCount":2,"criticalCount":0,"severity":"low","level":"info",)"
           R"("inputUrl":"Walk row",)"
           R"("content":"Walk row","body":"Walk row","cliCommand":"npx walk test",)"
           R"("passRate":1,"flakinessScore":0.5,"date":"2026-01-01",)"
           R"("category":"appBlocklist","pattern":"walk","provider":"openai","reasoningEffort":"medium",)"
           R"("confidenceThreshold":0.7,)"
           R"("maxConcurrentRuns":3,"maxActionsPerMinute":10,"defaultBrowser":"chrome",)"
           R"("commandId":"w1","index":0,"frameIndex":0,"totalBytes":1,"sessionCount":1,)"
           R"("isPinned":false,"archived":false,"isActive":true,)"
           R"("claude":{"installed":true},"npm":{"installed":true},)"
           R"("filename":"walk.db","scope":"personal","type":"app-testing","urlTemplate":"http://localhost:3847/hooks",)"
           R"("connected":false,"exceeded":false,"retentionDays":30,"secretName":"Walk row",)"
           R"("workflowJson":{"id":"w1","name":"Walk row","steps":[{"id":"s1","type":"wait","ms":1}]}})";
}

} // namespace

QByteArray walkRow()
{
    return rowWith(walkOwn());
}

QByteArray fullWalkRow()
{
    return rowWith(fullWalkOwn());
}

const QByteArray &everyReply()
{
    static const QByteArray body = [] {
        const QByteArray r = walkRow();
        QByteArray out = "{";
        // Each list's and record's rows are of the records the table names there.
        for (const char *list : replyLists)
            out += '"' + QByteArray(list) + "\":[" + twoRows(rowWith(walkOwn(), QString::fromLatin1(list)))
                + "],";
        for (const char *record : replyRecords)
            out += '"' + QByteArray(record) + "\":" + rowWith(walkOwn(), QString::fromLatin1(record)) + ',';
        out += R"("pagination":{"total":1,"totalPages":1},"total":1,"activeRuns":[],"activeRunIds":[],)";
        out += R"("confirmations":[],"pendingConfirmations":[],)";
        out += R"("hasUser":true,"sources":["walk"],"scores":[)" + r + R"(],"endpoints":[)" + twoRows(r)
            + "],";
        // The row's own members too, for the routes that answer with the record itself.
        out += r.mid(1);
        return out;
    }();
    return body;
}

const QByteArray &fullEveryReply()
{
    static const QByteArray body = [] {
        const QByteArray r = fullWalkRow();
        QByteArray out = "{";
        for (const char *list : fullReplyLists)
            out += '"' + QByteArray(list) + "\":["
                + twoRows(rowWith(fullWalkOwn(), QString::fromLatin1(list))) + "],";
        // A comparison's lists are of scenario names.
        out += R"("newlyFailing":["Walk row"],"newlyPassing":["Walk row"],"stable":["Walk row"],)";
        for (const char *record : fullReplyRecords)
            out += '"' + QByteArray(record) + "\":" + rowWith(fullWalkOwn(), QString::fromLatin1(record))
                + ',';
        // A comparison names the two runs asked for: the previous run, then the newer.
        const QByteArray run = rowWith(fullWalkOwn(), u"runs"_s);
        const QByteArray runs = twoRows(run);
        out += "\"runA\":" + runs.mid(run.size() + 1) + ",\"runB\":" + run + ',';
        out += R"("pagination":{"total":2,"totalPages":1},"total":2,"activeRuns":[],"activeRunIds":[],)";
        out += R"("confirmations":[],"pendingConfirmations":[],)";
        out += R"("hasUser":true,"enabled":false,"sources":["walk"],"scores":[)" + r + R"(],"endpoints":[)"
            + twoRows(r) + "],";
        // The row's own members too, for the routes that answer with the record itself.
        out += r.mid(1);
        return out;
    }();
    return body;
}

const QByteArray &everyList()
{
    static const QByteArray body = [] {
        const QByteArray reply = everyReply();
        const qsizetype from = reply.indexOf('[');
        return reply.mid(from, reply.indexOf("}]", from) + 2 - from);
    }();
    return body;
}

const QByteArray &fullEveryList()
{
    static const QByteArray body = "[" + twoRows(fullWalkRow()) + ']';
    return body;
}

namespace {

// The workflow run and library routes, whose records name more than the shared row does: a step's
// and an event's own members, a variable's key, a history version, a schedule's cron expression and
// switch, and a network request's numeric status.
std::optional<QByteArray> workflowReply(const QString &path)
{
    static const QRegularExpression routes(
        u"^/api/(runs/[^/]+/(timeline|events|variables|network|ai/quality|ai/blame)|"
        u"workflow-schedules|workflows/[^/]+/(history))$"_s);
    const QRegularExpressionMatch match = routes.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    QByteArray body = fullEveryReply();
    body.replace(R"({"id":"w)",
        R"({"stepIndex":0,"type":"log","key":"Walk row","version":1,)"
        R"("cronExpr":"0 9 * * *","enabled":true,"id":"w)");
    if (match.captured(2) == u"network")
        body.replace(R"("status":"completed")", R"("status":200)");
    if (match.captured(2) == u"ai/quality")
        body = R"({"score":90,)" + body.mid(1);
    if (match.captured(2) == u"ai/blame") // the shared reply holds a record under "blame"
        body = R"({"blame":"walk_row",)" + body.mid(1).replace(R"("blame":{)", R"("blameRecord":{)");
    if (match.captured(3) == u"history") // a version's id is its number
        body.replace(R"("id":"w1")", R"("id":1)").replace(R"("id":"w2")", R"("id":2)");
    return body;
}

// The AI routes whose members mean other things in the shared reply: the tool's loaded model names
// and the review counts.
std::optional<QByteArray> aiReply(const QString &path)
{
    if (path == u"/api/optikon/status")
        return R"({"healthy":true,"version":"1","models":["walk"],"serve":{"running":false}})";
    if (path == u"/api/ai-safety/review-queue/stats")
        return R"({"pending":1,"approved":1})";
    return std::nullopt;
}

// The routes whose reply is a list itself.
bool listAtTheTop(const QString &path)
{
    static const QStringList prefixes { u"/api/beta-testing/analytics/trend/"_s,
        u"/api/beta-testing/analytics/coverage/"_s };
    return std::any_of(
        prefixes.begin(), prefixes.end(), [&](const QString &p) { return path.startsWith(p); });
}

bool fullListAtTheTop(const QString &path)
{
    static const QRegularExpression lists(
        u"^/api/(beta-testing/analytics/(trend|coverage)/.*|runs/[^/]+/(comments|tags)|tags|"
        u"ai-models/(custom|templates)|prompt-library/templates|"
        u"analytics/(metrics/history|performance|error-trends))$"_s);
    return lists.match(path).hasMatch();
}

QString routeOf(const FakeRequest &request, bool cloud)
{
    const QString key = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
    return cloud ? u"cloud "_s + key : key;
}

void writeJsonString(const QString &text, QByteArray &out)
{
    static constexpr char hex[] = "0123456789abcdef";
    // Written through a pointer into room for the longest form (six bytes a unit, \u00XX).
    const qsizetype from = out.size();
    out.resize(from + 2 + 6 * text.size());
    char *cursor = out.data() + from;
    const auto escape = [&](char16_t u) {
        *cursor++ = '\\';
        *cursor++ = 'u';
        *cursor++ = hex[(u >> 12) & 0xf];
        *cursor++ = hex[(u >> 8) & 0xf];
        *cursor++ = hex[(u >> 4) & 0xf];
        *cursor++ = hex[u & 0xf];
    };
    *cursor++ = '"';
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *cursor++ = char(u);
                continue;
            }
            switch (u) {
            case u'"':
            case u'\\':
                *cursor++ = '\\';
                *cursor++ = char(u);
                break;
            case 0x8:
                *cursor++ = '\\';
                *cursor++ = 'b';
                break;
            case 0xc:
                *cursor++ = '\\';
                *cursor++ = 'f';
                break;
            case 0xa:
                *cursor++ = '\\';
                *cursor++ = 'n';
                break;
            case 0xd:
                *cursor++ = '\\';
                *cursor++ = 'r';
                break;
            case 0x9:
                *cursor++ = '\\';
                *cursor++ = 't';
                break;
            default:
                escape(u);
            }
        } else if (u < 0x800) {
            *cursor++ = char(0xc0 | (u >> 6));
            *cursor++ = char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *cursor++ = char(0xe0 | (u >> 12));
            *cursor++ = char(0x80 | ((u >> 6) & 0x3f));
            *cursor++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            const char32_t c = QChar::surrogateToUcs4(u, *src++);
            *cursor++ = char(0xf0 | (c >> 18));
            *cursor++ = char(0x80 | ((c >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((c >> 6) & 0x3f));
            *cursor++ = char(0x80 | (c & 0x3f));
        } else {
            escape(u); // a lone surrogate has no UTF-8: escaped, as QJsonDocument writes it
        }
    }
    *cursor++ = '"';
    out.truncate(cursor - out.constData());
}

// `value` with each of its strings rewritten, written as QJsonDocument writes it compact, without
// building the rewritten value first: a large reply is rewritten whole for each request.
void writeRewritten(const QJsonValue &value, const QString &key,
    const std::function<QString(const QString &, const QString &)> &rewrite, QByteArray &out)
{
    switch (value.type()) {
    case QJsonValue::String:
        writeJsonString(rewrite(key, value.toString()), out);
        return;
    case QJsonValue::Array: {
        out += '[';
        const QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it) {
            if (it != array.begin())
                out += ',';
            writeRewritten(*it, key, rewrite, out);
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        out += '{';
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                out += ',';
            writeJsonString(it.key(), out);
            out += ':';
            writeRewritten(it.value(), it.key(), rewrite, out);
        }
        out += '}';
        return;
    }
    case QJsonValue::Double: {
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (number.isInteger())
            out += QByteArray::number(number.toInteger());
        else if (const double d = number.toDouble(); qIsFinite(d))
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        else
            out += "null";
        return;
    }
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return;
    }
}

QString textOf(const QString &text)
{
    QString out = text;
    return out.remove(u'&').simplified();
}

// The actions of a menu and its submenus that do something.
void menuActions(QMenu *menu, const QString &prefix, QList<std::pair<QString, QAction *>> &out)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
            continue;
        const QString text = prefix + textOf(action->text().section(u'\t', 0, 0));
        if (QMenu *sub = action->menu())
            menuActions(sub, text + u" › ", out);
        else if (!action->isCheckable())
            out.append({ text, action });
    }
}

bool isClosable(QWidget *top)
{
    if (!top->isVisible())
        return false;
    return qobject_cast<QDialog *>(top) || top->windowType() == Qt::Popup;
}

} // namespace

WalkApp::WalkApp()
    : keychain(std::make_shared<InMemoryKeychain>(CloudSession::keychainService))
{ }

WalkApp::~WalkApp()
{
    m_closer.reset();
    view.reset();
    f.reset();
}

bool WalkApp::start()
{
    ReplyShapes::instance(); // watches the program's decoding before any request
    if (!cloud.listen())
        return false;
    f = std::make_unique<AppFixture>([&](AppModel::Dependencies &deps) {
        deps.cloudBaseURL = cloud.baseUrl();
        deps.cloudKeychain = keychain;
        deps.openExternal = [](const QUrl &) {};
        deps.openBrowser = [](const QUrl &) { return true; };
    });
    f->runner.routePrefix("*", u"/api/"_s, [full = fullReplies](const FakeRequest &request) {
        if (!full) {
            if (request.method != "GET")
                return FakeResponse::json("{}");
            return FakeResponse::json(listAtTheTop(request.path) ? everyList() : everyReply());
        }
        // What changes something answers as a read does: with the record it made or changed. The
        // tunnel programs are a map by name, where other replies hold a list of providers.
        if (request.path == u"/api/tunnels/providers")
            return FakeResponse::json(R"({"providers":{"ngrok":true}})");
        // Settings objects whose members other replies hold as lists.
        static const QHash<QString, QByteArray> settingsReplies {
            { u"/api/data/disk-usage"_s, R"({"total":1,"breakdown":{"runs":1}})" },
            { u"/api/config/notifications"_s, R"({"discord":{"enabled":false}})" },
            { u"/api/backup"_s,
                R"({"backups":[{"filename":"walk.db"}],"settings":{"schedule":"daily","retentionCount":3,"backupDir":"/walk"}})" },
            { u"/api/analytics/config"_s, R"({"slaTargets":{"w1":99}})" },
            { u"/api/analytics/metrics"_s, R"({"totalRuns":1,"activeRuns":0})" },
            { u"/api/analytics/logs/search"_s, R"({"lines":["[INFO] walk"],"total":1})" },
            { u"/api/config/logs"_s, R"({"files":["walk.log"],"currentLog":"walk.log"})" },
            // Figures the shared reply lacks, or holds as text.
            { u"/api/stats/percentiles"_s, R"({"p50":1200,"p95":5000,"p99":9000})" },
            { u"/api/insights/productivity"_s, R"({"summary":{"totalSessions":1},"topApps":[]})" },
        };
        if (request.method == "GET" && settingsReplies.contains(request.path))
            return FakeResponse::json(settingsReplies.value(request.path));
        if (const std::optional<QByteArray> body = workflowReply(request.path))
            return FakeResponse::json(*body);
        if (const std::optional<QByteArray> body = aiReply(request.path))
            return FakeResponse::json(*body);
        return FakeResponse::json(fullListAtTheTop(request.path) ? fullEveryList() : fullEveryReply());
    });
    // The terminal's shell is the runner's, over a socket of its own.
    f->runner.acceptWebSockets(u"/pty"_s);
    f->runner.setAnswerFilter([this](const FakeRequest &request, FakeResponse response) {
        return answer(false, request, std::move(response));
    });
    cloud.server().setAnswerFilter([this](const FakeRequest &request, FakeResponse response) {
        return answer(true, request, std::move(response));
    });
    signInCloud();
    f->signInConnected();
    if (QTest::currentTestFailed() || !settle())
        return false;
    // What the shell reads again when the event stream comes back (the active runs, the unread
    // count), whatever page shows, is the shell's: read once here.
    f->dropEvents();
    if (QTest::currentTestFailed() || !settle())
        return false;
    // What the application model reads of its own, before any page: the shell's.
    mark();
    m_runnerMark = m_cloudMark = 0;
    for (const QString &route : routes())
        m_shellRoutes.insert(route);
    for (const FakeRequest &request : f->runner.requests())
        m_shellRoutes.insert(routeOf(request, false)); // the event socket's upgrade too
    // What the shell's pass over the active runs reads, which a page may start (the overview
    // does): never a place's own.
    mark();
    QCoro::waitFor(model().refreshActivity());
    if (QTest::currentTestFailed() || !settle())
        return false;
    for (const FakeRequest &request : runnerRequests())
        m_activityRoutes.insert(routeOf(request, false));
    if (qEnvironmentVariableIsSet("WALK_SHELL"))
        qInfo() << "shell routes" << m_shellRoutes << "activity" << m_activityRoutes;
    // The stored defaults as they are now, read from their file, and every key changed after.
    UserDefaults &defaults = model().defaults();
    defaults.flush();
    QFile file(defaults.path());
    if (file.open(QIODevice::ReadOnly)) {
        const JSONValue stored = JSONValue::parse(file.readAll()).value_or(JSONValue());
        for (const QString &key : stored.keys())
            m_defaults.insert(key, stored[key]);
    }
    QObject::connect(
        &defaults, &UserDefaults::changed, [this](const QString &key) { m_changedDefaults.insert(key); });
    m_closer = std::make_unique<QTimer>();
    QObject::connect(m_closer.get(), &QTimer::timeout, [this] { closeOthers(); });
    m_closer->start(20);
    const auto disturbed = [this] { ++m_disturbances; };
    QObject::connect(&model().supervisor(), &RunnerSupervisor::phaseChanged, m_closer.get(), disturbed);
    QObject::connect(&f->auth(), &RunnerAuth::stateChanged, m_closer.get(), disturbed);
    QObject::connect(&model().events(), &EventStream::stateChanged, m_closer.get(), disturbed);
    QObject::connect(&model().cloud(), &CloudSession::stateChanged, m_closer.get(), disturbed);
    view = std::make_unique<RootView>(*f->model);
    view->resize(1280, 820);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return false;
    if (!paints)
        view->setUpdatesEnabled(false);
    return settle();
}

FakeResponse WalkApp::answer(bool fromCloud, const FakeRequest &request, FakeResponse response) const
{
    const QString route = routeOf(request, fromCloud);
    if (answerInstead)
        if (std::optional<FakeResponse> instead = answerInstead(route, request, response))
            return *instead;
    // A reply answers as the program reads it: the reply repaired to the shapes its parts were decoded
    // with, and named so that the shapes of parts not decoded yet are learned (ReplyShapes.h).
    const bool read = !fromCloud && response.kind == FakeResponse::Kind::Http && response.status / 100 == 2
        && !response.body.isEmpty();
    if (read) {
        if (std::optional<QByteArray> repaired = ReplyShapes::instance().answer(route, response.body))
            response.body = *repaired;
    }
    const QString kept = rewritesKept ? route + u' ' + QString::number(qHash(response.body)) : QString();
    if (const auto it = m_rewritten.constFind(kept); rewritesKept && it != m_rewritten.constEnd()) {
        response.body = it->body;
        m_rewrittenStrings += it->strings;
    } else if (rewriteStrings && response.kind == FakeResponse::Kind::Http && !response.body.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
        if (error.error == QJsonParseError::NoError) {
            const QJsonValue root
                = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
            QByteArray out;
            out.reserve(response.body.size() * 2);
            qsizetype changed = 0;
            writeRewritten(
                root, {},
                [&](const QString &key, const QString &value) {
                    QString rewritten = rewriteStrings(route, key, value);
                    changed += rewritten != value;
                    return rewritten;
                },
                out);
            response.body = out;
            m_rewrittenStrings += changed;
            if (rewritesKept)
                m_rewritten.insert(kept, { response.body, changed });
        }
    }
    if (read)
        response.headers.append({ ReplyShapes::routeHeader, route.toUtf8() });
    return response;
}

void WalkApp::signInCloud()
{
    const CloudUser user = FakeCloud::sampleMe().user;
    QCoro::waitFor(keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
    QCoro::waitFor(keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
    QCoro::waitFor(f->model->cloud().restore());
}

void WalkApp::signInRunner()
{
    f->auth().tokenBox()->setValue(u"session-token"_s);
    f->auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
}

bool WalkApp::settle()
{
    for (int quiet = 0; quiet < 2;) {
        QThreadPool::globalInstance()->waitForDone(5'000);
        const quint64 sent = awaitedReplies().awaited;
        if (!settleRequests({ &f->runner, &cloud.server() }))
            return false;
        quiet = awaitedReplies().awaited == sent ? quiet + 1 : 0;
    }
    return true;
}

QWidget *WalkApp::page() const
{
    return view->detail();
}

QWidget *WalkApp::heldSheet() const
{
    return m_held.data();
}

QWidget *WalkApp::shown() const
{
    return m_held && m_held->isVisible() ? m_held.data() : page();
}

void WalkApp::mark()
{
    m_closed.clear();
    m_menuActions.clear();
    m_runnerMark = f->runner.requestCount();
    m_cloudMark = cloud.server().requestCount();
    m_markClockMs = f->clock.monotonicMs();
    m_markDisturbances = m_disturbances;
}

QList<FakeRequest> WalkApp::runnerRequests() const
{
    return f->runner.requests().mid(std::min(m_runnerMark, f->runner.requestCount()));
}

QList<FakeRequest> WalkApp::cloudRequests() const
{
    return cloud.requests().mid(std::min(m_cloudMark, cloud.requestCount()));
}

QStringList WalkApp::routes() const
{
    QStringList out;
    // The shell reads its own again only on its clock and as its session or event stream comes back.
    const bool shellQuiet = f->clock.monotonicMs() == m_markClockMs && m_disturbances == m_markDisturbances;
    const auto add = [&](const QList<FakeRequest> &requests, bool fromCloud) {
        for (const FakeRequest &request : requests) {
            const QString route = routeOf(request, fromCloud);
            const bool shells
                = m_activityRoutes.contains(route) || (!shellQuiet && m_shellRoutes.contains(route));
            if (request.method == "GET" && !shells && !out.contains(route))
                out.append(route);
        }
    };
    add(runnerRequests(), false);
    add(cloudRequests(), true);
    return out;
}

QStringList WalkApp::requestsSinceMark() const
{
    QStringList out;
    for (const FakeRequest &request : runnerRequests())
        out.append(routeOf(request, false));
    for (const FakeRequest &request : cloudRequests())
        out.append(routeOf(request, true));
    return out;
}

void WalkApp::hold(QWidget *sheet)
{
    m_held = sheet;
    m_holdNext = false;
}

void WalkApp::closeOthers()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!isClosable(top) || top == m_held || (m_held && top->isAncestorOf(m_held))
            || (keepOpen && keepOpen(top)))
            continue;
        // A dialog run in an event loop of its own: the walk cannot go on until it is closed.
        const bool ownLoop = QThread::currentThread()->loopLevel() > 0;
        if (m_holdNext && !ownLoop && !qobject_cast<QMenu *>(top)) {
            m_held = top;
            m_holdNext = false;
            continue;
        }
        m_closed.append(
            { QString::fromLatin1(top->metaObject()->className()).remove(u"Pelorin::"_s), ownLoop });
        if (auto *menu = qobject_cast<QMenu *>(top)) {
            // A menu a press brought up: its actions are noted, and the one to pick is picked.
            QList<std::pair<QString, QAction *>> actions;
            menuActions(menu, {}, actions);
            QPointer<QAction> pick;
            for (const auto &[text, action] : actions) {
                if (!m_menuActions.contains(text))
                    m_menuActions.append(text);
                if (!m_pick.isEmpty() && text == m_pick)
                    pick = action;
            }
            menu->hide();
            if (pick) {
                m_pick.clear();
                pick->trigger();
            }
            continue;
        }
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->reject();
        else
            top->close();
    }
}

void WalkApp::closeSheets()
{
    QPointer<QWidget> held = m_held;
    m_held = nullptr;
    m_holdNext = false;
    if (held) {
        if (auto *dialog = qobject_cast<QDialog *>(held.data()))
            dialog->reject();
        else
            held->close();
    }
    closeOthers();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WalkApp::discardEdits()
{
    EditGuard &edits = model().edits();
    const EditGuard::Scope all = EditGuard::Scope::everything();
    if (edits.edited(all).isEmpty())
        return;
    // A question kept open (a walk's own) is the one answered; otherwise the guard asks it now.
    if (!edits.isAsking())
        edits.ask(all, {});
    // Answering may close and delete windows: the question is found first.
    QPointer<QAbstractButton> discard;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            for (QAbstractButton *button : box->buttons())
                if (!discard && box->buttonRole(button) == QMessageBox::DestructiveRole)
                    discard = button;
    if (discard)
        discard->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WalkApp::select(SidebarItem item, const std::function<void()> &before)
{
    closeSheets();
    leavePage(item);
    if (before)
        before();
    mark();
    model().setSelection(item);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WalkApp::leavePage(std::optional<SidebarItem> next)
{
    discardEdits();
    // The documentation reads nothing of the fakes, so it is where a page is left for.
    const SidebarItem elsewhere = next == SidebarItem::Docs ? SidebarItem::Overview : SidebarItem::Docs;
    model().setPinnedDetail(std::nullopt);
    model().setSelection(elsewhere);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserDefaults &defaults = model().defaults();
    const QSet<QString> changed = std::exchange(m_changedDefaults, {});
    for (const QString &key : restoresDefaults ? changed : QSet<QString>()) {
        if (!m_defaults.contains(key))
            defaults.remove(key);
        else if (defaults.raw(key) != m_defaults.value(key))
            defaults.setValue(key, m_defaults.value(key));
    }
    m_changedDefaults.clear();
    // What the page left asks on its way out (a pane reloading as its sheet closes): answered here,
    // it is not taken for what the next place asks once marked. Only then: a settle lays out the
    // page it went to.
    if (awaitedReplies().inFlight() > 0)
        (void)settle();
}

bool WalkApp::intact() const
{
    return view && view->isVisible() && model().cloud().user().has_value()
        && f->auth().state().kind == RunnerAuth::State::Kind::SignedIn
        && model().supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running
        && model().events().state() == EventStream::State::connected;
}

bool WalkApp::restore()
{
    if (!view->isVisible())
        view->show();
    if (!model().cloud().user())
        signInCloud();
    f->startRunner();
    // The account is read again after a restart: signed in once that read is done.
    const auto reading = [this] {
        const auto kind = f->auth().state().kind;
        return kind == RunnerAuth::State::Kind::Checking || kind == RunnerAuth::State::Kind::Unknown;
    };
    (void)QTest::qWaitFor([&] { return !reading(); }, 5'000);
    if (!settle())
        return false;
    if (f->auth().state().kind != RunnerAuth::State::Kind::SignedIn)
        signInRunner();
    if (!f->clock.runUntil(
            [this] { return model().events().state() == EventStream::State::connected; }, 2'000, 250))
        return false;
    return settle() && intact();
}

// ---- Finding the places ------------------------------------------------------------------------

QString kindName(WalkPlace::Kind kind)
{
    switch (kind) {
    case WalkPlace::Kind::Page:
        return u"page"_s;
    case WalkPlace::Kind::Pane:
        return u"pane"_s;
    case WalkPlace::Kind::DeepLink:
        return u"deep link"_s;
    case WalkPlace::Kind::Pinned:
        return u"pinned detail"_s;
    case WalkPlace::Kind::Detail:
        return u"detail"_s;
    case WalkPlace::Kind::Tab:
        return u"tab"_s;
    case WalkPlace::Kind::Sheet:
        return u"sheet"_s;
    }
    return {};
}

qsizetype WalkPlaces::count(WalkPlace::Kind kind) const
{
    return std::count_if(places.begin(), places.end(), [&](const WalkPlace &p) { return p.kind == kind; });
}

QString WalkPlaces::summary() const
{
    QStringList parts;
    for (int k = 0; k <= int(WalkPlace::Kind::Sheet); ++k) {
        const auto kind = WalkPlace::Kind(k);
        if (const qsizetype n = count(kind))
            parts.append(QString::number(n) + u' ' + kindName(kind) + (n == 1 ? u""_s : u"s"_s));
    }
    return QString::number(places.size()) + u" places: " + parts.join(u", ");
}

namespace {

QString className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className()).remove(u"Pelorin::"_s);
}

bool ours(const QObject *object)
{
    return QByteArrayView(object->metaObject()->className()).startsWith("Pelorin::");
}

// The nearest view, pane, tab or sheet of ours above `widget` (else the nearest widget of ours):
// what a control's name is told by.
QString ownerOf(const QWidget *widget)
{
    static const QStringList kinds { u"View"_s, u"Pane"_s, u"Tab"_s, u"Tabs"_s, u"Sheet"_s, u"Inspector"_s,
        u"Panel"_s, u"Header"_s, u"Section"_s };
    QString nearest;
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!ours(up) || qobject_cast<const ChoiceButtons *>(up))
            continue;
        const QString name = className(up);
        if (std::any_of(kinds.begin(), kinds.end(), [&](const QString &k) { return name.endsWith(k); }))
            return name;
        if (nearest.isEmpty())
            nearest = name;
    }
    return nearest;
}

// The visible views of ours under `root`, outermost first: what shows which detail is open.
QStringList viewClasses(QWidget *root)
{
    QStringList out;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !ours(widget))
            continue;
        const QString name = className(widget);
        if (name.endsWith(u"View") && !out.contains(name))
            out.append(name);
    }
    return out;
}

QString labelOf(const QWidget *widget, const QString &text)
{
    if (!textOf(text).isEmpty())
        return textOf(text);
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"))
        return widget->objectName();
    if (!widget->toolTip().isEmpty())
        return textOf(widget->toolTip()).left(60);
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    return u"(icon)"_s;
}

// A control a place may hold that is not one to press: a part of a field, a list or a picker, a
// choice (those are tabs or settings), the page's own Refresh.
bool pressable(QAbstractButton *button)
{
    if (!button->isVisible() || !button->isEnabled() || button->isCheckable())
        return false;
    if (qobject_cast<RefreshButton *>(button))
        return false;
    for (QWidget *up = button->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<ChoiceButtons *>(up) || qobject_cast<QTabBar *>(up) || qobject_cast<QLineEdit *>(up)
            || qobject_cast<QAbstractSpinBox *>(up) || qobject_cast<QComboBox *>(up)
            || qobject_cast<QScrollBar *>(up) || qobject_cast<QHeaderView *>(up))
            return false;
    return true;
}

QMenu *menuOf(QAbstractButton *button)
{
    if (auto *push = qobject_cast<QPushButton *>(button))
        return push->menu();
    if (auto *tool = qobject_cast<QToolButton *>(button))
        return tool->menu();
    return nullptr;
}

// One thing to press: a button, or an action of its menu, told by its owner and text and its rank
// among its like.
struct Press
{
    QString owner;
    QString label;
    int ordinal = 0;
    QString action; // empty: the button itself
    QString pick; // an action of the menu the press brings up
    QString name() const
    {
        const QString where = owner.isEmpty() ? QString() : owner + u' ';
        return where + u"“" + label + (action.isEmpty() ? QString() : u" › " + action)
            + (pick.isEmpty() ? QString() : u" › " + pick) + u"”"
            + (ordinal ? u" #"_s + QString::number(ordinal + 1) : QString());
    }
    // What tells presses apart, but for the rank.
    QString key() const { return owner + u'\n' + label + u'\n' + action + u'\n' + pick; }
    QString control() const { return owner + u'\n' + label + u'\n' + action; }
};

struct Pressable
{
    Press press;
    QPointer<QAbstractButton> button;
    QPointer<QAction> action;
    QPointer<QAbstractItemView> list; // its first row's context menu
};

QList<Pressable> pressables(QWidget *root)
{
    QList<Pressable> out;
    QHash<QString, int> seen;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!pressable(button))
            continue;
        Press press { ownerOf(button), labelOf(button, button->text()) };
        press.ordinal = seen[press.control()]++;
        if (QMenu *menu = menuOf(button)) {
            QList<std::pair<QString, QAction *>> actions;
            menuActions(menu, {}, actions);
            for (const auto &[text, action] : actions) {
                Press item = press;
                item.action = text;
                out.append({ item, button, action });
            }
        } else {
            out.append({ press, button, nullptr });
        }
    }
    // The context menu of each list's first row.
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || qobject_cast<QHeaderView *>(view) || !view->model()
            || view->model()->rowCount() == 0 || view->contextMenuPolicy() != Qt::CustomContextMenu)
            continue;
        Press press { ownerOf(view), u"context menu of "_s + className(view) };
        press.ordinal = seen[press.control()]++;
        out.append({ press, nullptr, nullptr, view });
    }
    return out;
}

std::optional<Pressable> findPress(QWidget *root, const Press &press)
{
    for (Pressable candidate : pressables(root))
        if (candidate.press.control() == press.control() && candidate.press.ordinal == press.ordinal) {
            candidate.press.pick = press.pick;
            return candidate;
        }
    return std::nullopt;
}

// A tab control: a tab bar or a segmented control, told by its owner and rank.
struct TabControl
{
    QString owner;
    int ordinal = 0;
    QStringList options;
    int current = -1;
    QString key() const { return owner + u'\n' + options.join(u'\n'); }
};

QList<std::pair<TabControl, QWidget *>> tabControls(QWidget *root)
{
    QList<std::pair<TabControl, QWidget *>> out;
    QHash<QString, int> seen;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled())
            continue;
        TabControl control;
        if (auto *segments = qobject_cast<SegmentedControl *>(widget)) {
            control.options = segments->options();
            control.current = segments->currentIndex();
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                control.options.append(textOf(bar->tabText(i)));
            control.current = bar->currentIndex();
        } else {
            continue;
        }
        control.owner = ownerOf(widget);
        control.ordinal = seen[control.owner]++;
        out.append({ control, widget });
    }
    return out;
}

bool chooseTab(QWidget *root, const TabControl &want, int option)
{
    for (const auto &[control, widget] : tabControls(root)) {
        if (control.owner != want.owner || control.ordinal != want.ordinal || control.options != want.options)
            continue;
        if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            bar->setCurrentIndex(option);
            return true;
        }
        // A segment is chosen as a click chooses it.
        int index = 0;
        for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
            if (textOf(button->text()) != want.options.value(option) || index++ > 0)
                continue;
            button->click();
            return true;
        }
    }
    return false;
}

// A visible widget of ours that opens what it shows on a click (a row of a list built of widgets):
// one with the pointing hand that is not a button or inside one.
QList<QWidget *> clickableRows(QWidget *root)
{
    QList<QWidget *> out;
    QSet<QString> classes;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !ours(widget) || !widget->testAttribute(Qt::WA_SetCursor)
            || widget->cursor().shape() != Qt::PointingHandCursor || qobject_cast<QAbstractButton *>(widget)
            || qobject_cast<ChoiceButtons *>(widget) || qobject_cast<QLabel *>(widget))
            continue;
        bool inButton = false;
        for (QWidget *up = widget->parentWidget(); up && !inButton; up = up->parentWidget())
            inButton = qobject_cast<QAbstractButton *>(up) || qobject_cast<ChoiceButtons *>(up);
        if (!inButton && !classes.contains(className(widget))) {
            classes.insert(className(widget));
            out.append(widget);
        }
    }
    return out;
}

QList<QAbstractItemView *> listsWithRows(QWidget *root)
{
    QList<QAbstractItemView *> out;
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>())
        if (view->isVisible() && !qobject_cast<QHeaderView *>(view) && view->model()
            && view->model()->rowCount() > 0)
            out.append(view);
    return out;
}

void openRow(QAbstractItemView *view)
{
    // The row's first cell with a text (not a mark or a star), made current as a click makes it;
    // a page opens a row on doubleClicked() or on activated(), as a double click gives both.
    QAbstractItemModel *model = view->model();
    QModelIndex first = model->index(0, 0);
    for (int c = 0; c < model->columnCount(); ++c)
        if (!model->index(0, c).data().toString().isEmpty()) {
            first = model->index(0, c);
            break;
        }
    const QPointer<QAbstractItemView> list(view);
    view->setCurrentIndex(first);
    if (!list || !list->isVisible())
        return;
    Q_EMIT view->doubleClicked(first);
    if (list && list->isVisible())
        Q_EMIT list->activated(first);
}

QList<QWidget *> visibleTops()
{
    QList<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (isClosable(top))
            out.append(top);
    return out;
}

bool pressIt(WalkApp &app, const Press &press)
{
    const std::optional<Pressable> found = findPress(app.shown(), press);
    if (!found)
        return false;
    app.pickFromNextMenu(press.pick);
    if (found->action) {
        found->action->trigger();
    } else if (found->button) {
        found->button->click();
    } else if (QAbstractItemView *view = found->list) {
        const QModelIndex first = view->model()->index(0, 0);
        view->setCurrentIndex(first);
        // What choosing the row loads is the page's, not what its menu opens.
        if (!app.settle())
            return false;
        app.mark();
        Q_EMIT view->customContextMenuRequested(view->visualRect(first).center());
    }
    // A menu shown with popup() is up now; its pick must not wait for the closer.
    app.closeOthers();
    return true;
}

// What a place shows, to tell whether pressing something there opened something else.
struct Looks
{
    std::optional<SidebarItem> selection;
    std::optional<PinnedDetail> pinned;
    QStringList views;
    friend bool operator==(const Looks &, const Looks &) = default;
};

class Finder
{
public:
    Finder(WalkApp &app, const WalkFind &find)
        : m_app(app)
        , m_find(find)
    { }

    WalkPlaces run()
    {
        const auto accepted = [this](const QString &root) { return !m_find.roots || m_find.roots(root); };
        // Each page, and the deep links it takes.
        QList<int> targets;
        for (int t = 0; t < int(DeepLinks::Target::TerminalCommand); ++t)
            targets.append(t);
        for (SidebarItem item : SidebarItems::all()) {
            const QString raw = SidebarItems::rawValue(item);
            if (!accepted(raw))
                continue;
            // The settings page is its panes, below.
            WalkPlace page { WalkPlace::Kind::Page, raw, {}, [app = &m_app, item] {
                                app->select(item);
                                return true;
                            } };
            if (!opened(page))
                continue;
            if (isSettings())
                continue;
            add(page);
            probeDeepLinks(page, item, targets);
        }
        for (SettingsPane pane : SettingsCatalog::allPanes()) {
            const QString raw = u"settings:"_s + SettingsCatalog::rawValue(pane);
            if (!accepted(raw))
                continue;
            WalkPlace place { WalkPlace::Kind::Pane, raw, {}, [app = &m_app, pane] {
                                 // Read by the Settings page as it is built.
                                 app->select(SidebarItem::Settings, [app, pane] {
                                     app->model().defaults().set(
                                         AppSettings::settingsTab, SettingsCatalog::rawValue(pane));
                                 });
                                 return true;
                             } };
            if (opened(place))
                add(place);
        }
        pinnedDetails(accepted);

        // What is under each: rows' details, tabs, sheets; found places are explored in turn.
        if (m_find.details || m_find.tabs || m_find.sheets)
            for (qsizetype i = 0; i < m_found.size(); ++i)
                explore(i);

        WalkPlaces out;
        for (const Found &found : std::as_const(m_found))
            if (m_find.kinds.contains(found.place.kind))
                out.places.append(found.place);
        out.endingButtons = m_ending;
        out.inTheirOwnLoop = QStringList(m_inLoop.begin(), m_inLoop.end());
        out.inTheirOwnLoop.sort();
        return out;
    }

private:
    struct Found
    {
        WalkPlace place;
        int depth = 0;
        QSet<QString> knownPresses; // of the place it is reached from
        QSet<QString> knownTabs;
    };

    bool isSettings() const
    {
        return QByteArrayView(m_app.page()->metaObject()->className()) == "Pelorin::SettingsView";
    }

    Looks looks() const
    {
        return { m_app.model().selection(), m_app.model().pinnedDetail(), viewClasses(m_app.page()) };
    }

    // Opens `place` and settles, noting what it asked.
    bool opened(WalkPlace &place)
    {
        if (!place.open() || !m_app.settle())
            return false;
        place.routes = m_app.routes();
        return true;
    }

    bool reopen(const WalkPlace &place)
    {
        if (!m_app.intact() && !m_app.restore())
            return false;
        return place.open() && m_app.settle();
    }

    void add(WalkPlace place, int depth = 0, QSet<QString> presses = {}, QSet<QString> tabs = {})
    {
        if (std::any_of(
                m_found.begin(), m_found.end(), [&](const Found &f) { return f.place.name == place.name; }))
            return;
        for (const QString &view : viewClasses(m_app.shown()))
            m_views.insert(view);
        if (m_find.visit && m_find.kinds.contains(place.kind)) {
            const QSize size = m_app.view->size();
            m_find.visit(place);
            m_app.view->resize(size);
        }
        m_found.append({ std::move(place), depth, std::move(presses), std::move(tabs) });
    }

    void probeDeepLinks(const WalkPlace &page, SidebarItem item, QList<int> &targets)
    {
        const QString raw = SidebarItems::rawValue(item);
        for (qsizetype i = 0; i < targets.size();) {
            const auto target = DeepLinks::Target(targets[i]);
            const QString name = raw + u'/'
                + QString::fromLatin1(QMetaEnum::fromType<DeepLinks::Target>().valueToKey(int(target)));
            const auto set = [app = &m_app, target] {
                DeepLinks &links = app->model().deepLinks();
                if (target == DeepLinks::Target::BetaFinding)
                    links.setBetaFinding(DeepLinks::Finding { walkRowId, walkRowId });
                else
                    links.setId(target, walkRowId);
            };
            const auto taken = [app = &m_app, target] {
                const DeepLinks &links = app->model().deepLinks();
                return target == DeepLinks::Target::BetaFinding ? !links.betaFinding() : !links.id(target);
            };
            m_app.mark();
            set();
            if (!m_app.settle() || !taken()) {
                ++i;
                continue;
            }
            WalkPlace link { WalkPlace::Kind::DeepLink, name, page.name,
                [app = &m_app, open = page.open, set] {
                    if (!open() || !app->settle())
                        return false;
                    app->mark();
                    set();
                    return true;
                } };
            link.routes = m_app.routes();
            add(link);
            targets.removeAt(i);
            if (!reopen(page))
                return;
        }
    }

    // The cloud details the navigation pins in place of a page: the first app the application
    // lists, the first error group the cloud has.
    void pinnedDetails(const std::function<bool(const QString &)> &accepted)
    {
        QStringList hrefs;
        if (!m_app.model().navApps().isEmpty())
            hrefs.append(
                webPath(SidebarItem::CloudApps, PinnedApp { m_app.model().navApps().first().id.wire() }));
        const ErrorGroupsResponse errors = FakeCloud::sampleErrorGroups();
        if (!errors.groups.isEmpty())
            hrefs.append(webPath(SidebarItem::CloudErrors, PinnedError { errors.groups.first().id }));
        for (const QString &href : hrefs) {
            if (!accepted(href))
                continue;
            WalkPlace place { WalkPlace::Kind::Pinned, href, {}, [app = &m_app, href] {
                                 app->closeSheets();
                                 app->leavePage();
                                 app->mark();
                                 app->model().navigate(href);
                                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                 return true;
                             } };
            if (opened(place) && m_app.model().pinnedDetail())
                add(place);
        }
    }

    void explore(qsizetype index)
    {
        // Copied: m_found grows below.
        const Found found = m_found[index];
        if (!reopen(found.place))
            return;
        QSet<QString> presses = found.knownPresses;
        QSet<QString> tabs = found.knownTabs;
        const QList<Pressable> here = pressables(m_app.shown());
        const auto tabsHere = tabControls(m_app.shown());
        for (const Pressable &p : here)
            presses.insert(p.press.key());
        for (const auto &control : tabsHere)
            tabs.insert(control.first.key());
        if (found.place.kind != WalkPlace::Kind::Sheet) {
            if (m_find.details && found.depth < 2)
                rows(found, presses, tabs);
            if (m_find.tabs && found.depth < 3)
                tabsOf(found, tabsHere, presses, tabs);
        }
        if ((m_find.sheets || m_find.details) && found.place.kind != WalkPlace::Kind::Sheet)
            sheets(found, here);
    }

    void rows(const Found &found, const QSet<QString> &presses, const QSet<QString> &tabs)
    {
        // The first row of each list, and the first of each kind of row built of widgets.
        const qsizetype lists = listsWithRows(m_app.shown()).size();
        const qsizetype widgets = clickableRows(m_app.shown()).size();
        for (qsizetype i = 0; i < lists + widgets; ++i) {
            if (i > 0 && !reopen(found.place))
                return;
            const auto openIt = [app = &m_app, i, lists] {
                if (i < lists) {
                    const QList<QAbstractItemView *> views = listsWithRows(app->shown());
                    if (i >= views.size())
                        return false;
                    openRow(views[i]);
                    return true;
                }
                const QList<QWidget *> rowsHere = clickableRows(app->shown());
                if (i - lists >= rowsHere.size())
                    return false;
                QWidget *row = rowsHere[i - lists];
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
                return true;
            };
            const Looks before = looks();
            const int disturbances = m_app.disturbances();
            m_app.mark();
            if (!openIt() || !m_app.settle())
                continue;
            const Looks after = looks();
            if (m_app.disturbances() != disturbances && !m_app.restore())
                return;
            if (after == before || m_app.disturbances() != disturbances)
                continue;
            // The outermost view that came up names the detail; one reached before is not again.
            const QString view = newView(before, after);
            if (view.isEmpty() || m_views.contains(view))
                continue;
            WalkPlace place { WalkPlace::Kind::Detail, found.place.name + u" > " + view, found.place.name,
                [app = &m_app, open = found.place.open, openIt] {
                    if (!open() || !app->settle())
                        return false;
                    app->mark();
                    return openIt();
                } };
            place.routes = m_app.routes();
            add(place, found.depth + 1, presses, tabs);
        }
    }

    void tabsOf(const Found &found, const QList<std::pair<TabControl, QWidget *>> &controls,
        const QSet<QString> &presses, const QSet<QString> &tabs)
    {
        for (const auto &[control, widget] : controls) {
            if (found.knownTabs.contains(control.key()))
                continue;
            for (int option = 0; option < control.options.size(); ++option) {
                if (option == control.current)
                    continue;
                WalkPlace place { WalkPlace::Kind::Tab,
                    found.place.name + u" > " + control.owner + u" “" + control.options[option] + u"”",
                    found.place.name, [app = &m_app, open = found.place.open, control, option] {
                        if (!open() || !app->settle())
                            return false;
                        app->mark();
                        return chooseTab(app->shown(), control, option);
                    } };
                if (!opened(place))
                    continue;
                add(place, found.depth + 1, presses, tabs);
            }
        }
    }

    // Presses each button and menu action new to the place; what brings up a dialog or a popup
    // is a sheet.
    void sheets(const Found &found, const QList<Pressable> &here)
    {
        QList<Press> toPress;
        for (const Pressable &p : here)
            if (!found.knownPresses.contains(p.press.key()) && !m_pressed.contains(p.press.key()))
                toPress.append(p.press);
        bool dirty = true; // reopened by explore(), but rows and tabs went elsewhere since
        for (qsizetype next = 0; next < toPress.size(); ++next) {
            const Press press = toPress[next];
            if (dirty && !reopen(found.place))
                return;
            // A draft the last press left (a new item not yet saved) is not carried into this one.
            if (!dirty)
                m_app.discardEdits();
            dirty = false;
            const Looks before = looks();
            const auto shownBefore = visibleTops();
            const int disturbances = m_app.disturbances();
            m_app.mark();
            // Held while what it asks for comes in.
            m_app.holdNext();
            if (!pressIt(m_app, press))
                continue;
            m_pressed.insert(press.key());
            if (!m_app.settle())
                return;
            // A menu or dialog that came up with a reply, and what its pick asked.
            m_app.closeOthers();
            if (!m_app.settle())
                return;
            // A menu came up: each of its actions is a press of its own.
            if (press.pick.isEmpty())
                for (const QString &action : m_app.menuActionsSinceMark()) {
                    Press item = press;
                    item.pick = action;
                    if (!m_pressed.contains(item.key()))
                        toPress.append(item);
                }
            QWidget *sheet = m_app.heldSheet();
            for (QWidget *top : visibleTops())
                if (!sheet && !shownBefore.contains(top) && !qobject_cast<QMenu *>(top))
                    sheet = top;
            QString sheetClass = sheet ? className(sheet) : QString();
            if (!sheet)
                for (const WalkApp::Closed &closed : m_app.closedSinceMark())
                    if (!closed.inItsOwnLoop && closed.className != u"QMenu") {
                        sheetClass = closed.className;
                        break;
                    }
            for (const WalkApp::Closed &closed : m_app.closedSinceMark())
                if (closed.inItsOwnLoop)
                    m_inLoop.insert(closed.className);
            const QStringList routes = m_app.routes();
            m_app.closeSheets();
            if (m_app.disturbances() != disturbances || !m_app.intact()) {
                m_ending.append(found.place.name + u" > " + press.name());
                dirty = true;
                if (!m_app.restore())
                    return;
                continue;
            }
            if (!sheetClass.isEmpty() && m_find.sheets) {
                WalkPlace place { WalkPlace::Kind::Sheet,
                    found.place.name + u" > " + sheetClass + u" via " + press.name(), found.place.name,
                    [app = &m_app, open = found.place.open, press] {
                        if (!open() || !app->settle())
                            return false;
                        app->mark();
                        const auto before = visibleTops();
                        app->holdNext();
                        if (!pressIt(*app, press))
                            return false;
                        QWidget *sheet = nullptr;
                        const auto up = [&] {
                            for (QWidget *top : visibleTops())
                                if (!before.contains(top) && !qobject_cast<QMenu *>(top))
                                    sheet = top;
                            return sheet != nullptr;
                        };
                        if (up()) {
                            app->hold(sheet);
                            return true;
                        }
                        // Some come up once a reply is in: then as it is handled, or not at all. The
                        // closer's timer may not have turned since it came up, so it is held here.
                        if (!app->settle())
                            return false;
                        app->closeOthers();
                        return app->heldSheet() != nullptr;
                    } };
                place.routes = routes;
                add(place, found.depth + 1);
                dirty = true;
            }
            const Looks after = looks();
            if (after == before)
                continue;
            dirty = true;
            // A press that opened a view of its own in the page is a detail, like a row's.
            if (m_find.details && sheetClass.isEmpty() && after.selection == before.selection
                && after.pinned == before.pinned) {
                const QString view = newView(before, after);
                if (view.isEmpty() || m_views.contains(view))
                    continue;
                WalkPlace place { WalkPlace::Kind::Detail,
                    found.place.name + u" > " + view + u" via " + press.name(), found.place.name,
                    [app = &m_app, open = found.place.open, press] {
                        if (!open() || !app->settle())
                            return false;
                        app->mark();
                        return pressIt(*app, press);
                    } };
                place.routes = routes;
                add(place, found.depth + 1);
            }
        }
    }

    static QString newView(const Looks &before, const Looks &after)
    {
        for (const QString &v : after.views)
            if (!before.views.contains(v))
                return v;
        return {};
    }

    WalkApp &m_app;
    WalkFind m_find;
    QList<Found> m_found;
    QSet<QString> m_views;
    QSet<QString> m_pressed;
    QStringList m_ending;
    QSet<QString> m_inLoop;
};

} // namespace

WalkPlaces findPlaces(WalkApp &app, const WalkFind &find)
{
    return Finder(app, find).run();
}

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

bool openFirstRow(QWidget *root)
{
    const QList<QAbstractItemView *> lists = listsWithRows(root);
    if (lists.isEmpty())
        return false;
    openRow(lists.first());
    return true;
}

} // namespace Pelorin::Test
