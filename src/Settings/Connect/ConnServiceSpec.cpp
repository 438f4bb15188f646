/*
 * Builds the catalog as two lists, one of services and one of storage targets, each made on first
 * use and handed out by const reference from then on. Every entry is filled by position, so its
 * values must follow the member order of ConnServiceSpec: key, title, symbol, summary, status key,
 * fields, test path, help. The status key also settles the kind of entry: isStorage() compares it
 * with "enabled", and onText() and offText() pick their words from that. find() looks through the
 * services first, then the storage targets.
 */
#include "Settings/Connect/ConnServiceSpec.h"

#include <QCoreApplication>

namespace Pelorin {

namespace {

using Kind = ConnFieldSpec::Kind;
using Check = ConnFieldSpec::Validation;

// Makes one form field from literals. Without a check the field gets Check::none(), so only
// `required` limits what the form accepts. The prompt arrives as a QString because one of them is
// built at run time from the Slack host.
ConnFieldSpec serviceField(const char *key, const char *label, QString prompt, Kind kind, bool required,
    Check validate = Check::none())
{
    // Filled by position in the member order of ConnFieldSpec. Keys are plain ASCII names of
    // runner members; labels are read as UTF-8, so a label may hold other characters.
    return { QString::fromLatin1(key), QString::fromUtf8(label), std::move(prompt), kind, required,
        std::move(validate) };
}

// The services, in the order services() returns them. A key must be unique across both tables,
// since find() stops at the first match. An entry without a connection test has std::nullopt as
// its test path, as Notion and GitLab do. A check and the required flag are independent: GitLab's
// instance URL carries the URL check though it is optional.
QList<ConnServiceSpec> buildServices()
{
    const QString slackHost = QString::fromLatin1(ConnServices::slackWebhookHost);
    // Any text but "enabled" makes isStorage() false, which gives these entries the words
    // "Connected" and "Not connected".
    const QString connected = QStringLiteral("connected");
    return {
        { QStringLiteral("slack"), QStringLiteral("Slack"), QStringLiteral("number"),
            QStringLiteral("Post run results and alerts to a channel."), connected,
            {
                serviceField("webhookUrl", "Incoming webhook URL",
                    QStringLiteral("https://%1/services/…").arg(slackHost), Kind::Secret, true,
                    Check::httpsHost(slackHost)),
                serviceField(
                    "botToken", "Bot token", QStringLiteral("xoxb-… (optional)"), Kind::Secret, false),
                serviceField("workspaceName", "Workspace", QStringLiteral("Optional"), Kind::Text, false),
            },
            QStringLiteral("/integrations/slack/test"),
            QStringLiteral("Create an incoming webhook in your Slack app's settings. Testing posts a message "
                           "to the channel.") },
        { QStringLiteral("jira"), QStringLiteral("Jira"), QStringLiteral("list.bullet.clipboard"),
            QStringLiteral("File issues from failed tests and findings."), connected,
            {
                serviceField("baseUrl", "Site URL", QStringLiteral("https://your-team.atlassian.net"),
                    Kind::Text, true, Check::url()),
                serviceField("email", "Account email", QStringLiteral("you@company.com"), Kind::Text, true,
                    Check::email()),
                serviceField("apiToken", "API token", QString(), Kind::Secret, true),
                serviceField("projectKey", "Project key", QStringLiteral("QA"), Kind::Text, false),
            },
            QStringLiteral("/integrations/jira/test"),
            QString::fromUtf8("Create an API token at id.atlassian.com → Security → API tokens.") },
        { QStringLiteral("linear"), QStringLiteral("Linear"), QStringLiteral("line.diagonal.arrow"),
            QStringLiteral("Create Linear issues from failures."), connected,
            {
                serviceField("apiKey", "API key", QStringLiteral("lin_api_…"), Kind::Secret, true),
                serviceField("teamId", "Team ID", QStringLiteral("Optional"), Kind::Text, false),
            },
            QStringLiteral("/integrations/linear/test"),
            QString::fromUtf8("Create a personal API key in Linear → Settings → API.") },
        { QStringLiteral("notion"), QStringLiteral("Notion"), QStringLiteral("doc.richtext"),
            QStringLiteral("Write reports to a Notion database."), connected,
            {
                serviceField("integrationToken", "Integration token", QStringLiteral("secret_… / ntn_…"),
                    Kind::Secret, true),
                serviceField("databaseId", "Database ID", QString(), Kind::Text, true),
            },
            std::nullopt,
            QStringLiteral("Share the database with your integration in Notion first. The runner has no "
                           "Notion connection test.") },
        { QStringLiteral("gitlab"), QStringLiteral("GitLab"),
            QStringLiteral("chevron.left.slash.chevron.right"),
            QStringLiteral("Merge requests and pipelines."), connected,
            {
                serviceField("baseUrl", "Instance URL", QStringLiteral("https://gitlab.com"), Kind::Text,
                    false, Check::url()),
                serviceField("token", "Access token", QStringLiteral("glpat-…"), Kind::Secret, true),
            },
            std::nullopt,
            QStringLiteral("A personal or project access token with the api scope. The runner has no GitLab "
                           "connection test.") },
    };
}

// The storage targets. Each starts with a toggle whose key is the status key itself, so the switch
// in the form and the on/off state are the same runner member. None has a connection test or help
// text.
QList<ConnServiceSpec> buildStorage()
{
    // isStorage() depends on this exact text, and the toggle fields below spell the same key
    // again. Changing one without the other would part the switch from the state it stands for.
    const QString enabled = QStringLiteral("enabled");
    return {
        { QStringLiteral("s3"), QStringLiteral("Amazon S3"),
            QStringLiteral("externaldrive.connected.to.line.below"),
            QStringLiteral("Upload screenshots and reports to a bucket."), enabled,
            {
                serviceField("enabled", "Upload artifacts to S3", QString(), Kind::Toggle, false),
                serviceField("bucket", "Bucket", QString(), Kind::Text, true),
                serviceField("region", "Region", QStringLiteral("us-east-1"), Kind::Text, true),
                serviceField("accessKeyId", "Access key ID", QString(), Kind::Text, true),
                serviceField("secretAccessKey", "Secret access key", QString(), Kind::Secret, true),
                serviceField("prefix", "Key prefix", QStringLiteral("pelorin/"), Kind::Text, false),
            },
            std::nullopt, std::nullopt },
        { QStringLiteral("gcs"), QStringLiteral("Google Cloud Storage"), QStringLiteral("cloud"),
            QStringLiteral("Upload artifacts to a GCS bucket."), enabled,
            {
                serviceField("enabled", "Upload artifacts to GCS", QString(), Kind::Toggle, false),
                serviceField("bucket", "Bucket", QString(), Kind::Text, true),
                serviceField("projectId", "Project ID", QString(), Kind::Text, true),
                serviceField("keyFile", "Service account key file", QStringLiteral("/path/to/key.json"),
                    Kind::Text, true),
            },
            std::nullopt, std::nullopt },
        { QStringLiteral("apiGateway"), QStringLiteral("API gateway"), QStringLiteral("network"),
            QStringLiteral("Send outbound API calls through a proxy."), enabled,
            {
                serviceField("enabled", "Use the gateway", QString(), Kind::Toggle, false),
                serviceField("proxyUrl", "Proxy URL", QStringLiteral("https://gateway.example.com"),
                    Kind::Text, true, Check::url()),
                serviceField(
                    "authHeader", "Authorization header", QString::fromUtf8("Bearer …"), Kind::Secret, false),
            },
            std::nullopt, std::nullopt },
    };
}

} // namespace

// Translated at each call and not stored in the table, so the words follow the translator
// installed at that moment.
QString ConnServiceSpec::onText() const
{
    return isStorage() ? QCoreApplication::translate("ConnServiceSpec", "Enabled")
                       : QCoreApplication::translate("ConnServiceSpec", "Connected");
}

// The counterpart of onText(), chosen by the same test: "s3" gives "Off", "jira" gives "Not
// connected".
QString ConnServiceSpec::offText() const
{
    return isStorage() ? QCoreApplication::translate("ConnServiceSpec", "Off")
                       : QCoreApplication::translate("ConnServiceSpec", "Not connected");
}

// The reference stays valid until the program's statics are destroyed, so callers may keep
// pointers to entries while it runs.
const QList<ConnServiceSpec> &ConnServiceSpec::services()
{
    // A local static is built once, at the first call, even when several threads arrive together.
    // Nothing depends on the start-up order of other files.
    static const QList<ConnServiceSpec> table = buildServices();
    return table;
}

// Kept apart from services() so that each group can be listed by itself; find() joins them again.
const QList<ConnServiceSpec> &ConnServiceSpec::storage()
{
    static const QList<ConnServiceSpec> table = buildStorage();
    return table;
}

// The comparison is exact and case-sensitive: "apiGateway" finds the gateway, "apigateway" finds
// nothing. The result is a copy, so changing it leaves the table as it was.
std::optional<ConnServiceSpec> ConnServiceSpec::find(const QString &key)
{
    // Pointers to the tables are looped over because a braced list can't hold references; listing
    // the tables by value would copy them.
    for (const auto *table : { &services(), &storage() })
        for (const ConnServiceSpec &spec : *table)
            if (spec.key == key)
                return spec;
    return std::nullopt;
}

} // namespace Pelorin
