#pragma once
// Monitored apps: the user's own applications whose traffic, errors and users the cloud collects,
// and the bodies and replies of creating, changing and rotating them. A full ingest key arrives only
// in CreateAppResponse and IngestKeyResponse; it is held in memory only.
#include "PelorinKit/CloudDecoder.h"

#include "Shared/Outside.h"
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
    Outside id;
    Outside name;
    Outside slug;
    AppEnvironment environment = AppEnvironment::Production;
    std::optional<Outside> url;
    QString color;
    std::optional<bool> signInProvider;
    Outside ingestKeyPrefix;
    QDateTime createdAt;
    std::optional<QDateTime> lastSeenAt;

    PELORIN_JSON_RECORD(MonitoredApp)
    static constexpr FieldTable fields {
        field("id", &MonitoredApp::id),
        field("name", &MonitoredApp::name),
        field("slug", &MonitoredApp::slug),
        field("environment", &MonitoredApp::environment),
        field("url", &MonitoredApp::url),
        field("color", &MonitoredApp::color),
        field("signInProvider", &MonitoredApp::signInProvider),
        field("ingestKeyPrefix", &MonitoredApp::ingestKeyPrefix),
        field("createdAt", &MonitoredApp::createdAt),
        field("lastSeenAt", &MonitoredApp::lastSeenAt),
    };
};

struct AppsResponse
{
    QList<MonitoredApp> apps;

    PELORIN_JSON_RECORD(AppsResponse)
    static constexpr FieldTable fields {
        field("apps", &AppsResponse::apps),
    };
};

struct AppResponse
{
    MonitoredApp app;

    // Read for an app's id: the app it holds must be that one.
    QString identity() const { return app.id.wire(); }

    PELORIN_JSON_RECORD(AppResponse)
    static constexpr FieldTable fields {
        field("app", &AppResponse::app),
    };
};

struct CreateAppRequest
{
    QString name;
    AppEnvironment environment = AppEnvironment::Production;
    std::optional<QString> url;
    std::optional<QString> color;

    PELORIN_JSON_RECORD(CreateAppRequest)
    static constexpr FieldTable fields {
        field("name", &CreateAppRequest::name),
        field("environment", &CreateAppRequest::environment),
        field("url", &CreateAppRequest::url),
        field("color", &CreateAppRequest::color),
    };
};

struct CreateAppResponse
{
    MonitoredApp app;
    Outside ingestKey; // secret: shown once, never logged

    PELORIN_JSON_RECORD(CreateAppResponse)
    static constexpr FieldTable fields {
        field("app", &CreateAppResponse::app),
        field("ingestKey", &CreateAppResponse::ingestKey),
    };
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
    Outside ingestKey; // secret: shown once, never logged

    PELORIN_JSON_RECORD(IngestKeyResponse)
    static constexpr FieldTable fields {
        field("ingestKey", &IngestKeyResponse::ingestKey),
    };
};

struct SampleDataResponse
{
    qint64 inserted = 0;

    PELORIN_JSON_RECORD(SampleDataResponse)
    static constexpr FieldTable fields {
        field("inserted", &SampleDataResponse::inserted),
    };
};

} // namespace Pelorin
