/*
 * Reads the runner's disk, health and schema data and turns it into the lines, words and colours
 * the pane shows. load runs fetch through PaneState and then refreshWarning, which keeps its
 * result and failure apart from the load's; runIntegrity starts the integrity check as a named
 * operation. New answers are stored in members and followed by changed, and the const methods
 * build display text from those members on request. The coroutines hold a QPointer to the model
 * and test it before touching members again, since the model can be destroyed while a request is
 * out.
 */
#include "Settings/System/HealthModel.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// The order is part of the contract with fetch, which takes the answers by position as
// HealthUsage, SysHealth and SysSchema.
std::vector<HttpRequest> healthLoadRequests()
{
    return sysGets({ QStringLiteral("/data/disk-usage"), QStringLiteral("/data/health"),
        QStringLiteral("/data/schema-version") });
}

} // namespace

SysHealth SysHealth::decode(JSONDecoder &d)
{
    SysHealth health;
    health.status = d.optional<Outside>("status");
    health.database = d.optional<SysDatabaseHealth>("database");
    // The member comes in two shapes, so it is read as a raw value first: an object is decoded as
    // a run and gives its completedAt, anything else is read as a date itself.
    if (const auto last = d.optional<JSONValue>("lastSuccessfulRun")) {
        if (last->isObject())
            health.lastSuccessfulRun = d.optional<HealthLastRun>("lastSuccessfulRun")->completedAt;
        else
            d.readMember("lastSuccessfulRun", health.lastSuccessfulRun, Wire::RunnerDate {});
    }
    return health;
}

SysSchema SysSchema::decode(JSONDecoder &d)
{
    SysSchema schema;
    d.readMember("schemaVersion", schema.schemaVersion, SysScalarText {});
    schema.totalMigrations = d.optional<qint64>("totalMigrations");
    d.readMember("appliedAt", schema.appliedAt, Wire::RunnerDate {});
    return schema;
}

SysDiskWarning SysDiskWarning::decode(JSONDecoder &d)
{
    SysDiskWarning warning;
    // The one required member: a reply without it doesn't decode, and refreshWarning then treats
    // the check as failed.
    warning.exceeded = d.required<bool>("exceeded");
    d.readMember("totalGb", warning.totalGb, SysScalarText {});
    warning.thresholdGb = d.optional<double>("thresholdGb");
    return warning;
}

HealthModel::HealthModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{
    // setThresholdGb only writes the default; this connection is what turns that write, or one
    // made elsewhere, into the model's changed.
    connect(&app.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == thresholdSetting.name())
            Q_EMIT changed();
    });
}

double HealthModel::thresholdGb() const
{
    return m_app.defaults().get(thresholdSetting);
}

void HealthModel::setThresholdGb(double gigabytes)
{
    m_app.defaults().set(thresholdSetting, gigabytes);
}

std::optional<HealthModel::WarningLine> HealthModel::warningLine() const
{
    if (!m_warning && !m_warningFailure)
        return std::nullopt;
    WarningLine line;
    if (m_warning) {
        const QString limit = fmtGb(m_warning->thresholdGb);
        // The two-argument arg fills both places in one pass and puts %1 back for the runner's
        // figure: with a limit of 5, the second text becomes "%1 GB used of the 5 GB limit."
        const QString text = m_warning->exceeded ? tr("The Pelorin folder uses %1 GB, over your %2 GB limit.")
                                                 : tr("%1 GB used of the %2 GB limit.");
        // Our limit goes in first, the runner's figure isolated after: the line wraps, so a long
        // figure gets its places to break.
        const QString ours = text.arg(QStringLiteral("%1"), limit);
        line.exceeded = m_warning->exceeded;
        line.text = m_warning->totalGb ? OutsideText::sentence(ours, m_warning->totalGb->wrapped())
                                       : ShownText::ours(ours.arg(QStringLiteral("?")));
    }
    if (m_warningFailure) {
        line.failed = true;
        const ShownText failure = m_warning
            ? OutsideText::sentence(
                tr("Couldn't check the free space again: %1"), m_warningFailure->wrapped())
            : OutsideText::sentence(tr("Couldn't check the free space: %1"), m_warningFailure->wrapped());
        // Two sentences of ours: one goes under the other.
        line.text = m_warning ? OutsideText::lines({ line.text, failure }) : failure;
    }
    return line;
}

std::optional<HealthModel::IntegrityLine> HealthModel::integrityLine() const
{
    if (!m_integrity)
        return std::nullopt;
    const SysIntegrity &result = *m_integrity;
    if (result.passed)
        return IntegrityLine { true, ShownText::ours(tr("Passed")) };
    // integrityCheck wins over message. A result made from a server error in integrityOperation
    // carries only the message, so that is what shows then.
    const std::optional<Outside> answer = result.integrityCheck ? result.integrityCheck : result.message;
    if (!answer)
        return IntegrityLine { false, ShownText::ours(tr("Failed")) };
    // The check can list a line per damaged row: the row shows two lines of it.
    return IntegrityLine { false,
        OutsideText::sentence(QStringLiteral("%1"), answer->wrapped(OutsideText::shownLimit, 2)) };
}

QString HealthModel::fmtGb(std::optional<double> gigabytes) const
{
    const double value = gigabytes.value_or(thresholdGb());
    QString text = QLocale().toString(value, 'f', 1);
    // Built from the locale, so "5,0" is shortened as "5.0" is. The cut comes after rounding: 9.96
    // becomes "10.0" and then "10", while 7.5 keeps its digit.
    const QString zero = QLocale().decimalPoint() + QLocale().zeroDigit();
    if (text.endsWith(zero))
        text.chop(zero.size());
    return text;
}

NamedColor HealthModel::color(const std::optional<Outside> &status)
{
    if (!status || *status == u"unknown")
        return NamedColor::Secondary;
    if (*status == u"ok" || *status == u"healthy")
        return NamedColor::Green;
    if (*status == u"degraded" || *status == u"warning")
        return NamedColor::Orange;
    return NamedColor::Red;
}

namespace {

// Our word for a status, matched without regard to case; none for a status we have no word for.
std::optional<QString> healthWord(const std::optional<Outside> &status)
{
    static const QStringList known { QStringLiteral("ok"), QStringLiteral("healthy"),
        QStringLiteral("degraded"), QStringLiteral("warning"), QStringLiteral("unknown"),
        QStringLiteral("error") };
    if (!status)
        return QStringLiteral("unknown");
    // Returns the list's spelling, not the runner's: "HEALTHY" gives "healthy", which the callers
    // then capitalise.
    for (const QString &word : known) {
        if (status->wire().compare(word, Qt::CaseInsensitive) == 0)
            return word;
    }
    return std::nullopt;
}

} // namespace

bool HealthModel::hasWordFor(const std::optional<Outside> &status)
{
    return healthWord(status).has_value();
}

ShownText HealthModel::statusText(const std::optional<Outside> &status)
{
    if (const std::optional<QString> word = healthWord(status))
        return ShownText::ours(AIProviderOption::capitalized(*word));
    // Cased whole, then bounded: one we have no word for shows its start.
    return Outside(AIProviderOption::capitalized(status->wire())).wrapped(OutsideText::rowLimit, 2);
}

ShownText HealthModel::databaseText(const std::optional<Outside> &status, const QString &size)
{
    if (const std::optional<QString> word = healthWord(status))
        return ShownText::ours(
            QStringLiteral("%1 \u00b7 %2").arg(AIProviderOption::capitalized(*word), size));
    // The runner's, bounded and isolated.
    return OutsideText::sentence(
        QStringLiteral("%1 \u00b7 %2"), statusText(status), OutsideText::Ours { size });
}

QString HealthModel::thresholdQuery(double gigabytes)
{
    // QString::number ignores the user's locale, so the query has a point even where the pane
    // shows a comma. 5 gives "5" and is sent as "5.0"; 7.5 goes as it is.
    QString text = QString::number(gigabytes, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<> HealthModel::load(CancellationToken cancel)
{
    QPointer self(this);
    auto loading = m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
    co_await std::move(loading);
    if (!self)
        co_return;
    co_await refreshWarning();
}

QCoro::Task<PaneResult> HealthModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // The disk use decides the load; health and schema that couldn't be read are named, and the
    // last ones read stay.
    auto all = sysGetEach<HealthUsage, SysHealth, SysSchema>(client, healthLoadRequests(), cancel, 1);
    auto outcomes = co_await std::move(all);
    if (!self)
        co_return PaneResult();
    // Without the disk use nothing is stored: the health and schema answers of this round are
    // dropped too, and the earlier figures stay together.
    const auto &usage = std::get<0>(outcomes);
    if (!usage)
        co_return std::unexpected(PaneError(usage.error()));
    m_total = usage->total;
    const HealthSplit split = usage->breakdown.value_or(HealthSplit());
    // The pane matches these rows to its bars by index, so their order must stay that of its form.
    // A part the runner left out keeps its row, without bytes.
    m_breakdown = {
        { tr("Workflow runs"), split.runs },
        { tr("Recordings"), split.recordings },
        { tr("Beta testing"), split.betaTesting },
        { tr("Database"), split.database },
    };
    // Still a successful result when health or schema fails: the failed part is recorded in it by
    // name.
    PaneResult loaded;
    if (auto &health = std::get<1>(outcomes))
        m_health = std::move(*health);
    else
        loaded->failed(tr("database health"), PaneError(health.error()));
    if (auto &schema = std::get<2>(outcomes))
        m_schema = std::move(*schema);
    else
        loaded->failed(tr("schema version"), PaneError(schema.error()));
    m_loadedAt = m_app.clock().now();
    Q_EMIT changed();
    co_return loaded;
}

QCoro::Task<> HealthModel::refreshWarning()
{
    QPointer self(this);
    const double stored = thresholdGb();
    // NaN is handled apart because its comparisons are all false and std::clamp would hand it
    // back. Otherwise 0 becomes 0.1 and 20000 becomes 10000. The corrected value is stored before
    // the request, so the setting and the query agree.
    const double clamped = std::isnan(stored) ? 0.1 : std::clamp(stored, 0.1, 10000.0);
    if (clamped != stored)
        setThresholdGb(clamped);
    HttpRequest request = sysRequest("GET", UrlPath("/data/disk-warning"));
    request.query = { { QStringLiteral("thresholdGb"), thresholdQuery(clamped) } };
    const RunnerClient client = sysClient(m_app);
    auto sent = client.get<SysDiskWarning>(std::move(request));
    auto warning = co_await std::move(sent);
    if (!self)
        co_return;
    // A check that fails or doesn't read keeps the last line and says under it that it failed; one
    // that doesn't read is reported as a failed one is.
    if (!warning) {
        // A cancelled check says nothing about the disk: the line stays as it was and no failure
        // is shown.
        if (isCancellation(warning.error()))
            co_return;
        sysReport(m_app, warning.error());
        // Tested again after the report, because a member is written next.
        if (!self)
            co_return;
        m_warningFailure = Outside(warning.error().errorDescription());
    } else {
        m_warning = std::move(*warning);
        m_warningFailure.reset();
    }
    Q_EMIT changed();
}

// The name "integrity" is also the key HealthPane asks isBusy about to disable its button; change
// both together.
void HealthModel::runIntegrity()
{
    m_state->start(
        QStringLiteral("integrity"), std::nullopt, [this](RunnerClient client, CancellationToken cancel) {
            return integrityOperation(std::move(client), cancel);
        });
}

QCoro::Task<PaneResult> HealthModel::integrityOperation(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    auto request
        = sysRequest("GET", UrlPath("/data/integrity-check"), std::nullopt, cancel, integrityTimeout);
    auto sent = client.get<SysIntegrity>(std::move(request));
    auto reply = co_await std::move(sent);
    if (!self)
        co_return PaneResult();
    if (reply) {
        m_integrity = std::move(*reply);
    } else if (reply.error().isServer()) {
        // A 404 saying just "Not Found" (9 characters) leaves through here as an error and the
        // last result stays. A 404 with a longer text goes on and counts as a failed check.
        const RunnerError &error = reply.error();
        // An old runner's short 404 is a missing feature, not a failed check.
        if (error.status() == 404 && error.message().size() <= 39
            && error.message().toLower().contains(u"not found"))
            co_return std::unexpected(PaneError(error));
        // The server's error becomes the check's result, not passed, with its text as the message
        // integrityLine shows.
        m_integrity = SysIntegrity { false, std::nullopt, Outside(error.message()) };
    } else {
        // An error that didn't come from the server tells nothing about the database, so
        // m_integrity is left alone.
        co_return std::unexpected(PaneError(reply.error()));
    }
    Q_EMIT changed();
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_HealthModel.cpp"
