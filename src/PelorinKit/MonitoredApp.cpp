#include "PelorinKit/MonitoredApp.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

QString label(AppEnvironment environment)
{
    QString text = wireText(environment);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

MonitoredApp MonitoredApp::decode(CloudDecoder &d)
{
    MonitoredApp app;
    app.id = d.required<QString>(QStringLiteral("id"));
    app.name = d.required<QString>(QStringLiteral("name"));
    app.slug = d.required<QString>(QStringLiteral("slug"));
    app.environment = d.required<AppEnvironment>(QStringLiteral("environment"));
    app.url = d.optional<QString>(QStringLiteral("url"));
    app.color = d.required<QString>(QStringLiteral("color"));
    app.signInProvider = d.optional<bool>(QStringLiteral("signInProvider"));
    app.ingestKeyPrefix = d.required<QString>(QStringLiteral("ingestKeyPrefix"));
    app.createdAt = d.required<QDateTime>(QStringLiteral("createdAt"));
    app.lastSeenAt = d.optional<QDateTime>(QStringLiteral("lastSeenAt"));
    return app;
}

PELORIN_DEFINE_CLOUD_DECODE(MonitoredApp)

JSONValue MonitoredApp::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("slug"), slug)
        .field(QStringLiteral("environment"), environment)
        .field(QStringLiteral("url"), url)
        .field(QStringLiteral("color"), color)
        .field(QStringLiteral("signInProvider"), signInProvider)
        .field(QStringLiteral("ingestKeyPrefix"), ingestKeyPrefix)
        .field(QStringLiteral("createdAt"), createdAt)
        .field(QStringLiteral("lastSeenAt"), lastSeenAt)
        .object();
}

size_t qHash(const MonitoredApp &app, size_t seed)
{
    return Internal::hashFields(seed, app.id, app.name, app.slug, app.environment, app.url, app.color,
        app.signInProvider, app.ingestKeyPrefix, app.createdAt, app.lastSeenAt);
}

AppsResponse AppsResponse::decode(CloudDecoder &d)
{
    return AppsResponse { d.requiredArray<MonitoredApp>(QStringLiteral("apps")) };
}

PELORIN_DEFINE_CLOUD_DECODE(AppsResponse)

JSONValue AppsResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("apps"), apps).object();
}

AppResponse AppResponse::decode(CloudDecoder &d)
{
    return AppResponse { d.required<MonitoredApp>(QStringLiteral("app")) };
}

PELORIN_DEFINE_CLOUD_DECODE(AppResponse)

JSONValue AppResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("app"), app).object();
}

CreateAppRequest CreateAppRequest::decode(CloudDecoder &d)
{
    CreateAppRequest request;
    request.name = d.required<QString>(QStringLiteral("name"));
    request.environment = d.required<AppEnvironment>(QStringLiteral("environment"));
    request.url = d.optional<QString>(QStringLiteral("url"));
    request.color = d.optional<QString>(QStringLiteral("color"));
    return request;
}

PELORIN_DEFINE_CLOUD_DECODE(CreateAppRequest)

JSONValue CreateAppRequest::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("environment"), environment)
        .field(QStringLiteral("url"), url)
        .field(QStringLiteral("color"), color)
        .object();
}

CreateAppResponse CreateAppResponse::decode(CloudDecoder &d)
{
    CreateAppResponse reply;
    reply.app = d.required<MonitoredApp>(QStringLiteral("app"));
    reply.ingestKey = d.required<QString>(QStringLiteral("ingestKey"));
    return reply;
}

PELORIN_DEFINE_CLOUD_DECODE(CreateAppResponse)

JSONValue CreateAppResponse::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("app"), app)
        .field(QStringLiteral("ingestKey"), ingestKey)
        .object();
}

JSONValue UpdateAppRequest::encode() const
{
    CloudEncoder encoder;
    encoder.field(QStringLiteral("name"), name);
    encoder.field(QStringLiteral("environment"), environment);
    if (std::holds_alternative<Cleared>(url))
        encoder.field(QStringLiteral("url"), JSONValue());
    else if (const auto *text = std::get_if<QString>(&url))
        encoder.field(QStringLiteral("url"), *text);
    encoder.field(QStringLiteral("color"), color);
    return encoder.object();
}

IngestKeyResponse IngestKeyResponse::decode(CloudDecoder &d)
{
    return IngestKeyResponse { d.required<QString>(QStringLiteral("ingestKey")) };
}

PELORIN_DEFINE_CLOUD_DECODE(IngestKeyResponse)

JSONValue IngestKeyResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("ingestKey"), ingestKey).object();
}

SampleDataResponse SampleDataResponse::decode(CloudDecoder &d)
{
    return SampleDataResponse { d.required<qint64>(QStringLiteral("inserted")) };
}

PELORIN_DEFINE_CLOUD_DECODE(SampleDataResponse)

JSONValue SampleDataResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("inserted"), inserted).object();
}

} // namespace Pelorin
