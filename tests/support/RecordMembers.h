#pragma once
// The shorthands the table of readings is written in, and the table's parts, one to an area.
#include "RecordReadings.h"

#include <QJsonArray>

namespace Pelorin::Test::RecordReadings {

QList<Record> betaTestingRecords();
QList<Record> testingRecords(); // recordings, load, auto and browser testing, the terminal
QList<Record> workflowRecords(); // workflows, runs, analytics, logs, notifications
QList<Record> settingsRecords(); // the settings panes and the runner account
QList<Record> eventRecords(); // the payloads of the runner's events

namespace Members {

using namespace Qt::StringLiterals;

inline constexpr Reading required = Reading::Required;
inline constexpr Reading optional = Reading::Optional;

inline const QJsonValue date = u"2026-01-01T00:01:00Z"_s;
inline const QJsonValue earlier = u"2026-01-01T00:00:00Z"_s;
inline const QJsonValue none = QJsonValue(QJsonValue::Null);

inline QJsonArray array(std::initializer_list<QJsonValue> items)
{
    return QJsonArray(items);
}

inline Member text(const char *key, const QString &value, std::optional<QString> missingAs = std::nullopt)
{
    Member member { QString::fromLatin1(key), optional, Form::Text, value };
    if (missingAs)
        member.missingAs = *missingAs;
    return member;
}

inline Member integer(const char *key, qint64 value, std::optional<qint64> missingAs = std::nullopt)
{
    Member member { QString::fromLatin1(key), optional, Form::Integer, value };
    if (missingAs)
        member.missingAs = *missingAs;
    return member;
}

inline Member real(const char *key, double value)
{
    return { QString::fromLatin1(key), optional, Form::Real, value };
}

// A flag is false when left out, unless it says otherwise.
inline Member flag(const char *key, bool value, bool missingAs = false)
{
    return { QString::fromLatin1(key), optional, Form::Flag, value, missingAs };
}

inline Member texts(const char *key, const QJsonArray &value)
{
    return { QString::fromLatin1(key), optional, Form::TextList, value, QJsonArray() };
}

inline Member when(const char *key, const QJsonValue &value = date)
{
    return { QString::fromLatin1(key), optional, Form::Date, value };
}

// An id the record may come without: it is then named by an id made on reading, no value of a row.
inline Member id(const char *key, const QString &value)
{
    return { QString::fromLatin1(key), optional, Form::Id, value };
}

inline Member shaped(const char *key, const QJsonValue &value, const QJsonValue &missingAs)
{
    return { QString::fromLatin1(key), optional, Form::Shaped, value, missingAs };
}

// A count the runner left out reads as unknown: shown as 0 it would tell of a run in which no
// scenario passed, and a pass rate would be worked out from it.
inline const QString unknownCount = u"unknown: as 0 it would show a run in which no scenario passed"_s;

// A workflow run's members, as every reply that holds one reads them.
inline QList<Member> workflowRunMembers()
{
    return {
        { u"id"_s, optional, Form::Id, u"w1"_s, std::nullopt,
            u"a run read without one would be named by an id of ours, and its stop, re-run and "
            "delete requests would send that back"_s },
        text("workflowId", u"w1"_s, QString()),
        text("workflowName", u"Walk row"_s, u"Workflow"_s),
        text("status", u"completed"_s, u"pending"_s),
        when("startedAt", earlier),
        when("completedAt"),
        integer("currentStepIndex", 1),
        integer("totalSteps", 1, 0),
        text("error", u"Walk row"_s),
        flag("dryRun", false),
        integer("resumedFromCheckpoint", 0),
        text("priority", u"high"_s),
    };
}

} // namespace Members

} // namespace Pelorin::Test::RecordReadings
