#pragma once
// What the runner reports of its cloud link (GET, POST and DELETE "/cloud/connect"), decoded strictly
// in one place for every page that reads it: the cloud sync section, the profile's account deletion
// and the application's unlink after a sign-out. A member of the wrong type fails the status; the
// agent id and the account's id are identities, non-empty strings.
#include "Runner/RunnerError.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <expected>
#include <optional>

namespace Pelorin {

struct CloudSyncStatus
{
    struct Account
    {
        std::optional<Outside> id;
        std::optional<Outside> email;
        std::optional<Outside> name;
        PELORIN_JSON_READ_RECORD(Account)
        static constexpr FieldTable fields {
            field("id", &Account::id, Wire::Id {}),
            field("email", &Account::email),
            field("name", &Account::name),
        };
    };
    struct Bridge
    {
        std::optional<Outside> state;
        std::optional<Outside> detail;
        PELORIN_JSON_READ_RECORD(Bridge)
        static constexpr FieldTable fields {
            field("state", &Bridge::state),
            field("detail", &Bridge::detail),
        };
    };
    struct Sync
    {
        std::optional<Outside> state;
        std::optional<QDateTime> lastSuccessAt;
        std::optional<qint64> pendingArtifacts;
        std::optional<qint64> rowsSent;
        std::optional<qint64> artifactsUploaded;
        std::optional<Outside> lastError;
        PELORIN_JSON_READ_RECORD(Sync)
        static constexpr FieldTable fields {
            field("state", &Sync::state),
            field("lastSuccessAt", &Sync::lastSuccessAt, Wire::RunnerDate {}),
            field("pendingArtifacts", &Sync::pendingArtifacts),
            field("rowsSent", &Sync::rowsSent),
            field("artifactsUploaded", &Sync::artifactsUploaded),
            field("lastError", &Sync::lastError),
        };
    };
    struct Live
    {
        std::optional<Outside> lastError;
        PELORIN_JSON_READ_RECORD(Live)
        static constexpr FieldTable fields { field("lastError", &Live::lastError) };
    };

    std::optional<bool> connected;
    std::optional<Outside> agentId; // the cloud's id of this computer's runner
    std::optional<Account> account;
    std::optional<Outside> baseUrl; // shown in the linked line, sent back as it came
    std::optional<Bridge> bridge;
    std::optional<Sync> sync;
    std::optional<Live> live;
    PELORIN_JSON_READ_RECORD(CloudSyncStatus)
    static constexpr FieldTable fields {
        field("connected", &CloudSyncStatus::connected),
        field("agentId", &CloudSyncStatus::agentId, Wire::Id {}),
        field("account", &CloudSyncStatus::account),
        field("baseUrl", &CloudSyncStatus::baseUrl),
        field("bridge", &CloudSyncStatus::bridge),
        field("sync", &CloudSyncStatus::sync),
        field("live", &CloudSyncStatus::live),
    };

    // Linked as the runner says it: "connected" true, or an agent id of its link.
    bool linked() const { return connected.value_or(false) || agentId.has_value(); }
    std::optional<Outside> accountId() const { return account ? account->id : std::nullopt; }

    // A reply read as a status. Unreadable when it doesn't decode, or says neither whether it is
    // linked nor an agent id: an answer of none of its members never passes for "not linked".
    static std::expected<CloudSyncStatus, RunnerError> read(
        const std::expected<JSONValue, RunnerError> &reply);
    // The same of a status already decoded (RunnerClient::get<CloudSyncStatus>).
    static std::expected<CloudSyncStatus, RunnerError> checked(
        std::expected<CloudSyncStatus, RunnerError> status);
};

} // namespace Pelorin
