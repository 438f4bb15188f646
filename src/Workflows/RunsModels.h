#pragma once
// The values the Runs page rests on, which the run detail page reads too: the query of the runs
// list and its request parameters, the step, comment and tag records of runner replies (decoded
// strictly), and the text form of tag colours. Plain values, copied freely; none talks to the runner.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"
#include "Workflows/WFRunStatusFilter.h"

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

// The query of the runs list. The page reloads whenever it changes by ==.
struct RunsQuery
{
    static constexpr int defaultLimit = 50;
    static constexpr int searchLimit = 200; // user-perceived characters sent

    WFRunStatusFilter status = WFRunStatusFilter::All;
    std::optional<QString> workflowId;
    QString search; // as typed
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    int page = 1; // from 1
    int limit = defaultLimit;
    QString sortBy = QStringLiteral("startedAt");
    bool ascending = false;

    // The query of GET /runs: page, limit, sortBy, order ("asc"/"desc") and filterParams().
    QMap<QString, QString> params() const;
    // The active filters only: "status" (unless all), "workflowId" (unless empty), "search" (trimmed
    // of spaces and tabs, cut to its first 200 characters, left out when empty), "dateFrom" and
    // "dateTo" (UTC, whole seconds). The matching-runs export sends these alone.
    QMap<QString, QString> filterParams() const;
    // Any filter set, judged on the raw fields: an empty workflow id or a search of spaces counts.
    bool isFiltered() const;

    friend bool operator==(const RunsQuery &, const RunsQuery &) = default;
};

// One step of a run; what is missing or unreadable takes its default, so a step never fails.
struct RunStepItem
{
    qint64 stepIndex = 0; // identity
    Outside stepType { QStringLiteral("step") }; // "stepType", else the config's "type", else "step"
    Outside status { QStringLiteral("pending") };
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    std::optional<Outside> error;
    JSONValue config; // "stepConfig", whole
    JSONValue result;
    QStringList screenshots; // each "filePath", else "fileName"
    qint64 eventCount = 0;

    static RunStepItem decode(JSONDecoder &decoder);
    friend bool operator==(const RunStepItem &, const RunStepItem &) = default;
};

// A comment on a run. A comment without an id is shown under a key of ours, but no request names it.
struct RunCommentItem
{
    RowId id; // wire(): "id", as the runner gave it
    Outside userId;
    Outside content;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static RunCommentItem decode(JSONDecoder &decoder);
    friend bool operator==(const RunCommentItem &, const RunCommentItem &) = default;
};

// A run tag, "tag" when it has no name. A tag without an id is shown under a key of ours, but no
// request names it.
struct RunTagItem
{
    static constexpr auto defaultColor = "#6366F1";

    RowId id; // wire(): "id", as the runner gave it
    Outside name { QStringLiteral("tag") };
    QString colorHex = QString::fromLatin1(defaultColor); // read from "color"

    static RunTagItem decode(JSONDecoder &decoder);
    friend bool operator==(const RunTagItem &, const RunTagItem &) = default;
};

namespace TagColor {
// The colour of a tag's text: spaces and tabs trimmed, one leading "#" dropped, the rest read as an
// unsigned 64-bit hexadecimal number whose low 24 bits are red, green and blue. Anything that does
// not read gives indigo 0x6366F1. Opaque; never fails.
QColor fromHex(QStringView text);
// "#RRGGBB", upper case, each component truncated from 0...1 × 255 (clamped); alpha ignored.
QString hexString(const QColor &color);
} // namespace TagColor

// Spaces and tabs (any white space but line breaks) removed at both ends.
QString trimmedSpaces(const QString &text);
// The first `count` user-perceived characters.
QString leftGraphemes(const QString &text, int count);

} // namespace Pelorin
