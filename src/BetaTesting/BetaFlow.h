#pragma once
// A webapp's scripted concurrent flow: simulated users, their actions in execution order and the
// sync points where named users meet. Decoded strictly from the runner (a member of the wrong type
// fails the flow; one left out takes its default), written back as the request body, and the
// helpers that order a flow's runs and sum up one user's results. Plain values; any thread.
//
// Sameness: users and actions carry a `uid` made new whenever one is built or read, so the same
// runner flow read twice gives two unequal flows as soon as it has a user or an action.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Pelorin {

struct BetaFlow
{
    struct User
    {
        QUuid uid = QUuid::createUuid(); // never sent
        Outside key; // the user's id within the flow: what actions and sync points name
        Outside name;
        Outside role;

        static User decode(JSONDecoder &decoder);
        friend bool operator==(const User &, const User &) = default;
    };

    struct Action
    {
        QUuid uid = QUuid::createUuid(); // never sent
        Outside userId; // the acting user's key
        Outside action = Outside(QStringLiteral("navigate")); // a kind: navigate, click, fill, …
        Outside selector;
        Outside value;
        Outside syncPointId; // empty for none

        static Action decode(JSONDecoder &decoder);
        friend bool operator==(const Action &, const Action &) = default;
    };

    struct SyncPoint
    {
        Outside id;
        Outside name;
        QList<Outside> requiredUsers; // keys; empty means every user

        static SyncPoint decode(JSONDecoder &decoder);
        friend bool operator==(const SyncPoint &, const SyncPoint &) = default;
    };

    // One simulated user's summary of a flow run, and whether any of their actions failed.
    struct ResultLine
    {
        ShownText text;
        bool failed = false;
        friend bool operator==(const ResultLine &, const ResultLine &) = default;
    };

    Outside id; // empty for a flow the runner has not stored yet
    Outside name;
    Outside description;
    QList<User> users;
    QList<Action> actions;
    QList<SyncPoint> syncPoints;
    qint64 timeoutMs = 60000;

    static BetaFlow decode(JSONDecoder &decoder);
    // Two buyers, "u1" Alice and "u2" Bob, each navigating to "/".
    static BetaFlow blank();
    // The create and update body: no id, no uid; roles trimmed (null when blank); an action's
    // selector, value and sync point only when not empty, untrimmed.
    JSONValue json() const;

    // One simulated user's part of a flow run, as the runner reports it.
    struct UserResult
    {
        struct Step
        {
            std::optional<bool> success;
            std::optional<Outside> error;
            PELORIN_JSON_READ_RECORD(Step)
            static constexpr FieldTable fields { field("success", &Step::success),
                field("error", &Step::error) };
        };
        std::optional<Outside> userId;
        QList<Step> actions;
        static UserResult decode(JSONDecoder &decoder);
    };
    // "u2: 1/3 actions ok — Timeout" for one element of a run's "userResults".
    static ResultLine userResultLine(const UserResult &result);

    friend bool operator==(const BetaFlow &, const BetaFlow &) = default;
};

// What a flow run's row shows.
struct BetaFlowRun
{
    Outside status = Outside(QStringLiteral("pending"));
    std::optional<QDateTime> startedAt;
    std::optional<qint64> findingsCount; // none when the runner left it out: unknown, never 0
    std::optional<Outside> runId; // the beta-test run behind it: "Open"
    std::optional<Outside> error;
    QList<BetaFlow::ResultLine> users;

    static BetaFlowRun decode(JSONDecoder &decoder);
    // Latest start first; stable, so equal and missing start times keep the reply's order (missing
    // ones last).
    static QList<BetaFlowRun> sorted(QList<BetaFlowRun> runs);
};

using BetaFlowsReply = ListUnder<"flows", BetaFlow>;
using BetaFlowRunsReply = ListUnder<"runs", BetaFlowRun>;

size_t qHash(const BetaFlow::User &user, size_t seed = 0);
size_t qHash(const BetaFlow::Action &action, size_t seed = 0);
size_t qHash(const BetaFlow::SyncPoint &point, size_t seed = 0);
size_t qHash(const BetaFlow &flow, size_t seed = 0);

} // namespace Pelorin
