#pragma once
// What the runner reports about Auto Testing sessions: the session, each of its phases and each
// project it created, and how a live "auto_test_progress" payload is merged into a session.
//
// Readers are lenient and never fail: a value that is not an object gives a record of defaults, a
// member that gives no value of the needed kind counts as missing, and a session without a usable
// "id" gets a new upper-case UUID text. Plain values; equality and hashing take every field. Any
// thread.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct AutoTestPhaseDetail
{
    QString phase = QStringLiteral("analyzing");
    QString status = QStringLiteral("pending");
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> message;

    static AutoTestPhaseDetail fromJSON(const JSONValue &json);
    friend bool operator==(const AutoTestPhaseDetail &, const AutoTestPhaseDetail &) = default;
};
size_t qHash(const AutoTestPhaseDetail &phase, size_t seed = 0);

struct AutoTestCreatedProject
{
    QString system = QStringLiteral("app-testing");
    QString projectId;
    QString projectName = QStringLiteral("Project");
    std::optional<QString> runId;
    std::optional<QString> runStatus;
    std::optional<qint64> findingCount;

    static AutoTestCreatedProject fromJSON(const JSONValue &json);
    QString id() const { return system + u':' + projectId; }
    // "App Testing", "Beta Testing", "Browser Testing"; any other system as stored.
    QString systemLabel() const;
    friend bool operator==(const AutoTestCreatedProject &, const AutoTestCreatedProject &) = default;
};
size_t qHash(const AutoTestCreatedProject &project, size_t seed = 0);

struct AutoTestSession
{
    QString id;
    QString inputUrl;
    QString inputType = QStringLiteral("app");
    std::optional<QString> githubRepo;
    std::optional<QString> detectedUrl;
    QString status = QStringLiteral("analyzing");
    QList<AutoTestPhaseDetail> phases;
    QList<AutoTestCreatedProject> createdProjects;
    qint64 totalFindings = 0;
    qint64 criticalFindings = 0;
    std::optional<QString> error;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> completedAt;

    static AutoTestSession fromJSON(const JSONValue &json);

    // The runner's phases in order, "completed" last.
    static const QStringList &allPhases();
    // "Analyze input", …; any other key with "_" as spaces and each word capitalised.
    static QString phaseLabel(const QString &key);
    // "completed", "failed" or "stopped", exactly.
    static bool isFinished(const QString &status);
    bool isFinished() const { return isFinished(status); }

    // Merges a progress payload: nothing without a text "phase"; else the status, the first phase
    // entry of that key ("phaseStatus", "message"), a non-null "createdProjects", and `now` as the
    // completion time of a first final phase.
    void apply(const JSONValue &progress, const QDateTime &now);

    // createdAt, or the distant past.
    QDateTime createdSortKey() const;

    friend bool operator==(const AutoTestSession &, const AutoTestSession &) = default;
};
size_t qHash(const AutoTestSession &session, size_t seed = 0);

} // namespace Pelorin
