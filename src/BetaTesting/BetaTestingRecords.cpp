/*
 * Turns the runner's replies into plain records and holds the small rules for showing them. Each
 * decode() starts from a default-built record and fills it member by member through the
 * JSONDecoder, so a member left out keeps its default. A run can later be brought up to date in
 * place by applyProgress(), while the const methods derive labels, durations, hosts and paths from
 * the stored fields. Text wrapped as Outside is unwrapped with wire() where it has to be matched
 * or parsed. The hash functions at the end have to agree with the equality operators, so a new
 * field may need a change in both places.
 */
#include "BetaTesting/BetaTestingRecords.h"

#include "BetaTesting/BetaRecordReading.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

#include <QHashFunctions>
#include <QLocale>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

namespace {

// The one member of a run's configuration a page reads, as text; a configuration that is no object
// has none.
std::optional<Outside> configuredLiveViewMode(JSONDecoder &d)
{
    // Read as a raw value, not as a typed record, so a configuration of another kind only leaves
    // the mode empty.
    const std::optional<JSONValue> config = d.optional<JSONValue>("config");
    if (!config || !config->isObject())
        return std::nullopt;
    const std::optional<QString> mode = (*config)["liveViewMode"].string();
    return mode ? std::optional(Outside(*mode)) : std::nullopt;
}

// A secret the runner keeps: only whether it sent a text for it.
bool present(JSONDecoder &d, const char *key)
{
    // The text itself goes no further than this function: the record, its equality and its hash
    // see only the flag. An empty text counts as no secret.
    const std::optional<QString> value = d.optional<QString>(key);
    return value && !value->isEmpty();
}

// The second key is read only when the first gave nothing. An empty text under the first key still
// wins, because the test is for presence, not content.
std::optional<QString> eitherText(JSONDecoder &d, const char *first, const char *second)
{
    if (std::optional<QString> value = d.optional<QString>(first))
        return value;
    return d.optional<QString>(second);
}

// Reads an optional date in the runner's own wire form. The result starts empty, so a member left
// out stays "no date" and the sort keys fall back to distantPast().
std::optional<QDateTime> date(JSONDecoder &d, const char *key)
{
    std::optional<QDateTime> out;
    d.readMember(key, out, Wire::RunnerDate {});
    return out;
}

} // namespace

// ---- sign-in methods ----

const QList<BetaAuthType> &BetaAuthTypes::all()
{
    // fromRawValue() searches this list, so a method missing here would never be recognised even
    // if rawValue() and label() knew it. The list is built once, on first use, and the returned
    // reference stays good for later calls.
    static const QList<BetaAuthType> types { BetaAuthType::Password, BetaAuthType::Sso, BetaAuthType::ApiKey,
        BetaAuthType::TestMode, BetaAuthType::Descope, BetaAuthType::StorageState };
    return types;
}

// The spelling that goes over the wire, and the one fromRawValue() matches against; changing a
// text here changes both directions. The switch has no default, which lets the compiler warn about
// an enumerator without a case. StorageState leaves the switch so that every path ends in a
// return.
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

// The inverse of rawValue(), found by trying each method in turn, so there is no second table to
// keep in step. The comparison is case-sensitive: "sso" gives Sso, "SSO" gives nothing.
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

// Keeps order, duplicates and empty texts, so entry n of the result is entry n of the input;
// outsideTexts() goes the other way on the same terms.
QStringList BetaTesting::wireTexts(const QList<Outside> &texts)
{
    QStringList wire;
    wire.reserve(texts.size());
    for (const Outside &text : texts)
        wire.append(text.wire());
    return wire;
}

QList<Outside> BetaTesting::outsideTexts(const QStringList &texts)
{
    QList<Outside> outside;
    outside.reserve(texts.size());
    for (const QString &text : texts)
        outside.append(Outside(text));
    return outside;
}

QString BetaTesting::fileNamePart(const QString &runId)
{
    // The cut comes first and the replacement is one character for one, so the result never
    // exceeds 8: "ab/cdefghij" becomes "ab/cdefg", then "ab-cdefg". A shorter id is used whole.
    return runId.left(8).replace(u'/', u'-');
}

// The limits lie just inside the qint64 range, about 9.22e18 either way, because converting a
// double outside it is undefined in C++. The test is written as "not inside" rather than "outside"
// so that NaN is turned away too. Negative scores also lose only their fraction: -3.7 gives -3.
std::optional<qint64> BetaTesting::wholeScore(std::optional<double> score)
{
    // Past 2^63 no whole number is left to show; NaN fails both comparisons.
    if (!score || !(*score > -9.2e18 && *score < 9.2e18))
        return std::nullopt;
    return qint64(*score); // toward zero
}

QDateTime BetaTesting::distantPast()
{
    // Fixed to UTC, so the sort position of undated records does not depend on the local time
    // zone.
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

QString BetaTesting::newId()
{
    // A random UUID in upper case without braces, 36 characters with its hyphens.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString BetaTesting::countText(std::optional<qint64> count)
{
    return count ? QString::number(*count) : QStringLiteral("\u2014");
}

// With a limit of 1,000: 400 loaded gives nothing, since the load was not filled; 1,000 loaded of
// 1,000 gives nothing, since that is all there is; 1,000 loaded with a total of 700 gives the
// sentence without "of", since that total cannot be right. Numbers are grouped in the default
// locale.
QString BetaTesting::findingsCutText(qsizetype loaded, qsizetype limit, qint64 total)
{
    if (loaded < limit || total == loaded)
        return {};
    const QLocale locale;
    const QString of = total > loaded ? u" of " + locale.toString(total) : QString();
    return u"Showing the first " + locale.toString(qint64(loaded)) + of + u" findings";
}

// ---- webapp ----

BetaProject BetaProject::decode(JSONDecoder &d)
{
    // Passing p.name and p.url back in as their own fallback keeps those defaults in one place,
    // the struct. The flags and counts repeat theirs as literals here, so a changed default has to
    // be changed in both.
    BetaProject p;
    d.readMember("id", p.id, Wire::RowIdForm {});
    p.name = orDefault(d, "name", p.name);
    p.url = orDefault(d, "url", p.url);
    p.description = d.optional<Outside>("description");
    p.objective = d.optional<Outside>("objective");
    p.authType = d.optional<Outside>("authType");
    p.createdAt = date(d, "createdAt");
    p.lastTestedAt = date(d, "lastTestedAt");
    p.totalRuns = orDefault<qint64>(d, "totalRuns", 0);
    p.reliabilityScore = d.optional<double>("reliabilityScore");
    p.scheduleEnabled = orDefault(d, "scheduleEnabled", false);
    p.scheduleCron = d.optional<Outside>("scheduleCron");
    // On unless the runner says otherwise, unlike the other flags, which are off when left out.
    p.notifyOnCritical = orDefault(d, "notifyOnCritical", true);
    p.hasSlackWebhook = present(d, "slackWebhook");
    p.githubRepo = d.optional<Outside>("githubRepo");
    p.hasGithubToken = present(d, "githubToken");
    p.hasCredentials = present(d, "credentialKey");
    p.hasWebhookSecret = present(d, "webhookSecretKey");
    p.includePatterns = orDefault(d, "includePatterns", QList<Outside>());
    p.excludePatterns = orDefault(d, "excludePatterns", QList<Outside>());
    p.testScenarios = orDefault(d, "testScenarios", QList<Outside>());
    p.envVars = orDefault(d, "envVars", QMap<QString, Outside>());
    p.githubProjectOwner = d.optional<Outside>("githubProjectOwner");
    p.githubProjectNumber = d.optional<qint64>("githubProjectNumber");
    return p;
}

// Without stored credentials the answer is "None" whatever authType says. With them, a missing
// authType is taken as "password" and shows "Username & password", while a method this code does
// not know shows the plain "Password".
QString BetaProject::authLabel() const
{
    if (!hasCredentials)
        return QStringLiteral("None");
    const std::optional<BetaAuthType> type
        = BetaAuthTypes::fromRawValue(authType.value_or(Outside(u"password"_s)).wire());
    return type ? BetaAuthTypes::label(*type) : QStringLiteral("Password");
}

Outside BetaProject::host() const
{
    // Text without a scheme parses as a path with no host, so it comes back whole instead of as an
    // empty cell. For a full URL, the port, path and any user name are dropped.
    const QUrl parsed(url.wire(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    return Outside(parsed.host());
}

// ---- run ----

BetaRun BetaRun::decode(JSONDecoder &d)
{
    BetaRun r;
    d.readMember("id", r.id, Wire::RowIdForm {});
    r.projectId = orDefault(d, "projectId", r.projectId);
    r.status = orDefault(d, "status", r.status);
    // The more specific "phaseDetail" is preferred over "phase". With neither, phaseDetail stays
    // empty.
    if (const std::optional<QString> detail = eitherText(d, "phaseDetail", "phase"))
        r.phaseDetail = Outside(*detail);
    r.startedAt = date(d, "startedAt");
    r.completedAt = date(d, "completedAt");
    r.durationMs = d.optional<double>("durationMs");
    r.error = d.optional<Outside>("error");
    r.pagesVisited = orDefault<qint64>(d, "pagesVisited", 0);
    r.interactionsTested = orDefault<qint64>(d, "interactionsTested", 0);
    // From here the counts stay optional, so that countText() can show a dash for an unknown one;
    // the two counts above fall back to 0.
    r.findingsCount = d.optional<qint64>("findingsCount");
    r.criticalCount = d.optional<qint64>("criticalCount");
    r.highCount = d.optional<qint64>("highCount");
    r.mediumCount = d.optional<qint64>("mediumCount");
    r.lowCount = d.optional<qint64>("lowCount");
    r.browserEngine = d.optional<Outside>("browserEngine");
    r.branch = d.optional<Outside>("branch");
    r.testId = d.optional<Outside>("testId");
    r.parentRunId = d.optional<Outside>("parentRunId");
    r.liveViewMode = configuredLiveViewMode(d);
    return r;
}

// Only what the payload carries is overwritten, so a partial update leaves the other fields as
// they were. Unlike decode(), it reads straight from the JSON value, and a member that does not
// yield the expected kind is passed over instead of failing the whole update.
void BetaRun::applyProgress(const JSONValue &p, const QDateTime &now)
{
    const auto eitherText = [&p](const char *first, const char *second) {
        std::optional<QString> value = p[first].string();
        return value ? value : p[second].string();
    };
    if (std::optional<QString> value = p["status"].string())
        status = Outside(*value);
    if (std::optional<QString> value = eitherText("phaseDetail", "phase"))
        phaseDetail = Outside(*value);
    // The field is taken by reference as auto, so one helper serves both the plain counts and the
    // optional ones.
    const auto count = [&p](const char *key, auto &field) {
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
        error = Outside(*value);
    // Runs after the status has been merged, so it judges the new status; a payload without one is
    // judged by the status already held. An end time already set is kept, so repeated updates
    // after the finish do not move it.
    if (!RunStatus::isActive(status.wire()) && !completedAt)
        completedAt = now;
}

// A duration sent by the runner wins over the times. Otherwise a run still going is measured up to
// now: started 90 seconds ago, it gives 90000 and grows with each call. With neither time known
// both ends are now, and the result is 0.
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
    // An empty optional compares below any number, so an unknown count is passed over just like 0.
    // No result therefore means that no count is known to be above zero, not that the run is known
    // to have no findings.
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

BetaNetworkError BetaNetworkError::decode(JSONDecoder &d)
{
    // An entry that names only its URL reads as a GET with status 0.
    BetaNetworkError entry;
    entry.method = orDefault(d, "method", entry.method);
    entry.url = orDefault(d, "url", entry.url);
    entry.status = orDefault<qint64>(d, "status", 0);
    return entry;
}

BetaAxeViolation BetaAxeViolation::decode(JSONDecoder &d)
{
    BetaAxeViolation entry;
    // A plain text, not a RowId: an entry without an id keeps an empty one.
    entry.id = orDefault(d, "id", entry.id);
    entry.impact = orDefault(d, "impact", entry.impact);
    entry.description = orDefault(d, "description", entry.description);
    entry.nodes = orDefault<qint64>(d, "nodes", 0);
    return entry;
}

BetaFinding BetaFinding::decode(JSONDecoder &d)
{
    // The fallbacks taken from f itself are the struct's own defaults, such as severity "info" and
    // workflow status "open", so a sparse finding still fills its row.
    BetaFinding f;
    d.readMember("id", f.id, Wire::RowIdForm {});
    f.severity = orDefault(d, "severity", f.severity);
    f.category = orDefault(d, "category", f.category);
    f.title = orDefault(d, "title", f.title);
    f.description = orDefault(d, "description", f.description);
    f.url = orDefault(d, "url", f.url);
    f.reproductionSteps = orDefault(d, "reproductionSteps", QList<Outside>());
    f.screenshotPath = d.optional<QString>("screenshotPath");
    f.visualDiffPath = d.optional<QString>("visualDiffPath");
    f.consoleErrors = orDefault(d, "consoleErrors", QList<Outside>());
    f.discoveredAt = date(d, "discoveredAt");
    f.aiReasoning = d.optional<Outside>("aiReasoning");
    f.isRegression = orDefault(d, "isRegression", false);
    f.recurrenceCount = orDefault<qint64>(d, "recurrenceCount", 0);
    f.workflowStatus = orDefault(d, "workflowStatus", f.workflowStatus);
    f.pageContext = d.optional<Outside>("pageContext");
    f.reproductionScript = d.optional<Outside>("reproductionScript");
    f.runId = orDefault(d, "runId", f.runId);
    f.projectId = orDefault(d, "projectId", f.projectId);
    f.confirmed = orDefault<qint64>(d, "confirmed", 0);
    f.assigneeId = d.optional<Outside>("assigneeId");
    f.prLink = d.optional<Outside>("prLink");
    f.upvotes = orDefault<qint64>(d, "upvotes", 0);
    f.labels = orDefault(d, "labels", QList<Outside>());
    f.slaBreached = orDefault(d, "slaBreached", false);
    f.resolvedAt = date(d, "resolvedAt");
    f.githubIssueNumber = d.optional<qint64>("githubIssueNumber");
    f.elementContext = d.optional<Outside>("elementContext");
    // Every element an entry; a value that is no list, none.
    d.readMember("networkErrors", f.networkErrors, Wire::NoneIfOtherKind {});
    d.readMember("axeViolations", f.axeViolations, Wire::NoneIfOtherKind {});
    return f;
}

int BetaFinding::severityRank() const
{
    return RunStatus::severityRank(severity.wire());
}

QString BetaFinding::categoryLabel() const
{
    // Matched in lower case, as the wire spells them: "api_timeout" splits into "api" and
    // "timeout" and becomes "API Timeout". Empty pieces are skipped, so doubled or outer
    // underscores add no blanks.
    static const QStringList acronyms { u"js"_s, u"ui"_s, u"api"_s, u"csrf"_s };
    // The row form: a megabyte category is never split and cased whole.
    QStringList pieces = category.row().text().split(u'_', Qt::SkipEmptyParts);
    for (QString &piece : pieces)
        piece = acronyms.contains(piece) ? piece.toUpper() : titleCased(piece);
    return pieces.join(u' ');
}

QString BetaFinding::path() const
{
    const QUrl parsed(url.wire(), QUrl::StrictMode);
    if (!parsed.isValid())
        return QStringLiteral("/");
    // Fully encoded, so an escaped character stays escaped in the text shown. The query and
    // fragment are not part of it.
    const QString encoded = parsed.path(QUrl::FullyEncoded);
    return encoded.isEmpty() ? QStringLiteral("/") : encoded;
}

// Counts full 24-hour spans, not calendar days: 36 hours is 129,600,000 ms and gives 1. A missing
// or invalid date on either side gives 0.
qint64 BetaFinding::ageDays(const QDateTime &now) const
{
    // msecsTo stays within 64 bits for any date QDateTime holds.
    return now.isValid() && discoveredAt && discoveredAt->isValid() ? discoveredAt->msecsTo(now) / 86'400'000
                                                                    : 0;
}

// A change in any field not compared here, such as severity or description, leaves two findings
// equal, so code that skips work on equality will not notice it.
bool operator==(const BetaFinding &a, const BetaFinding &b)
{
    return a.id == b.id && a.workflowStatus == b.workflowStatus && a.confirmed == b.confirmed
        && a.assigneeId == b.assigneeId && a.prLink == b.prLink && a.upvotes == b.upvotes
        && a.labels == b.labels && a.title == b.title;
}

// ---- comment ----

BetaComment BetaComment::decode(JSONDecoder &d)
{
    BetaComment c;
    d.readMember("id", c.id, Wire::RowIdForm {});
    c.userName = orDefault(d, "userName", c.userName);
    c.body = orDefault(d, "body", c.body);
    c.createdAt = date(d, "createdAt");
    return c;
}

// ---- workflow ----

const QStringList &BetaWorkflow::statuses()
{
    static const QStringList list { u"open"_s, u"in-progress"_s, u"fixed"_s, u"verified"_s, u"wont-fix"_s,
        u"duplicate"_s };
    return list;
}

// "open" has no line of its own: it shares orange with every status not named here, so an unknown
// one looks like work still to do.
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
    // The hyphenated statuses get fixed wording; the rest go through titleCased().
    if (status == u"in-progress")
        return QStringLiteral("In progress");
    if (status == u"wont-fix")
        return QStringLiteral("Won't fix");
    return titleCased(Outside(status));
}

// ---- hashing ----

size_t qHash(const BetaProject &p, size_t seed)
{
    // Mixed in two steps, the second seeded with the result of the first, so that every field
    // counts. The defaulted equality compares the same fields; one added to the struct should be
    // added here too, or projects differing only in it will collide.
    seed = mixAll(seed, p.id, p.name, p.url, p.description, p.objective, p.authType, p.createdAt,
        p.lastTestedAt, p.totalRuns, p.reliabilityScore, p.scheduleEnabled, p.scheduleCron,
        p.notifyOnCritical);
    return mixAll(seed, p.hasSlackWebhook, p.githubRepo, p.hasGithubToken, p.hasCredentials,
        p.hasWebhookSecret, p.includePatterns, p.excludePatterns, p.testScenarios, p.envVars,
        p.githubProjectOwner, p.githubProjectNumber);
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
    // Equality compares the id among other fields, so equal findings always hash alike. Hashing a
    // field that operator== ignores would break that and make lookups miss.
    return qHashMulti(seed, f.id);
}

size_t qHash(const BetaComment &c, size_t seed)
{
    return mixAll(seed, c.id, c.userName, c.body, c.createdAt);
}

} // namespace Pelorin
