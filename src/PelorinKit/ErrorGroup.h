#pragma once
// Error groups: the exceptions of the monitored apps grouped into issues, the list of a range with
// its summary, one group's detail with its recent events, and the reply of a status change. A group's
// status stays text in the records (the server may add words); errorStatus() reads it.
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/Insights.h"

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

    static ErrorSummary decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const ErrorSummary &, const ErrorSummary &) = default;
};
size_t qHash(const ErrorSummary &summary, size_t seed = 0);

struct ErrorGroup
{
    qint64 id = 0;
    QString appId;
    QString appName;
    QString appColor;
    QString environment; // text, not AppEnvironment
    QString type;
    QString message;
    std::optional<QString> culprit;
    QString status;
    double total = 0;
    double events = 0;
    double users = 0;
    double last24h = 0;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    bool isNew = false;
    QList<double> sparkline;

    ErrorStatus errorStatus() const { return errorStatusFromText(status); }

    static ErrorGroup decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const ErrorGroup &, const ErrorGroup &) = default;
};
size_t qHash(const ErrorGroup &group, size_t seed = 0);

struct ErrorGroupsResponse
{
    InsightRange range = InsightRange::Month;
    ErrorSummary summary;
    QList<ErrorGroup> groups;

    static ErrorGroupsResponse decode(CloudDecoder &decoder);
    static std::expected<ErrorGroupsResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct ErrorGroupRow
{
    qint64 id = 0;
    QString appId;
    QString fingerprint;
    QString type;
    QString message;
    std::optional<QString> culprit;
    QString status;
    qint64 count = 0;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    std::optional<QDateTime> resolvedAt;

    ErrorStatus errorStatus() const { return errorStatusFromText(status); }

    static ErrorGroupRow decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const ErrorGroupRow &, const ErrorGroupRow &) = default;
};
size_t qHash(const ErrorGroupRow &row, size_t seed = 0);

struct ErrorEvent
{
    qint64 id = 0;
    qint64 groupId = 0;
    QDateTime ts;
    QString message;
    std::optional<QString> stack;
    std::optional<QString> url;
    std::optional<QString> userExternalId;
    std::optional<QString> release;

    static ErrorEvent decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const ErrorEvent &, const ErrorEvent &) = default;
};
size_t qHash(const ErrorEvent &event, size_t seed = 0);

struct ErrorGroupDetail
{
    ErrorGroupRow g;
    QString appName;
    QString appColor;
    QString environment;
    QList<ErrorEvent> events; // as sent; the first is the latest

    // The stack of the first event only; nothing when there are no events or it has none.
    std::optional<QString> latestStack() const;
    // Distinct user ids among the events (absent ids skipped, an empty id counts).
    qint64 recentUsers() const;
    // Distinct releases in order of first appearance (absent skipped, an empty text kept).
    QStringList releases() const;

    static ErrorGroupDetail decode(CloudDecoder &decoder);
    static std::expected<ErrorGroupDetail, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct ErrorStatusUpdate
{
    qint64 id = 0;
    QString status;

    static ErrorStatusUpdate decode(CloudDecoder &decoder);
    static std::expected<ErrorStatusUpdate, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
