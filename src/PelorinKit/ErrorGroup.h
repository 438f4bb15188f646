#pragma once
// Error groups: the exceptions of the monitored apps grouped into issues, the list of a range with
// its summary, one group's detail with its recent events, and the reply of a status change. A group's
// status stays text in the records (the server may add words); errorStatus() reads it.
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/Insights.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace Pelorin {

enum class ErrorStatus { Open, Resolved, Ignored };

template<> struct WireEnum<ErrorStatus>
{
    static constexpr std::array cases { std::pair { ErrorStatus::Open, "open" },
        std::pair { ErrorStatus::Resolved, "resolved" }, std::pair { ErrorStatus::Ignored, "ignored" } };
};

// "Open", "Resolved", "Ignored".
QString label(ErrorStatus status);
// "resolved" and "ignored" exactly; any other text (another case, an empty or unknown word) is open.
ErrorStatus errorStatusFromText(QStringView text);

enum class ErrorSort { Events, Recent, New };

template<> struct WireEnum<ErrorSort>
{
    static constexpr std::array cases { std::pair { ErrorSort::Events, "events" },
        std::pair { ErrorSort::Recent, "recent" }, std::pair { ErrorSort::New, "new" } };
};

// "Most events", "Last seen", "First seen".
QString label(ErrorSort sort);
// Symbol names of the icon registry: "bolt", "clock", "sparkle".
QString systemImage(ErrorSort sort);

struct ErrorSummary
{
    double openIssues = 0;
    double newIssues = 0;
    double events = 0;
    double usersAffected = 0;
    double last24h = 0;

    PELORIN_JSON_RECORD(ErrorSummary)
    static constexpr FieldTable fields {
        field("openIssues", &ErrorSummary::openIssues),
        field("newIssues", &ErrorSummary::newIssues),
        field("events", &ErrorSummary::events),
        field("usersAffected", &ErrorSummary::usersAffected),
        field("last24h", &ErrorSummary::last24h),
    };
};

struct ErrorGroup
{
    qint64 id = 0;
    Outside appId;
    Outside appName;
    QString appColor;
    Outside environment; // text, not AppEnvironment
    Outside type;
    Outside message;
    std::optional<Outside> culprit;
    Outside status;
    double total = 0;
    double events = 0;
    double users = 0;
    double last24h = 0;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    bool isNew = false;
    QList<double> sparkline;

    ErrorStatus errorStatus() const { return errorStatusFromText(status.wire()); }

    PELORIN_JSON_RECORD(ErrorGroup)
    static constexpr FieldTable fields {
        field("id", &ErrorGroup::id),
        field("appId", &ErrorGroup::appId),
        field("appName", &ErrorGroup::appName),
        field("appColor", &ErrorGroup::appColor),
        field("environment", &ErrorGroup::environment),
        field("type", &ErrorGroup::type),
        field("message", &ErrorGroup::message),
        field("culprit", &ErrorGroup::culprit),
        field("status", &ErrorGroup::status),
        field("total", &ErrorGroup::total),
        field("events", &ErrorGroup::events),
        field("users", &ErrorGroup::users),
        field("last24h", &ErrorGroup::last24h),
        field("firstSeenAt", &ErrorGroup::firstSeenAt),
        field("lastSeenAt", &ErrorGroup::lastSeenAt),
        field("isNew", &ErrorGroup::isNew),
        field("sparkline", &ErrorGroup::sparkline),
    };
};

struct ErrorGroupsResponse
{
    InsightRange range = InsightRange::Month;
    ErrorSummary summary;
    QList<ErrorGroup> groups;

    PELORIN_JSON_RECORD(ErrorGroupsResponse)
    static constexpr FieldTable fields {
        field("range", &ErrorGroupsResponse::range),
        field("summary", &ErrorGroupsResponse::summary),
        field("groups", &ErrorGroupsResponse::groups),
    };
};

struct ErrorGroupRow
{
    qint64 id = 0;
    Outside appId;
    Outside fingerprint;
    Outside type;
    Outside message;
    std::optional<Outside> culprit;
    Outside status;
    qint64 count = 0;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    std::optional<QDateTime> resolvedAt;

    ErrorStatus errorStatus() const { return errorStatusFromText(status.wire()); }

    PELORIN_JSON_RECORD(ErrorGroupRow)
    static constexpr FieldTable fields {
        field("id", &ErrorGroupRow::id),
        field("appId", &ErrorGroupRow::appId),
        field("fingerprint", &ErrorGroupRow::fingerprint),
        field("type", &ErrorGroupRow::type),
        field("message", &ErrorGroupRow::message),
        field("culprit", &ErrorGroupRow::culprit),
        field("status", &ErrorGroupRow::status),
        field("count", &ErrorGroupRow::count),
        field("firstSeenAt", &ErrorGroupRow::firstSeenAt),
        field("lastSeenAt", &ErrorGroupRow::lastSeenAt),
        field("resolvedAt", &ErrorGroupRow::resolvedAt),
    };
};

struct ErrorEvent
{
    qint64 id = 0;
    qint64 groupId = 0;
    QDateTime ts;
    Outside message;
    std::optional<Outside> stack;
    std::optional<Outside> url;
    std::optional<Outside> userExternalId;
    std::optional<Outside> release;

    PELORIN_JSON_RECORD(ErrorEvent)
    static constexpr FieldTable fields {
        field("id", &ErrorEvent::id),
        field("groupId", &ErrorEvent::groupId),
        field("ts", &ErrorEvent::ts),
        field("message", &ErrorEvent::message),
        field("stack", &ErrorEvent::stack),
        field("url", &ErrorEvent::url),
        field("userExternalId", &ErrorEvent::userExternalId),
        field("release", &ErrorEvent::release),
    };
};

struct ErrorGroupDetail
{
    ErrorGroupRow g;
    Outside appName;
    QString appColor;
    Outside environment;
    QList<ErrorEvent> events; // as sent; the first is the latest

    // The stack of the first event only; nothing when there are no events or it has none.
    std::optional<Outside> latestStack() const;
    // Distinct user ids among the events (absent ids skipped, an empty id counts).
    qint64 recentUsers() const;
    // Distinct releases in order of first appearance (absent skipped, an empty text kept).
    QList<Outside> releases() const;
    // Read for an issue's id: the issue it holds must be that one.
    QString identity() const { return QString::number(g.id); }

    PELORIN_JSON_RECORD(ErrorGroupDetail)
    static constexpr FieldTable fields {
        field("g", &ErrorGroupDetail::g),
        field("appName", &ErrorGroupDetail::appName),
        field("appColor", &ErrorGroupDetail::appColor),
        field("environment", &ErrorGroupDetail::environment),
        field("events", &ErrorGroupDetail::events),
    };
};

struct ErrorStatusUpdate
{
    qint64 id = 0;
    Outside status;

    // The answer of a change to one issue names that issue.
    QString identity() const { return QString::number(id); }

    PELORIN_JSON_RECORD(ErrorStatusUpdate)
    static constexpr FieldTable fields {
        field("id", &ErrorStatusUpdate::id),
        field("status", &ErrorStatusUpdate::status),
    };
};

} // namespace Pelorin
