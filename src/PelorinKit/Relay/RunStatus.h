#pragma once
// A synced run's status as the relay sends it: any text, kept exactly (case included), with the tone,
// terminal flag and label read from it. Not Shared's RunStatus, the pages' status words.
#include "Shared/DecodingError.h"
#include "Shared/JSONValue.h"

#include <QHash>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin::Relay {

class RunStatus
{
public:
    enum class Tone { Active, Waiting, Success, Failure, Stopped, Neutral };

    RunStatus() = default;
    RunStatus(QString rawValue)
        : m_rawValue(std::move(rawValue))
    { }
    RunStatus(const char *rawValue)
        : m_rawValue(QString::fromUtf8(rawValue))
    { }

    const QString &rawValue() const noexcept { return m_rawValue; }
    // By the lower-cased text; anything unknown (the empty text included) is active.
    Tone tone() const;
    // Success, failure or stopped.
    bool isTerminal() const;
    // "Waiting for 2FA" for twofa_pending; else "_" and "-" as blanks and the first letter upper-cased.
    QString label() const;

    // The outcome "passed", "failed" or "stopped" replaces an absent or terminal status; otherwise
    // the status, else "unknown".
    static RunStatus preferringOutcome(
        const std::optional<RunStatus> &status, const std::optional<QString> &outcome);

    friend bool operator==(const RunStatus &, const RunStatus &) = default;
    friend size_t qHash(const RunStatus &status, size_t seed = 0) { return ::qHash(status.m_rawValue, seed); }

private:
    QString m_rawValue;
};

// A run's progress: done of total.
struct RunProgress
{
    double done = 0;
    double total = 0;

    // Both members must be JSON numbers.
    static std::expected<RunProgress, DecodingError> decode(const JSONValue &value);

    // done / total within [0, 1]; nothing when total is not above 0.
    std::optional<double> fraction() const;

    friend bool operator==(const RunProgress &a, const RunProgress &b)
    {
        return a.done == b.done && a.total == b.total;
    }
    friend size_t qHash(const RunProgress &progress, size_t seed = 0)
    {
        return ::qHash(progress.done == 0 ? 0.0 : progress.done,
            ::qHash(progress.total == 0 ? 0.0 : progress.total, seed));
    }
};

} // namespace Pelorin::Relay
