#include "BetaTesting/BetaTestingRecords.h"

#include "BetaTesting/BetaRecordReading.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

#include <QHashFunctions>
#include <QLocale>
#include <QUrl>
#include <QUuid>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

namespace {

QString recordId(const JSONValue &json)
{
    // A new id only for a record without one: value_or() would draw one for every record.
    if (std::optional<QString> id = json["id"].string())
        return *id;
    return BetaTesting::newId();
}

// A secret the runner keeps: only whether its text form is there.
bool present(const JSONValue &json, const char *key)
{
    const std::optional<QString> value = json[key].string();
    return value && !value->isEmpty();
}

std::optional<QString> eitherText(const JSONValue &json, const char *first, const char *second)
{
    if (std::optional<QString> value = json[first].string())
        return value;
    return json[second].string();
}

} // namespace

// ---- sign-in methods ----

const QList<BetaAuthType> &BetaAuthTypes::all()
{
    static const QList<BetaAuthType> types { BetaAuthType::Password, BetaAuthType::Sso, BetaAuthType::ApiKey,
        BetaAuthType::TestMode, BetaAuthType::Descope, BetaAuthType::StorageState };
    return types;
}

QString BetaAuthTypes::rawValue(BetaAuthType type)
{
    switch (type) {
    case BetaAuthType::Password:
        return QStringLiteral("password");
    case BetaAuthType::Sso:
        return QStringLiteral("sso");
    case BetaAuthType::ApiKey:
        return QStringLiteral("api_key");
    case BetaAuthType::TestMode:
        return QStringLiteral("test_mode");
    case BetaAuthType::Descope:
        return QStringLiteral("descope");
    case BetaAuthType::StorageState:
        break;
    }
    return QStringLiteral("storage_state");
}

std::optional<BetaAuthType> BetaAuthTypes::fromRawValue(const QString &raw)
{
    for (BetaAuthType type : all())
        if (rawValue(type) == raw)
            return type;
    return std::nullopt;
}

QString BetaAuthTypes::label(BetaAuthType type)
{
    switch (type) {
    case BetaAuthType::Password:
        return QStringLiteral("Username & password");
    case BetaAuthType::Sso:
        return QStringLiteral("SSO provider");
    case BetaAuthType::ApiKey:
        return QStringLiteral("API key");
    case BetaAuthType::TestMode:
        return QStringLiteral("Test-mode login");
    case BetaAuthType::Descope:
        return QStringLiteral("Session token");
    case BetaAuthType::StorageState:
        break;
    }
    return QStringLiteral("Playwright storage state");
}

QString BetaTesting::fileNamePart(const QString &runId)
{
    return runId.left(8).replace(u'/', u'-');
}

std::optional<qint64> BetaTesting::wholeScore(std::optional<double> score)
{
    // Past 2^63 no whole number is left to show; NaN fails both comparisons.
    if (!score || !(*score > -9.2e18 && *score < 9.2e18))
        return std::nullopt;
    return qint64(std::llround(*score));
}

QDateTime BetaTesting::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

QString BetaTesting::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QMap<QString, QString> BetaTesting::stringMap(const JSONValue &json)
{
    QMap<QString, QString> map;
    if (!json.isObject())
        return map;
    for (const JSONValue::Member &member : json.members()) {
        if (std::optional<QString> value = member.second.string())
            map.insert(member.first, *value);
    }
    return map;
}

QString BetaTesting::findingsCutText(qsizetype loaded, qsizetype limit, qint64 total)
{
    if (loaded < limit || total == loaded)
        return {};
    const QLocale locale;
    const QString of = total > loaded ? u" of " + locale.toString(total) : QString();
    return u"Showing the first " + locale.toString(qint64(loaded)) + of + u" findings";
}

// ---- webapp ----

BetaProject BetaProject::fromJSON(const JSONValue &json)
{
    BetaProject p;
    p.id = recordId(json);
    p.name = text(json, "name", p.name);
    p.url = text(json, "url", p.url);
    p.description = json["description"].string();
    p.objective = json["objective"].string();
    p.authType = json["authType"].string();
    p.createdAt = json["createdAt"].date();
    p.lastTestedAt = json["lastTestedAt"].date();
    p.totalRuns = json["totalRuns"].intValue().value_or(0);
    p.reliabilityScore = json["reliabilityScore"].doubleValue();
    p.scheduleEnabled = json["scheduleEnabled"].boolValue().value_or(false);
    p.scheduleCron = json["scheduleCron"].string();
    p.notifyOnCritical = json["notifyOnCritical"].boolValue().value_or(true);
    p.hasSlackWebhook = present(json, "slackWebhook");
    p.githubRepo = json["githubRepo"].string();
    p.hasGithubToken = present(json, "githubToken");
    p.hasCredentials = present(json, "credentialKey");
    p.hasWebhookSecret = present(json, "webhookSecretKey");
    p.includePatterns = json["includePatterns"].stringArray();
    p.excludePatterns = json["excludePatterns"].stringArray();
    p.testScenarios = json["testScenarios"].stringArray();
    p.envVars = BetaTesting::stringMap(json["envVars"]);
    p.raw = json;
    return p;
}

QString BetaProject::authLabel() const
{
    if (!hasCredentials)
        return QStringLiteral("None");
    const std::optional<BetaAuthType> type = BetaAuthTypes::fromRawValue(authType.value_or(u"password"_s));
    return type ? BetaAuthTypes::label(*type) : QStringLiteral("Password");
}

QString BetaProject::host() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    return parsed.host();
}

// ---- run ----

BetaRun BetaRun::fromJSON(const JSONValue &json)
{
    BetaRun r;
    r.id = recordId(json);
    r.projectId = text(json, "projectId", r.projectId);
    r.status = text(json, "status", r.status);
    r.phaseDetail = eitherText(json, "phaseDetail", "phase");
    r.startedAt = json["startedAt"].date();
    r.completedAt = json["completedAt"].date();
    r.durationMs = json["durationMs"].doubleValue();
    r.error = json["error"].string();
    r.pagesVisited = json["pagesVisited"].intValue().value_or(0);
    r.interactionsTested = json["interactionsTested"].intValue().value_or(0);
    r.findingsCount = json["findingsCount"].intValue().value_or(0);
    r.criticalCount = json["criticalCount"].intValue().value_or(0);
    r.highCount = json["highCount"].intValue().value_or(0);
    r.mediumCount = json["mediumCount"].intValue().value_or(0);
    r.lowCount = json["lowCount"].intValue().value_or(0);
    r.browserEngine = json["browserEngine"].string();
    r.branch = json["branch"].string();
    r.testId = json["testId"].string();
    r.parentRunId = json["parentRunId"].string();
    const JSONValue config = json["config"];
    if (config.isObject() && config.count() > 0)
        r.liveViewMode = config["liveViewMode"].string();
    return r;
}

void BetaRun::applyProgress(const JSONValue &p, const QDateTime &now)
{
    if (std::optional<QString> value = p["status"].string())
        status = *value;
    if (std::optional<QString> value = eitherText(p, "phaseDetail", "phase"))
        phaseDetail = value;
    const auto count = [&p](const char *key, qint64 &field) {
        if (std::optional<qint64> value = p[key].intValue())
            field = *value;
    };
    count("pagesVisited", pagesVisited);
    count("interactionsTested", interactionsTested);
    count("findingsCount", findingsCount);
    count("criticalCount", criticalCount);
    count("highCount", highCount);
    count("mediumCount", mediumCount);
    count("lowCount", lowCount);
    if (std::optional<QString> value = p["error"].string())
        error = value;
    if (!RunStatus::isActive(status) && !completedAt)
        completedAt = now;
}

double BetaRun::effectiveDurationMs(const QDateTime &now) const
{
    if (durationMs)
        return *durationMs;
    const QDateTime end = completedAt.value_or(now);
    const QDateTime start = startedAt.value_or(now);
    return double(start.msecsTo(end));
}

std::optional<QString> BetaRun::worstSeverity() const
{
    if (criticalCount > 0)
        return QStringLiteral("critical");
    if (highCount > 0)
        return QStringLiteral("high");
    if (mediumCount > 0)
        return QStringLiteral("medium");
    if (lowCount > 0)
        return QStringLiteral("low");
    return std::nullopt;
}

// ---- finding ----

BetaFinding BetaFinding::fromJSON(const JSONValue &json)
{
    BetaFinding f;
    f.id = recordId(json);
    f.severity = text(json, "severity", f.severity);
    f.category = text(json, "category", f.category);
    f.title = text(json, "title", f.title);
    f.description = text(json, "description", f.description);
    f.url = text(json, "url", f.url);
    f.reproductionSteps = json["reproductionSteps"].stringArray();
    f.screenshotPath = json["screenshotPath"].string();
    f.visualDiffPath = json["visualDiffPath"].string();
    f.consoleErrors = json["consoleErrors"].stringArray();
    f.discoveredAt = json["discoveredAt"].date();
    f.aiReasoning = json["aiReasoning"].string();
    f.isRegression = json["isRegression"].boolValue().value_or(false);
    f.recurrenceCount = json["recurrenceCount"].intValue().value_or(0);
    f.workflowStatus = text(json, "workflowStatus", f.workflowStatus);
    f.pageContext = json["pageContext"].string();
    f.reproductionScript = json["reproductionScript"].string();
    f.runId = text(json, "runId", f.runId);
    f.projectId = text(json, "projectId", f.projectId);
    f.confirmed = json["confirmed"].intValue().value_or(0);
    f.assigneeId = json["assigneeId"].string();
    f.prLink = json["prLink"].string();
    f.upvotes = json["upvotes"].intValue().value_or(0);
    f.labels = json["labels"].stringArray();
    f.slaBreached = json["slaBreached"].boolValue().value_or(false);
    f.resolvedAt = json["resolvedAt"].date();
    f.githubIssueNumber = json["githubIssueNumber"].intValue();
    f.elementContext = json["elementContext"].string();
    const JSONValue network = json["networkErrors"];
    if (network.isArray()) {
        for (const JSONValue &e : network.elements()) {
            BetaNetworkError entry;
            entry.method = text(e, "method", entry.method);
            entry.url = text(e, "url", entry.url);
            entry.status = e["status"].intValue().value_or(0);
            f.networkErrors.append(entry);
        }
    }
    const JSONValue axe = json["axeViolations"];
    if (axe.isArray()) {
        for (const JSONValue &e : axe.elements()) {
            BetaAxeViolation entry;
            entry.id = text(e, "id", entry.id);
            entry.impact = text(e, "impact", entry.impact);
            entry.description = text(e, "description", entry.description);
            entry.nodes = e["nodes"].intValue().value_or(0);
            f.axeViolations.append(entry);
        }
    }
    return f;
}

int BetaFinding::severityRank() const
{
    return RunStatus::severityRank(severity);
}

QString BetaFinding::categoryLabel() const
{
    static const QStringList acronyms { u"js"_s, u"ui"_s, u"api"_s, u"csrf"_s };
    QStringList pieces = category.split(u'_', Qt::SkipEmptyParts);
    for (QString &piece : pieces)
        piece = acronyms.contains(piece) ? piece.toUpper() : titleCased(piece);
    return pieces.join(u' ');
}

QString BetaFinding::path() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return QStringLiteral("/");
    const QString encoded = parsed.path(QUrl::FullyEncoded);
    return encoded.isEmpty() ? QStringLiteral("/") : encoded;
}

qint64 BetaFinding::ageDays(const QDateTime &now) const
{
    // msecsTo stays within 64 bits for any date QDateTime holds.
    return now.isValid() && discoveredAt && discoveredAt->isValid() ? discoveredAt->msecsTo(now) / 86'400'000
                                                                    : 0;
}

bool operator==(const BetaFinding &a, const BetaFinding &b)
{
    return a.id == b.id && a.workflowStatus == b.workflowStatus && a.confirmed == b.confirmed
        && a.assigneeId == b.assigneeId && a.prLink == b.prLink && a.upvotes == b.upvotes
        && a.labels == b.labels && a.title == b.title;
}

// ---- comment ----

BetaComment BetaComment::fromJSON(const JSONValue &json)
{
    BetaComment c;
    c.id = recordId(json);
    c.userName = text(json, "userName", c.userName);
    c.body = text(json, "body", c.body);
    c.createdAt = json["createdAt"].date();
    return c;
}

// ---- workflow ----

const QStringList &BetaWorkflow::statuses()
{
    static const QStringList list { u"open"_s, u"in-progress"_s, u"fixed"_s, u"verified"_s, u"wont-fix"_s,
        u"duplicate"_s };
    return list;
}

NamedColor BetaWorkflow::color(const QString &status)
{
    if (status == u"fixed")
        return NamedColor::Green;
    if (status == u"verified")
        return NamedColor::Teal;
    if (status == u"in-progress")
        return NamedColor::Blue;
    if (status == u"wont-fix" || status == u"duplicate")
        return NamedColor::Secondary;
    return NamedColor::Orange;
}

QString BetaWorkflow::label(const QString &status)
{
    if (status == u"in-progress")
        return QStringLiteral("In progress");
    if (status == u"wont-fix")
        return QStringLiteral("Won't fix");
    return titleCased(status);
}

// ---- hashing ----

size_t qHash(const BetaProject &p, size_t seed)
{
    seed = mixAll(seed, p.id, p.name, p.url, p.description, p.objective, p.authType, p.createdAt,
        p.lastTestedAt, p.totalRuns, p.reliabilityScore, p.scheduleEnabled, p.scheduleCron,
        p.notifyOnCritical);
    return mixAll(seed, p.hasSlackWebhook, p.githubRepo, p.hasGithubToken, p.hasCredentials,
        p.hasWebhookSecret, p.includePatterns, p.excludePatterns, p.testScenarios, p.envVars, p.raw);
}

size_t qHash(const BetaRun &r, size_t seed)
{
    seed = mixAll(seed, r.id, r.projectId, r.status, r.phaseDetail, r.startedAt, r.completedAt, r.durationMs,
        r.error, r.pagesVisited, r.interactionsTested);
    return mixAll(seed, r.findingsCount, r.criticalCount, r.highCount, r.mediumCount, r.lowCount,
        r.browserEngine, r.branch, r.testId, r.parentRunId, r.liveViewMode);
}

size_t qHash(const BetaFinding &f, size_t seed)
{
    return qHashMulti(seed, f.id);
}

size_t qHash(const BetaComment &c, size_t seed)
{
    return mixAll(seed, c.id, c.userName, c.body, c.createdAt);
}

} // namespace Pelorin
