#pragma once
// Monitored apps: the user's own applications whose traffic, errors and users the cloud collects,
// and the bodies and replies of creating, changing and rotating them. A full ingest key arrives only
// in CreateAppResponse and IngestKeyResponse; it is held in memory only.
#include "PelorinKit/CloudDecoder.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>
#include <variant>

namespace Pelorin {

enum class AppEnvironment { Production, Staging, Development };

template<> struct WireEnum<AppEnvironment>
{
    static constexpr std::array cases { std::pair { AppEnvironment::Production, "production" },
        std::pair { AppEnvironment::Staging, "staging" },
        std::pair { AppEnvironment::Development, "development" } };
};

// "Production", "Staging", "Development".
QString label(AppEnvironment environment);

struct MonitoredApp
{
    QString id;
    QString name;
    QString slug;
    AppEnvironment environment = AppEnvironment::Production;
    std::optional<QString> url;
    QString color;
    std::optional<bool> signInProvider;
    QString ingestKeyPrefix;
    QDateTime createdAt;
    std::optional<QDateTime> lastSeenAt;

    static MonitoredApp decode(CloudDecoder &decoder);
    static std::expected<MonitoredApp, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;

    friend bool operator==(const MonitoredApp &, const MonitoredApp &) = default;
};
size_t qHash(const MonitoredApp &app, size_t seed = 0);

struct AppsResponse
{
    QList<MonitoredApp> apps;

    static AppsResponse decode(CloudDecoder &decoder);
    static std::expected<AppsResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct AppResponse
{
    MonitoredApp app;

    static AppResponse decode(CloudDecoder &decoder);
    static std::expected<AppResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct CreateAppRequest
{
    QString name;
    AppEnvironment environment = AppEnvironment::Production;
    std::optional<QString> url;
    std::optional<QString> color;

    static CreateAppRequest decode(CloudDecoder &decoder);
    static std::expected<CreateAppRequest, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct CreateAppResponse
{
    MonitoredApp app;
    QString ingestKey; // secret: shown once, never logged

    static CreateAppResponse decode(CloudDecoder &decoder);
    static std::expected<CreateAppResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

// A change to an app: only the fields set are sent. The address can also be cleared, which is the
// one value the client ever sends as JSON null.
struct UpdateAppRequest
{
    struct Unchanged
    {
        friend bool operator==(Unchanged, Unchanged) = default;
    };
    struct Cleared
    {
        friend bool operator==(Cleared, Cleared) = default;
    };
    using UrlChange = std::variant<Unchanged, Cleared, QString>;

    std::optional<QString> name;
    std::optional<AppEnvironment> environment;
    UrlChange url = Unchanged {};
    std::optional<QString> color;

    // A request that changes nothing encodes as {}.
    JSONValue encode() const;
};

struct IngestKeyResponse
{
    QString ingestKey; // secret: shown once, never logged

    static IngestKeyResponse decode(CloudDecoder &decoder);
    static std::expected<IngestKeyResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct SampleDataResponse
{
    qint64 inserted = 0;

    static SampleDataResponse decode(CloudDecoder &decoder);
    static std::expected<SampleDataResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
