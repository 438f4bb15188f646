#pragma once
// The fixed catalog of outside services and storage targets whose settings the runner keeps: each
// entry names the runner key, its form fields with their kinds and checks, the member that tells
// whether it is on and the path of its connection test. No service has code of its own; the
// service sheet turns any entry into a working form. Pure; read-only for the whole run.
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

struct ConnFieldSpec
{
    enum class Kind { Text, Secret, Multiline, Toggle };

    struct Validation
    {
        enum class Type { None, Url, HttpsHost, Email };
        Type type = Type::None;
        QString host; // HttpsHost only

        static Validation none() { return {}; }
        static Validation url() { return { Type::Url, {} }; }
        static Validation httpsHost(QString host) { return { Type::HttpsHost, std::move(host) }; }
        static Validation email() { return { Type::Email, {} }; }
        friend bool operator==(const Validation &, const Validation &) = default;
    };

    QString key;
    QString label;
    QString prompt; // placeholder of text fields; "" when none
    Kind kind = Kind::Text;
    bool required = false;
    Validation validate;

    friend bool operator==(const ConnFieldSpec &, const ConnFieldSpec &) = default;
};

struct ConnServiceSpec
{
    QString key; // the runner path /integrations/<key> and the member of its integrations reply
    QString title;
    QString symbol;
    QString summary;
    QString statusKey; // "connected" for services, "enabled" for storage targets
    QList<ConnFieldSpec> fields;
    std::optional<QString> testPath;
    std::optional<QString> help;

    const QString &id() const { return key; }
    bool isStorage() const { return statusKey == u"enabled"; }
    // "Enabled"/"Off" for storage targets, "Connected"/"Not connected" otherwise.
    QString onText() const;
    QString offText() const;

    static const QList<ConnServiceSpec> &services();
    static const QList<ConnServiceSpec> &storage();
    // An entry of either table by key; none when unknown.
    static std::optional<ConnServiceSpec> find(const QString &key);

    friend bool operator==(const ConnServiceSpec &, const ConnServiceSpec &) = default;
};

namespace ConnServices {
// The host Slack's incoming webhooks live on.
inline constexpr auto slackWebhookHost = "hooks.slack.com";
} // namespace ConnServices

} // namespace Pelorin
