#pragma once
// The relay's list traffic: one synced run as the history lists it (any kind), the page every list
// request answers with, and one artifact of a run, step or finding.
#include "PelorinKit/Relay/RelayRead.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Pelorin::Relay {

struct RunSummary
{
    RunKind kind = RunKind::Workflow; // "kind", else "runKind"; required
    QString runId; // "id", else "runId"; required (an empty text counts)
    std::optional<QString> projectId;
    std::optional<QString> title; // as sent, blank included
    RunStatus status = RunStatus(QStringLiteral("unknown")); // "status" corrected by "outcome"
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    std::optional<QString> agentId; // "agentId", else "originAgentId"
    std::optional<AgentJSON> summary;

    static RunSummary decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunSummary)

    // "<kind raw value>:<runId>": the identity of lists and the history store.
    QString id() const;
    QString displayTitle() const;
    std::optional<QString> summaryText() const;

    // A summary for one line: a text unless blank; for an object up to three counts joined by " · ",
    // else its "error" text; nothing for anything else.
    static std::optional<QString> describe(const AgentJSON &json);
    // "criticalFindings" → "critical findings"; a trailing "Count" is dropped.
    static QString words(const QString &key);

    friend bool operator==(const RunSummary &, const RunSummary &) = default;
};

// One page of any list: its items in the relay's order and the cursor of the next page.
template<class T> struct RunnerPage
{
    QList<T> items;
    std::optional<QString> nextCursor;

    friend bool operator==(const RunnerPage &, const RunnerPage &) = default;
};

// The envelope keys a page's items may come under, in order of preference.
QStringList runnerPageItemKeys();

// A bare array, or an object with the items under the first of runnerPageItemKeys() it contains
// (even null) and "nextCursor"; elements that fail to read are dropped. Neither an array nor an
// object fails. `element` reads one element (a record's decode, or one with a context).
template<class T>
std::expected<RunnerPage<T>, DecodingError> decodeRunnerPage(
    const JSONValue &value,
    const std::function<std::expected<T, DecodingError>(const JSONValue &)> &element
    = [](const JSONValue &item) { return T::decode(item); })
{
    const auto readItems = [&element](const JSONValue &list) {
        QList<T> items;
        if (!list.isArray())
            return items;
        for (const JSONValue &item : list.elements()) {
            if (item.isNull())
                continue;
            if (auto read = element(item))
                items.append(std::move(*read));
        }
        return items;
    };
    RunnerPage<T> page;
    if (value.isArray()) {
        page.items = readItems(value);
        return page;
    }
    if (!value.isObject())
        return std::unexpected(DecodingError { DecodingError::Kind::TypeMismatch, {}, QStringList(),
            QStringLiteral("Expected an array or an object") });
    for (const QString &key : runnerPageItemKeys()) {
        if (value.contains(key)) {
            page.items = readItems(value[key]);
            break;
        }
    }
    page.nextCursor = lenient<QString>(value[u"nextCursor"]);
    return page;
}

struct RunArtifact
{
    QString artifactId; // "id"; required text
    std::optional<QString> subjectKind;
    std::optional<QString> subjectId;
    QString kind = QStringLiteral("screenshot");
    std::optional<qint64> stepIndex;
    QString state = QStringLiteral("meta");
    std::optional<QString> thumbUrl;
    std::optional<QString> fullUrl;
    std::optional<qint64> width;
    std::optional<qint64> height;

    PELORIN_RELAY_RECORD(RunArtifact)
    static constexpr FieldTable fields {
        field("id", &RunArtifact::artifactId),
        field("subjectKind", &RunArtifact::subjectKind, Lenient {}),
        field("subjectId", &RunArtifact::subjectId, Lenient {}),
        field("kind", &RunArtifact::kind, Lenient {}),
        field("stepIndex", &RunArtifact::stepIndex, WholeNumber {}),
        field("state", &RunArtifact::state, Lenient {}),
        field("thumbUrl", &RunArtifact::thumbUrl, Lenient {}),
        field("fullUrl", &RunArtifact::fullUrl, Lenient {}),
        field("width", &RunArtifact::width, WholeNumber {}),
        field("height", &RunArtifact::height, WholeNumber {}),
    };

    // "<artifactId>:<subjectKind>:<subjectId>", absent parts empty.
    QString id() const;
    // A screenshot, a step screenshot or a visual difference.
    bool isImage() const;
    bool hasThumb() const;
    bool hasFull() const;
};

// Is this artifact kind an image: "screenshot", "step_screenshot" or "visual_diff".
bool isImageKind(const QString &kind);

} // namespace Pelorin::Relay
