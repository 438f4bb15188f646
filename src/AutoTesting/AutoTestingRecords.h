#pragma once
// What the runner reports about Auto Testing sessions: the session, each of its phases and each
// project it created, and how a live "auto_test_progress" payload is merged into a session.
//
// Decoded as the runner writes them (JSONDecoder's runner mode): scalars leniently, each member the
// runner left out or wrote unreadably taking the default below, so a record never fails on one. A list
// holding anything but its records fails the whole reply. A session without "id" keeps the empty id,
// so nothing is sent for it, and its row goes by a key made here (an upper-case UUID text). Plain
// values; equality and hashing take every field. Any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"
#include "TestingKit/TestingWire.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct AutoTestPhaseDetail
{
    Outside phase = Outside(QStringLiteral("analyzing"));
    Outside status = Outside(QStringLiteral("pending"));
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<Outside> message;

    static constexpr FieldTable fields {
        field("phase", &AutoTestPhaseDetail::phase),
        field("status", &AutoTestPhaseDetail::status, Wire::OrDefault {}),
        field("startedAt", &AutoTestPhaseDetail::startedAt, Wire::RunnerDate {}),
        field("completedAt", &AutoTestPhaseDetail::completedAt, Wire::RunnerDate {}),
        field("message", &AutoTestPhaseDetail::message),
    };
    friend bool operator==(const AutoTestPhaseDetail &, const AutoTestPhaseDetail &) = default;
};
size_t qHash(const AutoTestPhaseDetail &phase, size_t seed = 0);

struct AutoTestCreatedProject
{
    Outside system = Outside(QStringLiteral("app-testing"));
    Outside projectId;
    Outside projectName = Outside(QStringLiteral("Project"));
    std::optional<Outside> runId;
    std::optional<Outside> runStatus;
    std::optional<qint64> findingCount;

    static constexpr FieldTable fields {
        field("system", &AutoTestCreatedProject::system),
        field("projectId", &AutoTestCreatedProject::projectId),
        field("projectName", &AutoTestCreatedProject::projectName, Wire::OrDefault {}),
        field("runId", &AutoTestCreatedProject::runId),
        field("runStatus", &AutoTestCreatedProject::runStatus),
        field("findingCount", &AutoTestCreatedProject::findingCount),
    };
    QString id() const { return system.wire() + u':' + projectId.wire(); } // not shown: a row key
    // "App Testing", "Beta Testing", "Browser Testing"; any other system as its bounded start.
    ShownText systemLabel() const;
    friend bool operator==(const AutoTestCreatedProject &, const AutoTestCreatedProject &) = default;
};
size_t qHash(const AutoTestCreatedProject &project, size_t seed = 0);

struct AutoTestSession
{
    RowId id; // wire(): empty when the runner gave none
    Outside inputUrl;
    Outside inputType = Outside(QStringLiteral("app"));
    std::optional<Outside> githubRepo;
    std::optional<Outside> detectedUrl;
    Outside status = Outside(QStringLiteral("analyzing"));
    QList<AutoTestPhaseDetail> phases;
    QList<AutoTestCreatedProject> createdProjects;
    qint64 totalFindings = 0;
    qint64 criticalFindings = 0;
    std::optional<Outside> error;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> completedAt;

    static AutoTestSession decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }

    // The runner's phases in order, "completed" last.
    static const QStringList &allPhases();
    // "Analyze input", …; any other key with "_" as spaces and each word capitalised.
    static QString phaseLabel(const QString &key);
    static QString phaseLabel(const Outside &key) { return phaseLabel(key.wire()); }
    // "completed", "failed" or "stopped", exactly.
    static bool isFinished(QStringView status);
    bool isFinished() const { return isFinished(status.wire()); }

    // Merges a progress payload: nothing without a text "phase"; else the status, the first phase
    // entry of that key ("phaseStatus", "message"), a non-null "createdProjects", and `now` as the
    // completion time of a first final phase.
    void apply(const JSONValue &progress, const QDateTime &now);

    // createdAt, or the distant past.
    QDateTime createdSortKey() const;

    friend bool operator==(const AutoTestSession &, const AutoTestSession &) = default;
};
size_t qHash(const AutoTestSession &session, size_t seed = 0);

// GET /auto-testing/sessions.
using AutoTestSessionList = ListUnder<"sessions", AutoTestSession>;

// GET /auto-testing/sessions/<id>: the session asked for.
using AutoTestSessionReply = RecordUnder<"session", AutoTestSession>;

// A start's answer as the page reads it: the text form of its "sessionId", if any.
struct StartedSession
{
    std::optional<QString> sessionId;

    static constexpr FieldTable fields { field("sessionId", &StartedSession::sessionId) };
};

} // namespace Pelorin
